#include "board/ElementTemplates.h"

#include <string>

#include "board/ElementParts.h"
#include "board/ElementView.h"
#include "board/Raft.h"
#include "runtime/Engine.h"
#include "runtime/Resources.h"
#include "runtime/SpriteRenderer.h"

namespace ElementTemplates {
namespace {
using rt::Node;

// An element: the root carries the ElementView, a child carries the picture so that mirroring
// can flip it in place.
Node* MakeElement(Node* parent, const std::string& name, const std::string& picture, int order) {
  Node* root = rt::Engine::Get().CreateNode(name, parent);
  Node* pic = root->AddChild("sprite");
  auto* sr = pic->AddComponent<rt::SpriteRenderer>();
  if (!picture.empty()) sr->SetSprite(ElementView::kAtlas, picture);
  sr->sortingOrder = order;
  root->AddComponent<ElementView>()->sprite = sr;
  return root;
}

// A plain picture (effects, hammer, lines).
Node* MakePicture(Node* parent, const std::string& name, const std::string& picture, int order) {
  Node* root = rt::Engine::Get().CreateNode(name, parent);
  auto* sr = root->AddComponent<rt::SpriteRenderer>();
  sr->SetSprite(ElementView::kAtlas, picture);
  sr->sortingOrder = order;
  return root;
}

void Add(const char* path, rt::TemplateBuilder builder) { rt::Resources::RegisterTemplate(path, std::move(builder)); }
}  // namespace

void Register() {
  if (rt::Resources::HasTemplate(kSheep)) return;
  Add(kSheep, [](Node* p) { return MakeElement(p, "Sheep", "element_sheep1_1", 0); });
  Add(kWolf, [](Node* p) { return MakeElement(p, "Wolf", "element_wolf1_1", 0); });
  Add(kWood, [](Node* p) {
    Node* n = MakeElement(p, "Wood", "", 0);
    n->AddComponent<Wood>()->render = n->GetComponent<ElementView>()->sprite;
    return n;
  });
  Add(kRiver, [](Node* p) { return MakeElement(p, "River", "", kRiverOrder); });
  Add(kBridge, [](Node* p) { return MakeElement(p, "Bridge", "", kBridgeOrder); });
  Add(kGrass, [](Node* p) { return MakeElement(p, "Grass", "", 0); });
  Add(kRaft, [](Node* p) {
    Node* n = MakeElement(p, "Raft", "", kRaftOrder);
    n->AddComponent<Raft>();
    return n;
  });
  Add(kStone, [](Node* p) { return MakeElement(p, "Stone", "", kStoneOrder); });
  Add(kHole, [](Node* p) {
    Node* n = MakeElement(p, "Hole", "", kHoleOrder);
    n->AddComponent<DropHole>()->render = n->GetComponent<ElementView>()->sprite;
    return n;
  });
  Add(kDefault, [](Node* p) { return MakeElement(p, "Element", "", 0); });
  Add(kWoodGhost, [](Node* p) {
    Node* n = MakeElement(p, "WoodGhost", "element_wood_ghost", 0);
    n->GetComponent<ElementView>()->sprite->color = rt::Color(1, 1, 1, 0.85f);
    return n;
  });
  Add(kHammer, [](Node* p) { return MakePicture(p, "Hammer", "hammer", 0); });
  Add(kFightAnim, [](Node* p) { return MakePicture(p, "FightAnim", "fight_1", kEffectOrder); });
  Add(kWolfdrop, [](Node* p) { return MakePicture(p, "Wolfdrop", "element_wolfdrop_1", kEffectOrder); });
  Add(kSheepdrop, [](Node* p) { return MakePicture(p, "Sheepdrop", "element_sheepdrop_1", kEffectOrder); });
  Add(kGridLine, [](Node* p) { return MakePicture(p, "GridLine", "grid_line", kGridLineOrder); });
}
}  // namespace ElementTemplates
