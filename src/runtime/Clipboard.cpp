/*
 * Uses SDL's clipboard when the engine has a window, and a string in this process otherwise or
 * when SDL refuses the text.
 */
#include "runtime/Clipboard.h"

#include <SDL2/SDL.h>

#include "runtime/Engine.h"

namespace rt {
namespace {
std::string& Local() {
  static std::string text;
  return text;
}
bool SystemClipboard() { return Engine::Exists() && Engine::Get().backend() == Backend::Window; }
}  // namespace

void Clipboard::SetText(const std::string& utf8) {
  if (SystemClipboard() && SDL_SetClipboardText(utf8.c_str()) == 0) return;
  Local() = utf8;
}

std::string Clipboard::GetText() {
  if (SystemClipboard() && SDL_HasClipboardText()) {
    // SDL returns an allocated copy, which has to be released with SDL_free.
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
  }
  return Local();
}

}  // namespace rt
