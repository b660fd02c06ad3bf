/*
 * Builds the board's views in code and registers each builder under its resource path, so that a
 * view is made by instantiating the path. Elements share MakeElement's two-node shape, with the
 * ElementView on the root and the picture on a child, while effects and lines have a single node
 * from MakePicture. Behaviour components are added after the renderer they draw with, because they
 * are either handed that renderer or look it up on the node.
 */
#include "board/ElementTemplates.h"

#include <string>

#include "board/ElementAnims.h"
#include "board/ElementParts.h"
#include "board/ElementView.h"
#include "runtime/Engine.h"
#include "runtime/Resources.h"
#include "runtime/SpriteRenderer.h"
#include "runtime/Tween.h"
#include "runtime/UIBuild.h"

namespace ElementTemplates {
namespace {
using rt::Node;

// An element: the root carries the ElementView, a child carries the picture so that mirroring
// can flip it in place. An empty picture shows the kind's image.
Node* MakeElement(Node* parent, const std::string& name, const std::string& picture, int order) {
  Node* root = rt::Engine::Get().CreateNode(name, parent);
  Node* pic = root->AddChild("sprite");
  auto* sr = pic->AddComponent<rt::SpriteRenderer>();
  // A picture left empty here is filled by ElementView::Init from the kind's image, and one set
  // here is kept by it.
  if (!picture.empty()) sr->SetSprite(ElementView::kAtlas, picture);
  sr->sortingOrder = order;
  root->AddComponent<ElementView>()->sprite = sr;
  return root;
}

// A plain picture (effects, hammer, lines); an empty one shows nothing until set.
rt::SpriteRenderer* MakePicture(Node* parent, const std::string& name, const std::string& picture, int order) {
  Node* root = rt::Engine::Get().CreateNode(name, parent);
  auto* sr = root->AddComponent<rt::SpriteRenderer>();
  if (!picture.empty()) sr->SetSprite(ElementView::kAtlas, picture);
  sr->sortingOrder = order;
  return sr;
}

// Anim has to be a FrameAnimator. MakeElement has already given the ElementView its renderer, so
// the animator shares that one. It needs image before Prime, which shows the first frame for sheep
// and wolves, and Init then finds the sprite filled and does not replace it.
template <typename Anim>
Node* Animated(Node* parent, const std::string& name) {
  Node* n = MakeElement(parent, name, "", 0);
  auto* anim = n->AddComponent<Anim>();
  anim->image = n->GetComponent<ElementView>()->sprite;
  anim->Prime();
  return n;
}

// The hand points down at the Run button and bobs towards it.
Node* MakeHandGuide(Node* parent) {
  Node* root = rt::ui::Rect(parent, "HandGuide2", rt::ui::kCenter, {0, 0}, {96, 96});
  rt::UIImage* hand = rt::ui::Image(root, "hand", ElementView::kAtlas, "guide_hand", rt::ui::kCenter, {0, 0}, {96, 96});
  // The hand is drawn near the Run button and must not catch presses meant for it.
  hand->raycastTarget = false;
  Node* h = hand->node();
  h->localRotation = 180;
  // The bob moves the inner picture and not the root, which leaves the root's position free for
  // GuideController to set. It goes 28 units down in 0.45 seconds and back in another 0.45, and -1
  // repeats that without end.
  rt::DoLocalMove(h, {0, -28, 0}, 0.45)->SetEase(rt::Ease::InOutSine).SetLoops(-1, rt::LoopType::Yoyo);
  return root;
}

void Add(const char* path, rt::TemplateBuilder builder) { rt::Resources::RegisterTemplate(path, std::move(builder)); }
}  // namespace

void Register() {
  // The sheep's path stands for the whole set: once it is registered, a second call returns before
  // adding anything. New templates therefore belong below this test.
  if (rt::Resources::HasTemplate(kSheep)) return;
  Add(kSheep, [](Node* p) { return Animated<SheepAnim>(p, "Sheep"); });
  Add(kWolf, [](Node* p) { return Animated<WolfAnim>(p, "Wolf"); });
  Add(kWood, [](Node* p) {
    Node* n = MakeElement(p, "Wood", "", 0);
    n->AddComponent<Wood>()->render = n->GetComponent<ElementView>()->sprite;
    return n;
  });
  // The ground kinds take spaced orders from the header: the river at -300 lies under the bridge
  // at -280 and the raft at -260, and all of these lie under views at 0.
  Add(kRiver, [](Node* p) { return MakeElement(p, "River", "", kRiverOrder); });
  Add(kBridge, [](Node* p) { return MakeElement(p, "Bridge", "", kBridgeOrder); });
  Add(kGrass, [](Node* p) { return MakeElement(p, "Grass", "", 0); });
  Add(kRaft, [](Node* p) { return MakeElement(p, "Raft", "", kRaftOrder); });
  Add(kStone, [](Node* p) { return MakeElement(p, "Stone", "", kStoneOrder); });
  Add(kHole, [](Node* p) {
    Node* n = MakeElement(p, "Hole", "", kHoleOrder);
    n->AddComponent<DropHole>()->render = n->GetComponent<ElementView>()->sprite;
    return n;
  });
  Add(kDefault, [](Node* p) { return MakeElement(p, "Element", "", 0); });
  Add(kWoodGhost, [](Node* p) {
    // The ghost names its picture here, unlike the real stake, so it does not depend on a kind's
    // image.
    Node* n = MakeElement(p, "WoodGhost", "element_wood_ghost", 0);
    n->GetComponent<ElementView>()->sprite->color = rt::Color(1, 1, 1, 0.85f);
    return n;
  });
  Add(kHammer, [](Node* p) {
    rt::SpriteRenderer* sr = MakePicture(p, "Hammer", "hammer", 0);
    sr->node()->AddComponent<Hammer>()->render = sr;
    return sr->node();
  });
  Add(kFightAnim, [](Node* p) {
    rt::SpriteRenderer* sr = MakePicture(p, "FightAnim", "", kEffectOrder);
    sr->drawSize = {0.5f, 0.5f};  // the dust cloud covers both fighters
    auto* anim = sr->node()->AddComponent<FightAnim>();
    anim->image = sr;
    // The fight overrides ShowsFirstFrameAtOnce, so after Prime its picture still waits for the
    // first tick.
    anim->Prime();
    return sr->node();
  });
  Add(kWolfdrop, [](Node* p) {
    rt::SpriteRenderer* sr = MakePicture(p, "Wolfdrop", "", kEffectOrder);
    // The renderer has to be on the node already: WolfDrop finds it in Awake, which runs as the
    // component is added, and sets the skin's picture there. That is why the picture is empty
    // above.
    sr->node()->AddComponent<WolfDrop>();
    return sr->node();
  });
  Add(kSheepdrop, [](Node* p) {
    rt::SpriteRenderer* sr = MakePicture(p, "Sheepdrop", "", kEffectOrder);
    sr->node()->AddComponent<SheepDrop>();
    return sr->node();
  });
  Add(kGridLine, [](Node* p) { return MakePicture(p, "GridLine", "grid_line", kGridLineOrder)->node(); });
  Add(kHandGuide2, MakeHandGuide);
}
}  // namespace ElementTemplates
