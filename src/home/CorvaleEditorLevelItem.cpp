/*
 * Builds the card for one challenge level, fills it from a level record and handles its presses.
 * BuildItem is registered as a template, Create makes a card from it, and Init binds the card to a
 * list entry. Init can be called again on the same card with another entry, so it sets every badge
 * and button anew for each level. The click handlers work from the copy, index and list type that
 * Init stored, and do nothing but play a sound when no level is bound.
 */
#include "home/CorvaleEditorLevelItem.h"

#include <string>

#include "board/LevelPreview.h"
#include "config/GamePrefix.h"
#include "flow/HttpMan.h"
#include "flow/LevelMan.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"
#include "services/AnalyseManager.h"
#include "services/AudioPlayer.h"
#include "services/NoticeComponent.h"
#include "services/Utils.h"

namespace {
using namespace rt;

const Color kInk = Color::Rgb(255, 255, 255);
const Color kPanelInk = Color::Rgb(58, 45, 42);

UIText* Caption(Node* parent, const std::string& name, const std::string& text, float size, Color color, Vec2 anchor,
                Vec2 pos, Vec2 box) {
  UIText* t = ui::Text(parent, name, text, size, color, anchor, pos, box);
  t->bold = true;
  // High red stands for light text: kInk is at full red and gets a dark outline, while kPanelInk,
  // at 58 of 255 or about 0.23, stays plain. A new text colour with strong red would also be
  // outlined.
  if (color.r > 0.9f) {
    t->outlineColor = Color::Rgb(0, 0, 0, 110);
    t->outlineWidth = 2;
  }
  return t;
}

// A coloured tag with an icon and a word, not pressable.
Node* Badge(Node* parent, const std::string& name, const std::string& face, const std::string& icon,
            const std::string& word) {
  // The four badges share this one spot, which works because Init shows at most one of them.
  UIImage* tag = ui::Sliced(parent, name, kUIAtlas, face, ui::kTopRight, {-84, -30}, {152, 46});
  tag->raycastTarget = false;
  ui::Image(tag->node(), "icon", kUIAtlas, icon, ui::kLeft, {24, 1}, {28, 28})->raycastTarget = false;
  Caption(tag->node(), "Text", word, 22, kInk, ui::kRight, {-58, 2}, {104, 32});
  return tag->node();
}

Node* BuildItem(Node* parent) {
  using Item = CorvaleEditorLevelItemComponent;
  UIImage* face =
      ui::Sliced(parent, "LevelEditorItem", kUIAtlas, "panel", ui::kCenter, {0, 0}, {Item::kWidth, Item::kHeight});
  Node* root = face->node();
  auto* item = root->AddComponent<Item>();
  auto* button = root->AddComponent<UIButton>();
  button->pressedScale = 0.97f;
  // The button and the item component are on the same node, so the captured pointer lives as long
  // as the button does.
  button->onClick = [item] { item->LevelClicked(); };

  UIImage* tag = ui::Sliced(root, "tabLevelId", kUIAtlas, "btn_green", ui::kTopLeft, {76, -30}, {132, 46});
  tag->raycastTarget = false;
  item->lblLevelId = Caption(tag->node(), "lblLevelId", "LV:0", 24, kInk, ui::kCenter, {0, 2}, {120, 36});

  // The words are looked up when the card is built, and Init does not set them again.
  item->ndPlayed = Badge(root, "ndPlayed", "btn_blue", "icon_check", Localization::Get("challenge_mark_played"));
  item->ndInReview =
      Badge(root, "ndInReview", "btn_orange", "icon_hint", Localization::Get("challenge_mark_in_review"));
  item->ndRejected = Badge(root, "ndRejected", "btn_grey", "icon_close", Localization::Get("challenge_mark_rejected"));
  item->ndApproved = Badge(root, "ndApproved", "btn_green", "icon_check", Localization::Get("challenge_mark_approved"));

  // The author, or in the player's own list the edit and remove buttons.
  Node* nameRow = ui::Rect(root, "ndNameRow", ui::kTop, {0, -84}, {Item::kWidth - 24, 50});
  // The name row and the edit button occupy the same height on the card. Init shows the row only
  // in public lists and the button only in the player's own.
  item->ndNameRow = nameRow;
  ui::Image(nameRow, "icon", kUIAtlas, "icon_user", ui::kLeft, {18, 0}, {32, 32})->raycastTarget = false;
  item->lblName = Caption(nameRow, "lblName", "", 26, kPanelInk, ui::kLeft, {186, 0}, {268, 40});
  item->lblName->align = UIText::Align::Left;
  item->ndEdit = ui::Button(root, "EditClicked", kUIAtlas, "btn_orange", Localization::Get("challenge_edit"),
                            ui::kTopLeft, {80, -84}, {140, 52}, [item] { item->EditClicked(); })
                     ->node();
  // The caption is a child made by ui::Button, so it is looked up by name and left at its default
  // size if it is not found.
  if (Node* t = item->ndEdit->Find("Text"))
    if (auto* text = t->GetComponent<UIText>()) text->fontSize = 26;
  item->ndRemove =
      ui::Button(root, "RemoveClicked", kUIAtlas, "btn_grey", "", ui::kTopRight, {-44, -84}, {64, 52}, [item] {
        item->RemoveClicked();
      })->node();
  ui::Image(item->ndRemove, "icon", kUIAtlas, "icon_trash", ui::kCenter, {0, 3}, {36, 36})->raycastTarget = false;

  item->ndLevel = ui::Rect(root, "ndLevel", ui::kCenter, {0, 8}, Item::kBoardRoom);

  // Counts under the board: plays and wins on the left, likes on the right.
  Node* stats = ui::Rect(root, "ndStats", ui::kBottom, {0, 52}, {Item::kWidth - 36, 76});
  item->lblChallengeCount = Caption(stats, "lblChallengeCount", "", 22, kPanelInk, ui::kTopLeft, {100, -18}, {200, 30});
  item->lblChallengeCount->align = UIText::Align::Left;
  item->lblWinCount = Caption(stats, "lblWinCount", "", 22, kPanelInk, ui::kBottomLeft, {100, 18}, {200, 30});
  item->lblWinCount->align = UIText::Align::Left;
  ui::Image(stats, "iconLike", kUIAtlas, "icon_heart", ui::kRight, {-66, 0}, {36, 36})->raycastTarget = false;
  item->lblLike = Caption(stats, "lblLike", "0", 24, kPanelInk, ui::kRight, {-22, 0}, {50, 32});
  item->lblLike->align = UIText::Align::Left;
  return root;
}
}  // namespace

void CorvaleEditorLevelItemComponent::RegisterTemplate() {
  // The check makes repeated calls harmless, which Create relies on by calling this for every
  // card.
  if (!Resources::HasTemplate(kTemplatePath)) Resources::RegisterTemplate(kTemplatePath, BuildItem);
}

CorvaleEditorLevelItemComponent* CorvaleEditorLevelItemComponent::Create(Node* parent) {
  RegisterTemplate();
  Node* n = Resources::Instantiate(kTemplatePath, parent);
  // Null when the template could not be instantiated.
  return n ? n->GetComponent<CorvaleEditorLevelItemComponent>() : nullptr;
}

void CorvaleEditorLevelItemComponent::Init(const ServerLevelConfig* config, int idx, LevelType type) {
  itemIdx = idx;
  levelType = type;
  // Without a level the stored copy is cleared too, so a press that still arrives cannot act on
  // the level shown before. The labels keep their old text while the card is hidden.
  if (!config) {
    levelConfig.reset();
    node()->SetActive(false);
    return;
  }
  // A copy, so the card stays valid when the caller replaces its list.
  levelConfig = *config;
  node()->SetActive(true);
  lblName->text = config->playerName;
  lblLike->text = std::to_string(config->likeCount);
  lblChallengeCount->text = "Play Count:" + Utils::GetCommaNum(config->challengeCount, false);
  lblWinCount->text = "Win Count:" + Utils::GetCommaNum(config->winCount, false);
  lblLevelId->text = "LV:" + std::to_string(config->_id);
  BuildLevelPreview(ndLevel, config->CreateLevelConfig(), kPreviewHeight, kBoardRoom);
  // Off for every card first, then switched on at the end only for public lists, so a reused card
  // does not keep the previous level's mark.
  ndPlayed->SetActive(false);
  ndEdit->SetActive(false);
  const bool mine = type == LevelType::MyLevel;
  // Deleted outranks approved: a level with both flags shows as rejected with the edit button, one
  // with neither as in review. Exactly one of the three states holds for each of the player's own
  // levels.
  ndInReview->SetActive(mine && !config->deleted && !config->approved);
  ndRejected->SetActive(mine && config->deleted);
  ndEdit->SetActive(mine && config->deleted);
  ndApproved->SetActive(mine && config->approved && !config->deleted);
  ndRemove->SetActive(mine);
  ndNameRow->SetActive(!mine);
  if (!mine) ndPlayed->SetActive(PlayerMan::Instance()->IsPlayedChallenge(config->_id));
}

void CorvaleEditorLevelItemComponent::LevelClicked() {
  AudioPlayer::Instance()->PlayEffectByKey("button");
  if (!levelConfig) return;
  // Passes on the list type and position, not the level itself, so itemIdx must match the order of
  // the list the card was filled from.
  LevelMan::Instance()->ChooseLevelType(levelType, itemIdx);
  Engine::Get().LoadScene("GameScene");
  AnalyseManager::Instance()->TrackEvent("EnterChallenge", {{"place", "level_list"}});
}

void CorvaleEditorLevelItemComponent::EditClicked() {
  AudioPlayer::Instance()->PlayEffectByKey("button");
  if (!levelConfig) return;
  // Here the whole level is handed over, before the editor scene is loaded.
  LevelMan::Instance()->EditLevel(*levelConfig);
  Engine::Get().LoadScene("WormEditorScene");
}

void CorvaleEditorLevelItemComponent::RemoveClicked() {
  AudioPlayer::Instance()->PlayEffectByKey("button");
  if (!levelConfig) return;
  // The id and onRemoved are copied into the callbacks instead of `this`. The player may take a
  // while to answer and the server reply comes later still, by when the card may be gone or show
  // another level.
  const int id = levelConfig->_id;
  NoticeComponent::CreateAndPopYesNo(
      kRemoveQuestion, "Remove", "Cancel",
      [id, removed = onRemoved] {
        HttpMan::Instance()->RemoveLevel(id, [removed](bool ok, const std::string& /*message*/) {
          if (!ok) return;  // the level stays in the list
          NoticeComponent::CreateAndPopYes(kDeleteSuccess, [removed] {
            // Calling an empty std::function would throw, so a card without a listener just ends
            // here.
            if (removed) removed();
          });
        });
      },
      nullptr);
}
