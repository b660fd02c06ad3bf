#pragma once
#include <functional>
#include <string>
#include <vector>

#include "config/ElementDetailConfig.h"
#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {
class Node;
class UIImage;
class UIText;
}  // namespace rt

class EditorBoard;
class EditorFlip;

// One palette button: the element it picks.
class EditorBrick : public rt::Component {
 public:
  ElementDetailConfig* detailConfig = nullptr;
  rt::UIImage* image = nullptr;
  rt::Node* ndSelected = nullptr;  // the frame shown while it is the element to paint

  // Shows the element's picture, turned by its rotation and mirrored when it asks for it.
  void Init(ElementDetailConfig* detail);
  void OnBrickClicked();
};

// The element palette: its buttons receive, in order, the elements offered to designers
// (`production`); the selected element starts as element 1. Published as Instance while it lives.
class EditorPickBrick : public rt::Component {
 public:
  static inline EditorPickBrick* Instance = nullptr;

  std::vector<EditorBrick*> bricks;
  rt::UIImage* selectedBrickImage = nullptr;
  ElementDetailConfig* selectedBrickDetailConfig = nullptr;
  // The eraser button of the players' screen, if the palette has one.
  rt::Node* ndEraser = nullptr;
  rt::Node* ndEraserSelected = nullptr;
  EditorBoard* board = nullptr;
  // After every pick.
  std::function<void()> onPicked;

  void Awake() override;
  void Start() override;
  void Update(float deltaSeconds) override;
  void OnDestroy() override;

  // Selects element `id`, resets the mirror switch and shows the element's picture.
  void OnBrickClicked(int id);
  void OnEraserClicked();
  bool erasing() const;

  // The name a script picks an element by: "sheep", "wolf", "wood", "river_h3", "grass2", ...
  static std::string ScriptName(const ElementDetailConfig& detail);
  // Picks by that name, by element id, or "eraser"; false when the palette has no such button.
  bool PickByName(const std::string& name);

  // A palette of `columns` buttons a row, `cell` units apart, for the production elements (and an
  // eraser first when asked), centred on `pos` of `parent`.
  static EditorPickBrick* Build(rt::Node* parent, rt::Vec2 pos, int columns, float cell, bool eraser,
                                EditorBoard* board);

 private:
  void ShowSelection();
};

// The mirror switch: each press toggles `flip` between 0 and 1 and mirrors its indicator.
class EditorFlip : public rt::Component {
 public:
  static inline EditorFlip* Instance = nullptr;

  int flip = 0;
  rt::Node* indicator = nullptr;
  EditorBoard* board = nullptr;

  void Awake() override;
  void OnDestroy() override;
  void OnFlipClicked();
  void SetFlip(int value);
};

// The board-size control over the table Constant::BrickSize (one row, 24 x 24).
class EditorSize : public rt::Component {
 public:
  int width = 11;
  int height = 14;
  int sizeId = 0;
  rt::UIText* lblSize = nullptr;
  // How many elements the linked board holds; a size change asks first when it is above 0.
  std::function<int()> blockNum;
  std::function<void()> refreshAction;

  void Start() override;
  void OnAddSize();
  void OnSubSize();
  void SetSize(int width, int height);
  void CheckSize();

  static int Rows();
  static std::pair<int, int> Row(int index);

 private:
  void Step(int by);
};
