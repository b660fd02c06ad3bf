#include "runtime/Input.h"

#include <algorithm>

namespace rt {

void Input::PointerDown(int fingerId, Vec2 pos) {
  for (auto& r : raws_)
    if (r.fingerId == fingerId && !r.ended) {
      r.pos = pos;
      r.moved = true;
      r.down = true;
      return;
    }
  raws_.push_back(Raw{fingerId, pos, true, true, false, false, false});
}

void Input::PointerMove(int fingerId, Vec2 pos) {
  for (auto& r : raws_)
    if (r.fingerId == fingerId && r.down && !r.ended) {
      if (!(r.pos == pos)) r.moved = true;
      r.pos = pos;
    }
}

void Input::PointerUp(int fingerId, Vec2 pos) {
  for (auto& r : raws_)
    if (r.fingerId == fingerId && r.down && !r.ended) {
      r.pos = pos;
      r.ended = true;
    }
}

void Input::PointerCancel(int fingerId) {
  for (auto& r : raws_)
    if (r.fingerId == fingerId && r.down && !r.ended) r.cancelled = r.ended = true;
}

bool Input::AnyPointerDown() const {
  return std::any_of(raws_.begin(), raws_.end(), [](const Raw& r) { return r.down && !r.ended; });
}

bool Input::GetKeyUp(Key key) const {
  for (Key k : keysUp_)
    if (k == key) return true;
  return false;
}

void Input::BeginFrame() {
  keysUp_ = std::move(pendingKeysUp_);
  pendingKeysUp_.clear();
  // Drop touches that were reported as ended last frame.
  touches_.clear();
  std::vector<Raw> next;
  for (auto& r : raws_) {
    TouchPhase phase;
    if (r.began)
      phase = TouchPhase::Began;  // a touch that began and ended within a frame ends next frame
    else if (r.cancelled)
      phase = TouchPhase::Cancelled;
    else if (r.ended)
      phase = TouchPhase::Ended;
    else if (r.moved)
      phase = TouchPhase::Moved;
    else
      phase = TouchPhase::Stationary;
    touches_.push_back(Touch{r.fingerId, r.pos, phase});
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) continue;
    Raw kept = r;
    kept.began = kept.moved = false;
    next.push_back(kept);
  }
  raws_ = std::move(next);
}

}  // namespace rt
