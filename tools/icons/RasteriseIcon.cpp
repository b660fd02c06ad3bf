// Draws an SVG picture as a square PNG of each size asked for, with the game's own SVG loader:
//   corvale-rasterise-icon IN.svg OUT_DIR SIZE...   writes OUT_DIR/SIZExSIZE.png
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s IN.svg OUT_DIR SIZE...\n", argv[0]);
    return 2;
  }
  int failed = 0;
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 1 || size > 4096) {
      std::fprintf(stderr, "%s: %s is no size\n", argv[0], argv[i]);
      return 2;
    }
    SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
    SDL_Surface* picture = in ? IMG_LoadSizedSVG_RW(in, size, size) : nullptr;
    if (in) SDL_RWclose(in);
    const std::string out = std::string(argv[2]) + "/" + std::to_string(size) + "x" + std::to_string(size) + ".png";
    if (!picture || IMG_SavePNG(picture, out.c_str()) != 0) {
      std::fprintf(stderr, "%s: cannot make %s: %s\n", argv[0], out.c_str(), IMG_GetError());
      ++failed;
    }
    if (picture) SDL_FreeSurface(picture);
  }
  return failed ? 1 : 0;
}
