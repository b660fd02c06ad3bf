#pragma once
#include <optional>
#include <string>
#include <vector>

// The game binary's flags.
struct CommandLine {
  std::string dataDir;
  bool headless = false;
  std::string scene;
  int level = 0;
  int width = 0, height = 0;
  std::string inputFile;
  std::string screenshot;
  std::optional<unsigned long long> seed;
  std::string sheet;                    // contact sheet of every atlas
  std::vector<std::string> levelsArgs;  // "check" [FILE...], "solve" ..., "show" ...: the rest of the line
  // --server: the game server's base address, split as the endpoint records keep it.
  std::string serverUrl;   // "http://127.0.0.1"
  std::string serverPort;  // "8080"
  bool levels = false;
  bool help = false;
  bool version = false;

  // Parses argv; on a bad flag returns false with a message.
  bool Parse(int argc, char** argv, std::string* error);
  static const char* Usage();
};
