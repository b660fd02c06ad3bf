/*
 * Turns the argument vector into the fields of CommandLine in one pass from left to right. Each
 * flag sets its own field, and a flag that takes a value moves the loop past that value. The first
 * bad argument ends the pass with a message in the caller's string, and fields set before it keep
 * their new values. Numbers go through a strict whole-text parser.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "flow/HttpMan.h"

const char* CommandLine::Usage() {
  return "usage: corvale-game [flags]\n"
         "  --data-dir DIR     where storage, logs and caches live (default $XDG_DATA_HOME/corvale)\n"
         "  --headless         run without a window\n"
         "  --scene NAME       open this scene first\n"
         "  --level N          the level to play (with --scene GameScene)\n"
         "  --size WxH         window or frame size in pixels (default 450x800 window, 720x1280 headless)\n"
         "  --input FILE       drive the game with an input script\n"
         "  --screenshot FILE  write a PNG of the frame and quit (after the input script, if any)\n"
         "  --seed N           fix the random source\n"
         "  --server URL       the game server, as http://HOST:PORT (overrides the built-in endpoint)\n"
         "  --sheet FILE       write a contact sheet of every picture and quit\n"
         "  --levels COMMAND ...  the levels tool, taking the rest of the line:\n"
         "                     check [FILE...]  play every level with its solution and without stakes\n"
         "                     solve [--write] [--max-nodes N] [--threads N] [FILE...]  the fewest stakes that win\n"
         "                     show FILE [ID] [--solve]  a level's board as text with its solution\n"
         "  --version          the version and quit\n"
         "  --help             this text\n";
}

namespace {
// The whole text as a number of type T; none for "12x", "", "-1" (unsigned) or out of range.
template <typename T>
std::optional<T> Whole(const char* text) {
  // from_chars takes no leading blank or plus sign and does not throw. For "12x" it reads 12 and
  // stops at the x, so ptr is short of end and the result is empty.
  T value{};
  const char* end = text + std::strlen(text);
  auto [ptr, ec] = std::from_chars(text, end, value);
  if (ec != std::errc() || ptr != end || ptr == text) return std::nullopt;
  return value;
}
}  // namespace

bool CommandLine::Parse(int argc, char** argv, std::string* error) {
  // Takes i by reference, so fetching a value also steps the loop over it. The value is not
  // inspected: "--scene --headless" names a scene "--headless" and leaves headless off.
  auto need = [&](int& i, const char* flag) -> const char* {
    if (i + 1 >= argc) {
      *error = std::string(flag) + " needs a value";
      return nullptr;
    }
    return argv[++i];
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    const char* v = nullptr;
    if (a == "--help" || a == "-h") {
      help = true;
    } else if (a == "--version") {
      version = true;
    } else if (a == "--headless") {
      headless = true;
    } else if (a == "--data-dir") {
      if (!(v = need(i, "--data-dir"))) return false;
      dataDir = v;
    } else if (a == "--scene") {
      if (!(v = need(i, "--scene"))) return false;
      scene = v;
    } else if (a == "--level") {
      if (!(v = need(i, "--level"))) return false;
      std::optional<int> n = Whole<int>(v);
      // "0" parses but is refused, because 0 in the level field stands for no level given.
      if (!n || *n < 1) {
        *error = std::string("--level needs a level number from 1, not ") + v;
        return false;
      }
      level = *n;
    } else if (a == "--size") {
      if (!(v = need(i, "--size"))) return false;
      // Both numbers must be read, so "720x" fails with one match. Each side may be 64 to 8192
      // inclusive. The fields are written before the check, so a refused size stays in them.
      if (std::sscanf(v, "%dx%d", &width, &height) != 2 || width < 64 || height < 64 || width > 8192 || height > 8192) {
        *error = "--size needs WxH, for example 720x1280";
        return false;
      }
    } else if (a == "--input") {
      if (!(v = need(i, "--input"))) return false;
      inputFile = v;
    } else if (a == "--screenshot") {
      if (!(v = need(i, "--screenshot"))) return false;
      screenshot = v;
    } else if (a == "--seed") {
      if (!(v = need(i, "--seed"))) return false;
      // An optional keeps "--seed 0" apart from no seed at all.
      seed = Whole<unsigned long long>(v);
      if (!seed) {
        *error = std::string("--seed needs a whole number from 0, not ") + v;
        return false;
      }
    } else if (a == "--server") {
      if (!(v = need(i, "--server"))) return false;
      if (!HttpMan::SplitServerAddress(v, &serverUrl, &serverPort)) {
        *error = std::string("--server needs http://HOST:PORT, for example http://127.0.0.1:8080, not ") + v;
        return false;
      }
    } else if (a == "--sheet") {
      if (!(v = need(i, "--sheet"))) return false;
      sheet = v;
    } else if (a == "--levels") {
      levels = true;
      // The levels tool has flags of its own: everything after --levels is its.
      while (i + 1 < argc) levelsArgs.push_back(argv[++i]);
    } else {
      *error = "unknown flag " + a;
      return false;
    }
  }
  return true;
}
