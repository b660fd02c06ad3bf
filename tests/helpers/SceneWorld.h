#pragma once
// A quiet headless game world for tools outside the test binary (the benchmarks, the run recorder):
// a scratch data folder with its store, an engine without drawing, the shipped tables and the game
// scene; all of it undone and the folder removed when it goes.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "board/GameSceneBuilder.h"
#include "config/ConfigMan.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"

class SceneWorld {
 public:
  explicit SceneWorld(const std::string& name)
      : dir_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    rt::SetLogToStderr(false);
    rt::Paths::SetDataDir(dir_);
    rt::Storage::Open(dir_ / "prefs.sqlite");
    rt::EngineOptions opt;
    opt.backend = rt::Backend::None;
    rt::Engine::Create(opt);
    ConfigMan::Instance()->Reload();
    RegisterGameScene();
  }
  ~SceneWorld() {
    rt::Engine::Shutdown();
    rt::Storage::Close();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  SceneWorld(const SceneWorld&) = delete;
  SceneWorld& operator=(const SceneWorld&) = delete;

 private:
  std::filesystem::path dir_;
};
