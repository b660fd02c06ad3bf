/*
 * Collects pointer, key and wheel reports between frames and settles them into one steady view per
 * frame. Pointer calls edit raw touch records, while key and wheel calls fill pending lists.
 * BeginFrame makes the pending lists current and gives each raw touch a single phase, so reports
 * that come later wait for the next frame.
 */
#include "runtime/Input.h"

#include <SDL2/SDL_keyboard.h>

#include <algorithm>
#include <cctype>

namespace rt {

void Input::PointerDown(int fingerId, Vec2 pos) {
  // A second down for a finger still on the screen counts as a move. An ended record is passed
  // over, so a quick new tap gets a record of its own.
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

bool Input::GetKeyUp(Key key) const {
  for (Key k : keysUp_)
    if (k == key) return true;
  return false;
}

std::optional<KeyPress> KeyPress::FromName(const std::string& name) {
  KeyPress k;
  std::string rest = name;
  auto lower = [](std::string t) {
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  for (bool found = true; found;) {
    found = false;
    for (auto [prefix, flag] : {std::pair{"ctrl+", &k.ctrl}, {"shift+", &k.shift}, {"alt+", &k.alt}}) {
      std::string p = prefix;
      // The strict comparison leaves at least one character as the key's name. Repeated passes
      // accept any order: "shift+ctrl+Z" loses "shift+" in the first pass and "ctrl+" in the
      // second.
      if (rest.size() > p.size() && lower(rest.substr(0, p.size())) == p) {
        *flag = true;
        rest = rest.substr(p.size());
        found = true;
      }
    }
  }
  SDL_Keycode code = SDL_GetKeyFromName(rest.c_str());
  if (code == SDLK_UNKNOWN) return std::nullopt;
  k.key = code;
  return k;
}

void Input::KeyDown(const KeyPress& key) { pendingKeys_.push_back(key); }

void Input::Wheel(Vec2 pos, Vec2 notches) { pendingWheels_.push_back({pos, notches}); }

void Input::BeginFrame() {
  keysUp_ = std::move(pendingKeysUp_);
  pendingKeysUp_.clear();
  keys_ = std::move(pendingKeys_);
  pendingKeys_.clear();
  wheels_ = std::move(pendingWheels_);
  pendingWheels_.clear();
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
    // The ended and cancelled flags stay set, so a tap shorter than a frame is Began now and Ended
    // in the next.
    kept.began = kept.moved = false;
    next.push_back(kept);
  }
  raws_ = std::move(next);
}

}  // namespace rt
