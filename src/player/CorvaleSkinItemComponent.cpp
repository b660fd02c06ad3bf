/*
 * Builds the cell of a skin grid in code and keeps its look in step with what PlayerMan says is
 * owned and worn. InitWith stores the skin and ends in Refresh, and so does the UpdateSkin event,
 * so ownership is read afresh each time. A press on an owned skin only sets the current skin in
 * PlayerMan; the frame follows at the next Refresh.
 */
#include "player/CorvaleSkinItemComponent.h"

#include "config/GamePrefix.h"
#include "config/SkinConfig.h"
#include "player/PlayerMan.h"
#include "runtime/Node.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"
#include "services/AudioPlayer.h"
#include "services/Constant.h"
#include "services/DialogComponent.h"
#include "services/TTEventDispatcher.h"

namespace {
constexpr float kCell = 184;
constexpr float kFrame = 8;
constexpr rt::Color kFrameColor = rt::Color::Rgb(255, 184, 28);

rt::Node* BuildSkinItemView(rt::Node* parent) {
  using namespace rt;
  Node* root = ui::Rect(parent, "SkinItem", ui::kCenter, {0, 0}, {kCell, kCell});
  auto* item = root->AddComponent<CorvaleSkinItemComponent>();
  UIImage* bg = ui::Sliced(root, "bg", kUIAtlas, "panel", ui::kCenter, {0, 0}, {kCell - 8, kCell - 8});
  bg->color = Color::Rgb(255, 244, 222);
  auto* button = root->AddComponent<UIButton>();
  button->pressedScale = 0.95f;
  button->onClick = [item] { item->OnItemClicked(); };

  UIImage* skin = ui::NativeImage(root, "spSkin", kSkinsAtlas, "skin_1", ui::kCenter, {0, 0});
  skin->raycastTarget = false;

  // The frame: four bars just inside the cell.
  Node* select = ui::Rect(root, "spSelect", ui::kCenter, {0, 0}, {kCell, kCell});
  // Bars are placed by their centres: (184 - 8) / 2 = 88, so the outer edge of each lies at 88 + 4
  // = 92, exactly the edge of the cell.
  const float half = (kCell - kFrame) / 2;
  ui::Solid(select, "top", kFrameColor, ui::kCenter, {0, half}, {kCell, kFrame})->raycastTarget = false;
  ui::Solid(select, "bottom", kFrameColor, ui::kCenter, {0, -half}, {kCell, kFrame})->raycastTarget = false;
  ui::Solid(select, "left", kFrameColor, ui::kCenter, {-half, 0}, {kFrame, kCell})->raycastTarget = false;
  ui::Solid(select, "right", kFrameColor, ui::kCenter, {half, 0}, {kFrame, kCell})->raycastTarget = false;

  UIImage* lock = ui::Image(root, "spLock", kUIAtlas, "lock", ui::kBottomRight, {-30, 30}, {48, 48});
  lock->raycastTarget = false;

  item->spSkin = skin;
  item->spSelect = select;
  item->spLock = lock->node();
  return root;
}
}  // namespace

void CorvaleSkinItemComponent::RegisterTemplate() {
  rt::Resources::RegisterTemplate(GamePath(kViewPath), BuildSkinItemView);
}

void CorvaleSkinItemComponent::Awake() {
  TTEventDispatcher::Instance()->AddEventListener(Constant::UpdateSkin, this, &CorvaleSkinItemComponent::OnUpdateSkin);
}

void CorvaleSkinItemComponent::OnDestroy() {
  TTEventDispatcher::Instance()->RemoveEventListener(Constant::UpdateSkin, this,
                                                     &CorvaleSkinItemComponent::OnUpdateSkin);
}

void CorvaleSkinItemComponent::InitWith(ItemType type, const SkinConfig* config, int index) {
  itemType = type;
  skinConfig = config;
  itemIndex = index;
  if (config) node()->name = config->image;
  Refresh();
}

void CorvaleSkinItemComponent::OnUpdateSkin() { Refresh(); }

void CorvaleSkinItemComponent::Refresh() {
  // An empty cell hides its whole node, and an update event that reaches it later ends here too.
  if (!skinConfig) {
    node()->SetActive(false);
    return;
  }
  node()->SetActive(true);
  // Clears the frame first, because the branch for a skin not owned never touches it and a draw
  // may have left it lit.
  ShowSelect(false);
  if (spLock) spLock->SetActive(false);
  if (spSkin) {
    spSkin->SetSprite(kSkinsAtlas, skinConfig->image);
    // Follows SetSprite because the native size is that of the sprite now set.
    spSkin->SetNativeSize();
  }
  PlayerMan* pm = PlayerMan::Instance();
  if (pm->HasSkin(skinConfig->id, itemType)) {
    // The tint stays on the image between refreshes, so both branches set it; a skin just unlocked
    // turns from silhouette to normal here.
    if (spSkin) spSkin->color = normalMaterial;
    ShowSelect(pm->GetCurrentSkinId(itemType) == skinConfig->id);
  } else if (spSkin) {
    spSkin->color = outlineMaterial;
  }
}

void CorvaleSkinItemComponent::ShowSelect(bool show) {
  if (spSelect) spSelect->SetActive(show);
}

void CorvaleSkinItemComponent::OnItemClicked() {
  DialogComponent::PlayButtonSound();
  if (!skinConfig) return;
  PlayerMan* pm = PlayerMan::Instance();
  // A skin not owned gives the click sound and nothing else.
  if (pm->HasSkin(skinConfig->id, itemType)) pm->SetCurrentSkinId(skinConfig->id, itemType, true);
}
