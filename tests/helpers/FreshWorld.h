#pragma once
#include <filesystem>
#include <string>

#include "Files.h"
#include "Sandbox.h"
#include "TempDir.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"
#include "runtime/UIBuild.h"

// A fresh data folder, storage and engine for one test, undone in reverse.
struct FreshWorld {
  FreshWorld() = default;
  // With the data folder in dir/`dataFolder` rather than in dir itself.
  explicit FreshWorld(const std::string& dataFolder) : data(dir / dataFolder) {}

  TempDir dir;
  std::filesystem::path data = dir.path;

  // Quiet log into dir/corvale.log, the data folder, storage in dir, a new engine.
  bool Open(const rt::EngineOptions& options = {}) {
    if (!OpenStorage()) return false;
    rt::Engine::Create(options);
    return true;
  }
  // The same without the engine.
  bool OpenStorage() {
    rt::SetLogToStderr(false);
    rt::SetLogFile(logFile().string());
    rt::Paths::SetDataDir(data);
    return rt::Storage::Open(dir / "prefs.sqlite");
  }
  // A new process on the same storage.
  static void NewEngine(const rt::EngineOptions& options = {}) {
    if (rt::Engine::Exists()) rt::Engine::Shutdown();
    rt::Engine::Create(options);
  }
  // As a new run of the game: storage closed and reopened, every manager made anew.
  bool Restart() {
    rt::Engine::Shutdown();
    rt::Storage::Close();
    if (!rt::Storage::Open(dir / "prefs.sqlite")) return false;
    rt::Engine::Create(rt::EngineOptions{});
    return true;
  }
  void Close() {
    rt::Engine::Shutdown();
    rt::Storage::Close();
    sandbox::RestoreDataDir();
    rt::SetLogFile("/dev/null");
  }

  std::filesystem::path logFile() const { return dir / "corvale.log"; }
  std::string Log() const { return ReadFile(logFile()); }
};

// Registers a scene that is only a canvas and loads it.
inline void LoadCanvasScene(const std::string& name) {
  rt::Engine& e = rt::Engine::Get();
  e.RegisterScene(name, [] { rt::ui::MakeCanvas("Canvas"); });
  e.LoadScene(name);
}
