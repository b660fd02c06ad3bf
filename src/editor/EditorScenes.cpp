/*
 * Connects the level editors to the rest of the game: it registers their scenes, routes the result
 * of a tried level to EditorTry, and adds the "pick" script command.
 */
#include "editor/EditorScenes.h"

#include "board/WormGameScene.h"
#include "editor/EditorPalette.h"
#include "editor/EditorScene.h"
#include "editor/WormEditorScene.h"
#include "runtime/InputScript.h"

namespace EditorScenes {

void Register() {
  EditorScene::Register();
  WormEditorScene::Register();
  WormGameScene::onEditorTryResult = EditorTry::OnResult;
  // pick NAME: the palette element to paint with ("sheep", "river_h3", an element id, "eraser").
  rt::InputScript::AddCommand("pick", [](const std::vector<std::string>& args) -> std::string {
    if (args.size() != 1) return "needs one palette element: a name such as sheep, wolf, grass or eraser, or an id";
    if (!EditorPickBrick::Instance) return "there is no element palette on the screen";
    if (!EditorPickBrick::Instance->PickByName(args[0])) return "the palette has no element " + args[0];
    return "";
  });
}

}  // namespace EditorScenes
