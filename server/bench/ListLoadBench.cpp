// List requests against a real corvale-server on loopback: 8 keep-alive clients over 10,000 stored
// levels, one request in ten a play count (a write). Reports list requests per second and the
// list latency's p50 and p99, on SQLite and, when CORVALE_TEST_PG names a cluster, on PostgreSQL.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include "PgLevelStore.h"
#include "SqliteLevelStore.h"

namespace {

// The requests draw level ids from 1 to this number, so the seeding must produce exactly those
// ids.
constexpr int kLevels = 10000;
// Sets both the number of benchmark threads and the number of latency vectors, which are indexed
// by thread.
constexpr int kClients = 8;

// Builds the content of one real level from the first entry of the game's configuration, with its
// points turned into hints. Every seeded level shares it, so response sizes are realistic but
// uniform. A missing or malformed file throws, and Setup reports that.
std::string LevelContent() {
  std::ifstream in(std::string(CORVALE_SOURCE_DIR) + "/assets/Corvale/Config/LevelConfigs.json");
  const auto l = nlohmann::json::parse(in).at(0);
  nlohmann::json hints = nlohmann::json::array();
  for (const auto& p : l["points"]) hints.push_back({{"x", p["x"]}, {"y", p["y"]}, {"d", 0}});
  return nlohmann::json{{"width", l["width"]}, {"height", l["height"]}, {"bricks", l["bricks"]}, {"hints", hints}}
      .dump();
}

// 10,000 approved levels of one player, with spread-out counts and recommendations.
const char* kSeed =
    "INSERT INTO levels (player_id, player_name, content, like_count, feedback_count, challenge_count, win_count, "
    "like_score, win_rate, created_at, recommended_at, approved) "
    "SELECT 1, 'Player 1', $1, g % 40, g % 40 + g % 7, g % 97, (g % 97) / 3, (g % 40) / 50.0, "
    "((g % 97) / 3 + 2.5) / (g % 97 + 5.0), g, CASE WHEN g % 10 = 0 THEN g END, 1 FROM ";

void SeedSqlite(const std::string& path, const std::string& content) {
  { server::SqliteLevelStore schema(path); }
  sqlite3* db = nullptr;
  // The store above has created the schema and closed again; the rows go in through a plain
  // connection, in one transaction.
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "BEGIN; INSERT INTO players (id, device_id, name, created_at) VALUES (1, 'bench', 'Player 1', 0)",
               nullptr, nullptr, nullptr);
  // The recursive query yields g from 1 to 10,000, one level each. For g = 10 the seed gives 10
  // likes in 13 feedbacks, 3 wins in 10 plays (integer division), a win rate of (3 + 2.5) / 15,
  // about 0.367, and a recommendation, as for every tenth level.
  std::string sql = std::string("WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s WHERE g < ") +
                    std::to_string(kLevels) + ") " + kSeed + "s";
  // kSeed is written with PostgreSQL's placeholder; SQLite gets its numbered form, which is bound
  // as parameter 1 below.
  for (size_t at; (at = sql.find("$1")) != std::string::npos;) sql.replace(at, 2, "?1");
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
  sqlite3_bind_text(s, 1, content.c_str(), -1, SQLITE_TRANSIENT);
  // The result is kept until the handles are released and only then checked. An INSERT that went
  // through ends with SQLITE_DONE.
  const int rc = sqlite3_step(s);
  sqlite3_finalize(s);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  if (rc != SQLITE_DONE) throw std::runtime_error("seeding the SQLite store failed");
}

void SeedPg(const std::string& conninfo, const std::string& content) {
  { server::PgLevelStore schema(conninfo, 1); }
  pqxx::connection c(conninfo);
  pqxx::work w(c);
  // The id is an identity column, and PostgreSQL takes an explicit value for it only with
  // OVERRIDING SYSTEM VALUE.
  w.exec(
      "INSERT INTO players (id, device_id, name, created_at) OVERRIDING SYSTEM VALUE VALUES (1, 'bench', 'Player 1', "
      "0)");
  w.exec_params(std::string(kSeed) + "generate_series(1, " + std::to_string(kLevels) + ") g", content);
  // An explicit id does not advance the sequence. Setting it to 1 makes the next player 2 instead
  // of a duplicate 1.
  w.exec("SELECT setval(pg_get_serial_sequence('players', 'id'), 1)");
  w.exec("SELECT setval(pg_get_serial_sequence('levels', 'id'), " + std::to_string(kLevels) + ")");
  w.commit();
  // VACUUM cannot run inside a transaction block, so it follows the commit. It also gives the
  // planner fresh statistics for the new rows.
  pqxx::nontransaction(c).exec("VACUUM ANALYZE levels");
}

// corvale-server on a free port, its output in the data folder.
class Server {
 public:
  Server(const std::string& dataDir, const std::string& pg) {
    pid_ = ::fork();
    if (pid_ == 0) {
      const std::string err = dataDir + "/stderr.log";
      // The parent learns the port from this log, so stderr is redirected before the server
      // program starts.
      std::freopen(err.c_str(), "w", stderr);
      std::vector<std::string> args = {
          CORVALE_SERVER_BIN, "--port", "0", "--data-dir", dataDir, "--app-secret", "bench", "--count-limit", "0"};
      if (!pg.empty()) args.insert(args.end(), {"--pg", pg});
      // The pointers refer to the strings in args, which must stay unchanged until execv; the list
      // has to end with a null. execv returns only on failure, and _exit then leaves without
      // running the parent's exit handlers in the child.
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    // Polls every 10 ms, for about 20 seconds at most.
    for (int i = 0; i < 2000 && port_ == 0; ++i) {
      std::ifstream in(dataDir + "/stderr.log");
      std::stringstream text;
      text << in.rdbuf();
      const std::string s = text.str();
      const auto at = s.find("listening on 127.0.0.1:");
      // The line must be complete, or a port still being written could be read short. 23 is the
      // length of the searched text, so the number starts right after it.
      if (at != std::string::npos && s.find('\n', at) != std::string::npos) port_ = std::stoi(s.substr(at + 23));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (port_ == 0) throw std::runtime_error("corvale-server did not start; see " + dataDir + "/stderr.log");
  }
  // Waits for the process to end, so its files are no longer in use when the data folder is
  // removed.
  ~Server() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// Stays null when the setup failed, which is how the clients know to skip.
std::unique_ptr<Server> server;
std::filesystem::path dataDir;                         // the server's, removed after each backend
// Each client writes only its own vector, so no lock is needed during the run.
std::vector<std::vector<double>> latencies(kClients);  // list latencies in ms, one vector per client
std::chrono::steady_clock::time_point started;

void StartServer(bool pg) {
  // The process id keeps runs side by side apart; leftovers under the same name are cleared first.
  dataDir = std::filesystem::temp_directory_path() / ("corvale-server-bench-" + std::to_string(::getpid()));
  const auto& dir = dataDir;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string conninfo;
  if (pg) {
    const std::string base = std::getenv("CORVALE_TEST_PG");
    const std::string db = "bench_" + std::to_string(::getpid());
    pqxx::connection c(base);
    // PostgreSQL refuses to create or drop a database inside a transaction block.
    pqxx::nontransaction n(c);
    n.exec("DROP DATABASE IF EXISTS " + db);
    n.exec("CREATE DATABASE " + db);
    conninfo = base + " dbname=" + db;
    SeedPg(conninfo, LevelContent());
  } else {
    // The data is in place before the server starts, so the server opens an already filled store.
    SeedSqlite((dir / "server.sqlite").string(), LevelContent());
  }
  server = std::make_unique<Server>(dir.string(), conninfo);
}

std::string setupError;

// Once per backend, before the clients start.
void Setup(const benchmark::State& state) {
  setupError.clear();
  // Argument 0 is SQLite, 1 is PostgreSQL.
  const bool pg = state.range(0) == 1;
  if (pg && !std::getenv("CORVALE_TEST_PG")) {
    setupError = "CORVALE_TEST_PG names no PostgreSQL cluster (./corvale bench server starts one)";
    return;
  }
  try {
    StartServer(pg);
  } catch (const std::exception& e) {
    // Setup gets a const state and cannot skip the run itself, so the message is kept for the
    // clients to report.
    setupError = e.what();
  }
}

void Teardown(const benchmark::State&) {
  // The server has to stop before its folder is deleted. The folder name is still empty when no
  // setup got as far as choosing one.
  server.reset();
  if (!dataDir.empty()) std::filesystem::remove_all(dataDir);
}

void BM_ListsWithTenPercentWrites(benchmark::State& state) {
  if (!server) {
    state.SkipWithError(setupError.c_str());
    return;
  }
  const int me = state.thread_index();
  // A fixed seed per client repeats the same requests in every run, while the clients differ from
  // each other.
  std::mt19937 random(1234u + static_cast<unsigned>(me));
  latencies[me].clear();
  // Room for about a million values, far more than the 10,000 iterations, so the vector does not
  // grow in the middle of the measurement.
  latencies[me].reserve(1 << 20);
  std::unique_ptr<httplib::Client> client;
  int64_t lists = 0, failures = 0;
  for (auto _ : state) {
    // The client is made inside the loop because the threads are released together only when the
    // loop starts. Thread 0 takes the start time at the same point.
    if (!client) {
      client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
      client->set_keep_alive(true);
      client->set_tcp_nodelay(true);
      if (me == 0) started = std::chrono::steady_clock::now();
    }
    const bool write = random() % 10 == 0;
    std::string path, body;
    if (write) {
      path = "/level/challenge_count";
      body = nlohmann::json{{"levelId", 1 + static_cast<int>(random() % kLevels)}, {"v", 0}}.dump();
    } else {
      path = "/level/list";
      // Every sorted list (Random sorts the whole table each time and is left out).
      body = nlohmann::json{
          {"limit", 20},
          {"type", 1 + static_cast<int>(random() % 6)},
          {"excludes", {1 + static_cast<int>(random() % kLevels)}},
          {"v",
           0}}.dump();
    }
    // Only the request is timed; choosing it and building its JSON stay outside the latency.
    const auto t0 = std::chrono::steady_clock::now();
    auto res = client->Post(path.c_str(), body, "application/json;charset=UTF-8");
    const auto t1 = std::chrono::steady_clock::now();
    if (!res || res->status != 200) {
      // The first three failures of each client are printed and all are counted. A failed list
      // still adds its latency below.
      if (++failures <= 3)
        std::fprintf(stderr, "%s failed: %s\n", path.c_str(),
                     res ? ("HTTP " + std::to_string(res->status)).c_str() : httplib::to_string(res.error()).c_str());
    }
    if (!write) {
      ++lists;
      latencies[me].push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
  }
  // The library adds this counter up over the threads.
  state.counters["failures"] = benchmark::Counter(static_cast<double>(failures));
  // The library makes the threads wait for each other at the end of the loop, so thread 0 can read
  // all the vectors. It alone sets the figures below, since a value from each thread would be
  // summed.
  if (me == 0) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::vector<double> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    if (!all.empty()) {
      state.counters["lists_per_s"] = static_cast<double>(all.size()) / seconds;
      // With 72,000 lists the median is at index 36,000 and the 99th percentile at 71,280; both
      // stay inside a vector that is not empty.
      state.counters["p50_ms"] = all[all.size() / 2];
      state.counters["p99_ms"] = all[all.size() * 99 / 100];
    }
  }
  (void)lists;
}
// Real time is measured because the clients mostly wait for the server, which CPU time would not
// show. The fixed iteration count gives both backends the same amount of work.
BENCHMARK(BM_ListsWithTenPercentWrites)
    ->ArgName("postgresql")
    ->Setup(Setup)
    ->Teardown(Teardown)
    ->Arg(0)
    ->Arg(1)
    ->Threads(kClients)
    ->UseRealTime()
    ->Iterations(10000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
