#include "runtime/InputScript.h"

#include <fstream>
#include <sstream>

#include "runtime/Engine.h"
#include "runtime/EventSystem.h"
#include "runtime/Log.h"
#include "runtime/Renderer.h"
#include "runtime/UIButton.h"

namespace rt {
namespace {
void Frame(int64_t frameMicros) { Engine::Get().Step(frameMicros); }

void CollectButtons(Node& n, const std::string& name, std::vector<UIButton*>& out) {
  if (n.destroyed() || !n.activeSelf()) return;
  if (n.name == name)
    if (auto* b = n.GetComponent<UIButton>()) out.push_back(b);
  for (size_t i = 0; i < n.children().size(); ++i) CollectButtons(*n.children()[i], name, out);
}
}  // namespace

std::optional<std::vector<std::string>> InputScript::ReadLines(const std::string& file, std::string* error) {
  std::ifstream in(file);
  if (!in) {
    if (error) *error = "cannot read the input script " + file;
    return std::nullopt;
  }
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

bool InputScript::Click(const std::string& name) {
  std::vector<UIButton*> buttons;
  for (Node* canvas : EventSystem::CanvasesInDrawOrder()) CollectButtons(*canvas, name, buttons);
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
    if ((*it)->IsInteractable()) {
      (*it)->Press();
      return true;
    }
  return false;
}

InputScript::Result InputScript::Run(const std::vector<std::string>& lines, int64_t frameMicros) {
  Engine& e = Engine::Get();
  int lineNo = 0;
  for (const std::string& raw : lines) {
    ++lineNo;
    std::istringstream ss(raw);
    std::string cmd;
    if (!(ss >> cmd) || cmd[0] == '#') continue;
    std::string where = "input line " + std::to_string(lineNo) + " (" + raw + "): ";
    std::vector<std::string> args;
    for (std::string a; ss >> a;) args.push_back(a);
    auto toCell = [&](size_t i, Vec2* out) -> bool {
      try {
        int x = std::stoi(args.at(i)), y = std::stoi(args.at(i + 1));
        auto p = cellToScreen ? cellToScreen(x, y) : std::nullopt;
        if (!p) return false;
        *out = *p;
        return true;
      } catch (...) {
        return false;
      }
    };
    if (cmd == "cell") {
      Vec2 p;
      if (args.size() != 2 || !toCell(0, &p)) return {2, where + "needs a board cell X Y on a board"};
      e.input().PointerDown(0, p);
      Frame(frameMicros);
      e.input().PointerUp(0, p);
      Frame(frameMicros);
    } else if (cmd == "drag") {
      if (args.size() < 4 || args.size() % 2 != 0) return {2, where + "needs at least two cells X Y"};
      std::vector<Vec2> pts;
      for (size_t i = 0; i < args.size(); i += 2) {
        Vec2 p;
        if (!toCell(i, &p)) return {2, where + "not a board cell"};
        pts.push_back(p);
      }
      e.input().PointerDown(0, pts[0]);
      Frame(frameMicros);
      for (size_t i = 1; i < pts.size(); ++i) {
        e.input().PointerMove(0, pts[i]);
        Frame(frameMicros);
      }
      e.input().PointerUp(0, pts.back());
      Frame(frameMicros);
    } else if (cmd == "click") {
      if (args.size() != 1) return {2, where + "needs a button name"};
      if (!Click(args[0])) return {2, where + "no active, interactable button named " + args[0]};
      Frame(frameMicros);
    } else if (cmd == "wait") {
      double s = 0;
      try {
        s = std::stod(args.at(0));
      } catch (...) {
        return {2, where + "needs a number of seconds"};
      }
      e.Advance(s, frameMicros);
    } else if (cmd == "shot") {
      if (args.size() != 1) return {2, where + "needs a file name"};
      if (!e.renderer()) return {2, where + "this run does not draw; shots need the drawing backend"};
      if (!e.renderer()->SavePng(e, args[0])) return {2, where + "cannot write " + args[0]};
    } else if (cmd == "expect-scene") {
      if (args.size() != 1) return {2, where + "needs a scene name"};
      if (e.activeScene() != args[0])
        return {1, where + "expected scene " + args[0] + " but the scene is " + e.activeScene()};
    } else if (cmd == "quit") {
      return {0, "quit"};
    } else {
      return {2, where + "unknown command " + cmd};
    }
  }
  return {0, ""};
}

}  // namespace rt
