/*
 * Connects the command line to the game: Start opens a scene, while the other two entry points
 * return process exit codes.
 */
#include "shell/GameApp.h"

#include <cstdio>
#include <iostream>

#include "board/GameSceneBuilder.h"
#include "board/LevelChecker.h"
#include "flow/GameMan.h"
#include "flow/LevelScene.h"
#include "flow/StartScene.h"
#include "runtime/ContactSheet.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "shell/GamePrepare.h"
#include "shell/LoadingScene.h"

void GameApp::Register() {
  LoadingScene::RegisterScenes();
  StartScene::RegisterScenes();
  LevelScene::RegisterScene();
  RegisterGameScene();
}

bool GameApp::Start(const Options& options) {
  // Scenes must be registered before HasScene and LoadScene look them up by name.
  Register();
  rt::Engine& engine = rt::Engine::Get();
  if (options.scene.empty() || options.scene == LoadingScene::kSceneName) {
    engine.LoadScene(LoadingScene::kSceneName);
    return true;
  }
  if (!engine.HasScene(options.scene)) {
    rt::LogError("no scene named " + options.scene);
    return false;
  }
  // Straight into a scene: the same start-up without the presentation.
  engine.CreateNode("GamePrepare")->AddComponent<GamePrepare>();
  LoadingScene::StartServices();
  // Set before the scene loads, so it opens on this level; a level of 0 or less leaves
  // currentLevel alone.
  if (options.scene == "GameScene" && options.level > 0) GameMan::Instance()->currentLevel = options.level;
  engine.LoadScene(options.scene);
  return true;
}

// Returns 2 for wrong usage, otherwise the checker's own result; the file list passed on may be
// empty.
int GameApp::RunLevelsCommand(const std::vector<std::string>& args) {
  if (args.empty() || args[0] != "check") {
    std::fprintf(stderr, "usage: corvale-game --levels check [FILE...]\n");
    return 2;
  }
  return LevelChecker::Command(std::vector<std::string>(args.begin() + 1, args.end()), std::cout);
}

// Success becomes exit code 0, failure 1.
int GameApp::WriteContactSheet(const std::string& file) { return rt::ContactSheet::Write(file) ? 0 : 1; }
