/*
 * Plays a short slot animation that ends on a number fixed by the caller. CreateAndPop builds the
 * view, and InitWith sets the countdown and takes the first step before the dialog is shown. Step
 * then calls itself again through delays until the countdown runs out, and Finish closes the view
 * and runs the callback. The callback also runs when no view could be made, so the flow behind it
 * does not get stuck.
 */
#include "player/LuckySpinComponent.h"

#include <string>

#include "config/GamePrefix.h"
#include "runtime/Engine.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/Random.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"
#include "services/AudioPlayer.h"

namespace {
constexpr rt::Color kInk = rt::Color::Rgb(58, 45, 42);
constexpr rt::Color kGold = rt::Color::Rgb(255, 214, 90);

rt::Node* BuildSlotView(rt::Node* parent) {
  using namespace rt;
  Node* root = ui::Fill(parent, "SlotView");
  auto* spin = root->AddComponent<LuckySpinComponent>();

  Node* panel = ui::Sliced(root, "bg", kUIAtlas, "panel", ui::kCenter, {0, 0}, {580, 470})->node();
  UIText* title =
      ui::Text(panel, "lblTitle", Localization::Get("lucky_spin_title"), 52, kInk, ui::kTop, {0, -70}, {480, 70});
  title->bold = true;

  Node* window = ui::Sliced(panel, "ndSlot", kUIAtlas, "panel_dark", ui::kCenter, {0, -10}, {420, 190})->node();
  // The side is both the choice of name and the sign of the offset: -1 puts "left" at x = -160, 1
  // puts "right" at 160.
  for (float side : {-1.0f, 1.0f}) {
    UIImage* gem =
        ui::Image(window, side < 0 ? "left" : "right", kUIAtlas, "diamond", ui::kCenter, {side * 160, 0}, {64, 64});
    gem->preserveAspect = true;
    gem->raycastTarget = false;
  }
  UIText* multi = ui::Text(window, "lblMulti", "X1", 110, kGold, ui::kCenter, {0, 4}, {250, 150});
  multi->bold = true;
  multi->outlineColor = Color::Rgb(58, 45, 42);
  multi->outlineWidth = 4;

  UIText* range = ui::Text(panel, "lblRange", "", 34, kInk, ui::kBottom, {0, 66}, {480, 50});
  spin->lblMulti = multi;
  spin->lblRange = range;
  return root;
}
}  // namespace

void LuckySpinComponent::RegisterTemplate() { rt::Resources::RegisterTemplate(kViewPath, BuildSlotView); }

LuckySpinComponent* LuckySpinComponent::CreateAndPop(int multi, std::array<int, 2> range,
                                                     std::function<void()> endCallback) {
  if (!rt::Resources::HasTemplate(kViewPath)) RegisterTemplate();
  rt::Node* view = rt::Resources::Instantiate(kViewPath, nullptr);
  auto* spin = view ? view->GetComponent<LuckySpinComponent>() : nullptr;
  if (!spin) {
    rt::LogError("LuckySpinComponent: the slot view has no LuckySpinComponent");
    // A view without the component would have nothing to close it, so it is removed at once.
    if (view) rt::Engine::Get().Destroy(view);
    // Without a view the reward still goes on.
    if (endCallback) endCallback();
    return nullptr;
  }
  spin->InitWith(multi, range, std::move(endCallback));
  DialogManager::Instance()->Popup(view);
  return spin;
}

void LuckySpinComponent::InitWith(int multi, std::array<int, 2> r, std::function<void()> endCallback) {
  range = r;
  randomEndCallback = std::move(endCallback);
  multiNum = multi;
  spinCount = kSpinCount;
  if (lblRange) lblRange->text = rt::Localization::Format("lucky_spin_range", range[0], range[1]);
  // Called directly, so the first random number is already in place when CreateAndPop shows the
  // view.
  Step();
}

void LuckySpinComponent::Step() {
  // With kSpinCount 10, the calls that find 10 down to 2 show nine random numbers, 0.3 s apart.
  // The tenth finds 1 and shows the final value 2.7 s after the start, and Finish follows at 3.7
  // s.
  const int previous = spinCount;
  spinCount = previous - 1;
  AudioPlayer::Instance()->PlaySound("scatter_1");
  if (previous >= 2) {
    // The + 1 lets the highest number of the range come up too: for 2 to 5 the call is Range(2,
    // 6). These numbers are for show and do not touch multiNum.
    if (lblMulti) lblMulti->text = "X" + std::to_string(rt::Random::Range(range[0], range[1] + 1));
    rt::Delay(
        kStepSeconds, [this] { Step(); }, node());
  } else {
    if (lblMulti) lblMulti->text = "X" + std::to_string(multiNum);
    rt::Delay(
        kHoldSeconds, [this] { Finish(); }, node());
  }
}

void LuckySpinComponent::Finish() {
  // Taken out before Close so that no member is read afterwards, and cleared so that it can run
  // only once.
  auto callback = std::move(randomEndCallback);
  randomEndCallback = nullptr;
  Close();
  if (callback) callback();
}
