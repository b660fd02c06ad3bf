#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/AStar.h"
#include "board/SearchResult.h"
#include "runtime/Math.h"

namespace rt {
class Node;
}

class BoardView;
class ElementView;
class WormGameScene;

// The run of one level on the scene's board: Run pressed, the stakes hammered in, rafts, path
// search, the walks step by step, meetings and falls, until the scene hears the win or the fail.
class RunPresenter {
 public:
  explicit RunPresenter(WormGameScene& scene);
  RunPresenter(const RunPresenter&) = delete;
  RunPresenter& operator=(const RunPresenter&) = delete;

  bool buildStart = false;
  bool wolfSearchedSheep = false;
  bool sheepSearchedGrass = true;
  int searchCount = 0;
  int searchSheepCount = 0;
  // Wired by the scene builder.
  std::string hammerTemplate;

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

 private:
  struct Walk;
  void WalkLoop(const std::shared_ptr<Walk>& walk);
  void FinishWalk(const std::shared_ptr<Walk>& walk);
  void ShowHammer(ElementView* stake);
  void ShowDeathAnim(rt::Vec3 worldPosition);
  void ShowDropAnim(ElementView* element);
  void ShowSheepDie(ElementView* sheep);
  // The scene's node: owner of the run's timed steps.
  rt::Node* node() const;
  rt::Node* EffectParent() const;

  WormGameScene& scene_;
  BoardView& board_;
  int pendingWolfTurns_ = 0;
  int pendingBatches_ = 0;
};
