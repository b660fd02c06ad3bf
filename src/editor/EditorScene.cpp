/*
 * Builds and drives the two design-tool scenes: a home form that chooses a level number and group,
 * and the board editor that loads, changes, tries and saves levels. OnEditor puts the chosen level
 * in GameMan::levelConfig and loads the editor scene, whose Start reads it back after a short
 * delay. From there a LevelConfig flows both ways: InitLevelConfig spreads one over the board,
 * fields and hint, and CreateLevelConfig gathers their state into a new one for Save and Try.
 */
#include "editor/EditorScene.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string>

#include "config/BoardGeometry.h"
#include "config/ConfigMan.h"
#include "editor/EditorBoard.h"
#include "editor/EditorPalette.h"
#include "editor/EditorWidgets.h"
#include "flow/GameMan.h"
#include "flow/LogicMan.h"
#include "runtime/Engine.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/UIBuild.h"
#include "runtime/UIInputField.h"
#include "services/AppsMan.h"
#include "services/AudioPlayer.h"
#include "services/Constant.h"
#include "services/NoticeComponent.h"

namespace {
using namespace rt;
using namespace editorui;

// The group that Load and Next read from, whatever group was entered on the home form.
constexpr const char* kBuiltInGroup = "a";
const Color kNoHint = Color(1, 0, 0, 1);
const Color kHasHint = Color(1, 1, 1, 1);

// A whole number typed into a field (spaces around it allowed); none otherwise.
std::optional<int> FieldNumber(const UIInputField* field) {
  std::string text = field ? field->text() : "";
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
  int value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole trimmed text must be one number that fits an int: " 12 " gives 12 and "-3" gives -3,
  // while "1 2", "+5" and an overflowing number give none. Callers do their own range checks.
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// Layout on the 720 x 1280 canvas, from the top: title bar, board, fields, palette, buttons.
constexpr float kBarHeight = 84;
constexpr float kBoardTop = 96;
// The centre of the field row, 40 below the board. The row is 60 high, so its top edge is 10 below
// the board, just where the frame's 10-unit border ends.
constexpr float kFieldsY = kBoardTop + EditorBoard::kBoardWidth + 40;
constexpr float kPaletteCell = 80;

void BuildEditorScene() {
  ui::MakeCamera("Main Camera", kBackground);
  Node* canvas = ui::MakeCanvas("Canvas");
  auto* scene = Engine::Get().CreateNode("EditorScene")->AddComponent<EditorScene>();

  UIImage* bar = ui::Image(canvas, "top_bar", kUIAtlas, "top_bar", ui::kTop, {0, -kBarHeight / 2}, {720, kBarHeight});
  bar->raycastTarget = false;
  Label(bar->node(), "lblTitle", "Level Editor", 36, kInk, ui::kLeft, {150, 2}, {260, 56})->align = UIText::Align::Left;
  scene->lblHint = Label(bar->node(), "lblHint", "No Hint", 28, kNoHint, ui::kRight, {-170, 2}, {320, 50});
  scene->lblHint->align = UIText::Align::Right;

  scene->board = BuildBoard(canvas, kBoardTop);

  // Level number, allowance, board size and the mirror switch in one row.
  Node* row = ui::Rect(canvas, "ndFields", ui::kTop, {0, -kFieldsY}, {700, 60});
  Label(row, "lblLevelId", "Level", 26, kInk, ui::kLeft, {36, 0}, {76, 40});
  scene->levelField = Field(row, "levelField", "1", {134, 0}, {104, 52});
  Label(row, "lblWood", "Wood", 26, kInk, ui::kLeft, {234, 0}, {76, 40});
  scene->woodField = Field(row, "woodField", "1", {322, 0}, {84, 52});
  auto* size = row->AddComponent<EditorSize>();
  scene->size = size;
  // Reads scene->board at the time of the call and without a null check, so the board has to be
  // built before the size buttons can be used.
  size->blockNum = [scene] { return static_cast<int>(scene->board->bricksList.size()); };
  SmallButton(row, "OnSubSize", "-", {420, 0}, {48, 48}, [size] { size->OnSubSize(); });
  size->lblSize = Label(row, "lblSize", "24x24", 26, kInk, ui::kLeft, {492, 0}, {90, 40});
  SmallButton(row, "OnAddSize", "+", {564, 0}, {48, 48}, [size] { size->OnAddSize(); });
  BuildFlip(row, {640, 0}, 56, scene->board);

  auto* pick = EditorPickBrick::Build(canvas, {0, 0}, 8, kPaletteCell, false, scene->board);
  auto* rect = pick->node()->GetComponent<RectTransform>();
  rect->SetAnchor(ui::kTop);
  // The palette's height depends on how many elements are offered, so it is placed only after
  // Build. Its top edge lies 44 below the centre of the field row: a single row of 80 puts its own
  // centre at kFieldsY + 84.
  pick->node()->localPosition = {0, -(kFieldsY + 44 + rect->sizeDelta.y / 2), 0};

  // Save, Try, Undo, Clear, Load, Next.
  Node* buttons = ui::Rect(canvas, "ndButtons", ui::kBottom, {0, 70}, {700, 96});
  struct B {
    const char* name;
    const char* caption;
    const char* face;
    void (EditorScene::*action)();
  };
  const B list[] = {{"OnSaveClicked", "Save", "btn_orange", &EditorScene::OnSaveClicked},
                    {"OnTryClicked", "Try", "btn_green", &EditorScene::OnTryClicked},
                    {"OnUndoClicked", "Undo", "btn_blue", &EditorScene::OnUndoClicked},
                    {"OnClearClicked", "Clear", "btn_blue", &EditorScene::OnClearClicked},
                    {"OnLoadClicked", "Load", "btn_blue", &EditorScene::OnLoadClicked},
                    {"OnNextClicked", "Next", "btn_blue", &EditorScene::OnNextClicked}};
  for (size_t i = 0; i < std::size(list); ++i) {
    const B& b = list[i];
    // Six buttons 116 apart run from x = -290 to x = 290, centred on the row. At 108 wide they
    // leave gaps of 8.
    CaptionButton(buttons, b.name, b.face, b.caption, {-290 + 116.0f * i, 0}, {108, 88},
                  [scene, action = b.action] { (scene->*action)(); });
  }
}

void BuildEditorHomeScene() {
  ui::MakeCamera("Main Camera", kBackground);
  Node* canvas = ui::MakeCanvas("Canvas");
  auto* home = Engine::Get().CreateNode("EditorHomeScene")->AddComponent<EditorHomeScene>();
  UIImage* panel = ui::Sliced(canvas, "panel", kUIAtlas, "panel", ui::kCenter, {0, 60}, {600, 560});
  panel->raycastTarget = false;
  Label(panel->node(), "lblTitle", "Level Editor", 50, kPanelInk, ui::kTop, {0, -70}, {520, 70});
  Label(panel->node(), "lblLevel", "Level number", 30, kPanelInk, ui::kCenter, {-110, 80}, {240, 50});
  home->levelField = Field(panel->node(), "levelField", "1", {0, 0}, {200, 64});
  // Field anchors its entry to the parent's left edge. Here it is anchored to the centre instead,
  // and its position is set afterwards to line up with the label.
  home->levelField->node()->GetComponent<RectTransform>()->SetAnchor(ui::kCenter);
  home->levelField->node()->localPosition = {120, 80, 0};
  Label(panel->node(), "lblGroup", "Level group", 30, kPanelInk, ui::kCenter, {-110, -10}, {240, 50});
  home->groupField = Field(panel->node(), "groupField", "a", {0, 0}, {200, 64}, false);
  home->groupField->node()->GetComponent<RectTransform>()->SetAnchor(ui::kCenter);
  home->groupField->node()->localPosition = {120, -10, 0};
  home->groupField->SetTextWithoutNotify("a");
  CaptionButton(panel->node(), "OnEditor", "btn_green", "Edit", {0, -170}, {300, 100}, [home] { home->OnEditor(); });
}

}  // namespace

// ---- EditorScene --------------------------------------------------------------------------------

void EditorScene::Register() {
  Engine& e = Engine::Get();
  e.RegisterScene(kSceneName, BuildEditorScene);
  e.RegisterScene(EditorHomeScene::kSceneName, BuildEditorHomeScene);
}

void EditorScene::Start() {
  // The size control still holds its initial width and height until CheckSize reads the table, so
  // this must run before the board is sized from it.
  if (size) size->CheckSize();
  if (board) board->SetSize(size ? size->width : kMaxBoardSize, size ? size->height : kMaxBoardSize);
  NodeRef self = node()->Ref();
  Delay(
      kInitDelay,
      [this] {
        const LevelConfig& kept = GameMan::Instance()->levelConfig;
        // A level without a positive width and height counts as nothing kept, and the board stays
        // empty.
        if (kept.width > 0 && kept.height > 0) InitLevelConfig(kept);
      },
      node());
}

void EditorScene::OnSaveClicked() {
  AudioPlayer::Instance()->PlaySound("button");
  GameMan::Instance()->SaveLevelConfig(CreateLevelConfig());
}

void EditorScene::OnTryClicked() {
  AudioPlayer::Instance()->PlaySound("button");
  // The level must be handed to GameMan before the scene change, since the board's contents are
  // collected from this scene's objects.
  GameMan::Instance()->TryLevel(CreateLevelConfig());
  Engine::Get().LoadScene("GameScene");
}

void EditorScene::OnUndoClicked() {
  AudioPlayer::Instance()->PlaySound("button");
  if (board) board->Undo();
}

void EditorScene::OnClearClicked() {
  AudioPlayer::Instance()->PlaySound("button");
  if (!board || board->bricksList.empty()) return;
  // The question is answered later, when the scene may have been left, so the callback checks the
  // node reference before it clears. An empty board returns above without asking.
  NodeRef self = node()->Ref();
  NoticeComponent::CreateAndPopYesNo(
      "清空当前砖块，确认？", "Yes", "No",
      [this, self] {
        if (self) ClearBricks();
      },
      nullptr);
}

void EditorScene::OnLoadClicked() {
  AudioPlayer::Instance()->PlaySound("button");
  LoadLevelConfig(false);
}

void EditorScene::OnNextClicked() {
  AudioPlayer::Instance()->PlaySound("button");
  LoadLevelConfig(true);
}

void EditorScene::LoadLevelConfig(bool next) {
  std::optional<int> n = FieldNumber(levelField);
  if (!n) {
    LogError("EditorScene: the level number is not a whole number");
    return;
  }
  if (*n <= 0) return;
  ConfigMan* cm = ConfigMan::Instance();
  LevelConfig* level = cm->GetLevelConfig(*n, kBuiltInGroup);
  // Next moves on only from a level that exists. With 5 in the field and level 5 in the table, it
  // writes 6 to the field and looks that up; if 5 is absent, the number stays 5 and the board is
  // cleared.
  if (next && level) {
    *n += 1;
    if (levelField) levelField->SetText(std::to_string(*n));
    level = cm->GetLevelConfig(*n, kBuiltInGroup);
  }
  if (level) {
    InitLevelConfig(*level);
  } else {
    ClearBricks();
  }
  // Set even when the level was not found, so an empty board is saved or tried under the requested
  // number.
  currentLevelId = *n;
}

LevelConfig EditorScene::CreateLevelConfig() const {
  LevelConfig c;
  // The id comes from the last level loaded, not from the level field: a number typed there has no
  // effect on Save or Try until Load or Next is pressed.
  c.id = currentLevelId;
  c.width = size ? size->width : kMaxBoardSize;
  c.height = size ? size->height : kMaxBoardSize;
  c.woodCount = GetWoodCount();
  if (board) c.bricks = board->bricksList;
  c.points = points;
  return c;
}

void EditorScene::InitLevelConfig(const LevelConfig& level) {
  // Clearing comes first because it also empties `points`; the level's own hint is assigned
  // further down and would be lost if the order were reversed.
  ClearBricks();
  if (size) size->SetSize(level.width, level.height);
  if (board) {
    // The size control may settle on a table row that differs from the level's own size, so its
    // result is used when there is one. The board gets its size before its bricks.
    board->SetSize(size ? size->width : level.width, size ? size->height : level.height);
    board->SetBricks(level.bricks);
  }
  currentLevelId = level.id;
  if (levelField) levelField->SetText(std::to_string(level.id));
  if (woodField) woodField->SetText(std::to_string(level.woodCount));
  points = level.points.value_or(std::vector<BrickPos>{});
  ShowHint();
}

void EditorScene::ClearBricks() {
  if (board) board->ClearBricks();
  // The hint goes with the bricks it was made for, so the label falls back to "No Hint".
  points.clear();
  ShowHint();
}

void EditorScene::ShowHint() {
  if (!lblHint) return;
  if (points.empty()) {
    lblHint->text = "No Hint";
    lblHint->color = kNoHint;
  } else {
    lblHint->text = "Have Hint, Length:" + std::to_string(points.size());
    lblHint->color = kHasHint;
  }
}

int EditorScene::GetWoodCount() const {
  std::optional<int> n = FieldNumber(woodField);
  if (!n) {
    LogError("EditorScene: the wood count is not a whole number");
    return 1;
  }
  // The allowance is at least 1: -3, 0 and 1 all give 1, while 7 stays 7. Unreadable text is
  // logged and also gives 1.
  return *n < 2 ? 1 : *n;
}

// ---- EditorHomeScene ----------------------------------------------------------------------------

void EditorHomeScene::Start() {
  Localization::Load("en");
  AppsMan::Instance()->SelectApp(AppName::Corvale);
  LogicMan::Instance()->StartGame();
}

void EditorHomeScene::OnEditor() {
  AudioPlayer::Instance()->PlaySound("button");
  std::optional<int> n = FieldNumber(levelField);
  if (!n) {
    LogError("EditorHomeScene: the level number is not a whole number");
    return;
  }
  std::string group = groupField ? groupField->text() : "";
  // Groups are looked up in lower case, so "A" finds group "a". The cast to unsigned char is
  // needed because tolower is undefined for negative char values.
  for (char& c : group) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  GameMan* gm = GameMan::Instance();
  gm->editorGroup = group;
  // The board opens on that level of the group when the table has it, else empty under that id.
  if (LevelConfig* level = ConfigMan::Instance()->GetLevelConfig(*n, group)) {
    gm->levelConfig = *level;
  } else {
    // The substitute level needs a real width and height, because EditorScene::Start ignores a
    // kept level without them. It starts with an allowance of 1, no bricks and no hint.
    gm->levelConfig = LevelConfig{*n, Constant::BrickSize[0], Constant::BrickSize[1], 1, {}, std::nullopt};
  }
  Engine::Get().LoadScene(EditorScene::kSceneName);
}
