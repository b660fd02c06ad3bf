#pragma once
#include <string>
#include <vector>

// The game's entry points for the binary: registers scenes and templates, opens the first scene.
// Without a scene named it is the start-up scene, which ends on the home screen "StartScene".
class GameApp {
 public:
  struct Options {
    std::string scene;  // empty: the start-up scene; any other runs start-up without its presentation
    int level = 0;      // with "GameScene": the level to open
  };
  static void Register();
  static bool Start(const Options& options);
  static int RunLevelsCommand(const std::vector<std::string>& args);
  static int WriteContactSheet(const std::string& file);
};
