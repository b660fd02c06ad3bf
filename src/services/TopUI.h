#pragma once
#include "runtime/Component.h"

// On a top bar: on a notched screen the bar moves down by Utils::kNotchOffset when it starts.
class TopUI : public rt::Component {
 public:
  void Start() override;
};
