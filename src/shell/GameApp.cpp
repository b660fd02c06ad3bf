#include "shell/GameApp.h"

#include <cstdio>
#include <iostream>

#include "board/GameSceneBuilder.h"
#include "board/LevelChecker.h"
#include "flow/GameMan.h"
#include "runtime/ContactSheet.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/UIBuild.h"
#include "shell/LogicMan.h"

namespace {
void BuildStartScene() {
  using namespace rt;
  ui::MakeCamera("Main Camera", Color::Rgb(126, 196, 104));
  Node* canvas = ui::MakeCanvas("Canvas");
  ui::NativeImage(canvas, "logo", "Corvale/UI", "logo", ui::kCenter, {0, 220});
  UIText* title = ui::Text(canvas, "lblTitle", "Corvale", 96, Color::Rgb(255, 255, 255), ui::kCenter, {0, -40}, {640, 140});
  title->bold = true;
  title->outlineColor = Color::Rgb(40, 70, 30);
  title->outlineWidth = 4;
  ui::Text(canvas, "lblSub", "Fence the wolves. Save the sheep.", 36, Color::Rgb(40, 70, 30), ui::kCenter, {0, -130},
           {640, 60});
}
}  // namespace

void GameApp::Register() {
  rt::Engine::Get().RegisterScene("StartScene", BuildStartScene);
  RegisterGameScene();
}

bool GameApp::Start(const Options& options) {
  if (!LogicMan::Instance()->StartGame()) return false;
  Register();
  std::string scene = options.scene.empty() ? "StartScene" : options.scene;
  if (!rt::Engine::Get().HasScene(scene)) {
    rt::LogError("no scene named " + scene);
    return false;
  }
  if (scene == "GameScene" && options.level > 0) GameMan::Instance()->currentLevel = options.level;
  rt::Engine::Get().LoadScene(scene);
  return true;
}

int GameApp::RunLevelsCommand(const std::vector<std::string>& args) {
  if (args.empty() || args[0] != "check") {
    std::fprintf(stderr, "usage: corvale-game --levels check [FILE...]\n");
    return 2;
  }
  return LevelChecker::Command(std::vector<std::string>(args.begin() + 1, args.end()), std::cout);
}

int GameApp::WriteContactSheet(const std::string& file) { return rt::ContactSheet::Write(file) ? 0 : 1; }
