// The POSIX console: the pause and the keyboard break.
#include "platform/posix_console.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace frq {
namespace {

// A break that comes just before a pause (here: before it is even called) must cut it short
// too, not only one that comes while the pause sleeps. The pause runs in a child process, so
// that this test binary keeps its own signal handling; the alarm only ends a child that would
// otherwise sleep for an hour.
TEST(PosixConsoleTest, ABreakBeforeThePauseCutsItShort) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(20);
    PosixConsole::InstallSignalHandlers();
    raise(SIGINT);
    PosixConsole console;
    console.Pause(3600 * 1000);
    _exit(*console.BreakFlag() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the pause was not cut short";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace frq
