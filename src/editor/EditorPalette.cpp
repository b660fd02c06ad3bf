/*
 * Runs the level editor's palette: the element buttons, the optional eraser, the mirror switch and
 * the board-size control. Build lays out the buttons, EditorPickBrick::Start hands them their
 * elements, and both clicks and script picks end in OnBrickClicked or OnEraserClicked, which write
 * the choice into the EditorBoard. The erasing state is read back from the board, while the flip
 * value is kept in EditorFlip and copied to its board. EditorSize works apart from these: it turns
 * a row index into a width and height and tells its owner through refreshAction.
 */
#include "editor/EditorPalette.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "board/ElementView.h"
#include "config/ConfigMan.h"
#include "config/GamePrefix.h"
#include "editor/EditorBoard.h"
#include "runtime/Engine.h"
#include "runtime/Input.h"
#include "runtime/UIBuild.h"
#include "services/AudioPlayer.h"
#include "services/Constant.h"
#include "services/DialogComponent.h"
#include "services/NoticeComponent.h"

namespace {
using namespace rt;

// A palette button: a light tile with the picture, an orange frame behind it while selected.
Node* Tile(Node* parent, const std::string& name, Vec2 pos, float cell, std::function<void()> onClick,
           Node** selectedFrame) {
  Node* root = ui::Rect(parent, name, ui::kCenter, pos, {cell - 4, cell - 4});
  UIImage* frame = ui::Sliced(root, "ndSelected", kUIAtlas, "btn_orange", ui::kCenter, {0, 0}, {cell - 2, cell - 2});
  frame->raycastTarget = false;
  frame->node()->SetActive(false);
  *selectedFrame = frame->node();
  UIButton* b = ui::Button(root, "button", kUIAtlas, "panel", "", ui::kCenter, {0, 0}, {cell - 14, cell - 14},
                           std::move(onClick));
  // The clickable node takes the tile's name too, so the tile root and the button inside it are
  // both called `name`. Callers get the inner button and reach the root through parent().
  b->node()->name = name;
  return b->node();
}
}  // namespace

// ---- EditorBrick --------------------------------------------------------------------------------

void EditorBrick::Init(ElementDetailConfig* detail) {
  detailConfig = detail;
  // The config is stored before this check, so a null detail leaves the button without an element
  // and OnBrickClicked then does nothing.
  if (!image || !detail) return;
  image->SetSprite(ElementView::kAtlas, detail->image);
  image->node()->localRotation = static_cast<float>(detail->rotation);
  image->node()->localScale = {detail->flip ? -1.0f : 1.0f, 1, 1};
}

void EditorBrick::OnBrickClicked() {
  if (EditorPickBrick::Instance && detailConfig) EditorPickBrick::Instance->OnBrickClicked(detailConfig->id);
}

// ---- EditorPickBrick ----------------------------------------------------------------------------

void EditorPickBrick::Awake() { Instance = this; }

void EditorPickBrick::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void EditorPickBrick::Start() {
  std::vector<ElementDetailConfig*> offered;
  for (ElementDetailConfig& d : ConfigMan::Instance()->wormDetailConfigs)
    if (d.production) offered.push_back(&d);
  // Buttons beyond the offered elements are hidden and get no config. Each config pointer refers
  // into ConfigMan's own table, so that table must stay in place while the palette lives.
  for (size_t i = 0; i < bricks.size(); ++i) {
    bricks[i]->node()->SetActive(i < offered.size());
    if (i < offered.size()) bricks[i]->Init(offered[i]);
  }
  // The first selection takes the same path as a click, so the board, mirror switch, picture and
  // frames all agree from the start. It also plays the button sound and calls onPicked if that is
  // already set.
  OnBrickClicked(1);
}

void EditorPickBrick::Update(float) {
  if (Engine::Get().input().GetKeyUp(Key::Down)) OnBrickClicked(1);
}

void EditorPickBrick::OnBrickClicked(int id) {
  AudioPlayer::Instance()->PlaySound("button");
  selectedBrickDetailConfig = ConfigMan::Instance()->GetElementDetailConfig(id);
  if (board) {
    board->selected = selectedBrickDetailConfig;
    // Picking an element ends erasing. This has to come before ShowSelection, which reads the flag
    // back from the board.
    board->erasing = false;
  }
  if (EditorFlip::Instance) EditorFlip::Instance->SetFlip(0);
  if (selectedBrickImage && selectedBrickDetailConfig) {
    selectedBrickImage->SetSprite(ElementView::kAtlas, selectedBrickDetailConfig->image);
    selectedBrickImage->node()->localRotation = static_cast<float>(selectedBrickDetailConfig->rotation);
  }
  ShowSelection();
  if (onPicked) onPicked();
}

void EditorPickBrick::OnEraserClicked() {
  AudioPlayer::Instance()->PlaySound("button");
  if (board) board->erasing = true;
  ShowSelection();
  if (onPicked) onPicked();
}

bool EditorPickBrick::erasing() const { return board && board->erasing; }

void EditorPickBrick::ShowSelection() {
  const bool erase = erasing();
  // Configs are compared by address, not by id, so the selected config has to be the same table
  // entry that Init received. While erasing, no element frame is lit.
  for (EditorBrick* b : bricks)
    if (b->ndSelected) b->ndSelected->SetActive(!erase && b->detailConfig == selectedBrickDetailConfig);
  if (ndEraserSelected) ndEraserSelected->SetActive(erase);
}

std::string EditorPickBrick::ScriptName(const ElementDetailConfig& d) {
  switch (d.type) {
    case WormType::Sheep: return "sheep";
    case WormType::Wolf: return "wolf";
    default: break;
  }
  // The eight characters of "element_" are dropped when the image name starts with them, so
  // "element_river_h3" becomes "river_h3"; other image names are used whole.
  std::string name = d.image.rfind("element_", 0) == 0 ? d.image.substr(8) : d.image;
  return name;
}

bool EditorPickBrick::PickByName(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "eraser") {
    if (!ndEraser || !ndEraser->activeInHierarchy()) return false;
    OnEraserClicked();
    return true;
  }
  int id = 0;
  // The text counts as an id when the parser consumes all of it: "12" is matched against ids,
  // while "grass2" stops at the first letter and is matched against script names.
  const bool numeric =
      std::from_chars(lower.data(), lower.data() + lower.size(), id).ptr == lower.data() + lower.size();
  for (EditorBrick* b : bricks) {
    // Hidden buttons are skipped, so a script can pick only what a player could click at that
    // moment.
    if (!b->detailConfig || !b->node()->activeInHierarchy()) continue;
    if (numeric ? b->detailConfig->id == id : ScriptName(*b->detailConfig) == lower) {
      OnBrickClicked(b->detailConfig->id);
      return true;
    }
  }
  return false;
}

EditorPickBrick* EditorPickBrick::Build(Node* parent, Vec2 pos, int columns, float cell, bool eraser,
                                        EditorBoard* board) {
  int count = 0;
  for (const ElementDetailConfig& d : ConfigMan::Instance()->wormDetailConfigs) count += d.production ? 1 : 0;
  const int slots = count + (eraser ? 1 : 0);
  // Rounds up so that a partly filled last row still gets its height: 10 slots in 8 columns give
  // (10 + 7) / 8 = 2 rows.
  const int rows = (slots + columns - 1) / std::max(columns, 1);
  Node* root = ui::Rect(parent, "EditorPickBrick", ui::kCenter, pos, {columns * cell, rows * cell});
  auto* pick = root->AddComponent<EditorPickBrick>();
  pick->board = board;
  auto place = [&](int slot) {
    // Centres the grid on the root, with y growing upwards. With 8 columns, 2 rows and a cell of
    // 80, slot 10 is row 1, column 2, which lands at x = (2 - 3.5) * 80 = -120 and y = (0.5 - 1) *
    // 80 = -40.
    const int r = slot / columns, c = slot % columns;
    return Vec2{(c - (columns - 1) / 2.0f) * cell, ((rows - 1) / 2.0f - r) * cell};
  };
  int slot = 0;
  if (eraser) {
    Node* selected = nullptr;
    Node* b = Tile(
        root, "OnEraserClicked", place(slot++), cell, [pick] { pick->OnEraserClicked(); }, &selected);
    UIImage* icon = ui::Image(b, "icon", kUIAtlas, "icon_eraser", ui::kCenter, {0, 0}, {cell - 30, cell - 30});
    icon->preserveAspect = true;
    icon->raycastTarget = false;
    pick->ndEraser = b->parent();
    pick->ndEraserSelected = selected;
  }
  for (int i = 0; i < count; ++i) {
    Node* selected = nullptr;
    Node* b = Tile(root, "EditorBrick", place(slot++), cell, nullptr, &selected);
    // The component sits on the tile root, not on the inner button, so hiding its node in Start
    // hides the whole tile. The click handler is attached afterwards because it needs this
    // component.
    auto* brick = b->parent()->AddComponent<EditorBrick>();
    b->GetComponent<UIButton>()->onClick = [brick] { brick->OnBrickClicked(); };
    brick->ndSelected = selected;
    brick->image = ui::Image(b, "image", ElementView::kAtlas, "", ui::kCenter, {0, 0}, {cell - 26, cell - 26});
    brick->image->preserveAspect = true;
    brick->image->raycastTarget = false;
    pick->bricks.push_back(brick);
  }
  return pick;
}

// ---- EditorFlip ---------------------------------------------------------------------------------

void EditorFlip::Awake() { Instance = this; }

void EditorFlip::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void EditorFlip::OnFlipClicked() {
  AudioPlayer::Instance()->PlaySound("button");
  SetFlip(flip == 0 ? 1 : 0);
}

void EditorFlip::SetFlip(int value) {
  flip = value;
  if (indicator) indicator->localScale = {flip ? -1.0f : 1.0f, 1, 1};
  if (board) board->flip = flip;
}

// ---- EditorSize ---------------------------------------------------------------------------------

int EditorSize::Rows() { return 1; }

std::pair<int, int> EditorSize::Row(int) { return {Constant::BrickSize[0], Constant::BrickSize[1]}; }

void EditorSize::Start() { CheckSize(); }

void EditorSize::CheckSize() {
  // Callers may move sizeId past either end of the table; it is brought back into range here
  // before Row uses it. refreshAction comes last so that it sees the new width and height.
  sizeId = std::clamp(sizeId, 0, Rows() - 1);
  std::tie(width, height) = Row(sizeId);
  if (lblSize) lblSize->text = std::to_string(width) + "x" + std::to_string(height);
  if (refreshAction) refreshAction();
}

void EditorSize::OnAddSize() { Step(1); }
void EditorSize::OnSubSize() { Step(-1); }

void EditorSize::Step(int by) {
  AudioPlayer::Instance()->PlaySound("button");
  if (blockNum && blockNum() > 0) {
    // The answer arrives later, when this control may be gone, so the callback checks the node
    // reference before touching `this`. sizeId changes only after a Yes.
    NodeRef self = node()->Ref();
    NoticeComponent::CreateAndPopYesNo(
        "修改将清空当前砖块，确认？", "Yes", "No",
        [this, self, by] {
          if (!self) return;
          sizeId += by;
          CheckSize();
        },
        nullptr);
    return;
  }
  sizeId += by;
  CheckSize();
}

void EditorSize::SetSize(int w, int /*h*/) {
  // Rows are matched by width alone. If none matches, sizeId keeps its value and CheckSize reports
  // that row again.
  for (int i = 0; i < Rows(); ++i)
    if (Row(i).first == w) {
      sizeId = i;
      break;
    }
  CheckSize();
}
