/*
 * Plays a run back on the views. Pressing Run lets the rules compute the whole run at once; its
 * events are then shown as the game clock reaches their times. Show turns piece numbers into views
 * through pieceViews_, which MapPieces has to fill first, and starts moves, effects and flags. The
 * result event hands over to ResultController, with the sheep the rules marked.
 */
#include "board/RunPresenter.h"

#include "board/BoardView.h"
#include "board/ElementAnims.h"
#include "board/ElementParts.h"
#include "board/ElementTemplates.h"
#include "board/ElementView.h"
#include "board/WormGameScene.h"
#include "runtime/Engine.h"
#include "runtime/Resources.h"
#include "runtime/SpriteRenderer.h"
#include "runtime/Tween.h"
#include "services/AudioHelper.h"

namespace {
constexpr double kStepSeconds = rules::kStepMicros / 1e6;
constexpr double kHammeredAfter = rules::kHammeredAfterMicros / 1e6;
constexpr double kEffectSeconds = rules::kEffectMicros / 1e6;
}  // namespace

RunPresenter::RunPresenter(WormGameScene& scene) : scene_(scene), board_(scene.board) {}

rt::Node* RunPresenter::node() const { return scene_.node(); }

rt::Node* RunPresenter::EffectParent() const { return scene_.node()->parent(); }

// ---- Pressing Run -------------------------------------------------------------------------------

void RunPresenter::OnRunClicked() {
  scene_.PlaySound("button");
  // Once buildStart is set, further presses only make the button sound.
  if (buildStart) return;
  buildStart = true;
  if (scene_.ndBottom) scene_.ndBottom->SetActive(false);
  scene_.gameStep = GameStep::Start;
  scene_.stakes.OnDrawWoodStart();

  MapPieces();
  rules::RunContext context;
  result_ = context.Run(board_.rulesBoard);
  // Kept in a member, because the context ends with this method while the timers need the events
  // later.
  events_ = context.events();
  next_ = 0;
  pressedAt_ = rt::Engine::Get().NowMicros();
  ShowDue();
}

void RunPresenter::MapPieces() {
  const std::vector<rules::Piece>& pieces = board_.rulesBoard.pieces;
  const std::vector<BrickConfig>& bricks = scene_.config.bricks;
  pieceViews_.assign(pieces.size(), nullptr);
  // The cursor only moves forward, so two equal bricks in one cell get a view each. With bricks A,
  // B, C and B left out by the rules, piece 0 takes view 0 and piece 1 skips to view 2. A piece
  // that matches nothing runs the cursor to the end, leaving itself and later level pieces without
  // a view.
  size_t brick = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const rules::Piece& p = pieces[i];
    // Stakes placed by the player are not among the level's bricks; their view is found by cell.
    if (p.placed) {
      pieceViews_[i] = board_.elementMap[p.cell.x][p.cell.y];
      continue;
    }
    // The level's bricks in order; the rules may leave out one the board shows.
    while (brick < bricks.size() &&
           !(bricks[brick].id == p.kind->id && bricks[brick].x == p.cell.x && bricks[brick].y == p.cell.y))
      ++brick;
    if (brick < bricks.size()) pieceViews_[i] = board_.levelViews[brick++];
  }
}

// Numbers out of range give null, which the callers take as nothing to show.
ElementView* RunPresenter::View(int piece) const {
  return piece >= 0 && piece < static_cast<int>(pieceViews_.size()) ? pieceViews_[piece] : nullptr;
}

// ---- The events on the game clock ---------------------------------------------------------------

void RunPresenter::ShowDue() {
  rt::Engine& e = rt::Engine::Get();
  // Shows everything due, then sets one timer for the next event at its exact time. With events at
  // 0, 0 and 500000, the press shows two and the timer stands at pressedAt_ + 500000. After a long
  // frame several may be due at once.
  const int64_t elapsed = e.NowMicros() - pressedAt_;
  while (next_ < events_.size() && events_[next_].micros <= elapsed) Show(events_[next_++]);
  if (next_ < events_.size())
    e.scheduler().At(
        pressedAt_ + events_[next_].micros, rt::Phase::Timer, [this] { ShowDue(); }, node()->Ref());
}

// The meaning of e.other depends on the type: the sheep in Met, the hole in Fell, and in Result a
// nonzero value for a win.
void RunPresenter::Show(const rules::Event& e) {
  using rules::EventType;
  ElementView* view = View(e.piece);
  switch (e.type) {
    case EventType::StakeHit:
      if (!view) return;
      ShowHammer(view);
      rt::Delay(
          kHammeredAfter,
          [view] {
            if (auto* wood = view->node()->GetComponent<Wood>()) wood->SetWoodHitted();
          },
          view->node());
      return;
    case EventType::Step:
      if (!view) return;
      // The drawing order changes to the target row as the move starts, while brickPos waits for
      // Arrived.
      board_.UpdateSortingOrder(view, e.to.y);
      ShowMove(view, e.to);
      return;
    case EventType::RaftStep:
      if (!view) return;
      // Unlike a walker, a raft counts as being in its next cell as soon as it sets off.
      view->brickPos = {e.to.x, e.to.y};
      ShowMove(view, e.to);
      return;
    case EventType::Arrived:
      if (view) view->brickPos = {e.to.x, e.to.y};
      return;
    case EventType::Met: {
      ElementView* sheep = View(e.other);
      if (!view || !sheep) return;
      view->stopMoving = true;
      sheep->stopMoving = true;
      wolfSearchedSheep = true;
      ShowDeathAnim(view->node()->WorldPosition());
      return;
    }
    case EventType::Fell:
      if (view) ShowDrop(view, View(e.other));
      return;
    case EventType::SheepFailed:
      if (view) ShowSheepDie(view);
      sheepSearchedGrass = false;
      return;
    case EventType::Result: ShowResult(e.other != 0); return;
    case EventType::WalksStart:
    case EventType::ReachedGrass: return;
  }
}

// ---- Views --------------------------------------------------------------------------------------

void RunPresenter::ShowHammer(ElementView* stake) {
  // A picture only; a run without drawing has no use for it.
  if (hammerTemplate.empty() || !rt::Engine::Get().renderer()) return;
  rt::Node* hammer = rt::Resources::Instantiate(hammerTemplate, EffectParent());
  if (!hammer) return;
  hammer->localScale = {1, 1, 1};
  hammer->SetWorldPosition(stake->node()->WorldPosition() + rt::Vec3{0.4f, 0.2f, 0});
  if (auto* h = hammer->GetComponent<Hammer>(); h && h->render)
    h->render->sortingOrder = stake->sprite ? stake->sprite->sortingOrder : 0;
  // The hammer may be destroyed before the delay ends, so a reference is held instead of a bare
  // pointer.
  rt::NodeRef ref = hammer->Ref();
  rt::Delay(
      kEffectSeconds, [ref] { rt::Engine::Get().Destroy(ref.Get()); }, hammer);
}

void RunPresenter::ShowMove(ElementView* view, const rules::Cell& to) {
  rt::DoLocalMove(view->node(), board_.GetBrickPos(to.x, to.y) + board_.GetBrickOffset(view->detailConfig),
                  kStepSeconds);
}

void RunPresenter::ShowDeathAnim(rt::Vec3 worldPosition) {
  if (rt::Node* fight = rt::Resources::Instantiate(ElementTemplates::kFightAnim, EffectParent())) {
    fight->localScale = {1, 1, 1};
    fight->SetWorldPosition(worldPosition);
  }
  AudioHelper::Instance()->PlayAudio("fight2", 0.3f);
}

void RunPresenter::ShowDrop(ElementView* element, ElementView* hole) {
  if (hole)
    if (auto* dropHole = hole->node()->GetComponent<DropHole>()) dropHole->SetDroped();
  element->stopMoving = true;
  element->dropped = true;
  // Hidden, not destroyed: its position is still read below, and LevelRunner reads its flags when
  // the result comes.
  element->node()->SetActive(false);
  const char* path = nullptr;
  if (element->type() == WormType::Wolf) path = ElementTemplates::kWolfdrop;
  if (element->type() == WormType::Sheep) path = ElementTemplates::kSheepdrop;
  // Kinds other than wolf and sheep vanish without an effect.
  if (!path) return;
  rt::Node* drop = rt::Resources::Instantiate(path, EffectParent());
  if (!drop) return;
  drop->localScale = {1, 1, 1};
  drop->SetWorldPosition(element->node()->WorldPosition());
  rt::NodeRef ref = drop->Ref();
  rt::Delay(
      kEffectSeconds, [ref] { rt::Engine::Get().Destroy(ref.Get()); }, drop);
}

void RunPresenter::ShowSheepDie(ElementView* sheep) {
  if (auto* anim = sheep->node()->GetComponent<SheepAnim>()) anim->PlayAnim(SheepAnimType::Die, false);
}

void RunPresenter::ShowResult(bool won) {
  // The rules say at which sheep the mark stands (its place among the level's sheep).
  const std::vector<int>& sheep = board_.rulesBoard.List(WormType::Sheep);
  // markSheep counts among the sheep, not among all pieces: 1 with a list of 4 and 9 means piece
  // 9. With -1 the result is shown without a sheep.
  const int mark = result_.markSheep;
  ElementView* at = mark >= 0 && mark < static_cast<int>(sheep.size()) ? View(sheep[mark]) : nullptr;
  if (won)
    scene_.result.OnWin(at);
  else
    scene_.result.OnFail(at);
}
