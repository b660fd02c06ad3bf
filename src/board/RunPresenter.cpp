#include "board/RunPresenter.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "board/BoardView.h"
#include "board/ElementAnims.h"
#include "board/ElementParts.h"
#include "board/ElementTemplates.h"
#include "board/ElementView.h"
#include "board/WormGameScene.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Resources.h"
#include "runtime/SpriteRenderer.h"
#include "runtime/Tween.h"
#include "shell/AudioHelper.h"
#include "shell/AudioPlayer.h"

namespace {
constexpr double kStepSeconds = 0.1;
constexpr int kHammerBatch = 20;
constexpr double kHammerGap = 0.1;
constexpr double kHammeredAfter = 0.5;
constexpr double kEffectSeconds = 1.0;
}  // namespace

RunPresenter::RunPresenter(WormGameScene& scene) : scene_(scene), board_(scene.board) {}

rt::Node* RunPresenter::node() const { return scene_.node(); }

rt::Node* RunPresenter::EffectParent() const { return scene_.node()->parent(); }

// ---- Pressing Run and hammering -----------------------------------------------------------------

void RunPresenter::OnRunClicked() {
  scene_.PlaySound("button");
  if (buildStart) return;
  buildStart = true;
  if (scene_.ndBottom) scene_.ndBottom->SetActive(false);
  scene_.gameStep = GameStep::Start;
  scene_.stakes.OnDrawWoodStart();
  ShowHitWoodsAnim([this] { StartRun(); });
}

void RunPresenter::ShowHitWoodsAnim(std::function<void()> endAction) {
  std::vector<ElementView*> stakes = board_.GetElementList(WormType::Wood);
  std::stable_sort(stakes.begin(), stakes.end(), [](const ElementView* a, const ElementView* b) {
    if (a->brickPos.x != b->brickPos.x) return a->brickPos.x < b->brickPos.x;
    return a->brickPos.y < b->brickPos.y;
  });
  const int batches = static_cast<int>(stakes.size()) / kHammerBatch + 1;
  pendingBatches_ = batches;
  auto done = std::make_shared<std::function<void()>>(std::move(endAction));
  auto batchEnded = [this, done] {
    if (--pendingBatches_ == 0 && *done) (*done)();
  };
  for (int b = 0; b < batches; ++b) {
    const size_t first = static_cast<size_t>(b) * kHammerBatch;
    const size_t count = std::min<size_t>(kHammerBatch, stakes.size() - std::min(stakes.size(), first));
    for (size_t k = 0; k < count; ++k) {
      rt::NodeRef stakeRef = stakes[first + k]->node()->Ref();
      ElementView* stake = stakes[first + k];
      auto hit = [this, stake, stakeRef] {
        if (!stakeRef) return;
        ShowHammer(stake);
        rt::Delay(
            kHammeredAfter,
            [stake] {
              if (auto* wood = stake->node()->GetComponent<Wood>()) wood->SetWoodHitted();
            },
            stake->node());
      };
      if (k == 0)
        hit();
      else
        rt::Delay(k * kHammerGap, hit, node());
    }
    if (count == 0)
      batchEnded();
    else
      rt::Delay(count * kHammerGap, batchEnded, node());
  }
}

void RunPresenter::ShowHammer(ElementView* stake) {
  // A picture only; a run without drawing has no use for it.
  if (hammerTemplate.empty() || !rt::Engine::Get().renderer()) return;
  rt::Node* hammer = rt::Resources::Instantiate(hammerTemplate, EffectParent());
  if (!hammer) return;
  hammer->localScale = {1, 1, 1};
  hammer->SetWorldPosition(stake->node()->WorldPosition() + rt::Vec3{0.4f, 0.2f, 0});
  if (auto* h = hammer->GetComponent<Hammer>(); h && h->render)
    h->render->sortingOrder = stake->sprite ? stake->sprite->sortingOrder : 0;
  rt::NodeRef ref = hammer->Ref();
  rt::Delay(kEffectSeconds, [ref] { rt::Engine::Get().Destroy(ref.Get()); }, hammer);
}

// ---- Run start and rafts ------------------------------------------------------------------------

void RunPresenter::StartRun() {
  if (!board_.GetElementList(WormType::Raft).empty() && !board_.GetElementList(WormType::River).empty())
    CalculateRaftCloestRiver();
  board_.GenerateMap();
  wolfSearchedSheep = false;
  sheepSearchedGrass = true;
  // Nothing to save: the run is over before it starts.
  if (board_.GetElementList(WormType::Sheep).empty()) {
    OnAllMoveEnd();
    return;
  }
  if (!HasGrass()) {
    CheckWolfSheep();
    return;
  }
  CheckSheepGrass();
  CheckWolfSheepOneStep();
}

void RunPresenter::CalculateRaftCloestRiver() {
  auto& rivers = board_.GetElementList(WormType::River);
  for (ElementView* raft : board_.GetElementList(WormType::Raft)) GetClosestRiver(rivers, raft);
}

void RunPresenter::GetClosestRiver(std::vector<ElementView*>& rivers, ElementView* raftView) {
  Raft* raft = raftView->node()->GetComponent<Raft>();
  if (!raft) return;
  const BrickPos start{raftView->brickConfig.x, raftView->brickConfig.y};
  for (ElementView* river : rivers) {
    auto cells = BoardView::Footprint(river->brickConfig.x, river->brickConfig.y, river->detailConfig);
    if (std::none_of(cells.begin(), cells.end(), [&](const BrickPos& c) { return c == start; })) continue;
    int bottom = cells.front().y, top = cells.front().y;
    for (const BrickPos& c : cells) {
      bottom = std::min(bottom, c.y);
      top = std::max(top, c.y);
    }
    raft->river = river;
    raft->moveToPos = {start.x, start.y <= river->brickConfig.y ? top : bottom};
    raft->moveEnd = false;
    return;
  }
  // On no river: it stays where it is.
  raft->river = nullptr;
  raft->moveToPos = start;
  raft->moveEnd = true;
}

FlagMap& RunPresenter::GetElementFlagMap(ElementView* element) {
  for (ElementView* v : board_.GetElementList(WormType::Raft)) {
    Raft* raft = v->node()->GetComponent<Raft>();
    if (!raft || !raft->river) continue;
    const int x = raft->moveToPos.x;
    const int startRow = v->brickConfig.y, destRow = raft->moveToPos.y;
    const int lane = destRow < startRow ? 3 : 2;
    for (int y = std::min(startRow, destRow); y <= std::max(startRow, destRow); ++y) {
      if (!BoardView::IsInRange(x, y)) continue;
      board_.elementFlagMap[x][y] = board_.raftMap[x][y] == RaftStatus::Leave ? 1 : lane;
    }
  }
  return board_.elementFlagMap;
}

bool RunPresenter::CheckRaftMovable(int x, int y) const {
  return !BoardView::IsInRange(x, y) || board_.raftMap[x][y] != RaftStatus::Leave;
}

void RunPresenter::CheckRaftFollowMove(ElementView* element, int startX, int startY, int endX, int endY) {
  if (!BoardView::IsInRange(endX, endY) || board_.raftMap[endX][endY] != RaftStatus::Moveable) return;
  for (ElementView* v : board_.GetElementList(WormType::Raft)) {
    Raft* raft = v->node()->GetComponent<Raft>();
    if (!raft || !raft->river || raft->moveEnd) continue;
    if (v->brickPos.x != startX || v->brickPos.y != startY) continue;
    v->brickPos = {endX, endY};
    if (v->brickPos == raft->moveToPos) raft->moveEnd = true;
    board_.raftMap[endX][endY] = RaftStatus::Leave;
    rt::DoLocalMove(v->node(), board_.GetBrickPos(endX, endY) + board_.GetBrickOffset(v->detailConfig), kStepSeconds);
    return;
  }
}

// ---- Choosing a target --------------------------------------------------------------------------

double RunPresenter::ViewDistance(const ElementView* a, const ElementView* b) const {
  // Views stand at their cell's centre plus their kind's offset whenever targets are chosen;
  // working in cells keeps equal distances exactly equal.
  auto offset = [](const ElementView* v, int axis) {
    if (!v->detailConfig || v->detailConfig->offset.size() < 2) return 0.0;
    return static_cast<double>(v->detailConfig->offset[axis]);
  };
  double dx = (a->brickPos.x - b->brickPos.x) + (offset(a, 0) - offset(b, 0));
  double dy = (a->brickPos.y - b->brickPos.y) + (offset(a, 1) - offset(b, 1));
  return std::sqrt(dx * dx + dy * dy) * BoardView::kCellSize;
}

namespace {
// The list sort: introspective, with a comparison that answers "after" for a greater or equal
// distance and "before" otherwise, never "equal".
struct Keyed {
  ElementView* view;
  double distance;
};
int Compare(const Keyed& a, const Keyed& b) { return a.distance >= b.distance ? 1 : -1; }

void SwapIfGreater(Keyed* keys, int i, int j) {
  if (Compare(keys[i], keys[j]) > 0) std::swap(keys[i], keys[j]);
}

void InsertionSort(Keyed* keys, int n) {
  for (int i = 0; i < n - 1; ++i) {
    Keyed t = keys[i + 1];
    int j = i;
    while (j >= 0 && Compare(t, keys[j]) < 0) {
      keys[j + 1] = keys[j];
      --j;
    }
    keys[j + 1] = t;
  }
}

void DownHeap(Keyed* keys, int i, int n) {
  Keyed d = keys[i - 1];
  while (i <= n / 2) {
    int child = 2 * i;
    if (child < n && Compare(keys[child - 1], keys[child]) < 0) ++child;
    if (!(Compare(d, keys[child - 1]) < 0)) break;
    keys[i - 1] = keys[child - 1];
    i = child;
  }
  keys[i - 1] = d;
}

void HeapSort(Keyed* keys, int n) {
  for (int i = n / 2; i >= 1; --i) DownHeap(keys, i, n);
  for (int i = n; i > 1; --i) {
    std::swap(keys[0], keys[i - 1]);
    DownHeap(keys, 1, i - 1);
  }
}

int PickPivotAndPartition(Keyed* keys, int n) {
  int hi = n - 1;
  int middle = hi >> 1;
  SwapIfGreater(keys, 0, middle);
  SwapIfGreater(keys, 0, hi);
  SwapIfGreater(keys, middle, hi);
  Keyed pivot = keys[middle];
  std::swap(keys[middle], keys[hi - 1]);
  int left = 0, right = hi - 1;
  while (left < right) {
    while (Compare(keys[++left], pivot) < 0) {
    }
    while (Compare(pivot, keys[--right]) < 0) {
    }
    if (left >= right) break;
    std::swap(keys[left], keys[right]);
  }
  if (left != hi - 1) std::swap(keys[left], keys[hi - 1]);
  return left;
}

void IntroSort(Keyed* keys, int n, int depthLimit) {
  while (n > 1) {
    if (n <= 16) {
      if (n == 2) {
        SwapIfGreater(keys, 0, 1);
        return;
      }
      if (n == 3) {
        SwapIfGreater(keys, 0, 1);
        SwapIfGreater(keys, 0, 2);
        SwapIfGreater(keys, 1, 2);
        return;
      }
      InsertionSort(keys, n);
      return;
    }
    if (depthLimit == 0) {
      HeapSort(keys, n);
      return;
    }
    --depthLimit;
    int p = PickPivotAndPartition(keys, n);
    IntroSort(keys + p + 1, n - (p + 1), depthLimit);
    n = p;
  }
}
}  // namespace

void RunPresenter::SortElements(std::vector<ElementView*>& targetElements, ElementView* startElement) {
  const int n = static_cast<int>(targetElements.size());
  if (n < 2) return;
  std::vector<Keyed> keys;
  keys.reserve(targetElements.size());
  for (ElementView* t : targetElements) keys.push_back({t, ViewDistance(startElement, t)});
  IntroSort(keys.data(), n, 2 * (std::bit_width(static_cast<unsigned>(n)) - 1 + 1));
  for (int i = 0; i < n; ++i) targetElements[i] = keys[i].view;
}

ElementView* RunPresenter::GetClosestElementWithLineStraight(ElementView* startElement,
                                                              std::vector<ElementView*>& targetElements) {
  double best = 10000;
  ElementView* nearest = nullptr;
  for (ElementView* t : targetElements) {
    double d = ViewDistance(startElement, t);
    if (d < best) {
      best = d;
      nearest = t;
    }
  }
  return nearest;
}

ClosestResult RunPresenter::GetClosestElement(ElementView* startElement, std::vector<ElementView*>& targetElements) {
  SortElements(targetElements, startElement);
  ElementView* nearest = GetClosestElementWithLineStraight(startElement, targetElements);
  AStar& astar = AStar::Instance();
  int bestLength = 10000;
  ElementView* best = nullptr;
  AStar::NodePtr bestNode, fallback;
  const BrickPos from = startElement->brickPos;
  for (ElementView* target : targetElements) {
    FlagMap& map = GetElementFlagMap(startElement);
    AStar::NodePtr end =
        astar.Execute(map, from.x, from.y, target->brickPos.x, target->brickPos.y, target == nearest, 0, false);
    if (end->success) {
      int length = end->gn + 1;
      if (length < bestLength) {
        bestLength = length;
        best = target;
        bestNode = end;
      }
    } else if (target == nearest) {
      fallback = end;
    }
  }
  ClosestResult result;
  result.searched = best != nullptr;
  result.element = best ? best : nearest;
  result.node = bestNode ? bestNode : fallback;
  return result;
}

// ---- Walking ------------------------------------------------------------------------------------

struct RunPresenter::Walk {
  ElementView* walker = nullptr;
  std::vector<AStar::Point> cells;  // start first
  size_t next = 1;
  int moveCount = -1;
  bool moved = false;
  bool raftStopped = false;
  bool dropped = false;
  std::shared_ptr<SearchResult> result;
  std::function<void()> endAction;
  std::function<void()> stepEndAction;
};

void RunPresenter::ShowElementMoveSteps(ElementView* startElement, AStar::NodePtr aNode, int moveCount,
                                         std::shared_ptr<SearchResult> searchResult, std::function<void()> endAction,
                                         std::function<void()> stepEndAction) {
  auto walk = std::make_shared<Walk>();
  walk->walker = startElement;
  walk->cells = AStar::PathOf(aNode.get());
  walk->moveCount = moveCount;
  walk->result = std::move(searchResult);
  walk->endAction = std::move(endAction);
  walk->stepEndAction = std::move(stepEndAction);
  WalkLoop(walk);
}

void RunPresenter::WalkLoop(const std::shared_ptr<Walk>& walk) {
  ElementView* walker = walk->walker;
  if (walk->next >= walk->cells.size() || walker->stopMoving) {
    FinishWalk(walk);
    return;
  }
  --walk->moveCount;
  const AStar::Point to = walk->cells[walk->next];
  if (!CheckRaftMovable(to.x, to.y)) {
    walk->raftStopped = true;
    FinishWalk(walk);
    return;
  }
  CheckRaftFollowMove(walker, walker->brickPos.x, walker->brickPos.y, to.x, to.y);
  board_.UpdateSortingOrder(walker, to.y);
  rt::DoLocalMove(walker->node(), board_.GetBrickPos(to.x, to.y) + board_.GetBrickOffset(walker->detailConfig),
                  kStepSeconds);
  walk->moved = true;
  rt::Delay(
      kStepSeconds,
      [this, walk, to] {
        ElementView* w = walk->walker;
        w->brickPos = {to.x, to.y};
        if (walk->stepEndAction) walk->stepEndAction();
        if (CheckDrop(w, to.x, to.y)) {
          walk->dropped = true;
          FinishWalk(walk);
          return;
        }
        if (walk->moveCount == 0) {
          FinishWalk(walk);
          return;
        }
        ++walk->next;
        WalkLoop(walk);
      },
      node());
}

void RunPresenter::FinishWalk(const std::shared_ptr<Walk>& walk) {
  auto finish = [walk] {
    walk->result->raftStopped = walk->raftStopped;
    walk->result->dropped = walk->dropped;
    if (walk->endAction) walk->endAction();
  };
  if (!walk->moved)
    rt::Delay(kStepSeconds, finish, node());
  else
    finish();
}

void RunPresenter::ElementIdle(std::function<void()> endAction) {
  rt::Delay(kStepSeconds, std::move(endAction), node());
}

// ---- Meeting and falling ------------------------------------------------------------------------

bool RunPresenter::CheckWolfMeetSheep(ElementView* wolf, ElementView* sheep) {
  if (!(wolf->brickPos == sheep->brickPos)) return false;
  wolf->stopMoving = true;
  sheep->stopMoving = true;
  wolfSearchedSheep = true;
  ShowDeathAnim(wolf->node()->WorldPosition());
  return true;
}

void RunPresenter::ShowDeathAnim(rt::Vec3 worldPosition) {
  if (rt::Node* fight = rt::Resources::Instantiate(ElementTemplates::kFightAnim, EffectParent())) {
    fight->localScale = {1, 1, 1};
    fight->SetWorldPosition(worldPosition);
  }
  AudioHelper::Instance()->PlayAudio("fight2", 0.3f);
}

bool RunPresenter::CheckDrop(ElementView* element, int x, int y) {
  if (!BoardView::IsInRange(x, y)) return false;
  ElementView* hole = board_.elementDropMap[x][y];
  if (!hole) return false;
  if (auto* dropHole = hole->node()->GetComponent<DropHole>()) dropHole->SetDroped();
  element->stopMoving = true;
  element->dropped = true;
  element->node()->SetActive(false);
  ShowDropAnim(element);
  return true;
}

void RunPresenter::ShowDropAnim(ElementView* element) {
  const char* path = nullptr;
  if (element->type() == WormType::Wolf) path = ElementTemplates::kWolfdrop;
  if (element->type() == WormType::Sheep) path = ElementTemplates::kSheepdrop;
  if (!path) return;
  rt::Node* drop = rt::Resources::Instantiate(path, EffectParent());
  if (!drop) return;
  drop->localScale = {1, 1, 1};
  drop->SetWorldPosition(element->node()->WorldPosition());
  rt::NodeRef ref = drop->Ref();
  rt::Delay(kEffectSeconds, [ref] { rt::Engine::Get().Destroy(ref.Get()); }, drop);
}

void RunPresenter::ShowSheepDie(ElementView* sheep) {
  if (auto* anim = sheep->node()->GetComponent<SheepAnim>()) anim->PlayAnim(SheepAnimType::Die, false);
}

// ---- Sheep walks --------------------------------------------------------------------------------

void RunPresenter::OnSearchGrassStepEnd(ElementView* sheep) {
  auto& wolves = board_.GetElementList(WormType::Wolf);
  for (size_t i = 0; i < wolves.size(); ++i)
    if (!wolves[i]->dropped) CheckWolfMeetSheep(wolves[i], sheep);
}

void RunPresenter::CheckSheepGrass() {
  auto& sheeps = board_.GetElementList(WormType::Sheep);
  auto& grasses = board_.GetElementList(WormType::Grass);
  if (sheeps.empty() || grasses.empty()) return;
  for (size_t i = 0; i < sheeps.size(); ++i) {
    ++searchCount;
    ++searchSheepCount;
    SheepSearchGrass(sheeps[i], grasses);
  }
}

void RunPresenter::SheepSearchGrass(ElementView* sheep, std::vector<ElementView*>& grasses) {
  SearchSheepGrasses(sheep, grasses, [this, sheep](std::shared_ptr<SearchResult> result) {
    if (result->raftStopped) {
      SheepSearchGrass(sheep, board_.GetElementList(WormType::Grass));
      return;
    }
    if (!result->searched || result->dropped) {
      ShowSheepDie(sheep);
      sheepSearchedGrass = false;
    }
    --searchCount;
    --searchSheepCount;
    if (searchCount == 0 && !HasMovingWolf()) OnAllMoveEnd();
  });
}

void RunPresenter::WalkToClosest(ElementView* walker, std::vector<ElementView*>& targets, int moveCount, WalkEnd end,
                                  std::function<void(ElementView* target)> stepEnd) {
  ClosestResult closest = GetClosestElement(walker, targets);
  auto result = std::make_shared<SearchResult>();
  result->searched = closest.searched;
  auto done = [end, result] { end(result); };
  if (!closest.node) {
    ElementIdle(done);
    return;
  }
  ElementView* target = closest.element;
  ShowElementMoveSteps(walker, closest.node, moveCount, result, done, [stepEnd, target] { stepEnd(target); });
}

void RunPresenter::SearchSheepGrasses(ElementView* sheep, std::vector<ElementView*>& grasses, WalkEnd end) {
  WalkToClosest(sheep, grasses, -1, std::move(end), [this, sheep](ElementView*) { OnSearchGrassStepEnd(sheep); });
}

// ---- Wolf turns ---------------------------------------------------------------------------------

void RunPresenter::CheckWolfSheepOneStep() {
  if (searchSheepCount <= 0) {
    CheckWolfSheep();
    return;
  }
  auto& wolves = board_.GetElementList(WormType::Wolf);
  auto& sheeps = board_.GetElementList(WormType::Sheep);
  pendingWolfTurns_ = 0;
  for (size_t i = 0; i < wolves.size(); ++i) {
    if (wolves[i]->stopMoving) continue;
    ++pendingWolfTurns_;
    SearchOneStepWolfSheep(wolves[i], sheeps, [this](std::shared_ptr<SearchResult>) {
      if (--pendingWolfTurns_ == 0) CheckWolfSheepOneStep();
    });
  }
}

void RunPresenter::SearchOneStepWolfSheep(ElementView* wolf, std::vector<ElementView*>& sheeps, WalkEnd end) {
  WalkToClosest(wolf, sheeps, 1, std::move(end), [this, wolf](ElementView* sheep) { CheckWolfMeetSheep(wolf, sheep); });
}

// ---- Hunt ---------------------------------------------------------------------------------------

void RunPresenter::CheckWolfSheep() {
  auto& wolves = board_.GetElementList(WormType::Wolf);
  for (size_t i = 0; i < wolves.size(); ++i) {
    if (wolves[i]->stopMoving) continue;
    ++searchCount;
    SearchWolfSheeps(wolves[i], board_.GetElementList(WormType::Sheep));
  }
  if (searchCount == 0) OnAllMoveEnd();
}

void RunPresenter::SearchWolfSheeps(ElementView* wolf, std::vector<ElementView*>& sheeps) {
  SearchWolfSheep(wolf, sheeps, [this, wolf](std::shared_ptr<SearchResult> result) {
    if (result->searched && !result->dropped && !result->raftStopped) wolfSearchedSheep = true;
    if (result->raftStopped) {
      SearchWolfSheeps(wolf, board_.GetElementList(WormType::Sheep));
      return;
    }
    if (--searchCount == 0) OnAllMoveEnd();
  });
}

void RunPresenter::SearchWolfSheep(ElementView* wolf, std::vector<ElementView*>& sheeps, WalkEnd end) {
  ClosestResult closest = GetClosestElement(wolf, sheeps);
  auto result = std::make_shared<SearchResult>();
  result->searched = closest.searched;
  if (!closest.node) {
    ElementIdle([end, result] { end(result); });
    return;
  }
  if (!closest.searched) {
    ShowElementMoveSteps(wolf, closest.node, -1, result, [end, result] { end(result); });
    return;
  }
  ElementView* target = closest.element;
  ShowElementMoveSteps(wolf, closest.node, -1, result, [this, wolf, target, end, result] {
    if (!result->dropped && !result->raftStopped) {
      wolf->stopMoving = true;
      target->stopMoving = true;
      ShowDeathAnim(wolf->node()->WorldPosition());
    }
    end(result);
  });
}

// ---- End of the run -----------------------------------------------------------------------------

bool RunPresenter::HasGrass() { return !board_.GetElementList(WormType::Grass).empty(); }

bool RunPresenter::HasMovingWolf() {
  auto& wolves = board_.GetElementList(WormType::Wolf);
  return std::any_of(wolves.begin(), wolves.end(), [](const ElementView* w) { return !w->stopMoving; });
}

void RunPresenter::OnAllMoveEnd() {
  if (!wolfSearchedSheep && sheepSearchedGrass)
    scene_.result.OnWin();
  else
    scene_.result.OnFail();
}
