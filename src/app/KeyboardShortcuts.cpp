/*
 * Maps key presses to buttons on the screen. Each frame Update turns every press into an action,
 * and Perform presses the first button of that action's list that a tap could reach. Full screen
 * is the exception and goes straight to the window.
 */
#include "app/KeyboardShortcuts.h"

#include <SDL2/SDL_keycode.h>

#include "runtime/Engine.h"
#include "runtime/EventSystem.h"
#include "runtime/Log.h"
#include "runtime/UIButton.h"

KeyboardShortcuts::Action KeyboardShortcuts::ActionFor(const rt::KeyPress& k) {
  const bool plain = !k.ctrl && !k.alt && !k.shift;
  switch (k.key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return plain ? Action::Back : Action::None;
    // The modifiers must match exactly: Ctrl+Shift+Z does nothing, just as Shift+Escape does not
    // go back.
    case SDLK_z: return k.ctrl && !k.alt && !k.shift ? Action::Undo : Action::None;
    case SDLK_SPACE:
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return plain ? Action::Run : Action::None;
    case SDLK_F11: return plain ? Action::FullScreen : Action::None;
    default: return Action::None;
  }
}

// The lists are static, so the returned references stay valid after the call. None and FullScreen
// have no buttons and get the empty list.
const std::vector<std::string>& KeyboardShortcuts::ButtonsFor(Action action) {
  // Back: a dialog's ways out first (only the top dialog's can be reached), then the screen's.
  static const std::vector<std::string> back = {"OnCloseClicked", "CloseClicked",  "ndClose",
                                                "btnBack",        "BackClicked",   "OnNoClicked",
                                                "OnBackClicked",  "OnHomeClicked", "HomeTab"};
  static const std::vector<std::string> undo = {"btnUndo"};
  static const std::vector<std::string> run = {"btnRun"};
  static const std::vector<std::string> none;
  switch (action) {
    case Action::Back: return back;
    case Action::Undo: return undo;
    case Action::Run: return run;
    default: return none;
  }
}

bool KeyboardShortcuts::Perform(Action action) {
  if (action == Action::None) return false;
  if (action == Action::FullScreen) {
    rt::Window& w = rt::Engine::Get().window();
    w.SetFullscreen(!w.fullscreen());
    return true;
  }
  // List order is priority. If both "btnBack" and "HomeTab" can be tapped, only "btnBack" is
  // pressed, since the loop returns at once.
  for (const std::string& name : ButtonsFor(action))
    if (rt::UIButton* b = rt::EventSystem::TappableButton(name)) {
      rt::LogInfo("keys: " + name);
      b->Press();
      return true;
    }
  return false;
}

void KeyboardShortcuts::Install() {
  rt::Engine& e = rt::Engine::Get();
  // A second component would handle each key twice, and full screen would switch on and straight
  // off again.
  if (e.FindObjectOfType<KeyboardShortcuts>()) return;
  rt::Node* n = e.CreateNode("KeyboardShortcuts");
  n->hidden = true;
  e.DontDestroyOnLoad(n);
  n->AddComponent<KeyboardShortcuts>();
}

void KeyboardShortcuts::Update(float) {
  // A copy: a press may load a scene or open a dialog while the list is read.
  const std::vector<rt::KeyPress> keys = rt::Engine::Get().input().keyPresses();
  for (const rt::KeyPress& k : keys) Perform(ActionFor(k));
}
