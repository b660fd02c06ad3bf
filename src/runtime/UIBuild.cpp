/*
 * Assembles UI nodes in layers, so that a view can be written as a series of calls. Rect places an
 * anchored node and Image puts a picture on it; Sliced, Solid, NativeImage and IconButton build on
 * Image, and Button builds on Sliced. Most builders return the main component rather than the
 * node, so callers can adjust it further or reach the node through it. MakeCanvas and MakeCamera
 * create the roots such trees are drawn with.
 */
#include "runtime/UIBuild.h"

#include "runtime/Camera.h"
#include "runtime/Engine.h"
#include "runtime/Node.h"

namespace rt::ui {

Node* MakeCanvas(const std::string& name, int sortingOrder, Node* parent) {
  Node* n = Engine::Get().CreateNode(name, parent);
  n->AddComponent<Canvas>()->sortingOrder = sortingOrder;
  n->AddComponent<RectTransform>()->Stretch();
  return n;
}

Camera* MakeCamera(const std::string& name, Color background) {
  Node* n = Engine::Get().CreateNode(name);
  // The camera's node gets no RectTransform and no parent, unlike the UI nodes built here.
  auto* cam = n->AddComponent<Camera>();
  cam->background = background;
  cam->unitsAcross = kCameraUnitsAcross;
  return cam;
}

Node* Rect(Node* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
  Node* n = Engine::Get().CreateNode(name, parent);
  auto* rt = n->AddComponent<RectTransform>();
  rt->SetAnchor(anchor);
  rt->sizeDelta = size;
  n->localPosition = {pos.x, pos.y, 0};
  return n;
}

Node* Fill(Node* parent, const std::string& name, float inset) {
  Node* n = Engine::Get().CreateNode(name, parent);
  auto* rt = n->AddComponent<RectTransform>();
  rt->Stretch();
  // On a stretched node sizeDelta is added to the parent's size, so an inset shrinks it from both
  // sides: 10 in a parent 100 wide gives -20, leaving 80.
  rt->sizeDelta = {-2 * inset, -2 * inset};
  return n;
}

UIImage* Image(Node* parent, const std::string& name, const std::string& atlas, const std::string& sprite, Vec2 anchor,
               Vec2 pos, Vec2 size) {
  Node* n = Rect(parent, name, anchor, pos, size);
  auto* img = n->AddComponent<UIImage>();
  // Without a sprite name the component stays pictureless and no atlas is looked up.
  if (!sprite.empty()) img->SetSprite(atlas, sprite);
  return img;
}

UIImage* NativeImage(Node* parent, const std::string& name, const std::string& atlas, const std::string& sprite,
                     Vec2 anchor, Vec2 pos, float scale) {
  // The size is known only once the sprite has been found, so the node starts at zero and stays
  // there if the lookup fails. A 64 by 32 sprite at scale 0.5 ends up 32 by 16.
  UIImage* img = Image(parent, name, atlas, sprite, anchor, pos, {0, 0});
  if (img->sprite) img->node()->GetComponent<RectTransform>()->sizeDelta = img->sprite->size * scale;
  return img;
}

UIImage* Sliced(Node* parent, const std::string& name, const std::string& atlas, const std::string& sprite, Vec2 anchor,
                Vec2 pos, Vec2 size) {
  UIImage* img = Image(parent, name, atlas, sprite, anchor, pos, size);
  img->type = UIImage::Type::Sliced;
  return img;
}

UIImage* Solid(Node* parent, const std::string& name, Color color, Vec2 anchor, Vec2 pos, Vec2 size) {
  UIImage* img = Image(parent, name, "", "", anchor, pos, size);
  img->color = color;
  return img;
}

UIText* Text(Node* parent, const std::string& name, const std::string& text, float fontSize, Color color, Vec2 anchor,
             Vec2 pos, Vec2 size) {
  Node* n = Rect(parent, name, anchor, pos, size);
  auto* t = n->AddComponent<UIText>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  return t;
}

UIButton* Button(Node* parent, const std::string& name, const std::string& atlas, const std::string& sprite,
                 const std::string& label, Vec2 anchor, Vec2 pos, Vec2 size, std::function<void()> onClick) {
  UIImage* img = Sliced(parent, name, atlas, sprite, anchor, pos, size);
  // The button shares the image's node because UIButton looks for its UIImage there when it
  // changes the pressed or disabled look.
  auto* b = img->node()->AddComponent<UIButton>();
  b->onClick = std::move(onClick);
  if (!label.empty()) {
    // The label scales with the button: a 300 by 100 button gets 42-unit text in a 276 by 84 box,
    // raised 4 units above the centre.
    UIText* t = Text(img->node(), "Text", label, size.y * 0.42f, Color::Rgb(255, 255, 255), kCenter, {0, 4},
                     {size.x - 24, size.y - 16});
    t->bold = true;
    t->outlineColor = Color::Rgb(0, 0, 0, 90);
    t->outlineWidth = 2;
  }
  return b;
}

UIButton* IconButton(Node* parent, const std::string& name, const std::string& atlas, const std::string& sprite,
                     Vec2 anchor, Vec2 pos, Vec2 size, std::function<void()> onClick) {
  UIImage* img = Image(parent, name, atlas, sprite, anchor, pos, size);
  // The icon keeps its proportions even when size has a different shape.
  img->preserveAspect = true;
  auto* b = img->node()->AddComponent<UIButton>();
  b->onClick = std::move(onClick);
  return b;
}

}  // namespace rt::ui
