/*
 * Fills a page with its grid of cells and plays the draw as a chain of delayed steps.
 * ShowRandomSkinAnim gathers the cells not owned, AnimStep flashes one and schedules itself again,
 * and EndAnim redraws the chosen cell and calls back. The caller picks the skin beforehand, so the
 * flashes have no say in the result.
 */
#include "player/CorvaleSkinPageComponent.h"

#include "config/GamePrefix.h"
#include "config/SkinConfig.h"
#include "player/CorvaleSkinItemComponent.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Random.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"
#include "services/AudioPlayer.h"
#include "services/DialogComponent.h"

namespace {
rt::Node* BuildSkinPageView(rt::Node* parent) {
  using namespace rt;
  Node* root = ui::Rect(parent, "SkinPageView", ui::kCenter, {0, 0}, {600, 600});
  auto* page = root->AddComponent<CorvaleSkinPageComponent>();
  page->skinContainer = ui::Rect(root, "skinContainer", ui::kCenter, {0, 0}, {600, 600});
  return root;
}
}  // namespace

void CorvaleSkinPageComponent::RegisterTemplate() {
  rt::Resources::RegisterTemplate(GamePath(kViewPath), BuildSkinPageView);
}

// Call once per page, since cells are appended to items_. The cells keep pointers into `skins`, so
// the configs must outlive the page.
void CorvaleSkinPageComponent::InitWith(std::span<SkinConfig> skins, ItemType type) {
  if (!rt::Resources::HasTemplate(itemTemplate)) CorvaleSkinItemComponent::RegisterTemplate();
  skinConfigs = skins;
  itemType = type;
  rt::Node* container = skinContainer ? skinContainer : node();
  for (int r = 0; r < ROW_COUNT; ++r) {
    for (int c = 0; c < COL_COUNT; ++c) {
      const int index = r * COL_COUNT + c;
      rt::Node* view = rt::Resources::Instantiate(itemTemplate, container);
      auto* item = view ? view->GetComponent<CorvaleSkinItemComponent>() : nullptr;
      if (!item) {
        rt::LogError("CorvaleSkinPageComponent: no skin item template");
        if (view) rt::Engine::Get().Destroy(view);
        continue;
      }
      // Columns give x = -200, 0, 200 and rows y = 200, 0, -200; index 5 (row 1, column 2) lands
      // at (200, 0).
      view->localPosition = {(c - 1) * kCellSpacing, kCellSpacing - r * kCellSpacing, 0};
      view->localScale = {1, 1, 1};
      item->InitWith(type, index < static_cast<int>(skins.size()) ? &skins[index] : nullptr, index);
      items_.push_back(item);
    }
  }
  cells = items_;
}

void CorvaleSkinPageComponent::ShowRandomSkinAnim(SkinConfig* skin, std::function<void(SkinConfig*)> end) {
  skinConfig = skin;
  endAction = std::move(end);
  totalAnimTime = 0;
  for (CorvaleSkinItemComponent* item : items_) item->ShowSelect(false);
  PlayerMan* pm = PlayerMan::Instance();
  std::vector<CorvaleSkinItemComponent*> locked;
  for (CorvaleSkinItemComponent* item : items_)
    if (item->skinConfig && !pm->HasSkin(item->skinConfig->id, itemType)) locked.push_back(item);
  // With nothing locked on the page the list is empty, and AnimStep then runs `end` before this
  // method returns.
  cells = std::move(locked);
  AnimStep();
}

void CorvaleSkinPageComponent::AnimStep() {
  // Adds up planned delays, not measured time: steps of 0.1 against a limit of 3 give about 30
  // flashes.
  totalAnimTime += currentDelayTime;
  if (totalAnimTime > kAnimSeconds || cells.empty()) {
    EndAnim();
    return;
  }
  AudioPlayer::Instance()->PlaySound("scatter_1");
  CorvaleSkinItemComponent* cell = cells[rt::Random::Range(0, static_cast<int>(cells.size()))];
  cell->ShowSelect(true);
  rt::Delay(
      currentDelayTime,
      [this, cell] {
        // Goes dark before the next pick, so flashes never overlap; the same cell may come up
        // twice running.
        cell->ShowSelect(false);
        AnimStep();
      },
      node());
}

void CorvaleSkinPageComponent::EndAnim() {
  for (CorvaleSkinItemComponent* item : items_) {
    // Matches by address, so the skin passed in must be the page's own config and not a copy.
    if (item->skinConfig == skinConfig) {
      item->ShowSelect(true);
      item->Refresh();
    }
  }
  // Emptied before the call, so a callback that starts another draw keeps the new endAction.
  auto end = std::move(endAction);
  endAction = nullptr;
  if (end) end(skinConfig);
}
