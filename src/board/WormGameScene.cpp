#include "board/WormGameScene.h"

#include <algorithm>
#include <cmath>

#include "board/ElementParts.h"
#include "board/ElementTemplateSet.h"
#include "board/ElementTemplates.h"
#include "board/ElementView.h"
#include "config/ConfigMan.h"
#include "flow/GameMan.h"
#include "flow/HttpMan.h"
#include "flow/LevelMan.h"
#include "flow/ReviewMan.h"
#include "player/PlayerMan.h"
#include "runtime/Camera.h"
#include "runtime/Engine.h"
#include "runtime/InputScript.h"
#include "runtime/Log.h"
#include "runtime/Renderer.h"
#include "runtime/Resources.h"
#include "runtime/SpriteRenderer.h"
#include "runtime/UIBuild.h"
#include "shell/AnalyseManager.h"
#include "shell/AudioPlayer.h"
#include "shell/CorvaleRateComponent.h"
#include "shell/DialogManager.h"
#include "shell/Utils.h"

// ---- Lifecycle ----------------------------------------------------------------------------------

int WormGameScene::SortingOffset(WormType type) {
  switch (type) {
    case WormType::Sheep:
    case WormType::Wolf: return -1;
    case WormType::Grass: return -2;
    default: return 0;
  }
}

void WormGameScene::Awake() {
  // A script may touch cells before the scene has had a frame: let it start first.
  rt::InputScript::board = []() -> std::optional<rt::InputScript::Board> {
    if (!Instance && rt::Engine::Get().FindObjectOfType<WormGameScene>()) rt::Engine::Get().Step(0);
    if (!Instance || !Instance->mCamera) return std::nullopt;
    WormGameScene* scene = Instance;
    return rt::InputScript::Board{scene->config.width, scene->config.height,
                                  [scene](int x, int y) { return scene->CellToScreen(x, y); }};
  };
  if (!mCamera) mCamera = rt::Camera::main();
  if (mCamera) {
    rt::Engine& e = rt::Engine::Get();
    // Always 7.2 world units across: the board's width.
    mCamera->orthographicSize =
        (static_cast<float>(e.ScreenHeight()) / static_cast<float>(e.ScreenWidth())) / 1.7777778f * 6.4f;
  }
}

void WormGameScene::Start() {
  Instance = this;
  if (ndLeftTop && Utils::IsNotchScreen()) ndLeftTop->localPosition.y -= Utils::kNotchOffset;
  if (fps) fps->SetActive(false);
  woodDetailConfig = ConfigMan::Instance()->GetElementDetailConfig(WormType::Wood);
  if (!woodDetailConfig) rt::LogError("WormGameScene: no stake kind (Wood) in the element table");
  ChooseLevel();
  Init();
  AnalyseManager::Instance()->SetTrackValue("Scene", "GameScene");
}

void WormGameScene::OnDestroy() {
  if (AudioPlayer::HasInstance()) {
    AudioPlayer::Instance()->StopEffectByKey("fight2", true);
    AudioPlayer::Instance()->ClearAll();
  }
  if (DialogManager::HasInstance()) DialogManager::Instance()->CloseAll();
  Utils::DoGC(false);
  if (Instance == this) Instance = nullptr;
}

void WormGameScene::ChooseLevel() {
  GameMan* gm = GameMan::Instance();
  LevelMan* lm = LevelMan::Instance();
  const ServerLevelConfig* record = nullptr;
  if (ReviewMan::Instance()->isReview) {
    record = ReviewMan::Instance()->GetCurrentLevelConfig();
    if (!record) rt::LogError("WormGameScene: review mode without a level to review");
  } else if (lm->IsTryLevel()) {
    config = *lm->tryLevelConfig;
    gm->levelConfig = config;
  } else if (lm->playingChallenge) {
    record = lm->GetCurrentLevelConfig();
    if (record)
      HttpMan::Instance()->AddChallengeLevelCount(record->_id, nullptr);
    else
      rt::LogError("WormGameScene: playing a challenge without a current challenge level");
  }
  if (record) {
    TakeServerLevel(*record);
  } else if (!lm->IsTryLevel()) {
    ChooseBuiltInLevel();
  }
  if (config.width <= 0 || config.height <= 0) {
    rt::LogError("WormGameScene: level " + std::to_string(config.id) + " has no board size; using 24 x 24");
    config.width = config.width > 0 ? config.width : kBoardSize;
    config.height = config.height > 0 ? config.height : kBoardSize;
  }
}

void WormGameScene::TakeServerLevel(const ServerLevelConfig& record) {
  serverConfig = record;
  config = record.CreateLevelConfig();
  // The stored level keeps its author's winning stakes as "hints": they become the solution, and
  // their number the allowance.
  std::vector<BrickPos> hints = record.Hints();
  if (!hints.empty()) config.points = hints;
  config.woodCount = hints.empty() ? kServerLevelWoodCount : static_cast<int>(hints.size());
  GameMan::Instance()->levelConfig = config;
}

void WormGameScene::ChooseBuiltInLevel() {
  GameMan* gm = GameMan::Instance();
  if (!gm->tryLevel) {
    ConfigMan* cm = ConfigMan::Instance();
    std::string group = PlayerMan::Instance()->GetGroup(ABTestType::Level);
    LevelConfig* level = cm->GetLevelConfig(gm->currentLevel, group);
    if (!level) level = cm->GetLevelConfig(cm->GetMaxLevel(), group);
    if (level) {
      gm->levelConfig = *level;
    } else {
      rt::LogError("WormGameScene: no level " + std::to_string(gm->currentLevel) + " and no levels at all");
      gm->levelConfig = LevelConfig{0, kBoardSize, kBoardSize, 0, {}, std::nullopt};
    }
  }
  config = gm->levelConfig;
}

void WormGameScene::Init() {
  maxSize = {kBoardWidth, config.height * kBoardWidth / config.width};
  gridSize = {kCellSize, kCellSize};
  woodCount = config.woodCount;
  InitViews();
  LayOutLevel();
  gameStep = GameStep::Draw;
  MaybeShowRate();
}

void WormGameScene::MaybeShowRate() {
  GameMan* gm = GameMan::Instance();
  PlayerMan* pm = PlayerMan::Instance();
  if (LevelMan::Instance()->playingChallenge || config.id % 5 != 3 || gm->showedRate || pm->player.rated ||
      config.id != pm->GetLevel())
    return;
  CorvaleRateComponent::CreateAndPop();
  gm->showedRate = true;
}

void WormGameScene::InitViews() {
  for (rt::Node* n : {ndEditor, ndNormal, ndWin, ndLose})
    if (n) n->SetActive(false);
  RefreshUndo();
  if (GameMan::Instance()->tryLevel) {
    if (ndEditor) ndEditor->SetActive(true);
  } else if (ndNormal) {
    ndNormal->SetActive(true);
  }
  std::string title = "Level " + std::to_string(config.id);
  if (lblLevel) lblLevel->text = title;
  if (lblLevel2) lblLevel2->text = title;
  RefreshWoodCount();
  if (IsTryLevel()) {
    ShowGridLines();
    ShowHint();
    if (ndGuide) ndGuide->SetActive(false);
  } else {
    ShowGuide();
    if (IsItemInUse(ItemType::HINT)) ShowHint();
  }
}

void WormGameScene::LayOutLevel() {
  BuildFloor();
  BuildFence();
  if (woodDetailConfig && ndGameView) {
    // The top of the last fence stake, at column 23 of row 24.
    rt::Vec3 lastFence = GetBrickPos(kBoardSize - 1, kBoardSize) + GetBrickOffset(woodDetailConfig);
    lastFence.z = 0;
    double fenceTop = ndGameView->LocalToWorld(lastFence).y + 0.35;
    if (ndTopTips && ndTopUIHint && mCamera) {
      double hintY = mCamera->ScreenToWorld(rt::UILayout::ScreenCenter(ndTopUIHint)).y;
      double targetY = (fenceTop + hintY) / 2;
      double currentY = mCamera->ScreenToWorld(rt::UILayout::ScreenCenter(ndTopTips)).y;
      // World units to canvas units through screen pixels.
      double canvasPerWorld = mCamera->PixelsPerUnit() * rt::UILayout::CanvasScale();
      ndTopTips->localPosition.y += static_cast<float>((targetY - currentY) * canvasPerWorld);
    }
  }
  ConfigMan* cm = ConfigMan::Instance();
  for (const BrickConfig& brick : config.bricks) {
    ElementDetailConfig* detail = cm->GetElementDetailConfig(brick.id);
    if (!detail) {
      rt::LogError("WormGameScene: level " + std::to_string(config.id) + " names unknown element kind " +
                   std::to_string(brick.id));
      continue;
    }
    AddElement(detail, CreateElement(brick, detail));
  }
}

void WormGameScene::BuildFence() {
  // Stakes outside the storage, in no grid and no list: pictures only, like the floor.
  if (!woodDetailConfig || !rt::Engine::Get().renderer()) return;
  for (int col = 0; col < kBoardSize; ++col) {
    CreateElement(BrickConfig{col, -1, woodDetailConfig->id, 0}, woodDetailConfig);
    CreateElement(BrickConfig{col, kBoardSize, woodDetailConfig->id, 0}, woodDetailConfig);
  }
}

void WormGameScene::BuildFloor() {
  // Pictures only; a run without drawing has no use for them.
  if (!ndFloor || !rt::Engine::Get().renderer()) return;
  for (int x = 0; x < config.width; ++x)
    for (int y = 0; y < config.height; ++y) {
      rt::Node* tile = rt::Engine::Get().CreateNode("cell", ndFloor);
      tile->localPosition = GetBrickPos(x, y);
      auto* sr = tile->AddComponent<rt::SpriteRenderer>();
      sr->SetSprite(ElementView::kAtlas, (x + y) % 2 == 0 ? "cell_dark" : "cell_light");
      sr->drawSize = {static_cast<float>(kCellSize), static_cast<float>(kCellSize)};
      sr->sortingOrder = ElementTemplates::kFloorOrder;
    }
}

void WormGameScene::ShowGridLines() {
  if (!ndLineView || gridLineTemplate.empty() || !rt::Engine::Get().renderer()) return;
  auto line = [&](double cx, double cy, double w, double h) {
    rt::Node* n = rt::Resources::Instantiate(gridLineTemplate, ndLineView);
    if (!n) return;
    n->localScale = {1, 1, 1};
    n->localPosition = {static_cast<float>(cx), static_cast<float>(cy), 0};
    if (auto* sr = n->GetComponentInChildren<rt::SpriteRenderer>())
      sr->drawSize = {static_cast<float>(w), static_cast<float>(h)};
  };
  const double w = config.width, h = config.height;
  for (int c = -1; c <= config.width - 1; ++c)
    line((c + 1) * kCellSize - maxSize.x / 2, kCellSize * (h / 2 - 1) - maxSize.y / 2 - 1, 0.02, kCellSize * h);
  for (int r = -1; r <= config.height - 1; ++r)
    line(kCellSize * w / 2 - maxSize.x / 2, r * kCellSize - maxSize.y / 2 - 1, kCellSize * w, 0.02);
}

bool WormGameScene::IsTryLevel() const { return GameMan::Instance()->tryLevel || LevelMan::Instance()->IsTryLevel(); }

bool WormGameScene::HasTopUI() const { return DialogManager::Instance()->HasDialog(); }

void WormGameScene::PlaySound(const std::string& key, float volume) { AudioPlayer::Instance()->PlaySound(key, volume); }

rt::Node* WormGameScene::EffectParent() const { return node()->parent(); }

// ---- Board --------------------------------------------------------------------------------------

rt::Vec3 WormGameScene::GetBrickPos(int col, int row) const {
  double x = (col + 0.5) * gridSize.x - maxSize.x / 2;
  double y = (row - 0.5) * gridSize.y - maxSize.y / 2 - 1;
  return {static_cast<float>(x), static_cast<float>(y), 0};
}

rt::Vec3 WormGameScene::GetBrickOffset(const ElementDetailConfig* detail) const {
  if (!detail || detail->offset.size() < 2) return {0, 0, 0};
  return {static_cast<float>(detail->offset[0] * gridSize.x), static_cast<float>(detail->offset[1] * gridSize.y), 0};
}

bool WormGameScene::IsInRange(int x, int y) { return x >= 0 && x < kBoardSize && y >= 0 && y < kBoardSize; }

bool WormGameScene::IsInRange(const BrickPos& pos) const {
  return pos.x >= 0 && pos.x < config.width && pos.y >= 0 && pos.y < config.height;
}

BrickPos WormGameScene::GetClosestBrickPos(rt::Vec2 touch) const {
  if (!mCamera) return {-1, -1};
  rt::Vec3 world = mCamera->ScreenToWorld(touch);
  return GetClosestBrickPosAtWorld(world.x, world.y);
}

BrickPos WormGameScene::GetClosestBrickPosAtWorld(double worldX, double worldY) const {
  // std::nearbyint rounds halves to even in the default rounding mode.
  double col = (worldX + maxSize.x / 2) / gridSize.x - 0.5;
  double row = (worldY + 1 + maxSize.y / 2) / gridSize.y + 0.5;
  return {static_cast<int>(std::nearbyint(col)), static_cast<int>(std::nearbyint(row))};
}

rt::Vec2 WormGameScene::CellToScreen(int col, int row) const {
  rt::Vec3 local = GetBrickPos(col, row);
  rt::Vec3 world = ndGameView ? ndGameView->LocalToWorld(local) : local;
  return mCamera ? mCamera->WorldToScreen(world) : rt::Vec2{};
}

std::vector<BrickPos> WormGameScene::Footprint(int x, int y, const ElementDetailConfig* detail) {
  int w = detail ? detail->GetWidth() : 1;
  int h = detail ? detail->GetHeight() : 1;
  std::vector<BrickPos> cells;
  cells.reserve(static_cast<size_t>(w * h));
  for (int i = 0; i < w; ++i)
    for (int j = 0; j < h; ++j) {
      int cx = x + i - w / 2, cy = y + j - h / 2;
      if (IsInRange(cx, cy)) cells.push_back({cx, cy});
    }
  return cells;
}

ElementView* WormGameScene::CreateElement(const BrickConfig& brick, ElementDetailConfig* detail) {
  const std::string& path = templateSet ? templateSet->GetTemplate(detail->type) : ElementTemplates::kDefault;
  rt::Node* n = rt::Resources::Instantiate(path, ndGameView);
  if (!n) n = rt::Resources::Instantiate(ElementTemplates::kDefault, ndGameView);
  n->localScale = {globalScale, globalScale, globalScale};
  n->localPosition = GetBrickPos(brick.x, brick.y) + GetBrickOffset(detail);
  n->localPosition.z = 0;
  ElementView* view = n->GetComponent<ElementView>();
  if (!view) view = n->AddComponent<ElementView>();
  if (view->sprite && !view->sprite->sprite) view->sprite->sprite = KindSprite(detail);
  view->Init(brick, detail);
  SetElementMaps(brick, detail, view);
  switch (detail->type) {
    case WormType::River:
    case WormType::Bridge:
    case WormType::Raft:
    case WormType::Stone:
    case WormType::Hole: break;
    default: UpdateSortingOrder(view, brick.y);
  }
  return view;
}

const rt::Sprite* WormGameScene::KindSprite(const ElementDetailConfig* detail) {
  auto it = kindSprites_.find(detail);
  if (it != kindSprites_.end()) return it->second;
  const rt::Sprite* sprite = detail->image.empty() ? nullptr : rt::Resources::GetSprite(ElementView::kAtlas, detail->image);
  kindSprites_[detail] = sprite;
  return sprite;
}

void WormGameScene::AddElement(ElementDetailConfig* detail, ElementView* view) {
  elementItemsMap[detail->type].push_back(view);
}

void WormGameScene::RemoveElement(ElementDetailConfig* detail, ElementView* view) {
  auto it = elementItemsMap.find(detail->type);
  if (it == elementItemsMap.end()) return;
  auto& list = it->second;
  auto found = std::find(list.begin(), list.end(), view);
  if (found != list.end()) list.erase(found);
}

std::vector<ElementView*>& WormGameScene::GetElementList(WormType type) { return elementItemsMap[type]; }

void WormGameScene::SetElementMaps(const BrickConfig& brick, const ElementDetailConfig* detail, ElementView* view) {
  for (const BrickPos& c : Footprint(brick.x, brick.y, detail)) SetElementMap(c.x, c.y, view);
}

void WormGameScene::SetElementMap(int x, int y, ElementView* view) {
  if (IsInRange(x, y)) elementMap[x][y] = view;
}

void WormGameScene::UpdateSortingOrder(ElementView* view, int row) {
  if (view && view->sprite) view->sprite->sortingOrder = SortingOffset(view->type()) - 3 * row - 10;
}

void WormGameScene::GenerateMap() {
  for (auto& col : elementFlagMap) col.fill(0);
  auto mark = [&](WormType type, int value) {
    for (ElementView* v : GetElementList(type))
      for (const BrickPos& c : Footprint(v->brickConfig.x, v->brickConfig.y, v->detailConfig))
        elementFlagMap[c.x][c.y] = value;
  };
  mark(WormType::Wood, 1);
  mark(WormType::River, 1);
  mark(WormType::Bridge, 0);

  for (auto& col : elementDropMap) col.fill(nullptr);
  for (ElementView* hole : GetElementList(WormType::Hole))
    for (const BrickPos& c : Footprint(hole->brickConfig.x, hole->brickConfig.y, hole->detailConfig))
      elementDropMap[c.x][c.y] = hole;

  for (auto& col : raftMap) col.fill(RaftStatus::None);
  for (ElementView* v : GetElementList(WormType::Raft)) {
    Raft* raft = v->node()->GetComponent<Raft>();
    if (!raft || !raft->river) continue;
    int x = raft->moveToPos.x;
    int lo = std::min(v->brickConfig.y, raft->moveToPos.y), hi = std::max(v->brickConfig.y, raft->moveToPos.y);
    for (int y = lo; y <= hi; ++y)
      if (IsInRange(x, y)) raftMap[x][y] = RaftStatus::Moveable;
  }
}
