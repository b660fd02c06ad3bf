#pragma once
#include <string>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Input.h"

// The desktop's keys. Each presses what a finger would, where a finger could reach it now, so a
// dialog's overlay keeps the screen below it out of reach as it does for touches:
//   Escape (or a phone's back key): the top dialog's close button, else the screen's back
//     button, the home button of the game, or the home tab;
//   Ctrl+Z: Undo in the game; Space or Enter: Run; F11: full screen on and off.
class KeyboardShortcuts : public rt::Component {
 public:
  enum class Action { None, Back, Undo, Run, FullScreen };

  static Action ActionFor(const rt::KeyPress& key);
  // The buttons an action presses, the first one a tap could reach winning.
  static const std::vector<std::string>& ButtonsFor(Action action);
  // Does the action; false when nothing could be pressed.
  static bool Perform(Action action);

  // A scene-surviving node that carries the keys for the whole run.
  static void Install();

  void Update(float deltaSeconds) override;
};
