/*
 * Runs the tests with SIGPIPE ignored: writing to a closed peer fails with EPIPE, not death.
 */
#include <signal.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
