#pragma once
#include <optional>
#include <string>
#include <vector>

#include "runtime/Math.h"

namespace rt {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
  int fingerId = 0;
  Vec2 position;  // screen pixels, origin at the top-left
  TouchPhase phase = TouchPhase::Began;
};

// Keys a screen may answer besides text entry.
enum class Key { Down };

// A key pressed: its SDL key code (SDLK_ESCAPE, 'z', ...) and the modifiers held with it.
struct KeyPress {
  int key = 0;
  bool ctrl = false, shift = false, alt = false;
  bool operator==(const KeyPress&) const = default;
  // "Escape", "ctrl+Z", "shift+Tab", "AC Back": SDL's key names, case aside, after any of
  // "ctrl+", "shift+", "alt+"; none for a name SDL does not know.
  static std::optional<KeyPress> FromName(const std::string& name);
};

// The mouse wheel turned over a point of the screen, in notches: y > 0 away from the player
// (scroll up), x > 0 to the right.
struct WheelTurn {
  Vec2 position;
  Vec2 notches;
};

// Touches of the current frame. A mouse pointer acts as finger 0 where the device has no touch
// screen; real touches keep their own finger ids.
class Input {
 public:
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int i) const { return touches_.at(i); }
  const std::vector<Touch>& touches() const { return touches_; }
  bool touchSupported() const { return touchSupported_; }
  void SetTouchSupported(bool on) { touchSupported_ = on; }

  // Backend side: report raw pointer events; phases are settled once per frame.
  void PointerDown(int fingerId, Vec2 pos);
  void PointerMove(int fingerId, Vec2 pos);
  void PointerUp(int fingerId, Vec2 pos);
  void PointerCancel(int fingerId);
  void KeyDown(const KeyPress& key);
  void Wheel(Vec2 pos, Vec2 notches);
  // Called by the engine at the start of each frame: ended touches go, moved ones settle; the
  // keys and wheel turns since the last frame become this frame's.
  void BeginFrame();
  // A key let go since the last frame (the backend reports it; scripts may too).
  void KeyReleased(Key key) { pendingKeysUp_.push_back(key); }
  bool GetKeyUp(Key key) const;

  // Keys pressed and wheel turns since the last frame, in order.
  const std::vector<KeyPress>& keyPresses() const { return keys_; }
  const std::vector<WheelTurn>& wheelTurns() const { return wheels_; }

 private:
  struct Raw {
    int fingerId;
    Vec2 pos;
    bool down;   // finger is on the screen
    bool began;  // touched down since the last frame
    bool moved;  // moved since the last frame
    bool ended;  // lifted since the last frame
    bool cancelled;
  };
  std::vector<Raw> raws_;
  std::vector<Touch> touches_;
  std::vector<KeyPress> pendingKeys_, keys_;
  std::vector<WheelTurn> pendingWheels_, wheels_;
  bool touchSupported_ = false;
  std::vector<Key> pendingKeysUp_;
  std::vector<Key> keysUp_;
};

}  // namespace rt
