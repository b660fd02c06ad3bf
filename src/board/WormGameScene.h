#pragma once
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/AStar.h"
#include "board/GameStep.h"
#include "board/Raft.h"
#include "board/SearchResult.h"
#include "board/UndoConfig.h"
#include "config/ConfigTypes.h"
#include "config/ElementDetailConfig.h"
#include "config/LevelConfig.h"
#include "flow/ServerLevelConfig.h"
#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {
class Camera;
struct Sprite;
class Node;
class UIButton;
class UIText;
}  // namespace rt

class ElementView;
class ElementTemplateSet;

// The game scene controller: the board of one level, its run, and the stakes the player draws.
class WormGameScene : public rt::Component {
 public:
  template <typename T>
  using Grid = std::array<std::array<T, kBoardSize>, kBoardSize>;

  static inline WormGameScene* Instance = nullptr;

  // Sorting offset of a kind within its row.
  static int SortingOffset(WormType type);

  // ---- Lifecycle ------------------------------------------------------------------------------
  // Waits of the result sequences, in seconds.
  static constexpr double kWinAdsDelay = 0.4;
  static constexpr double kWinDialogDelay = 0.4;
  static constexpr double kFailAdsDelay = 2.0;
  static constexpr double kFailDialogDelay = 0.3;
  // Stake allowance of a player-made level whose author left no winning stakes.
  static constexpr int kServerLevelWoodCount = 10;

  GameStep gameStep = GameStep::None;
  LevelConfig config;
  // The server record of a challenge or review play.
  std::optional<ServerLevelConfig> serverConfig;

  // Called once a run has ended in a win or a fail, right after it is booked (level checks and
  // tools listen here).
  std::function<void(bool won, bool hasReward)> onResult;

  void Awake() override;
  void Start() override;
  void Update(float deltaSeconds) override;
  void OnDestroy() override;

  void Init();
  void InitViews();
  void ShowGridLines();
  // A designer try (GameMan) or an editor try (LevelMan).
  bool IsTryLevel() const;
  bool HasTopUI() const;
  void OnWin();
  void OnFail();
  void DelayShowAds(bool hasReward);
  void DelayShowWin(bool hasReward);
  void ShowWinDialog(bool hasReward);
  void DelayShowFailAds();
  void DelayShowFail();
  void RetryClicked();
  void OnHomeClicked();
  void SkinClicked();
  void BackClicked();
  void OnNextClicked();
  void OnSaveClicked();

  // ---- Level-1 guide --------------------------------------------------------------------------
  rt::Node* ndHandGuide = nullptr;
  bool showedHandGuide = false;

  void ShowGuide();
  std::vector<rt::Vec2> ConvertToPathPoints() const;
  void ShowGuideHand();
  void ShowHandGuideAnim();

  // ---- Board ----------------------------------------------------------------------------------
  // A width and height in world units, kept in double precision for the touch-to-cell rule.
  struct Extent {
    double x = 0;
    double y = 0;
  };
  static constexpr double kCellSize = 0.3;
  static constexpr double kBoardWidth = 7.2;

  ElementDetailConfig* woodDetailConfig = nullptr;
  float globalScale = 1;
  Extent gridSize{kCellSize, kCellSize};
  Extent maxSize{kBoardWidth, kBoardWidth};

  Grid<ElementView*> elementMap{};
  Grid<ElementView*> elementDropMap{};
  FlagMap elementFlagMap{};
  Grid<RaftStatus> raftMap{};
  std::map<WormType, std::vector<ElementView*>> elementItemsMap;

  rt::Vec3 GetBrickPos(int col, int row) const;
  rt::Vec3 GetBrickOffset(const ElementDetailConfig* detail) const;
  static bool IsInRange(int x, int y);
  bool IsInRange(const BrickPos& pos) const;
  BrickPos GetClosestBrickPos(rt::Vec2 touch) const;
  // The cell under a world point (the second half of GetClosestBrickPos).
  BrickPos GetClosestBrickPosAtWorld(double worldX, double worldY) const;
  ElementView* CreateElement(const BrickConfig& brick, ElementDetailConfig* detail);
  void AddElement(ElementDetailConfig* detail, ElementView* view);
  void RemoveElement(ElementDetailConfig* detail, ElementView* view);
  std::vector<ElementView*>& GetElementList(WormType type);
  void SetElementMaps(const BrickConfig& brick, const ElementDetailConfig* detail, ElementView* view);
  void SetElementMap(int x, int y, ElementView* view);
  void UpdateSortingOrder(ElementView* view, int row);
  void GenerateMap();
  // Cells covered by a kind anchored at (x, y), inside the storage, columns first.
  static std::vector<BrickPos> Footprint(int x, int y, const ElementDetailConfig* detail);
  // Screen point of a cell's centre through the scene camera.
  rt::Vec2 CellToScreen(int col, int row) const;

  // ---- Run ------------------------------------------------------------------------------------
  bool buildStart = false;
  bool wolfSearchedSheep = false;
  bool sheepSearchedGrass = true;
  int searchCount = 0;
  int searchSheepCount = 0;

  void OnRunClicked();
  void ShowHitWoodsAnim(std::function<void()> endAction);
  void StartRun();
  void CalculateRaftCloestRiver();
  void GetClosestRiver(std::vector<ElementView*>& rivers, ElementView* raft);
  FlagMap& GetElementFlagMap(ElementView* element);
  ClosestResult GetClosestElement(ElementView* startElement, std::vector<ElementView*>& targetElements);
  void SortElements(std::vector<ElementView*>& targetElements, ElementView* startElement);
  ElementView* GetClosestElementWithLineStraight(ElementView* startElement, std::vector<ElementView*>& targetElements);
  void ShowElementMoveSteps(ElementView* startElement, AStar::NodePtr aNode, int moveCount,
                            std::shared_ptr<SearchResult> searchResult, std::function<void()> endAction,
                            std::function<void()> stepEndAction = nullptr);
  void ElementIdle(std::function<void()> endAction);
  bool CheckRaftMovable(int x, int y) const;
  void CheckRaftFollowMove(ElementView* element, int startX, int startY, int endX, int endY);
  bool CheckDrop(ElementView* element, int x, int y);
  bool CheckWolfMeetSheep(ElementView* wolf, ElementView* sheep);
  void OnSearchGrassStepEnd(ElementView* sheep);
  void CheckSheepGrass();
  void SheepSearchGrass(ElementView* sheep, std::vector<ElementView*>& grasses);
  // A walk's end handler receives the walk's outcome.
  using WalkEnd = std::function<void(std::shared_ptr<SearchResult>)>;
  // Walks towards the closest target (moveCount steps, -1 for the whole path); stepEnd hears that
  // target after each step.
  void WalkToClosest(ElementView* walker, std::vector<ElementView*>& targets, int moveCount, WalkEnd end,
                     std::function<void(ElementView* target)> stepEnd);
  void SearchSheepGrasses(ElementView* sheep, std::vector<ElementView*>& grasses, WalkEnd end);
  void CheckWolfSheepOneStep();
  void SearchOneStepWolfSheep(ElementView* wolf, std::vector<ElementView*>& sheeps, WalkEnd end);
  void CheckWolfSheep();
  void SearchWolfSheeps(ElementView* wolf, std::vector<ElementView*>& sheeps);
  void SearchWolfSheep(ElementView* wolf, std::vector<ElementView*>& sheeps, WalkEnd end);
  bool HasGrass();
  bool HasMovingWolf();
  void OnAllMoveEnd();
  // Straight-line distance between two elements' views, in world units.
  double ViewDistance(const ElementView* a, const ElementView* b) const;

  // ---- Stakes, undo and hints -----------------------------------------------------------------
  static constexpr int kFreeUndos = 5;
  int woodCount = 0;
  std::vector<BrickPos> hintList;
  std::vector<UndoConfig> undoList;
  int undoCount = 0;
  bool started = false;
  bool hasTouch = false;
  float elpasedTime = 0;
  float lastShowStakeTime = 0;

  void StartTouch();
  bool OnTouchBegan(rt::Vec2 pos);
  void OnTouchEnd(rt::Vec2 pos);
  void TryAddBrick(rt::Vec2 pos);
  void AddBrick(const BrickPos& pos, bool undo, const BrickConfig& undoBrickConfig = {});
  void RemoveBrick(const BrickPos& pos, bool undo);
  void OnDrawWoodStart();
  void ShowNoStakesTips();
  void RefreshWoodCount();
  bool IsInHintList(const BrickPos& pos) const;
  void RemoveFromHintList(const BrickPos& pos);
  bool CanUndo() const { return !undoList.empty(); }
  void OnUndoClicked();
  void DoUndo();
  void RefreshUndo();
  void OnHintClicked();
  void ShowHint();
  void CreateHint(const BrickConfig& brick, ElementDetailConfig* detail);
  void RemoveHints();
  bool IsItemInUse(ItemType type) const;
  bool CanUseItem(ItemType type) const { return true; }
  void UseItem(ItemType type) {}

  // ---- Views (wired by the scene builder) -----------------------------------------------------
  rt::Camera* mCamera = nullptr;
  ElementTemplateSet* templateSet = nullptr;
  rt::Node* ndGameView = nullptr;
  rt::Node* ndHintView = nullptr;
  rt::Node* ndLineView = nullptr;
  rt::Node* ndFloor = nullptr;
  rt::Node* fps = nullptr;
  rt::Node* ndLeftTop = nullptr;
  rt::Node* ndNormal = nullptr;
  rt::Node* ndEditor = nullptr;
  rt::UIText* lblLevel = nullptr;
  rt::UIText* lblLevel2 = nullptr;
  rt::Node* ndWin = nullptr;
  rt::Node* ndLose = nullptr;
  rt::Node* ndGuide = nullptr;
  rt::Node* ndTopTips = nullptr;
  rt::Node* ndTopUIHint = nullptr;
  rt::Node* ndBottom = nullptr;
  rt::Node* ndHintButton = nullptr;
  rt::UIButton* btnRun = nullptr;
  rt::UIButton* btnUndo = nullptr;
  rt::Node* ndUndoCount = nullptr;
  rt::UIText* lblUndoCount = nullptr;
  rt::Node* sprUndoWatchAds = nullptr;
  rt::UIText* lblWoodNormalCount = nullptr;
  rt::UIText* lblWoodEditorCount = nullptr;
  std::string hammerTemplate;
  std::string ghostTemplate;
  std::string gridLineTemplate;

 private:
  struct Walk;
  void WalkLoop(const std::shared_ptr<Walk>& walk);
  void FinishWalk(const std::shared_ptr<Walk>& walk);
  void ChooseLevel();
  void TakeServerLevel(const ServerLevelConfig& record);
  void ChooseBuiltInLevel();
  void MaybeShowRate();
  static void LoadScene(const std::string& name);
  void LayOutLevel();
  void BuildFloor();
  void BuildFence();
  void ShowDeathAnim(rt::Vec3 worldPosition);
  void ShowDropAnim(ElementView* element);
  void ShowSheepDie(ElementView* sheep);
  void ShowHammer(ElementView* stake);
  void PlaceMark(rt::Node* mark, ElementView* sheep);
  void ReportResult(bool won, bool hasReward);
  rt::Node* EffectParent() const;
  void PlaySound(const std::string& key, float volume = 1);

  const rt::Sprite* KindSprite(const ElementDetailConfig* detail);

  // Pictures of the kinds on this board, looked up once per scene.
  std::map<const ElementDetailConfig*, const rt::Sprite*> kindSprites_;
  int pendingWolfTurns_ = 0;
  int pendingBatches_ = 0;
};
