#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "runtime/Component.h"

namespace rt {
class UIText;
}

// Counts a text label from one number to another over `time` seconds of game time, showing
// prefix + number + suffix every frame and exactly the end number at the end.
class NumberAnimation : public rt::Component {
 public:
  rt::UIText* label = nullptr;
  std::string prefix;
  std::string suffix;
  float time = 0.8f;
  int startNum = 0;
  int endNum = 0;
  float step = 0;  // units per second
  float elapsedTime = 0;
  bool animing = false;
  std::function<void()> endCallback;

  void Awake() override;
  void Update(float deltaSeconds) override;

  // Takes the text label on this node.
  void Init(const std::string& prefix, const std::string& suffix);
  void SetTime(float t) { time = t; }
  // Starts (or restarts) counting from start to end; endAction runs once the end is shown.
  void PlayNumAnim(int start, int end, std::function<void()> endAction = nullptr);

 private:
  void Show(int64_t value);
  int64_t elapsedMicros_ = 0;  // frame times summed exactly
};
