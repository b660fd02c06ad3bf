#include "board/LevelRunner.h"

#include "board/ElementView.h"
#include "board/GameSceneBuilder.h"
#include "board/WormGameScene.h"
#include "config/ConfigMan.h"
#include "flow/GameMan.h"
#include "runtime/Engine.h"

LevelRunner::Result LevelRunner::Run(const LevelConfig& level, const std::vector<BrickPos>& stakes,
                                     const Options& options) {
  Result result;
  rt::Engine& e = rt::Engine::Get();
  if (!e.HasScene("GameScene")) RegisterGameScene();
  ConfigMan* cm = ConfigMan::Instance();
  if (!cm->GetElementDetailConfig(WormType::Wood)) cm->Reload();

  GameMan* gm = GameMan::Instance();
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
  if (static_cast<int>(stakes.size()) > level.woodCount)
    result.error = std::to_string(stakes.size()) + " stakes for an allowance of " + std::to_string(level.woodCount);
  for (const BrickPos& p : stakes) {
    size_t before = scene->stakes.hintList.size();
    scene->stakes.TryAddBrick(scene->CellToScreen(p.x, p.y));
    if (scene->stakes.hintList.size() == before && result.error.empty())
      result.error = "no stake could be placed at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
  }
  result.stakesPlaced = static_cast<int>(scene->stakes.hintList.size());

  // The board's own lists are re-sorted during the run; keep the level's order.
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
  scene->onResult = [&](bool won, bool) {
    if (done) return;
    done = true;
    result.won = won;
    endedAt = rt::Engine::Get().NowMicros();
    result.sheep = pieces(sheep);
    result.wolves = pieces(wolves);
    result.rafts = pieces(rafts);
    // The win mark stands at the first sheep of the board's list, the fail mark at its first
    // stopped sheep (else the first).
    const std::vector<ElementView*>& now = scene->board.GetElementList(WormType::Sheep);
    const ElementView* mark = now.empty() ? nullptr : now.front();
    if (!won)
      for (const ElementView* s : now)
        if (s->stopMoving) {
          mark = s;
          break;
        }
    for (size_t i = 0; i < sheep.size(); ++i)
      if (sheep[i] == mark) result.markSheep = static_cast<int>(i);
  };
  const int64_t pressedAt = e.NowMicros();
  // The result may reload the scene; a new one can even take the old one's memory.
  const rt::NodeRef sceneRef = scene->node()->Ref();
  scene->run.OnRunClicked();
  const int64_t limit = pressedAt + rt::SecondsToMicros(options.maxSeconds);
  while (!done && e.NowMicros() < limit && sceneRef) e.Step(std::min(options.frameMicros, limit - e.NowMicros()));
  if (sceneRef) scene->onResult = nullptr;
  restore();
  result.finished = done;
  if (done) {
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
  return Run(level, level.points.value_or(std::vector<BrickPos>{}), options);
}
