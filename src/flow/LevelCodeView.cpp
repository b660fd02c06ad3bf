/*
 * Builds two dialogs on one component, one showing a share code and one taking a code, so the
 * fields of the other dialog stay null in each. ShowShare and ShowPaste register the builders
 * under their paths, create the view and pop it up. PlayClicked hands the entered text to
 * PlayCode, which decodes and checks it, fills the draft and loads the game scene. PlayCode
 * reports through its text: empty means the level has started.
 */
#include "flow/LevelCodeView.h"

#include "config/ConfigMan.h"
#include "config/GamePrefix.h"
#include "flow/HomeWidgets.h"
#include "flow/LevelDraft.h"
#include "flow/LevelMan.h"
#include "flow/ShareCode.h"
#include "rules/LevelValidator.h"
#include "runtime/Clipboard.h"
#include "runtime/Engine.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"
#include "runtime/UIInputField.h"

namespace {
using namespace rt;
using namespace home;

// A bold caption; white ones get a soft outline.
UIText* Caption(Node* parent, const std::string& name, const std::string& text, float size, Color color, Vec2 anchor,
                Vec2 pos, Vec2 box) {
  UIText* t = Label(parent, name, text, size, color, anchor, pos, box);
  if (color == kInk) Outline(t, 2);
  return t;
}

constexpr float kPanelW = 640;
const Color kErrorRed = Color::Rgb(196, 72, 52);

Node* Panel(Node* root, const std::string& title, float height, LevelCodeView* dlg) {
  Node* panel = ui::Sliced(root, "bg", kUIAtlas, "panel", ui::kCenter, {0, 0}, {kPanelW, height})->node();
  Caption(panel, "lblTitle", title, 44, kPanelInk, ui::kTop, {0, -68}, {kPanelW - 200, 60});
  ui::IconButton(panel, "OnCloseClicked", kUIAtlas, "icon_close", ui::kTopRight, {-50, -50}, {64, 64},
                 [dlg] { dlg->OnCloseClicked(); });
  return panel;
}

UIButton* Bottom(Node* panel, const std::string& name, const std::string& face, const std::string& icon,
                 const std::string& caption, float x, float width, std::function<void()> onClick) {
  // Buttons 260 wide at x -145 and 145 have centres 290 apart, which leaves a gap of 30 between
  // them.
  UIButton* b = ui::Button(panel, name, kUIAtlas, face, "", ui::kBottom, {x, 90}, {width, 100}, std::move(onClick));
  UIImage* img = ui::Image(b->node(), "icon", kUIAtlas, icon, ui::kLeft, {52, 3}, {52, 52});
  img->preserveAspect = true;
  img->raycastTarget = false;
  // Moved right and made 110 narrower than the button to leave room for the icon on the left.
  Caption(b->node(), "Text", caption, 36, kInk, ui::kCenter, {28, 4}, {width - 110, 56});
  return b;
}

Node* BuildShare(Node* parent) {
  Node* root = ui::Fill(parent, "ShareCodeView");
  auto* dlg = root->AddComponent<LevelCodeView>();
  Node* panel = Panel(root, Localization::Get("create_code_title"), 580, dlg);
  UIText* info = ui::Text(panel, "lblInfo", Localization::Get("create_code_copied"), 28, kPanelInk, ui::kTop, {0, -150},
                          {kPanelW - 80, 80});
  info->wrap = true;
  UIImage* box = ui::Sliced(panel, "ndCode", kUIAtlas, "panel_dark", ui::kTop, {0, -290}, {kPanelW - 70, 150});
  box->color.a = 0.18f;
  box->raycastTarget = false;
  // Created empty; ShowShare fills it once the view exists.
  dlg->lblCode = ui::Text(box->node(), "lblCode", "", 24, kPanelInk, ui::kCenter, {0, 0}, {kPanelW - 110, 130});
  dlg->lblCode->wrap = true;
  dlg->lblCode->align = UIText::Align::Left;
  Bottom(panel, "CopyClicked", "btn_blue", "icon_paste", Localization::Get("create_code_copy"), -145, 260,
         [dlg] { dlg->CopyClicked(); });
  Bottom(panel, "OnOkClicked", "btn_green", "icon_check", Localization::Get("ok_title"), 145, 260,
         [dlg] { dlg->OnCloseClicked(); });
  return root;
}

Node* BuildPaste(Node* parent) {
  Node* root = ui::Fill(parent, "PasteCodeView");
  auto* dlg = root->AddComponent<LevelCodeView>();
  Node* panel = Panel(root, Localization::Get("create_paste_title"), 640, dlg);
  UIText* info = ui::Text(panel, "lblInfo", Localization::Get("create_paste_info"), 28, kPanelInk, ui::kTop, {0, -150},
                          {kPanelW - 80, 80});
  info->wrap = true;
  dlg->codeField =
      ui::InputField(panel, "codeField", kUIAtlas, "panel", "CV1-...", ui::kTop, {0, -262}, {kPanelW - 70, 86}, 28);
  // Takes the limit from ShareCode itself, so the longest code fits the field.
  dlg->codeField->characterLimit = static_cast<int>(ShareCode::kMaxLength);
  dlg->lblError = ui::Text(panel, "lblError", "", 26, kErrorRed, ui::kTop, {0, -370}, {kPanelW - 80, 90});
  dlg->lblError->wrap = true;
  Bottom(panel, "PasteClicked", "btn_blue", "icon_paste", Localization::Get("create_paste_button"), -145, 260,
         [dlg] { dlg->PasteClicked(); });
  Bottom(panel, "PlayClicked", "btn_green", "icon_play", Localization::Get("create_play_button"), 145, 260,
         [dlg] { dlg->PlayClicked(); });
  return root;
}
}  // namespace

void LevelCodeView::RegisterTemplates() {
  // Both Show methods call this before CreateView, so no separate start-up step has to register
  // the paths.
  Resources::RegisterTemplate(GamePath(kShareViewPath), BuildShare);
  Resources::RegisterTemplate(GamePath(kPasteViewPath), BuildPaste);
}

LevelCodeView* LevelCodeView::ShowShare(const std::string& code) {
  RegisterTemplates();
  // Copied before the view is created, so the code is on the clipboard even when no dialog can be
  // made and null is returned.
  Clipboard::SetText(code);
  auto* dlg = CreateView<LevelCodeView>(kShareViewPath);
  if (!dlg) return nullptr;
  // Kept for CopyClicked, which copies this field and not the label's text.
  dlg->code = code;
  if (dlg->lblCode) dlg->lblCode->text = code;
  dlg->Popup();
  return dlg;
}

LevelCodeView* LevelCodeView::ShowPaste() {
  RegisterTemplates();
  auto* dlg = CreateView<LevelCodeView>(kPasteViewPath);
  if (!dlg) return nullptr;
  dlg->Popup();
  return dlg;
}

void LevelCodeView::CopyClicked() {
  PlayButtonSound();
  Clipboard::SetText(code);
}

void LevelCodeView::PasteClicked() {
  PlayButtonSound();
  // Replaces whatever was typed. The old message is cleared as well, because it spoke of the
  // previous text.
  if (codeField) codeField->SetText(Clipboard::GetText());
  if (lblError) lblError->text.clear();
}

void LevelCodeView::PlayClicked() {
  PlayButtonSound();
  // A missing field counts as empty text, which goes through the same decoding as any other.
  const std::string error = PlayCode(codeField ? codeField->text() : "");
  if (lblError) lblError->text = error;
  // On a refusal the dialog stays open with the message, so the player can correct the code and
  // try again.
  if (error.empty()) Close();
}

void LevelCodeView::OnCloseClicked() {
  PlayButtonSound();
  Close();
}

// The draft and LevelMan are touched only after every check has passed, so a refused code leaves
// the player's current draft as it was.
std::string LevelCodeView::PlayCode(const std::string& text) {
  ShareCode::Fault fault = ShareCode::Fault::None;
  std::optional<LevelStorageData> level = ShareCode::Decode(text, &fault);
  if (!level) return ShareCode::Message(fault);
  LevelConfig config = level->ToLevel(0);
  // Played without its author's stakes on show.
  config.points.reset();
  const rules::KindTable kinds(ConfigMan::Instance()->wormDetailConfigs);
  // The log gets the first fault found; the player gets one general message whatever the fault
  // was.
  if (std::vector<rules::LevelFault> faults = rules::ValidateLevel(config, kinds); !faults.empty()) {
    LogWarn("level code: " + faults.front().Describe(0));
    return Localization::Get("code_cannot_play");
  }
  bool sheep = false;
  // At least one brick must be of the Sheep type. A brick whose id is not in the table is passed
  // over here and does not count as one.
  for (const BrickConfig& b : config.bricks)
    if (const rules::Kind* k = kinds.Find(b.id)) sheep |= k->type == WormType::Sheep;
  if (!sheep) return Localization::Get("code_cannot_play");
  LevelDraft* draft = LevelDraft::Instance();
  // Goes first because Reset also clears fromCode and the earlier win; set before it, fromCode
  // would be lost. returnScene is not part of the reset and is set separately.
  draft->Reset();
  draft->data = *level;
  // The author's hints are dropped; StoredText later takes hints from the player's own won try.
  draft->data.hints.clear();
  draft->fromCode = true;
  draft->returnScene = "StartScene";
  LevelMan* lm = LevelMan::Instance();
  // Ends any server edit, so that a later upload is sent as a new level and not over the one
  // edited before. It also resets tryLevelConfig, so it must come before TryLevel.
  lm->EndEditLevel();
  lm->TryLevel(config);
  Engine::Get().LoadScene("GameScene");
  return "";
}
