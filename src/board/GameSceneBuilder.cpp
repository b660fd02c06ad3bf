#include "board/GameSceneBuilder.h"

#include "board/ElementTemplateSet.h"
#include "board/ElementTemplates.h"
#include "board/ElementView.h"
#include "board/WormGameScene.h"
#include "runtime/Camera.h"
#include "runtime/Engine.h"
#include "runtime/SpriteRenderer.h"
#include "runtime/UIBuild.h"

namespace {
using namespace rt;

constexpr const char* kUI = "Corvale/UI";
const Color kInk = Color::Rgb(255, 255, 255);
const Color kDarkInk = Color::Rgb(52, 74, 38);

UIText* Label(Node* parent, const std::string& name, const std::string& text, float size, Color color, Vec2 anchor,
              Vec2 pos, Vec2 box, bool bold = true) {
  UIText* t = ui::Text(parent, name, text, size, color, anchor, pos, box);
  t->bold = bold;
  return t;
}

// A coloured button with an icon and a caption under it.
UIButton* IconLabelButton(Node* parent, const std::string& name, const std::string& face, const std::string& icon,
                          const std::string& caption, Vec2 pos, Vec2 size, std::function<void()> onClick) {
  UIButton* b = ui::Button(parent, name, kUI, face, "", ui::kCenter, pos, size, std::move(onClick));
  float iconSize = size.y * 0.56f;
  float iconY = caption.empty() ? 2 : 12;
  UIImage* img = ui::Image(b->node(), "icon", kUI, icon, ui::kCenter, {0, iconY}, {iconSize, iconSize});
  img->preserveAspect = true;
  img->raycastTarget = false;
  if (!caption.empty()) {
    UIText* t = Label(b->node(), "Text", caption, 22, kInk, ui::kBottom, {0, 16}, {size.x - 10, 26});
    t->outlineColor = Color::Rgb(0, 0, 0, 90);
    t->outlineWidth = 2;
  }
  return b;
}

Node* WorldMark(Node* parent, const std::string& name, const std::string& picture) {
  Node* n = Engine::Get().CreateNode(name, parent);
  auto* sr = n->AddComponent<SpriteRenderer>();
  sr->SetSprite(ElementView::kAtlas, picture);
  sr->sortingOrder = ElementTemplates::kMarkOrder;
  return n;
}

void BuildGameScene() {
  Engine& e = Engine::Get();
  Camera* camera = ui::MakeCamera("Main Camera", Color::Rgb(126, 196, 104));

  // The board in the world.
  Node* game = e.CreateNode("Game");
  Node* controllerNode = e.CreateNode("WormGameScene", game);
  auto* templates = controllerNode->AddComponent<ElementTemplateSet>();
  templates->templates = {
      {WormType::Sheep, ElementTemplates::kSheep}, {WormType::Wolf, ElementTemplates::kWolf},
      {WormType::Wood, ElementTemplates::kWood},   {WormType::River, ElementTemplates::kRiver},
      {WormType::Bridge, ElementTemplates::kBridge}, {WormType::Grass, ElementTemplates::kGrass},
      {WormType::Raft, ElementTemplates::kRaft},   {WormType::Stone, ElementTemplates::kStone},
      {WormType::Hole, ElementTemplates::kHole},
  };
  templates->defaultTemplate = ElementTemplates::kDefault;
  auto* scene = controllerNode->AddComponent<WormGameScene>();
  scene->mCamera = camera;
  scene->templateSet = templates;
  scene->hammerTemplate = ElementTemplates::kHammer;
  scene->ghostTemplate = ElementTemplates::kWoodGhost;
  scene->gridLineTemplate = ElementTemplates::kGridLine;
  scene->ndFloor = e.CreateNode("ndFloor", game);
  scene->ndLineView = e.CreateNode("ndLineView", game);
  scene->ndGameView = e.CreateNode("ndGameView", game);
  scene->ndHintView = e.CreateNode("ndHintView", game);
  scene->ndWin = WorldMark(game, "ndWin", "mark_win");
  scene->ndLose = WorldMark(game, "ndLose", "mark_lose");
  scene->ndGuide = e.CreateNode("ndGuide", game);

  // The screen around it.
  Node* canvas = ui::MakeCanvas("Canvas");

  UIImage* bar = ui::Image(canvas, "top_bar", kUI, "top_bar", ui::kTop, {0, -60}, {720, 120});
  bar->raycastTarget = true;
  scene->lblLevel = Label(bar->node(), "lblLevel", "Level", 46, kInk, ui::kCenter, {0, 4}, {320, 70});
  scene->lblLevel->outlineColor = Color::Rgb(0, 0, 0, 110);
  scene->lblLevel->outlineWidth = 3;
  scene->ndLeftTop = ui::Rect(bar->node(), "ndLeftTop", ui::kLeft, {110, 0}, {220, 100});
  ui::IconButton(scene->ndLeftTop, "OnHomeClicked", kUI, "icon_home", ui::kLeft, {56, 2}, {84, 84},
                 [scene] { scene->OnHomeClicked(); });
  ui::IconButton(scene->ndLeftTop, "SkinClicked", kUI, "icon_skin", ui::kLeft, {150, 2}, {84, 84},
                 [scene] { scene->SkinClicked(); });
  ui::IconButton(bar->node(), "RetryClicked", kUI, "icon_retry", ui::kRight, {-62, 2}, {84, 84},
                 [scene] { scene->RetryClicked(); });
  scene->ndTopUIHint = ui::Rect(canvas, "ndTopUIHint", ui::kTop, {0, -124}, {10, 10});
  scene->ndTopTips = ui::Rect(canvas, "ndTopTips", ui::kTop, {0, -230}, {640, 70});
  UIText* tips = Label(scene->ndTopTips, "lblTips", "Draw stakes to keep the wolves off the sheep", 30, kDarkInk,
                       ui::kCenter, {0, 0}, {640, 60});
  tips->wrap = true;
  UIText* fpsText = Label(canvas, "fps", "", 22, kInk, ui::kTopRight, {-60, -140}, {100, 30}, false);
  scene->fps = fpsText->node();

  // Bottom panel.
  Node* bottom = ui::Rect(canvas, "ndBottom", ui::kBottom, {0, 60}, {720, 120});
  scene->ndBottom = bottom;
  scene->btnRun = IconLabelButton(bottom, "btnRun", "btn_green", "icon_run", "Run", {0, 0}, {210, 100},
                                  [scene] { scene->OnRunClicked(); });
  scene->btnUndo = IconLabelButton(bottom, "btnUndo", "btn_orange", "icon_undo", "Undo", {-190, 0}, {130, 100},
                                   [scene] { scene->OnUndoClicked(); });
  Node* undoNode = scene->btnUndo->node();
  UIImage* badge = ui::Image(undoNode, "ndUndoCount", kUI, "badge", ui::kTopRight, {-8, -8}, {40, 40});
  badge->raycastTarget = false;
  scene->ndUndoCount = badge->node();
  scene->lblUndoCount = Label(badge->node(), "lblUndoCount", "5", 24, kInk, ui::kCenter, {0, 1}, {36, 32});
  UIImage* video = ui::Image(undoNode, "sprUndoWatchAds", kUI, "video", ui::kTopRight, {-8, -8}, {44, 44});
  video->raycastTarget = false;
  scene->sprUndoWatchAds = video->node();

  // The player's panel.
  Node* normal = ui::Rect(bottom, "ndNormal", ui::kCenter, {0, 0}, {720, 120});
  scene->ndNormal = normal;
  UIButton* hint = IconLabelButton(normal, "ndHintButton", "btn_blue", "icon_hint", "Hint", {190, 0}, {130, 100},
                                   [scene] { scene->OnHintClicked(); });
  UIImage* hintVideo = ui::Image(hint->node(), "video", kUI, "video", ui::kTopRight, {-8, -8}, {44, 44});
  hintVideo->raycastTarget = false;
  scene->ndHintButton = hint->node();
  Node* counter = ui::Rect(normal, "ndWoodCount", ui::kRight, {-58, 0}, {100, 100});
  UIImage* stake = ui::Image(counter, "icon", ElementView::kAtlas, "element_wood", ui::kCenter, {0, 14}, {56, 56});
  stake->raycastTarget = false;
  scene->lblWoodNormalCount = Label(counter, "lblWoodNormalCount", "X0", 32, kInk, ui::kBottom, {0, 14}, {100, 36});
  scene->lblWoodNormalCount->outlineColor = Color::Rgb(0, 0, 0, 120);
  scene->lblWoodNormalCount->outlineWidth = 2;

  // The level designer's panel.
  Node* editor = ui::Rect(bottom, "ndEditor", ui::kCenter, {0, 0}, {720, 120});
  scene->ndEditor = editor;
  scene->lblWoodEditorCount =
      Label(editor, "lblWoodEditorCount", "Wood Count: X0", 26, kInk, ui::kRight, {-100, 14}, {190, 36});
  scene->lblWoodEditorCount->outlineColor = Color::Rgb(0, 0, 0, 120);
  scene->lblWoodEditorCount->outlineWidth = 2;
  scene->lblLevel2 = Label(editor, "lblLevel2", "Level", 24, kInk, ui::kRight, {-100, -22}, {190, 30});
  scene->lblLevel2->outlineColor = Color::Rgb(0, 0, 0, 120);
  scene->lblLevel2->outlineWidth = 2;
}
}  // namespace

void RegisterGameScene() {
  ElementTemplates::Register();
  Engine::Get().RegisterScene("GameScene", BuildGameScene);
}
