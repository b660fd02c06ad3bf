#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "rules/Run.h"
#include "runtime/Math.h"

namespace rt {
class Node;
}

class BoardView;
class ElementView;
class WormGameScene;

// The run of one level on the scene's board. On Run the rules play the level with the placed
// stakes at once; the presenter then shows their timed events on the game clock: the hammer
// over every stake, each step as a 0.1 s move, rafts carried along, fights, falls and failing
// sheep, and hands the result to the scene when the rules decide it. It decides nothing itself.
class RunPresenter {
 public:
  explicit RunPresenter(WormGameScene& scene);
  RunPresenter(const RunPresenter&) = delete;
  RunPresenter& operator=(const RunPresenter&) = delete;

  bool buildStart = false;
  // As shown so far: some wolf reached a sheep; no sheep has failed.
  bool wolfSearchedSheep = false;
  bool sheepSearchedGrass = true;
  // Wired by the scene builder.
  std::string hammerTemplate;

  void OnRunClicked();
  // The run as the rules played it, once Run has been pressed.
  const rules::RunResult& result() const { return result_; }
  const std::vector<rules::Event>& events() const { return events_; }

 private:
  // The view of each piece of the board's rules board.
  void MapPieces();
  // Shows every event due by now, then waits for the next.
  void ShowDue();
  void Show(const rules::Event& e);
  ElementView* View(int piece) const;
  void ShowHammer(ElementView* stake);
  void ShowMove(ElementView* view, const rules::Cell& to);
  void ShowDeathAnim(rt::Vec3 worldPosition);
  void ShowDrop(ElementView* element, ElementView* hole);
  void ShowSheepDie(ElementView* sheep);
  void ShowResult(bool won);
  // The scene's node: owner of the run's timed steps.
  rt::Node* node() const;
  rt::Node* EffectParent() const;

  WormGameScene& scene_;
  BoardView& board_;
  std::vector<ElementView*> pieceViews_;
  rules::RunResult result_;
  std::vector<rules::Event> events_;
  size_t next_ = 0;        // the first event not shown yet
  int64_t pressedAt_ = 0;  // game clock at Run
};
