// The server's tests on PostgreSQL: every server process runs through pg_server.sh on the cluster
// that $CORVALE_TEST_PG names.
#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  testing::InitGoogleTest(&argc, argv);
  const char* pg = std::getenv("CORVALE_TEST_PG");
  if (!GTEST_FLAG_GET(list_tests) && (!pg || !*pg)) {
    if (std::getenv("CORVALE_TEST_PG_REQUIRED")) {
      std::fprintf(stderr,
                   "FAILED: the PostgreSQL test cluster did not start, so the server's PostgreSQL tests "
                   "cannot run (see the pg_cluster lines above in this run)\n");
      return 1;
    }
    std::printf(
        "skipped: CORVALE_TEST_PG names no PostgreSQL cluster; ./corvale test starts one "
        "(or: tests/server/pg/pg_cluster.sh start DIR)\n");
    return 77;
  }
  return RUN_ALL_TESTS();
}
