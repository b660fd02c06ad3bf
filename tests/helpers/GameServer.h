#pragma once
// The real corvale-server, built beside the game, on a free loopback port for one test.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class GameServer {
 public:
  static std::filesystem::path Binary() {
    return std::filesystem::path(CORVALE_GAME_BIN).parent_path() / "corvale-server";
  }
  static bool Built() { return std::filesystem::exists(Binary()); }

  // Starts it on `dataDir` with `secret` as its app secret; port() is 0 when it did not come up.
  GameServer(const std::filesystem::path& dataDir, const std::string& secret) : dataDir_(dataDir) {
    std::filesystem::create_directories(dataDir);
    const std::string err = (dataDir / "server.err").string();
    std::vector<std::string> args = {Binary().string(), "--port", "0", "--data-dir", dataDir.string(),
                                     "--app-secret", secret, "--count-limit", "0"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         pid_ > 0 && port_ == 0 && std::chrono::steady_clock::now() < until;) {
      std::ifstream in(err);
      std::stringstream text;
      text << in.rdbuf();
      const std::string s = text.str();
      const size_t at = s.find("listening on 127.0.0.1:");
      if (at != std::string::npos && s.find('\n', at) != std::string::npos) port_ = std::stoi(s.substr(at + 23));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~GameServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  const std::filesystem::path& dataDir() const { return dataDir_; }

 private:
  std::filesystem::path dataDir_;
  pid_t pid_ = -1;
  int port_ = 0;
};
