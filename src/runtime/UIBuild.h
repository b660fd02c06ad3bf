#pragma once
#include <functional>
#include <string>

#include "runtime/Math.h"
#include "runtime/UIButton.h"
#include "runtime/UIGraphic.h"
#include "runtime/UITransform.h"

namespace rt {
class Node;
class Camera;

// Small builders for view templates: every node gets a RectTransform.
namespace ui {
constexpr Vec2 kCenter{0.5f, 0.5f};
constexpr Vec2 kTop{0.5f, 1.0f};
constexpr Vec2 kBottom{0.5f, 0.0f};
constexpr Vec2 kLeft{0.0f, 0.5f};
constexpr Vec2 kRight{1.0f, 0.5f};
constexpr Vec2 kTopLeft{0.0f, 1.0f};
constexpr Vec2 kTopRight{1.0f, 1.0f};
constexpr Vec2 kBottomLeft{0.0f, 0.0f};
constexpr Vec2 kBottomRight{1.0f, 0.0f};

// A canvas root node (scene root when parent is null).
Node* MakeCanvas(const std::string& name, int sortingOrder = 0, Node* parent = nullptr);
// A camera root node showing kCameraUnitsAcross world units across.
// World units a scene camera shows across the screen, whatever its shape.
inline constexpr float kCameraUnitsAcross = 7.2f;
Camera* MakeCamera(const std::string& name, Color background);
// An empty UI node anchored at `anchor` of its parent, its pivot at `pos` from it.
Node* Rect(Node* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size);
// A node that fills its parent (with an inset on every side).
Node* Fill(Node* parent, const std::string& name, float inset = 0);
UIImage* Image(Node* parent, const std::string& name, const std::string& atlas, const std::string& sprite, Vec2 anchor,
               Vec2 pos, Vec2 size);
// Sized to the picture's native size times `scale`.
UIImage* NativeImage(Node* parent, const std::string& name, const std::string& atlas, const std::string& sprite,
                     Vec2 anchor, Vec2 pos, float scale = 1);
UIImage* Sliced(Node* parent, const std::string& name, const std::string& atlas, const std::string& sprite, Vec2 anchor,
                Vec2 pos, Vec2 size);
UIImage* Solid(Node* parent, const std::string& name, Color color, Vec2 anchor, Vec2 pos, Vec2 size);
UIText* Text(Node* parent, const std::string& name, const std::string& text, float fontSize, Color color, Vec2 anchor,
             Vec2 pos, Vec2 size);
// A sliced picture with a button and an optional label child "Text".
UIButton* Button(Node* parent, const std::string& name, const std::string& atlas, const std::string& sprite,
                 const std::string& label, Vec2 anchor, Vec2 pos, Vec2 size, std::function<void()> onClick);
// A button showing an icon picture (not sliced), sized to `size`.
UIButton* IconButton(Node* parent, const std::string& name, const std::string& atlas, const std::string& sprite,
                     Vec2 anchor, Vec2 pos, Vec2 size, std::function<void()> onClick);
}  // namespace ui
}  // namespace rt
