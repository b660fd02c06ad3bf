/*
 * Builds and runs the dialog that sells one skin for diamonds. CreateAndPop makes the view,
 * InitWith stores which skin is offered and writes its price, and the two buttons lead to
 * OnBuyClicked or OnCloseClicked. Both end in Finish, which tells the caller through the callback
 * whether the skin was bought.
 */
#include "player/CorvalePurchaseSkinComponent.h"

#include <string>

#include "config/GamePrefix.h"
#include "player/LackDiamondsComponent.h"
#include "player/PlayerMan.h"
#include "player/RewardDraws.h"
#include "player/SkinOfferView.h"
#include "player/StoreMan.h"
#include "runtime/Localization.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"
#include "services/Utils.h"

namespace {
using namespace rt;

Node* BuildPurchaseSkinView(Node* parent) {
  Node* root = ui::Fill(parent, "PurchaseSkinView");
  auto* offer = root->AddComponent<CorvalePurchaseSkinComponent>();

  SkinOfferView view = BuildSkinOfferView(
      root, "purchase_skin_title", "purchase_skin_info", "OnBuyClicked", [offer] { offer->OnCloseClicked(); },
      [offer] { offer->OnBuyClicked(); });
  UIButton* buy = view.action;
  UIImage* skin = view.skinImage;
  UIImage* gem = ui::Image(buy->node(), "icon", kUIAtlas, "diamond", ui::kCenter, {-50, 2}, {60, 60});
  gem->preserveAspect = true;
  gem->raycastTarget = false;
  // The "200" is a placeholder; InitWith writes the real price over it.
  UIText* price =
      ui::Text(buy->node(), "lblPrice", "200", 46, Color::Rgb(255, 255, 255), ui::kCenter, {30, 4}, {120, 60});
  price->bold = true;
  price->outlineColor = Color::Rgb(0, 0, 0, 100);
  price->outlineWidth = 2;
  offer->skinImage = skin;
  offer->lblPrice = price;
  return root;
}
}  // namespace

void CorvalePurchaseSkinComponent::RegisterTemplate() {
  Resources::RegisterTemplate(GamePath(kViewPath), BuildPurchaseSkinView);
}

CorvalePurchaseSkinComponent* CorvalePurchaseSkinComponent::CreateAndPop(int id, ItemType type,
                                                                         std::function<void(bool)> callback) {
  if (!Resources::HasTemplate(GamePath(kViewPath))) RegisterTemplate();
  auto* offer = CreateView<CorvalePurchaseSkinComponent>(kViewPath);
  if (!offer) {
    // Without a view the caller still gets its answer, the same false as for a closed offer.
    if (callback) callback(false);
    return nullptr;
  }
  offer->InitWith(id, type, std::move(callback));
  DialogManager::Instance()->Popup(offer->node(), DialogOptions{{"withoutAnim", "true"}});
  return offer;
}

void CorvalePurchaseSkinComponent::InitWith(int id, ItemType type, std::function<void(bool)> callback) {
  skinConfigId = id;
  skinType = type;
  closeCallback = std::move(callback);
  Utils::UpdateSkin(skinImage, id, type);
  if (lblPrice) lblPrice->text = std::to_string(RewardDraws::GetRandomUnlockDiamonds(type));
}

void CorvalePurchaseSkinComponent::OnBuyClicked() {
  PlayButtonSound();
  // A click on a dialog that is already destroyed must not charge the player.
  if (node()->destroyed()) return;
  // Taken from the same call as the label in InitWith, so the price charged follows the same rule
  // as the price shown.
  const int price = RewardDraws::GetRandomUnlockDiamonds(skinType);
  PlayerMan* pm = PlayerMan::Instance();
  if (pm->GetDiamonds() < price) {
    // Too few diamonds leave the offer open and closeCallback unanswered, so the player can still
    // buy or close afterwards.
    LackDiamondsComponent::CreateAndPop(nullptr);
    return;
  }
  StoreMan::Instance()->ClaimSkin(skinConfigId, skinType);
  pm->AddDiamonds(-price, "purchase_skin");
  // Has to be set before Finish, which passes it to the callback.
  purchased = true;
  Finish();
}

void CorvalePurchaseSkinComponent::OnCloseClicked() {
  PlayButtonSound();
  Finish();
}

void CorvalePurchaseSkinComponent::Finish() {
  if (node()->destroyed()) return;
  // Moving the callback out and clearing the member before Close means a second Finish finds
  // nothing to call, and the call below works on a local.
  auto callback = std::move(closeCallback);
  closeCallback = nullptr;
  Close();
  if (callback) callback(purchased);
}
