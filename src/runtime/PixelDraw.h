#pragma once
#include <string>

#include "runtime/Math.h"
#include "runtime/UIGraphic.h"

namespace rt {

class Renderer;

// Drawing in screen pixels (x to the right, y down) for pictures made off screen: sheets, plots.
// A box from its top-left corner.
void PixelBox(Renderer& r, float x, float y, float w, float h, Color c);
// A line of text fitted into a box.
void PixelLabel(Renderer& r, const std::string& text, float x, float y, float w, float h, float px, Color c, bool bold,
                UIText::Align align);

}  // namespace rt
