#include "board/GameSceneBuilder.h"

#include "board/ElementTemplateSet.h"
#include "board/ElementTemplates.h"
#include "board/ElementView.h"
#include "board/GuidePath.h"
#include "board/WormGameScene.h"
#include "config/GamePrefix.h"
#include "flow/ReviewView.h"
#include "runtime/Camera.h"
#include "runtime/Engine.h"
#include "runtime/SpriteRenderer.h"
#include "runtime/UIBuild.h"

namespace {
using namespace rt;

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
                          const std::string& caption, Vec2 anchor, Vec2 pos, Vec2 size, std::function<void()> onClick) {
  UIButton* b = ui::Button(parent, name, kUIAtlas, face, "", anchor, pos, size, std::move(onClick));
  float iconSize = size.y * 0.56f;
  float iconY = caption.empty() ? 2 : 12;
  UIImage* img = ui::Image(b->node(), "icon", kUIAtlas, icon, ui::kCenter, {0, iconY}, {iconSize, iconSize});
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

UIText* Outlined(UIText* t, float width = 2) {
  t->outlineColor = Color::Rgb(0, 0, 0, 120);
  t->outlineWidth = width;
  return t;
}

// A dark rounded plate behind small texts over the grass.
Node* Plate(Node* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
  UIImage* plate = ui::Sliced(parent, name, kUIAtlas, "panel_dark", anchor, pos, size);
  plate->color = Color(1, 1, 1, 0.55f);
  plate->raycastTarget = false;
  return plate->node();
}

// Canvas layout at 720 x 1280, 100 canvas units per world unit: a 24 x 24 board's top fence
// reaches y = 378 from the top and its bottom fence ends at y = 1160, so the top bar, the
// counters and the tips live above 378 and the buttons in the 120 units below 1160.
constexpr float kBarHeight = 120;
constexpr float kBottomHeight = 116;
constexpr float kButtonHeight = 100;
constexpr float kSideButtonX = 205;

void BuildGameScene() {
  Engine& e = Engine::Get();
  Camera* camera = ui::MakeCamera("Main Camera", Color::Rgb(126, 196, 104));

  // The board in the world.
  Node* game = e.CreateNode("Game");
  Node* controllerNode = e.CreateNode("WormGameScene", game);
  auto* templates = controllerNode->AddComponent<ElementTemplateSet>();
  templates->templates = {
      {WormType::Sheep, ElementTemplates::kSheep},   {WormType::Wolf, ElementTemplates::kWolf},
      {WormType::Wood, ElementTemplates::kWood},     {WormType::River, ElementTemplates::kRiver},
      {WormType::Bridge, ElementTemplates::kBridge}, {WormType::Grass, ElementTemplates::kGrass},
      {WormType::Raft, ElementTemplates::kRaft},     {WormType::Stone, ElementTemplates::kStone},
      {WormType::Hole, ElementTemplates::kHole},
  };
  templates->defaultTemplate = ElementTemplates::kDefault;
  auto* scene = controllerNode->AddComponent<WormGameScene>();
  scene->board.mCamera = camera;
  scene->board.templateSet = templates;
  scene->run.hammerTemplate = ElementTemplates::kHammer;
  scene->stakes.ghostTemplate = ElementTemplates::kWoodGhost;
  scene->board.gridLineTemplate = ElementTemplates::kGridLine;
  scene->board.ndFloor = e.CreateNode("ndFloor", game);
  scene->board.ndLineView = e.CreateNode("ndLineView", game);
  scene->board.ndGameView = e.CreateNode("ndGameView", game);
  scene->stakes.ndHintView = e.CreateNode("ndHintView", game);
  scene->result.ndWin = WorldMark(game, "ndWin", "mark_win");
  scene->result.ndLose = WorldMark(game, "ndLose", "mark_lose");
  scene->guide.ndGuide = WorldMark(game, "ndGuide", "guide_dot");
  auto* marker = scene->guide.ndGuide->GetComponent<SpriteRenderer>();
  marker->sortingOrder = ElementTemplates::kGuideOrder;
  marker->drawSize = {0.8f, 0.8f};  // the ring in the picture then spans about one cell
  scene->guide.ndGuide->AddComponent<GuidePath>();

  // The screen around it.
  Node* canvas = ui::MakeCanvas("Canvas");

  // Top bar: home and skins on the left, the level in the middle, retry on the right.
  UIImage* bar = ui::Image(canvas, "top_bar", kUIAtlas, "top_bar", ui::kTop, {0, -kBarHeight / 2}, {720, kBarHeight});
  bar->raycastTarget = true;
  scene->lblLevel = Outlined(Label(bar->node(), "lblLevel", "Level", 46, kInk, ui::kCenter, {0, 4}, {320, 70}), 3);
  scene->ndLeftTop = ui::Rect(bar->node(), "ndLeftTop", ui::kLeft, {110, 0}, {220, 100});
  ui::IconButton(scene->ndLeftTop, "OnHomeClicked", kUIAtlas, "icon_home", ui::kLeft, {56, 2}, {84, 84},
                 [scene] { scene->OnHomeClicked(); });
  ui::IconButton(scene->ndLeftTop, "SkinClicked", kUIAtlas, "icon_skin", ui::kLeft, {150, 2}, {84, 84},
                 [scene] { scene->SkinClicked(); });
  UIButton* retry = ui::IconButton(bar->node(), "RetryClicked", kUIAtlas, "icon_retry", ui::kRight, {-62, 2}, {84, 84},
                                   [scene] { scene->RetryClicked(); });
  // The lower edge of the top UI (bar and counter); the tips sit between it and the top fence.
  scene->board.ndTopUIHint = ui::Rect(canvas, "ndTopUIHint", ui::kTop, {0, -(kBarHeight + 84)}, {10, 10});
  scene->board.ndTopTips = ui::Rect(canvas, "ndTopTips", ui::kTop, {0, -250}, {640, 70});
  UIText* tips = Label(scene->board.ndTopTips, "lblTips", "Draw stakes to keep the wolves off the sheep", 30, kDarkInk,
                       ui::kCenter, {0, 0}, {640, 64});
  tips->wrap = true;
  UIText* fpsText = Label(canvas, "fps", "", 22, kInk, ui::kTopRight, {-60, -140}, {100, 30}, false);
  scene->fps = fpsText->node();

  // Bottom panel: Undo and Run, hidden while a stroke is drawn.
  Node* bottom = ui::Rect(canvas, "ndBottom", ui::kBottom, {0, kBottomHeight / 2}, {720, kBottomHeight});
  scene->ndBottom = bottom;
  scene->btnRun = IconLabelButton(bottom, "btnRun", "btn_green", "icon_run", "Run", ui::kCenter, {0, 0},
                                  {230, kButtonHeight}, [scene] { scene->run.OnRunClicked(); });
  scene->stakes.btnUndo =
      IconLabelButton(bottom, "btnUndo", "btn_orange", "icon_undo", "Undo", ui::kCenter, {-kSideButtonX, 0},
                      {150, kButtonHeight}, [scene] { scene->stakes.OnUndoClicked(); });
  Node* undoNode = scene->stakes.btnUndo->node();
  UIImage* badge = ui::Image(undoNode, "ndUndoCount", kUIAtlas, "badge", ui::kTopRight, {-8, -8}, {40, 40});
  badge->raycastTarget = false;
  scene->stakes.ndUndoCount = badge->node();
  scene->stakes.lblUndoCount = Label(badge->node(), "lblUndoCount", "5", 24, kInk, ui::kCenter, {0, 1}, {36, 32});
  UIImage* video = ui::Image(undoNode, "sprUndoWatchAds", kUIAtlas, "video", ui::kTopRight, {-8, -8}, {44, 44});
  video->raycastTarget = false;
  scene->stakes.sprUndoWatchAds = video->node();

  // The player's panel: the stake counter under the top bar (in sight while drawing) and the
  // hint button beside Run.
  Node* normal = ui::Fill(canvas, "ndNormal");
  scene->ndNormal = normal;
  Node* counter = Plate(normal, "ndWoodCount", ui::kTop, {0, -(kBarHeight + 46)}, {170, 64});
  UIImage* stake = ui::Image(counter, "icon", ElementView::kAtlas, "element_wood", ui::kCenter, {-38, 0}, {52, 52});
  stake->raycastTarget = false;
  scene->stakes.lblWoodNormalCount =
      Outlined(Label(counter, "lblWoodNormalCount", "X0", 34, kInk, ui::kCenter, {22, 0}, {90, 44}));
  UIButton* hint = IconLabelButton(normal, "ndHintButton", "btn_blue", "icon_hint", "Hint", ui::kBottom,
                                   {kSideButtonX, kBottomHeight / 2}, {150, kButtonHeight},
                                   [scene] { scene->stakes.OnHintClicked(); });
  UIImage* hintVideo = ui::Image(hint->node(), "video", kUIAtlas, "video", ui::kTopRight, {-8, -8}, {44, 44});
  hintVideo->raycastTarget = false;
  scene->stakes.ndHintButton = hint->node();

  // The level designer's panel: back, the level and its stake count, save and next, in one row
  // over the top fence.
  Node* editor = ui::Fill(canvas, "ndEditor");
  scene->ndEditor = editor;
  Node* row = ui::Rect(editor, "ndEditorRow", ui::kTop, {0, -(kBarHeight + 46)}, {700, 72});
  ui::IconButton(row, "BackClicked", kUIAtlas, "icon_back", ui::kLeft, {40, 0}, {68, 68},
                 [scene] { scene->BackClicked(); });
  Node* info = Plate(row, "ndEditorInfo", ui::kCenter, {-40, 0}, {330, 68});
  scene->lblLevel2 = Outlined(Label(info, "lblLevel2", "Level", 24, kInk, ui::kTop, {0, -18}, {300, 28}));
  scene->stakes.lblWoodEditorCount =
      Outlined(Label(info, "lblWoodEditorCount", "Wood Count: X0", 24, kInk, ui::kBottom, {0, 18}, {300, 28}));
  ui::Button(row, "OnSaveClicked", kUIAtlas, "btn_orange", "Save", ui::kRight, {-170, 0}, {120, 64},
             [scene] { scene->OnSaveClicked(); });
  ui::IconButton(row, "OnNextClicked", kUIAtlas, "icon_next", ui::kRight, {-40, 0}, {68, 68},
                 [scene] { scene->OnNextClicked(); });

  // The moderator's overlay, with its own home and retry in place of the player's.
  scene->ndReview = ReviewView::Build(canvas, bar->node(), {scene->ndLeftTop, retry->node()});
}
}  // namespace

void RegisterGameScene() {
  ElementTemplates::Register();
  Engine::Get().RegisterScene("GameScene", BuildGameScene);
}
