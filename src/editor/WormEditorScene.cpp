/*
 * Builds the level-creation screen and keeps board, draft and verdict in step: a change on the
 * board is written to LevelDraft, updates the buttons and, after a short pause, starts a LiveCheck
 * whose answer fills the line above the board. LevelDraft holds the work across scene changes, so
 * a try can leave for GameScene and come back to the same board. When a try ends, EditorTry shows
 * the result, and a win that passes CanUpload is recorded in the draft. Uploading stays off until
 * the draft reports a won try.
 */
#include "editor/WormEditorScene.h"

#include "board/WormGameScene.h"
#include "config/ConfigMan.h"
#include "editor/CorvaleTryDialogs.h"
#include "editor/EditorBoard.h"
#include "editor/EditorPalette.h"
#include "editor/EditorWidgets.h"
#include "flow/LevelCodeView.h"
#include "flow/LevelDraft.h"
#include "flow/LevelMan.h"
#include "flow/ShareCode.h"
#include "rules/Board.h"
#include "rules/Run.h"
#include "runtime/Engine.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/UIBuild.h"
#include "services/AudioPlayer.h"
#include "services/DialogManager.h"
#include "services/NoticeComponent.h"

namespace {
using namespace rt;
using namespace editorui;

constexpr float kBarHeight = 110;
// Distances from the top of the canvas: the bar covers 0 to 110, the check plate, 54 high and
// centred here, covers 115 to 169, and the board starts at 180.
constexpr float kCheckY = 142;
constexpr float kBoardTop = 180;
constexpr float kPaletteCell = 76;
constexpr int kPaletteColumns = 9;
constexpr float kBottomY = 92;

void ButtonSound() { AudioPlayer::Instance()->PlaySound("button"); }

void BuildWormEditorScene() {
  ui::MakeCamera("Main Camera", kBackground);
  Node* canvas = ui::MakeCanvas("Canvas");
  auto* scene = Engine::Get().CreateNode("WormEditorScene")->AddComponent<WormEditorScene>();

  UIImage* bar = ui::Image(canvas, "top_bar", kUIAtlas, "top_bar", ui::kTop, {0, -kBarHeight / 2}, {720, kBarHeight});
  bar->raycastTarget = false;
  ui::IconButton(bar->node(), "OnBackClicked", kUIAtlas, "icon_back", ui::kLeft, {60, 2}, {80, 80},
                 [scene] { scene->OnBackClicked(); });
  Label(bar->node(), "lblTitle", Localization::Get("create_title"), 44, kInk, ui::kCenter, {0, 4}, {420, 70});
  ui::IconButton(bar->node(), "ShareClicked", kUIAtlas, "icon_share", ui::kRight, {-60, 2}, {80, 80},
                 [scene] { scene->ShareClicked(); });

  UIImage* plate = ui::Sliced(canvas, "ndCheck", kUIAtlas, "panel_dark", ui::kTop, {0, -kCheckY}, {600, 54});
  plate->color.a = 0.55f;
  plate->raycastTarget = false;
  scene->lblCheck = Label(plate->node(), "lblCheck", "", 28, kInk, ui::kCenter, {0, 1}, {580, 44});

  scene->board = BuildBoard(canvas, kBoardTop);
  scene->board->fillGaps = true;

  // The eraser, the elements, and the mirror switch in the last slot.
  scene->palette = EditorPickBrick::Build(canvas, {0, 0}, kPaletteColumns, kPaletteCell, true, scene->board);
  auto* rect = scene->palette->node()->GetComponent<RectTransform>();
  rect->SetAnchor(ui::kTop);
  // The board's width stands in for its height, so the layout takes the board as square and leaves
  // 14 units below it.
  const float paletteTop = kBoardTop + EditorBoard::kBoardWidth + 14;
  scene->palette->node()->localPosition = {0, -(paletteTop + rect->sizeDelta.y / 2), 0};
  // Turns the palette's height back into a row count. Adding 0.5 rounds to the nearest: a height
  // of 151.9 gives 2 rows, where plain truncation would give 1.
  const int rows = static_cast<int>(rect->sizeDelta.y / kPaletteCell + 0.5f);
  EditorFlip* flip = BuildFlip(scene->palette->node(), {0, 0}, kPaletteCell - 14, scene->board, "btn_grey");
  auto* flipRect = flip->node()->GetComponent<RectTransform>();
  flipRect->SetAnchor(ui::kCenter);
  // The last column and row, measured from the palette's centre: 9 columns put x at 4 * 76 = 304,
  // and 3 rows would put y at -76.
  flip->node()->localPosition = {((kPaletteColumns - 1) / 2.0f) * kPaletteCell, -((rows - 1) / 2.0f) * kPaletteCell, 0};

  Node* bottom = ui::Rect(canvas, "ndBottom", ui::kBottom, {0, kBottomY}, {700, 100});
  // The three square buttons are 90 wide and 98 apart, which leaves gaps of 8. The try button then
  // spans -37 to 143 and the upload button 155 to 335, inside the row's half width of 350.
  scene->btnUndo = IconFaceButton(bottom, "OnUndoClicked", "btn_blue", "icon_undo", "", ui::kCenter, {-294, 0},
                                  {90, 90}, [scene] { scene->OnUndoClicked(); });
  scene->btnRedo = IconFaceButton(bottom, "OnRedoClicked", "btn_blue", "icon_redo", "", ui::kCenter, {-196, 0},
                                  {90, 90}, [scene] { scene->OnRedoClicked(); });
  scene->btnClear = IconFaceButton(bottom, "OnClearClicked", "btn_blue", "icon_trash", "", ui::kCenter, {-98, 0},
                                   {90, 90}, [scene] { scene->OnClearClicked(); });
  UIButton* tryButton = IconFaceButton(bottom, "OnTryClicked", "btn_green", "icon_play", "", ui::kCenter, {53, 0},
                                       {180, 96}, [scene] { scene->OnTryClicked(); });
  tryButton->node()->Find("icon")->localPosition = {-52, 2, 0};
  Label(tryButton->node(), "Text", Localization::Get("create_try"), 38, kInk, ui::kCenter, {24, 4}, {110, 56});
  scene->btnUpload = IconFaceButton(bottom, "UploadClicked", "btn_orange", "icon_share", "", ui::kCenter, {245, 0},
                                    {180, 96}, [scene] { scene->UploadClicked(); });
  Node* uploadIcon = scene->btnUpload->node()->Find("icon");
  uploadIcon->localPosition = {-60, 2, 0};
  uploadIcon->GetComponent<RectTransform>()->sizeDelta = {44, 44};
  Label(scene->btnUpload->node(), "Text", Localization::Get("create_upload"), 30, kInk, ui::kCenter, {24, 4},
        {112, 50});
}
}  // namespace

void WormEditorScene::Register() { Engine::Get().RegisterScene(kSceneName, BuildWormEditorScene); }

// ---- Lifecycle ----------------------------------------------------------------------------------

void WormEditorScene::Awake() {
  // Made here because Start ends in BoardChanged, which may schedule a check. The callback holds a
  // bare `this`, so check_ must not outlive the scene component.
  check_ = std::make_unique<LiveCheck>([this](const LiveCheck::Answer& a) { ShowAnswer(a); });
}

void WormEditorScene::Start() {
  LevelMan* lm = LevelMan::Instance();
  LevelDraft* draft = LevelDraft::Instance();
  // Back from a try: the board is the draft's.
  lm->tryLevelConfig.reset();
  if (lm->editServerConfig) {
    // The upload is loaded only when the draft belongs to another level. Coming back from a try of
    // the same one finds matching ids and keeps the changes made since.
    if (draft->editId != lm->editServerConfig->_id) {
      draft->Reset();
      draft->editId = lm->editServerConfig->_id;
      std::string error;
      std::optional<LevelStorageData> stored = LevelStorageData::Parse(lm->editServerConfig->content, &error);
      if (stored) {
        draft->data = *stored;
        // The board as uploaded was won with its hints.
        draft->wonBoard = stored->bricks;
        draft->wonHints = stored->hints;
        // The working data carries no hints of its own; ShareClicked fills them in from wonHints.
        draft->data.hints.clear();
      } else {
        LogError("WormEditorScene: level " + std::to_string(draft->editId) + " cannot be edited: " + error);
        NoticeComponent::CreateAndPopYes(Localization::Get("create_cannot_edit"), nullptr);
      }
    }
  } else if (draft->editId != 0) {
    // A draft left from editing an upload must not turn up as a new level. One with editId 0 is
    // the player's own unfinished board and is kept.
    draft->Reset();
  }
  if (board) {
    board->SetSize(draft->data.width, draft->data.height);
    board->SetBricks(draft->data.bricks);
    // Connected after the size and bricks are set, so loading the draft cannot report itself as a
    // change. The call below then brings everything up to date once.
    board->onChanged = [this] { BoardChanged(); };
  }
  BoardChanged();
}

void WormEditorScene::OnDestroy() {
  // The timer's callback and the check's answer both use `this`. Destroying check_ also cancels
  // its job.
  CancelTimer(checkTimer_);
  check_.reset();
}

// ---- Changes and the live check -----------------------------------------------------------------

void WormEditorScene::BoardChanged() {
  if (!board) return;
  // The draft is updated first, since Refresh asks it about the won try and the level to check is
  // built from it.
  LevelDraft::Instance()->SetBricks(board->bricksList);
  Refresh();
  CancelTimer(checkTimer_);
  // A search under way judges the earlier board. It is stopped now, not when the next one starts,
  // or its answer could appear during the pause.
  if (check_) check_->Cancel();
  LevelConfig level = LevelDraft::Instance()->data.ToLevel(0);
  if (std::optional<LiveCheck::Answer> quick = LiveCheck::Quick(level, ConfigMan::Instance()->wormDetailConfigs)) {
    ShowAnswer(*quick);
    return;
  }
  // A default Answer is in state Checking, so the old verdict disappears for the pause and the
  // search.
  ShowAnswer({});
  // Each change that needs a search restarts the pause: changes at 0, 0.1 and 0.2 seconds lead to
  // one check at 0.45, on the level copied at the last of them.
  checkTimer_ = Delay(
      kCheckDelay,
      [this, level] {
        checkTimer_ = 0;
        if (check_) check_->Check(level);
      },
      node());
}

void WormEditorScene::ShowAnswer(const LiveCheck::Answer& a) {
  // Stored even without a label, because OnTryClicked reads it.
  answer = a;
  if (!lblCheck) return;
  lblCheck->text = LiveCheck::Text(a);
  // Good news in green, a board that cannot work in red, the rest in white.
  switch (a.state) {
    case LiveCheck::State::Solvable: lblCheck->color = Color::Rgb(178, 245, 150); break;
    case LiveCheck::State::Unstoppable:
    case LiveCheck::State::TooEasy: lblCheck->color = Color::Rgb(255, 196, 150); break;
    default: lblCheck->color = kInk; break;
  }
}

void WormEditorScene::Refresh() {
  if (!board) return;
  if (btnUndo) btnUndo->interactable = board->CanUndo();
  if (btnRedo) btnRedo->interactable = board->CanRedo();
  if (btnClear) btnClear->interactable = !board->bricksList.empty();
  const LevelDraft* draft = LevelDraft::Instance();
  if (btnUpload) btnUpload->interactable = draft->HasWonTry() && !draft->fromCode && !uploading_;
}

// ---- Buttons ------------------------------------------------------------------------------------

void WormEditorScene::OnBackClicked() {
  ButtonSound();
  LevelMan::Instance()->EndEditLevel();
  const std::string& back = LevelDraft::Instance()->returnScene;
  Engine& e = Engine::Get();
  // The scene to return to may not be registered; StartScene is the fallback.
  e.LoadScene(e.HasScene(back) ? back : "StartScene");
}

void WormEditorScene::OnUndoClicked() {
  ButtonSound();
  if (board) board->UndoStroke();
  // Read after the step, so undoing the last stroke disables the undo button at once.
  Refresh();
}

void WormEditorScene::OnRedoClicked() {
  ButtonSound();
  if (board) board->RedoStroke();
  Refresh();
}

void WormEditorScene::OnClearClicked() {
  ButtonSound();
  if (!board || board->bricksList.empty()) return;
  NodeRef self = node()->Ref();
  NoticeComponent::CreateAndPopYesNo(
      Localization::Get("create_clear_question"), Localization::Get("create_clear_yes"),
      Localization::Get("create_clear_no"),
      [this, self] {
        // The question may be answered after this node is gone. `self` has to be tested first,
        // since `board` is itself a member of this object.
        if (!self || !board) return;
        board->ClearBricks(true);
        Refresh();
      },
      nullptr);
}

void WormEditorScene::OnTryClicked() {
  ButtonSound();
  const LevelDraft* draft = LevelDraft::Instance();
  // Only a board without sheep is held back. One that is still being checked, too hard or judged
  // unstoppable can be tried.
  if (answer.state == LiveCheck::State::NoSheep) {
    NoticeComponent::CreateAndPopYes(Localization::Get("create_need_sheep"), nullptr);
    return;
  }
  LevelConfig level = draft->data.ToLevel(0);
  // LiveCheck::Solve drops the points too, so the try and the check both run without them.
  level.points.reset();
  LevelMan::Instance()->TryLevel(level);
  Engine::Get().LoadScene("GameScene");
}

void WormEditorScene::UploadClicked() {
  ButtonSound();
  const LevelDraft* draft = LevelDraft::Instance();
  // The conditions from Refresh are tested again, because the button shows only how things stood
  // at the last Refresh.
  if (uploading_ || !draft->HasWonTry() || draft->fromCode) return;
  // Set before the request goes out, so a second press returns early. The reply clears it whatever
  // the result, and a failed upload can be repeated.
  uploading_ = true;
  Refresh();
  NodeRef self = node()->Ref();
  LevelMan::Instance()->TryUploadLevel(draft->StoredText(), [this, self](bool) {
    if (!self) return;
    uploading_ = false;
    Refresh();
  });
}

void WormEditorScene::ShareClicked() {
  ButtonSound();
  const LevelDraft* draft = LevelDraft::Instance();
  LevelStorageData shared = draft->data;
  // Sharing does not need a won try. Without one the hints are replaced by an empty list.
  shared.hints = draft->HasWonTry() ? draft->wonHints : std::vector<HintPos>{};
  LevelCodeView::ShowShare(ShareCode::Encode(shared));
}

// ---- The try's result ---------------------------------------------------------------------------

namespace EditorTry {

// The tests run in a fixed order and `tips` gets the reason of the first that fails; on success it
// is left untouched. It must not be null.
bool CanUpload(const LevelConfig& level, const std::vector<BrickPos>& stakes, std::string* tips) {
  if (stakes.empty()) {
    *tips = Localization::Get("create_tip_no_stakes");
    return false;
  }
  const rules::KindTable kinds(ConfigMan::Instance()->wormDetailConfigs);
  LevelConfig bare = level;
  bare.points.reset();
  const rules::Board board = rules::Board::FromLevel(bare, kinds);
  rules::RunContext ctx;
  // Only the final win flag is read, so events are not recorded and the run may end as soon as it
  // is lost.
  ctx.options.recordEvents = false;
  ctx.options.stopWhenLost = true;
  // The stakes of the try are not passed to this run. A try won with 3 stakes is therefore still
  // refused when the board wins without them.
  if (ctx.Run(board).won) {
    *tips = Localization::Get("create_tip_bare_win");
    return false;
  }
  if (LevelDraft::Instance()->fromCode) {
    *tips = Localization::Get("create_tip_from_code");
    return false;
  }
  return true;
}

void OnResult(WormGameScene& scene, bool won) {
  // Loading the editor scene again runs its Start, which restores the board from the draft.
  auto backToEditor = [] { Engine::Get().LoadScene(WormEditorScene::kSceneName); };
  if (!won) {
    CorvaleTryFailComponent::CreateAndPop([] { Engine::Get().LoadScene("GameScene"); }, backToEditor);
    return;
  }
  LevelDraft* draft = LevelDraft::Instance();
  const std::vector<BrickPos>& stakes = scene.stakes.hintList;
  std::string tips;
  const bool canUpload = CanUpload(scene.config, stakes, &tips);
  std::vector<HintPos> hints;
  for (const BrickPos& p : stakes) hints.push_back({p.x, p.y, 0});
  LevelStorageData stored = LevelStorageData::FromLevel(scene.config, stakes);
  // A win that may not be uploaded leaves an earlier wonBoard and wonHints as they were. The two
  // are set together, so the hints belong to that board.
  if (canUpload) {
    draft->wonBoard = scene.config.bricks;
    draft->wonHints = hints;
  }
  auto* dlg = CorvaleTrySuccessComponent::CreateAndPop(stored.ToJson(), canUpload, tips, backToEditor);
  if (dlg && dlg->lblInfo) dlg->lblInfo->text = Localization::Format("create_try_win_info", stakes.size());
}

}  // namespace EditorTry
