#pragma once
#include <filesystem>
#include <string>

#include "TempDir.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"

// A fresh data folder, storage and engine for one test, undone in reverse.
struct FreshWorld {
  TempDir dir;

  // Quiet log into dir/corvale.log, data folder and storage in dir, a new engine.
  bool Open(const rt::EngineOptions& options = {}) {
    rt::SetLogToStderr(false);
    rt::SetLogFile((dir / "corvale.log").string());
    rt::Paths::SetDataDir(dir.path);
    if (!rt::Storage::Open(dir / "prefs.sqlite")) return false;
    rt::Engine::Create(options);
    return true;
  }
  void Close() {
    rt::Engine::Shutdown();
    rt::Storage::Close();
    rt::Paths::SetDataDir({});
    rt::SetLogFile("/dev/null");
  }
};
