/*
 * Puts the moderator's buttons over the game scene and carries out what they do. Build makes them
 * hidden; Start swaps them in for the scene's own buttons and copies the level under review. A
 * verdict press marks the level in ReviewMan, sends the request through HttpMan and goes on
 * through EnterNext without waiting for the answer. The `leaving_` flag, set once the view starts
 * to leave, makes later presses do nothing but play the sound.
 */
#include "flow/ReviewView.h"

#include <string>

#include "config/GamePrefix.h"
#include "flow/HttpMan.h"
#include "flow/ReviewMan.h"
#include "runtime/Engine.h"
#include "runtime/Localization.h"
#include "runtime/UIBuild.h"
#include "services/AudioPlayer.h"
#include "services/NoticeComponent.h"

namespace {
using namespace rt;

constexpr float kBarHeight = 120;

void ButtonSound() { AudioPlayer::Instance()->PlayEffectByKey("button"); }

// The answer is not shown; a verdict that did not arrive lets its level come back to the list.
HttpMan::MessageAction Unless(int levelId) {
  return [levelId](bool ok, const std::string&) {
    if (!ok) ReviewMan::Instance()->SetVerdictSent(levelId, false);
  };
}

void SendVerdict(int levelId, bool recommend, bool approved, bool deleted) {
  // Marked before the request goes out, so the fetch EnterNext may start already leaves this level
  // out, and a failed answer has a mark to take back.
  ReviewMan::Instance()->SetVerdictSent(levelId, true);
  // A recommendation goes out as its own request; `approved` and `deleted` are not used for it.
  if (recommend)
    HttpMan::Instance()->RecommendLevel(levelId, Unless(levelId));
  else
    HttpMan::Instance()->ReviewLevel(levelId, approved, deleted, Unless(levelId));
}

UIButton* ActionButton(Node* parent, const std::string& name, const std::string& face, const std::string& icon,
                       const std::string& caption, float x, std::function<void()> onClick) {
  UIButton* b = ui::Button(parent, name, kUIAtlas, face, "", ui::kCenter, {x, 0}, {136, 84}, std::move(onClick));
  UIImage* img = ui::Image(b->node(), "icon", kUIAtlas, icon, ui::kCenter, {0, 12}, {40, 40});
  img->preserveAspect = true;
  img->raycastTarget = false;
  UIText* t = ui::Text(b->node(), "Text", caption, 21, Color::Rgb(255, 255, 255), ui::kBottom, {0, 16}, {128, 26});
  t->bold = true;
  t->outlineColor = Color::Rgb(0, 0, 0, 90);
  t->outlineWidth = 2;
  return b;
}
}  // namespace

Node* ReviewView::Build(Node* canvas, Node* bar, std::vector<Node*> replaces) {
  Node* root = ui::Fill(canvas, "ndReview");
  auto* view = root->AddComponent<ReviewView>();
  view->replaces = std::move(replaces);
  // Beside the stake counter, under the top bar.
  Node* row = ui::Rect(root, "ndReviewRow", ui::kTop, {0, -(kBarHeight + 50)}, {720, 90});
  ActionButton(row, "OnApprovedClicked", "btn_green", "icon_check", Localization::Get("review_approve"), -282,
               [view] { view->OnApprovedClicked(); });
  ActionButton(row, "OnDeleteClicked", "btn_orange", "icon_close", Localization::Get("review_reject"), -142,
               [view] { view->OnDeleteClicked(); });
  ActionButton(row, "OnRecommendClicked", "btn_blue", "icon_star", Localization::Get("review_recommend"), 142,
               [view] { view->OnRecommendClicked(); });
  ActionButton(row, "OnNextClicked", "btn_grey", "icon_next", Localization::Get("review_next"), 282,
               [view] { view->OnNextClicked(); });
  // Home and retry on the top bar, where the scene's own would be.
  Node* top = ui::Rect(bar, "ndReviewTop", ui::kCenter, {0, 0}, {720, kBarHeight});
  ui::IconButton(top, "OnHomeClicked", kUIAtlas, "icon_home", ui::kLeft, {56, 2}, {84, 84},
                 [view] { view->OnHomeClicked(); });
  ui::IconButton(top, "RetryClicked", kUIAtlas, "icon_retry", ui::kRight, {-62, 2}, {84, 84},
                 [view] { view->RetryClicked(); });
  view->ndReviewTop = top;
  // The home and retry buttons hang under `bar`, not under root, so hiding root alone would leave
  // them showing.
  top->SetActive(false);
  root->SetActive(false);
  return root;
}

void ReviewView::Start() {
  for (Node* n : replaces)
    if (n) n->SetActive(false);
  ndReviewTop->SetActive(true);
  // A copy, since a fetch may refill the list while the level is played, and the verdict must
  // still go to this one.
  if (const ServerLevelConfig* c = ReviewMan::Instance()->GetCurrentLevelConfig()) serverConfig = *c;
}

void ReviewView::OnApprovedClicked() {
  ButtonSound();
  if (leaving_) return;
  if (serverConfig) SendVerdict(serverConfig->_id, false, true, false);
  EnterNext();
}

void ReviewView::OnDeleteClicked() {
  ButtonSound();
  if (leaving_) return;
  if (serverConfig) SendVerdict(serverConfig->_id, false, false, true);
  EnterNext();
}

void ReviewView::OnRecommendClicked() {
  ButtonSound();
  if (leaving_) return;
  if (serverConfig) SendVerdict(serverConfig->_id, true, false, false);
  EnterNext();
}

// No verdict is sent or marked, so the level can turn up again in a fresh list.
void ReviewView::OnNextClicked() {
  ButtonSound();
  if (leaving_) return;
  EnterNext();
}

void ReviewView::RetryClicked() {
  ButtonSound();
  if (leaving_) return;
  leaving_ = true;
  Engine::Get().LoadScene("GameScene");
}

void ReviewView::OnHomeClicked() {
  ButtonSound();
  if (leaving_) return;
  leaving_ = true;
  Engine::Get().LoadScene("ReviewScene");
}

void ReviewView::EnterNext() {
  leaving_ = true;
  ReviewMan* rm = ReviewMan::Instance();
  // The step comes first because both checks below look at the new place: at index 2 of 3 it
  // becomes 3, which has no level, and the closing message is shown.
  rm->EnterNextLevel();
  if (rm->HasNextChallenge()) {
    rm->CheckAndLoadNext();
    Engine::Get().LoadScene("GameScene");
    return;
  }
  // `leaving_` stays set while the message is up, so the buttons behind it stay dead until its
  // answer loads the list scene.
  NoticeComponent::CreateAndPopYes(kCompleted, [] { Engine::Get().LoadScene("ReviewScene"); });
}
