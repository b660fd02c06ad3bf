/*
 * Builds and runs the dialog that offers a skin in return for a rewarded video. CreateAndPop
 * records the offer, makes the view from a template registered on first use, fills it through
 * InitWith and pops it up. Declining, or taking the skin after the video, ends in Finish, which
 * closes the dialog and runs the caller's callback.
 */
#include "player/CorvaleFreeSkinComponent.h"

#include <string>

#include "config/GamePrefix.h"
#include "player/GetItemComponent.h"
#include "player/PlayerMan.h"
#include "player/SkinOfferView.h"
#include "player/StoreMan.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"
#include "services/Utils.h"

namespace {
using namespace rt;

Node* BuildGetSkinView(Node* parent) {
  Node* root = ui::Fill(parent, "GetSkinView");
  auto* offer = root->AddComponent<CorvaleFreeSkinComponent>();

  SkinOfferView view = BuildSkinOfferView(
      root, "free_skin_title", "free_skin_info", "OnClaimClicked", [offer] { offer->OnCloseClicked(); },
      [offer] { offer->OnClaimClicked(); });
  UIButton* claim = view.action;
  UIImage* skin = view.skinImage;
  UIImage* video = ui::Image(claim->node(), "video", kUIAtlas, "video", ui::kLeft, {56, 2}, {58, 58});
  video->preserveAspect = true;
  video->raycastTarget = false;
  UIText* label = ui::Text(claim->node(), "Text", Localization::Get("free_skin_claim"), 40, Color::Rgb(255, 255, 255),
                           ui::kCenter, {30, 4}, {220, 60});
  label->bold = true;
  label->outlineColor = Color::Rgb(0, 0, 0, 100);
  label->outlineWidth = 2;
  offer->skinImage = skin;
  return root;
}
}  // namespace

void CorvaleFreeSkinComponent::RegisterTemplate() {
  Resources::RegisterTemplate(GamePath(kViewPath), BuildGetSkinView);
}

void CorvaleFreeSkinComponent::CreateAndPop(const SkinConfig& config, std::function<void()> callback) {
  // Recorded before the view is made, so an offer whose view cannot be created still counts.
  lastOffered = config;
  ++offers;
  if (!Resources::HasTemplate(GamePath(kViewPath))) RegisterTemplate();
  auto* offer = CreateView<CorvaleFreeSkinComponent>(kViewPath);
  if (!offer) {
    // No dialog: the game goes on as if the offer was declined.
    if (callback) callback();
    return;
  }
  offer->InitWith(config, std::move(callback));
  DialogManager::Instance()->Popup(offer->node(), DialogOptions{{"withoutAnim", "true"}});
}

void CorvaleFreeSkinComponent::InitWith(const SkinConfig& config, std::function<void()> callback) {
  skinConfig = config;
  closeCallback = std::move(callback);
  Utils::UpdateSkin(skinImage, config.id, config.itemType);
}

void CorvaleFreeSkinComponent::OnClaimClicked() {
  PlayButtonSound();
  // The answer to the video may come after the dialog is gone, so this reference is tested before
  // a member is read.
  NodeRef self = node()->Ref();
  StoreMan::Instance()->CheckAndShowRewardVideo(kVideoName, [this, self](bool rewarded) {
    // Without a reward the dialog stays open, and the player can try again or close it.
    if (!rewarded || !self) return;
    PlayerMan* pm = PlayerMan::Instance();
    pm->SetTrySkinId(skinConfig.id, skinConfig.itemType);
    pm->SetCurrentSkinId(skinConfig.id, skinConfig.itemType, false);
    const Sprite* picture = Utils::GetSpriteFrame("SkinsUI", skinConfig.image);
    // Finish waits for this second dialog to report back, so the caller's callback does not run
    // while the skin is still being shown.
    GetItemComponent::CreateAndPop(picture, "Try Skin", [this, self](bool) {
      if (self) Finish();
    });
  });
}

void CorvaleFreeSkinComponent::OnCloseClicked() {
  PlayButtonSound();
  Finish();
}

void CorvaleFreeSkinComponent::Finish() {
  if (node()->destroyed()) return;
  // Moved out and cleared before Close, so the callback runs at most once and from a local that
  // does not depend on the closed dialog.
  auto callback = std::move(closeCallback);
  closeCallback = nullptr;
  Close();
  if (callback) callback();
}
