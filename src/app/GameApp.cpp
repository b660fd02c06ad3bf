/*
 * Joins the command line's choices to the engine: it registers the scenes, opens the first one,
 * checks the assets folder and runs the level tools. Start has two ways in. The normal one opens
 * the start-up scene, whose controller brings up the services; the direct one brings them up here
 * and then opens the named scene. The tool commands return process exit codes: 0 for success, 1
 * for a failure and 2 for wrong usage.
 */
#include "app/GameApp.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/GamePrepare.h"
#include "app/KeyboardShortcuts.h"
#include "app/LoadingScene.h"
#include "board/GameSceneBuilder.h"
#include "board/LevelChecker.h"
#include "board/LevelCommands.h"
#include "board/LevelFile.h"
#include "config/ConfigMan.h"
#include "config/GamePrefix.h"
#include "editor/EditorScenes.h"
#include "flow/GameMan.h"
#include "home/CorvaleEditorLevelScene.h"
#include "home/CorvaleMyLevelScene.h"
#include "home/LevelScene.h"
#include "home/LevelSheet.h"
#include "home/ReviewScene.h"
#include "home/StartScene.h"
#include "player/PlayerMan.h"
#include "runtime/ContactSheet.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Resources.h"
#include "services/AppConstant.h"

// Start calls this first, because both HasScene and LoadScene look scenes up by name.
void GameApp::Register() {
  LoadingScene::RegisterScenes();
  StartScene::RegisterScenes();
  LevelScene::RegisterScene();
  CorvaleEditorLevelScene::RegisterScene();
  CorvaleMyLevelScene::RegisterScene();
  ReviewScene::RegisterScenes();
  RegisterGameScene();
  EditorScenes::Register();
}

bool GameApp::Start(const Options& options) {
  Register();
  rt::Engine& engine = rt::Engine::Get();
  // Beside the game in a wider window the meadow goes on, darker.
  engine.sideFill.color = rt::Color::Rgb(95, 156, 74);
  engine.sideFill.tile = rt::Resources::GetSprite(kUIAtlas, "side_fill");
  engine.sideFill.tileSize = 256;
  KeyboardShortcuts::Install();
  // The start-up scene creates its own watcher and calls StartServices from its controller, so
  // nothing more may be started here or it would run twice.
  if (options.scene.empty() || options.scene == LoadingScene::kSceneName) {
    engine.LoadScene(LoadingScene::kSceneName);
    return true;
  }
  // Tested before any service starts, so a mistyped name costs nothing but the log line.
  if (!engine.HasScene(options.scene)) {
    rt::LogError("no scene named " + options.scene);
    return false;
  }
  // Straight into a scene: the same start-up without the presentation.
  engine.CreateNode("GamePrepare")->AddComponent<GamePrepare>();
  // Must come before the level check below, which reads the level configs and the player's test
  // group.
  LoadingScene::StartServices();
  if (options.scene == "GameScene" && options.level > 0) {
    // The count is that of the player's own test group. With 300 levels, 300 is accepted and 301
    // is refused. The test for a level above 0 comes first, which keeps the cast to size_t from
    // wrapping a negative number.
    const size_t levels =
        ConfigMan::Instance()->GetFullLevelConfigs(PlayerMan::Instance()->GetGroup(ABTestType::Level)).size();
    if (static_cast<size_t>(options.level) > levels) {
      rt::LogError("--level " + std::to_string(options.level) + " is out of range: the levels are 1 to " +
                   std::to_string(levels));
      return false;
    }
    // Set before LoadScene so that the game scene finds the chosen level when it is built.
    GameMan::Instance()->currentLevel = options.level;
  }
  engine.LoadScene(options.scene);
  return true;
}

// The start-up scene gets 1.6 + 1.0 = 2.6 seconds, another scene 1.0. The test for start-up must
// match the one in Start.
double GameApp::SettleSeconds(const Options& options) {
  const bool startUp = options.scene.empty() || options.scene == LoadingScene::kSceneName;
  return startUp ? LoadingScene::kPresentationSeconds + 1.0 : 1.0;
}

bool GameApp::CheckAssets(std::string* error) {
  const std::filesystem::path dir = rt::Paths::AssetsDir();
  std::error_code ec;
  // The error_code form does not throw; a path that cannot be examined counts as missing.
  if (!std::filesystem::is_directory(dir, ec)) {
    *error = "the assets folder " + dir.string() + " does not exist (CORVALE_ASSETS names another one)";
    return false;
  }
  if (!std::filesystem::is_directory(dir / AppConstant::GamePrefix, ec)) {
    *error = "the assets folder " + dir.string() + " has no " + AppConstant::GamePrefix + " folder";
    return false;
  }
  return true;
}

namespace {

// `levels sheet DIR [FILE...]`: contact sheets of the built-in levels, or of the files' levels.
int WriteLevelSheets(const std::vector<std::string>& args) {
  // The first argument is the output folder, so one that begins with "--" is taken for a mistyped
  // flag and answered with the usage text.
  if (args.empty() || args[0].rfind("--", 0) == 0) {
    std::fputs(LevelCommands::Usage(), stderr);
    return 2;
  }
  ConfigMan* cm = ConfigMan::Instance();
  cm->Reload();
  std::vector<LevelConfig> levels;
  // With a folder alone the built-in levels are drawn. Otherwise the loop below gathers the files'
  // levels in the order given, repeats included.
  if (args.size() == 1) levels = cm->levelConfigs;
  for (size_t i = 1; i < args.size(); ++i) {
    LevelFile file;
    std::string error;
    // One unreadable file ends the command before any sheet is written.
    if (!file.Read(args[i], &error)) {
      std::cout << args[i] << " FAILED: " << error << "\n";
      return 1;
    }
    levels.insert(levels.end(), file.levels().begin(), file.levels().end());
  }
  if (levels.empty()) {
    std::cout << "no levels to draw\n";
    return 1;
  }
  const std::vector<std::string> files = LevelSheet::Write(levels, args[0]);
  for (const std::string& f : files) std::cout << f << "\n";
  return files.empty() ? 1 : 0;
}

}  // namespace

int GameApp::RunLevelsCommand(const std::vector<std::string>& args) {
  const std::string command = args.empty() ? "" : args[0];
  // With no arguments the offset must be 0, since begin() + 1 would pass the end of an empty
  // vector. The empty command then matches nothing and falls through to the usage text.
  const std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
  if (command == "check") return LevelChecker::Command(rest, std::cout);
  if (command == "solve") return LevelCommands::Solve(rest, std::cout);
  if (command == "show") return LevelCommands::Show(rest, std::cout);
  if (command == "report") return LevelCommands::Report(rest, std::cout);
  if (command == "sheet") return WriteLevelSheets(rest);
  std::fputs(LevelCommands::Usage(), stderr);
  return 2;
}

int GameApp::WriteContactSheet(const std::string& file) { return rt::ContactSheet::Write(file) ? 0 : 1; }
