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
  // Game seconds a run without a script gives the first scene to settle: through the start-up's
  // presentation to the home screen, or a moment for a scene opened straight away.
  static double SettleSeconds(const Options& options);
  // False, with the reason logged, for an unknown scene or a level past the last one.
  static bool Start(const Options& options);
  // False, with the reason in `error`, when the assets folder or the game's folder in it is missing.
  static bool CheckAssets(std::string* error);
  static int RunLevelsCommand(const std::vector<std::string>& args);
  static int WriteContactSheet(const std::string& file);
};
