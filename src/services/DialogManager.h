#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Math.h"
#include "runtime/Node.h"
#include "runtime/PersistentSingleton.h"

// Dialog options: only the presence of a key matters ("withoutAnim", "darkColor", "blueColor").
using DialogOptions = std::map<std::string, std::string>;

// The stack of modal dialogs over the current scene and the one dimming overlay below the top one.
class DialogManager : public PersistentSingleton<DialogManager> {
 public:
  static constexpr rt::Color layerNormalColor{0, 0, 0, 0.8f};
  static constexpr rt::Color layerDarkColor{0.3921569f, 0.2196078f, 0.6862745f, 0.6f};
  static constexpr rt::Color layerBlueColor{0.3098039f, 0.3843137f, 0.8235294f, 0.8f};
  static constexpr const char* kOverlayName = "OverLay";
  static constexpr const char* kCanvasName = "Canvas";

  // Shows dlg on top: overlay below it, stretched over the canvas; without options it animates.
  void Popup(rt::Node* dlg, const std::optional<DialogOptions>& param = std::nullopt);
  // Removes dlg from the stack and destroys it; a view not on the stack is left alone.
  void Close(rt::Node* dlg);
  void CloseAll();
  bool HasDialog();
  bool IsTopestDialog(rt::Node* view);

  void CreateOverlay();
  void AttachScene(rt::Node* dlg);
  void ShowDialogAnim(rt::Node* dlg);

  // The overlay while a dialog is open, else null.
  rt::Node* overLay() const { return overLay_.Get(); }
  // Open dialogs, bottom first.
  std::vector<rt::Node*> dialogStack() const;
  rt::Node* TopDialog();

 private:
  struct Entry {
    rt::Node* view;
    rt::NodeRef ref;
  };
  // Forgets views destroyed behind the manager's back (a scene load without CloseAll).
  void DropDeadEntries();

  rt::NodeRef overLay_;
  std::vector<Entry> dialogStack_;
};
