#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Files.h"
#include "Sandbox.h"
#include "TempDir.h"
#include "platform/DesktopBridge.h"
#include "platform/NativeBridge.h"
#include "runtime/SystemInfo.h"

// The desktop bridge as the app's native class, on a machine id of its own in `dir`; the links it
// opens go to a stand-in that writes them into dir/opened.txt.
struct DesktopDevice {
  static constexpr const char* kMachineId = "4f1c2b9e8d7a6c5b4a3928170f6e5d4c";

  std::filesystem::path opened;
  std::shared_ptr<platform::DesktopBridge> bridge;

  std::shared_ptr<platform::DesktopBridge> Install(const TempDir& dir) {
    opened = dir / "opened.txt";
    setenv("CORVALE_ARGS_OUT", opened.c_str(), 1);
    rt::SystemInfo::SetUrlOpener(CORVALE_PRINT_ARGS_BIN);
    std::ofstream(dir / "machine-id") << kMachineId << "\n";
    bridge = std::make_shared<platform::DesktopBridge>(dir / "machine-id");
    platform::NativeBridge::SetBackend(platform::NativeBridge::kHubKitClass, bridge);
    return bridge;
  }
  void Remove() {
    platform::NativeBridge::SetBackend(platform::NativeBridge::kHubKitClass, nullptr);
    sandbox::RestoreUrlOpener();
    unsetenv("CORVALE_ARGS_OUT");
  }

  // The link the opener was started with; "" when none came within 5 s.
  std::string OpenedUrl() const {
    std::string text = TakeFile(opened);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
};
