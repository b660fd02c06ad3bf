/*
 * Plays a level with given stakes and returns the outcome, in one of two ways that fill the same
 * Result. One builds a rules board and runs it at once; the other loads the game scene, places the
 * stakes through its touch handling, presses Run and steps the engine until onResult fires or time
 * is up. The scene way borrows GameMan's tryLevel and levelConfig and puts both back before it
 * returns.
 */
#include "board/LevelRunner.h"

#include "board/ElementView.h"
#include "board/GameSceneBuilder.h"
#include "board/WormGameScene.h"
#include "config/ConfigMan.h"
#include "flow/GameMan.h"
#include "rules/Rules.h"
#include "runtime/Engine.h"

namespace {

std::string CellText(const BrickPos& p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

// Compares as signed numbers, so a negative woodCount is exceeded even by zero stakes. An empty
// string means the stakes are within the allowance.
std::string AllowanceError(const LevelConfig& level, size_t stakes) {
  if (static_cast<int64_t>(stakes) <= level.woodCount) return {};
  return std::to_string(stakes) + " stakes for an allowance of " + std::to_string(level.woodCount);
}

LevelRunner::Result RunOnRules(const LevelConfig& level, const std::vector<BrickPos>& stakes,
                               const LevelRunner::Options& options) {
  LevelRunner::Result result;
  ConfigMan* cm = ConfigMan::Instance();
  if (!cm->GetElementDetailConfig(WormType::Wood)) cm->Reload();
  const rules::KindTable kinds(cm->wormDetailConfigs);
  rules::Board board = rules::Board::FromLevel(level, kinds);
  result.error = AllowanceError(level, stakes.size());
  // A refused stake is skipped and the rest are still tried. Only the first error is kept, and an
  // exceeded allowance comes before a refusal.
  for (const BrickPos& p : stakes)
    if (rules::PlaceStake(board, p, rules::kNoStakeLimit) != rules::StakeCheck::Ok && result.error.empty())
      result.error = "no stake could be placed at " + CellText(p);
  result.stakesPlaced = static_cast<int>(board.PlacedStakes().size());

  rules::RunContext ctx;
  ctx.options.recordEvents = false;
  ctx.options.maxMicros = rt::SecondsToMicros(options.maxSeconds);
  const rules::RunResult& r = ctx.Run(board);
  result.finished = r.finished;
  result.won = r.won;
  // A run that gave up has no result time, so the full limit is reported.
  result.runMicros = r.finished ? r.resultMicros : ctx.options.maxMicros;
  result.runSeconds = result.gameSeconds = result.runMicros / 1e6;
  auto pieces = [](const std::vector<rules::PieceState>& from) {
    std::vector<LevelRunner::Result::Piece> out;
    for (const rules::PieceState& p : from) out.push_back({p.cell, p.fell, p.stopped});
    return out;
  };
  result.sheep = pieces(r.sheep);
  result.wolves = pieces(r.wolves);
  result.rafts = pieces(r.rafts);
  result.markSheep = r.markSheep;
  return result;
}

}  // namespace

LevelRunner::Result LevelRunner::Run(const LevelConfig& level, const std::vector<BrickPos>& stakes,
                                     const Options& options) {
  if (!options.inScene) return RunOnRules(level, stakes, options);
  Result result;
  rt::Engine& e = rt::Engine::Get();
  if (!e.HasScene("GameScene")) RegisterGameScene();
  ConfigMan* cm = ConfigMan::Instance();
  if (!cm->GetElementDetailConfig(WormType::Wood)) cm->Reload();

  GameMan* gm = GameMan::Instance();
  // With tryLevel set, LevelSource::BuiltIn hands out levelConfig as it stands. A win writes its
  // stakes into that same levelConfig, so the old value is kept as a copy.
  const bool wasTry = gm->tryLevel;
  const LevelConfig previous = gm->levelConfig;
  gm->tryLevel = true;
  gm->levelConfig = level;

  const int64_t loadedAt = e.NowMicros();
  e.LoadScene("GameScene");
  e.Step(0);  // scene start: the board is laid out
  WormGameScene* scene = WormGameScene::Instance;
  auto restore = [&] {
    gm->tryLevel = wasTry;
    gm->levelConfig = previous;
  };
  if (!scene) {
    restore();
    result.error = "the game scene did not start";
    return result;
  }

  // A try level has no stake limit; the level's own allowance still holds.
  result.error = AllowanceError(level, stakes.size());
  for (const BrickPos& p : stakes) {
    // Whether the stake was accepted is read from the hint list: an unchanged length means it was
    // refused.
    size_t before = scene->stakes.hintList.size();
    scene->stakes.TryAddBrick(scene->CellToScreen(p.x, p.y));
    if (scene->stakes.hintList.size() == before && result.error.empty())
      result.error = "no stake could be placed at " + CellText(p);
  }
  result.stakesPlaced = static_cast<int>(scene->stakes.hintList.size());

  const std::vector<ElementView*> sheep = scene->board.GetElementList(WormType::Sheep);
  const std::vector<ElementView*> wolves = scene->board.GetElementList(WormType::Wolf);
  const std::vector<ElementView*> rafts = scene->board.GetElementList(WormType::Raft);
  auto pieces = [](const std::vector<ElementView*>& views) {
    std::vector<Result::Piece> out;
    for (const ElementView* v : views) out.push_back({v->brickPos, v->dropped, v->stopMoving});
    return out;
  };

  bool done = false;
  int64_t endedAt = 0;
  // Reads the views inside the callback, since the scene may be gone once the step returns. The
  // scene sets markSheep before it reports, so the search by pointer finds its place in the
  // level's order.
  scene->onResult = [&](bool won, bool) {
    if (done) return;
    done = true;
    result.won = won;
    endedAt = rt::Engine::Get().NowMicros();
    result.sheep = pieces(sheep);
    result.wolves = pieces(wolves);
    result.rafts = pieces(rafts);
    // The sheep the scene has put the win or lose mark under.
    for (size_t i = 0; i < sheep.size(); ++i)
      if (sheep[i] == scene->result.markSheep) result.markSheep = static_cast<int>(i);
  };
  const int64_t pressedAt = e.NowMicros();
  // The result may reload the scene; a new one can even take the old one's memory.
  const rt::NodeRef sceneRef = scene->node()->Ref();
  scene->run.OnRunClicked();
  // The last step is cut to end at the limit: 600 seconds in frames of 7 take 85 full frames and
  // one of 5.
  const int64_t limit = pressedAt + rt::SecondsToMicros(options.maxSeconds);
  while (!done && e.NowMicros() < limit && sceneRef) e.Step(std::min(options.frameMicros, limit - e.NowMicros()));
  // The callback refers to locals of this method, and the scene stays loaded after the return.
  if (sceneRef) scene->onResult = nullptr;
  restore();
  result.finished = done;
  if (done) {
    // endedAt was taken in the callback; by now the clock stands at the end of the frame.
    result.gameSeconds = (endedAt - loadedAt) / 1e6;
    result.runMicros = endedAt - pressedAt;
  } else {
    result.gameSeconds = (e.NowMicros() - loadedAt) / 1e6;
    result.runMicros = e.NowMicros() - pressedAt;
  }
  result.runSeconds = result.runMicros / 1e6;
  return result;
}

LevelRunner::Result LevelRunner::RunSolution(const LevelConfig& level, const Options& options) {
  // A level without points is played with no stakes.
  return Run(level, level.points.value_or(std::vector<BrickPos>{}), options);
}
