// Stands in for xdg-open in tests: writes each argument on its own line to $CORVALE_ARGS_OUT.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* out = std::getenv("CORVALE_ARGS_OUT");
  if (!out) return 2;
  std::string partial = std::string(out) + ".part";
  FILE* file = std::fopen(partial.c_str(), "w");
  if (!file) return 3;
  for (int i = 1; i < argc; ++i) std::fprintf(file, "%s\n", argv[i]);
  std::fclose(file);
  return std::rename(partial.c_str(), out) == 0 ? 0 : 4;
}
