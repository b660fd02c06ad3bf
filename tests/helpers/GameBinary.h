#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

// The real game binary as a child process, and what it leaves in its data folder.

// The cells of a shipped level's solution, from the table as it is now.
inline std::vector<std::pair<int, int>> ShippedSolution(int level) {
  std::ifstream in(std::string(CORVALE_SOURCE_DIR) + "/assets/Corvale/Config/LevelConfigs.json");
  nlohmann::json levels = nlohmann::json::parse(in, nullptr, false);
  std::vector<std::pair<int, int>> cells;
  if (!levels.is_array()) return cells;
  for (const nlohmann::json& l : levels)
    if (l.value("id", 0) == level && l.contains("points") && l["points"].is_array())
      for (const nlohmann::json& p : l["points"]) cells.emplace_back(p.value("x", 0), p.value("y", 0));
  return cells;
}

// An input script that draws the level's solution.
inline std::string DrawSolution(int level) {
  std::string script = "wait 0.5\n";
  for (auto [x, y] : ShippedSolution(level)) script += "cell " + std::to_string(x) + " " + std::to_string(y) + "\n";
  return script;
}

// Starts the game with these arguments, its output thrown away; the child's pid, or -1.
inline pid_t SpawnGame(std::vector<std::string> args) {
  args.insert(args.begin(), CORVALE_GAME_BIN);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, CORVALE_GAME_BIN, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// The child's exit code, 128 + the signal that ended it, or -1.
inline int WaitGame(pid_t pid) {
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// How a finished run of the game ended and what it printed.
struct GameRun {
  int exitCode = -1;  // as WaitGame gives it
  std::string out;
  std::string err;
};

// Runs the game with these arguments to its end; `env` entries ("NAME=value") replace or add to
// this process's environment.
inline GameRun RunGame(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
  GameRun run;
  char outName[] = "/tmp/corvale-run-out-XXXXXX";
  char errName[] = "/tmp/corvale-run-err-XXXXXX";
  int outFd = mkstemp(outName), errFd = mkstemp(errName);
  std::vector<std::string> envText = env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& own : env) replaced |= own.substr(0, own.find('=')) == name;
    if (!replaced) envText.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  args.insert(args.begin(), CORVALE_GAME_BIN);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
  pid_t pid = -1;
  if (outFd >= 0 && errFd >= 0 && posix_spawn(&pid, CORVALE_GAME_BIN, &actions, nullptr, argv.data(), envp.data()) == 0)
    run.exitCode = WaitGame(pid);
  posix_spawn_file_actions_destroy(&actions);
  auto slurp = [](const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  run.out = slurp(outName);
  run.err = slurp(errName);
  for (int fd : {outFd, errFd})
    if (fd >= 0) close(fd);
  unlink(outName);
  unlink(errName);
  return run;
}

// The player record in the store's database as it is now, or nothing.
inline std::optional<nlohmann::json> StoredPlayerRecord(const std::filesystem::path& database) {
  sqlite3* db = nullptr;
  std::optional<nlohmann::json> record;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'tarnwell_player_key'", -1, &st, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(st, 0);
      nlohmann::json j = nlohmann::json::parse(text ? reinterpret_cast<const char*>(text) : "", nullptr, false);
      if (j.is_object()) record = j;
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return record;
}
