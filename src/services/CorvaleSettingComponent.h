#pragma once
#include <string>

#include "services/DialogComponent.h"

namespace rt {
class Node;
class UIText;
}  // namespace rt

// The settings dialog: sound effect, music and vibration switches, the version, and the feedback
// mail.
class CorvaleSettingComponent : public DialogComponent {
 public:
  // Registered and instantiated without the game prefix.
  static constexpr const char* kViewPath = "Prefabs/SettingView";
  // Empty lines the player writes into, between the first line and the notice.
  static constexpr int kFeedbackBlankLines = 10;

  // Each pair shows its switch: the On node while on, the Off node while off.
  rt::Node* ndAudioOn = nullptr;
  rt::Node* ndAudioOff = nullptr;
  rt::Node* ndMusicOn = nullptr;
  rt::Node* ndMusicOff = nullptr;
  rt::Node* ndVibrateOn = nullptr;
  rt::Node* ndVibrateOff = nullptr;
  rt::UIText* lblVersion = nullptr;

  static CorvaleSettingComponent* CreateAndPop();

  // Shows every switch and the version.
  void Refresh();

  void OnAudioClicked();
  // Also pauses every music track when switched off and continues them when switched on.
  void OnMusicClicked();
  void OnVibrateClicked();
  // The feedback mail to AppConstant::FeedBackEmail.
  void OnContactClicked();
  void OnCloseClicked();

  // "<app_name> <feed_back_title>".
  static std::string FeedbackSubject();
  // The mail body: the first line, kFeedbackBlankLines line breaks, then version, language,
  // region and device model for the reply.
  static std::string FeedbackBody();
  // English name of an ISO 639-1 language code ("de" gives "German"); the code itself when unknown.
  static std::string LanguageName(const std::string& code);

  // Registers the view template under kViewPath.
  static void RegisterTemplate();
};

// Its short name.
using SettingComponent = CorvaleSettingComponent;
