#include "player/CorvaleFreeSkinComponent.h"

#include <string>

#include "player/GetItemComponent.h"
#include "player/PlayerMan.h"
#include "player/StoreMan.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"
#include "shell/Utils.h"

namespace {
using namespace rt;
constexpr Color kInk = Color::Rgb(58, 45, 42);
constexpr float kPanelW = 600, kPanelH = 760;

Node* BuildGetSkinView(Node* parent) {
  const std::string ui = std::string(kGamePrefix) + "UI";
  Node* root = ui::Fill(parent, "GetSkinView");
  auto* offer = root->AddComponent<CorvaleFreeSkinComponent>();

  Node* panel = ui::Sliced(root, "bg", ui, "panel", ui::kCenter, {0, 0}, {kPanelW, kPanelH})->node();
  UIText* title = ui::Text(panel, "lblTitle", Localization::Get("free_skin_title"), 54, kInk, ui::kTop, {0, -72},
                           {kPanelW - 180, 76});
  title->bold = true;
  ui::IconButton(panel, "OnCloseClicked", ui, "icon_close", ui::kTopRight, {-50, -50}, {68, 68},
                 [offer] { offer->OnCloseClicked(); });

  UIImage* glow = ui::Sliced(panel, "ndSkin", ui, "panel", ui::kTop, {0, -290}, {300, 300});
  glow->color = Color::Rgb(250, 226, 186);
  UIImage* skin = ui::Image(glow->node(), "skinImage", std::string(kGamePrefix) + "SkinsUI", "skin_1", ui::kCenter,
                            {0, 0}, {250, 250});
  skin->preserveAspect = true;
  skin->raycastTarget = false;

  UIText* info = ui::Text(panel, "lblInfo", Localization::Get("free_skin_info"), 34, kInk, ui::kBottom, {0, 228},
                          {kPanelW - 80, 100});
  info->wrap = true;

  UIButton* claim = ui::Button(panel, "OnClaimClicked", ui, "btn_green", "", ui::kBottom, {0, 104}, {330, 110},
                               [offer] { offer->OnClaimClicked(); });
  UIImage* video = ui::Image(claim->node(), "video", ui, "video", ui::kLeft, {56, 2}, {58, 58});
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
  Resources::RegisterTemplate(std::string(kGamePrefix) + kViewPath, BuildGetSkinView);
}

void CorvaleFreeSkinComponent::CreateAndPop(const SkinConfig& config, std::function<void()> callback) {
  lastOffered = config;
  ++offers;
  if (!Resources::HasTemplate(std::string(kGamePrefix) + kViewPath)) RegisterTemplate();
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
  NodeRef self = node()->Ref();
  StoreMan::Instance()->CheckAndShowRewardVideo(kVideoName, [this, self](bool rewarded) {
    if (!rewarded || !self) return;
    PlayerMan* pm = PlayerMan::Instance();
    pm->SetTrySkinId(skinConfig.id, skinConfig.itemType);
    pm->SetCurrentSkinId(skinConfig.id, skinConfig.itemType, false);
    const Sprite* picture = Utils::GetSpriteFrame("SkinsUI", skinConfig.image);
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
  auto callback = std::move(closeCallback);
  closeCallback = nullptr;
  Close();
  if (callback) callback();
}
