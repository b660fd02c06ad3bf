#pragma once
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
  // Called by the engine at the start of each frame: ended touches go, moved ones settle.
  void BeginFrame();
  bool AnyPointerDown() const;
  // A key let go since the last frame (the backend reports it; scripts may too).
  void KeyReleased(Key key) { pendingKeysUp_.push_back(key); }
  bool GetKeyUp(Key key) const;

 private:
  struct Raw {
    int fingerId;
    Vec2 pos;
    bool down;       // finger is on the screen
    bool began;      // touched down since the last frame
    bool moved;      // moved since the last frame
    bool ended;      // lifted since the last frame
    bool cancelled;
  };
  std::vector<Raw> raws_;
  std::vector<Touch> touches_;
  bool touchSupported_ = false;
  std::vector<Key> pendingKeysUp_;
  std::vector<Key> keysUp_;
};

}  // namespace rt
