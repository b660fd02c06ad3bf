#pragma once
// A corvale-server child process for a test: started with its command line, its stderr collected
// while it runs, its port read from the "listening on 127.0.0.1:N" line it prints when ready.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SpawnedServer {
 public:
  SpawnedServer() = default;
  ~SpawnedServer() { Stop(); }
  SpawnedServer(const SpawnedServer&) = delete;
  SpawnedServer& operator=(const SpawnedServer&) = delete;

  // Runs `args` (the binary first) and waits up to 20 s for it to listen; false, with port() 0,
  // when it did not (it may have ended: Wait() says how).
  bool Start(std::vector<std::string> args) {
    Stop();
    port_ = 0;
    status_ = -1;
    {
      std::lock_guard lock(mutex_);
      err_.clear();
    }
    // The child only execs: everything it needs is made before the fork.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0) return false;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], STDERR_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
      ::close(fds[0]);
      return false;
    }
    fd_ = fds[0];
    reader_ = std::thread([this] {
      char buf[4096];
      for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;) {
        std::lock_guard lock(mutex_);
        err_.append(buf, static_cast<size_t>(n));
      }
    });
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         port_ == 0 && std::chrono::steady_clock::now() < until;) {
      {
        std::lock_guard lock(mutex_);
        auto at = err_.find("listening on 127.0.0.1:");
        if (at != std::string::npos && err_.find('\n', at) != std::string::npos)
          port_ = std::stoi(err_.substr(at + 23));
      }
      int status = 0;
      if (port_ == 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;  // ended before it listened
        status_ = status;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return port_ > 0;
  }

  // Sends `sig` to the process while it runs (never to anything else).
  void Signal(int sig) {
    if (pid_ > 0) ::kill(pid_, sig);
  }
  // Waits for it to end: its exit code, or 128 + the signal that ended it; -1 when none was started.
  int Wait() {
    if (pid_ > 0) {
      ::waitpid(pid_, &status_, 0);
      pid_ = -1;
    }
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (status_ < 0) return -1;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
  }
  // Ends it as a service manager would (a paused one too), and waits.
  void Stop() {
    Signal(SIGTERM);
    Signal(SIGCONT);
    Wait();
  }

  int port() const { return port_; }
  std::string Stderr() {
    std::lock_guard lock(mutex_);
    return err_;
  }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  int fd_ = -1;
  int port_ = 0;
  std::thread reader_;
  std::mutex mutex_;
  std::string err_;
};
