#include "shell/GameApp.h"

#include <cstdio>

#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/UIBuild.h"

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

void GameApp::Register() { rt::Engine::Get().RegisterScene("StartScene", BuildStartScene); }

bool GameApp::Start(const Options& options) {
  Register();
  std::string scene = options.scene.empty() ? "StartScene" : options.scene;
  if (!rt::Engine::Get().HasScene(scene)) {
    rt::LogError("no scene named " + scene);
    return false;
  }
  rt::Engine::Get().LoadScene(scene);
  return true;
}

int GameApp::RunLevelsCommand(const std::vector<std::string>& args) {
  std::fprintf(stderr, "corvale-game: the level checker is not built yet\n");
  return 2;
}

int GameApp::WriteContactSheet(const std::string& file) {
  std::fprintf(stderr, "corvale-game: the contact sheet is not built yet\n");
  return 2;
}
