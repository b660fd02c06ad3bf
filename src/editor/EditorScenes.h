#pragma once

// The level editors' scenes, dialogs and input-script commands.
namespace EditorScenes {
void Register();
}
