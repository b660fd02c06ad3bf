#pragma once
#include <string>

#include "runtime/Component.h"
#include "runtime/PersistentSingleton.h"

// Mail, store page and the system share sheet through the native side.
class ShareManager : public PersistentSingleton<ShareManager> {
 public:
  void SendEmail(const std::string& address, const std::string& subject, const std::string& body);
  // The store page of the app with that package name.
  void OpenMarket(const std::string& packageName);
  void SystemShare(const std::string& fileName, const std::string& message);
};

// A share button's handler: shares a page about the game on the social network and tells the
// player how it went.
class ShareComponent : public rt::Component {
 public:
  static constexpr const char* kMessage = "#brindlecrest";

  void ShareClicked();

  // A cross-promotion share address at random, else Constant::ShareUrl.
  static std::string PageAddress();
  // The temporary cache folder + "/Screenshot.png".
  static std::string ImagePath();
};
