/*
 * Moves its node down by the notch offset at start.
 */
#include "shell/TopUI.h"

#include "runtime/Node.h"
#include "shell/Utils.h"

void TopUI::Start() {
  if (Utils::IsNotchScreen()) node()->localPosition.y -= Utils::kNotchOffset;
}
