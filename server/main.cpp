// corvale-server: the game server that challenge levels talk to.
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "GameApi.h"
#include "HttpServer.h"
#include "LevelCheck.h"
#include "PgLevelStore.h"
#include "ServerOptions.h"
#include "SqliteLevelStore.h"

int main(int argc, char** argv) {
  using namespace server;
  std::string error;
  std::optional<ServerOptions> options = ParseOptions({argv + 1, argv + argc}, error);
  if (!options) {
    std::fprintf(stderr, "corvale-server: %s\n%s", error.c_str(), UsageText());
    return 2;
  }
  if (options->help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }

  // Each request frees what it allocated; handing freed heap tops back to the kernel and faulting
  // them in again on the next request costs more than the request's own work.
  mallopt(M_MMAP_THRESHOLD, 8 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);

  // SIGTERM and SIGINT are taken by one thread that stops the server; block them everywhere else.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  try {
    std::filesystem::create_directories(options->dataDir);
    ::chmod(options->dataDir.c_str(), 0700);
    const std::string secret = options->appSecret ? *options->appSecret : ReleaseSecret(options->assetsDir);
    LevelCheck check(LoadElements(options->assetsDir));
    std::unique_ptr<LevelStore> store;
    if (options->pg.empty())
      store = std::make_unique<SqliteLevelStore>(options->dataDir + "/server.sqlite");
    else
      store = std::make_unique<PgLevelStore>(options->pg);
    ApiSettings settings{secret, options->moderators, options->dataDir + "/saved", options->countsPerMinute};
    GameApi api(*store, check, settings);
    HttpServer http(api, options->dataDir + "/server.log");
    const int port = http.Bind("127.0.0.1", options->port);
    if (port < 0) {
      std::fprintf(stderr, "corvale-server: cannot listen on 127.0.0.1:%d\n", options->port);
      return 1;
    }
    std::thread stopper([&] {
      int sig = 0;
      sigwait(&stopSignals, &sig);
      http.Stop();
    });
    std::fprintf(stderr, "listening on 127.0.0.1:%d\n", port);
    std::fflush(stderr);
    const bool served = http.Serve();
    // A stop that did not come from a signal still ends the waiting thread.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    std::fprintf(stderr, "stopped\n");
    return served ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvale-server: %s\n", e.what());
    return 1;
  }
}
