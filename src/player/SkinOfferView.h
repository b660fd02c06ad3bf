#pragma once
#include <functional>
#include <string>

namespace rt {
class Node;
class UIImage;
class UIButton;
}  // namespace rt

// The panel both skin offers share: title, close button, the skin's portrait and a line of text,
// with a green action button at the bottom whose contents each offer fills in.
struct SkinOfferView {
  rt::Node* panel = nullptr;
  rt::UIImage* skinImage = nullptr;
  rt::UIButton* action = nullptr;
};

SkinOfferView BuildSkinOfferView(rt::Node* root, const std::string& titleKey, const std::string& infoKey,
                                 const std::string& actionName, std::function<void()> onClose,
                                 std::function<void()> onAction);
