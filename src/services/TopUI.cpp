/*
 * Shifts its node down once at start on a notched screen.
 */
#include "services/TopUI.h"

#include "runtime/Node.h"
#include "services/Utils.h"

void TopUI::Start() {
  if (Utils::IsNotchScreen()) node()->localPosition.y -= Utils::kNotchOffset;
}
