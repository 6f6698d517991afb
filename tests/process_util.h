// Running the real program binary from a test: started in a given directory with extra
// environment variables, its console output going to a file, and waited for.
#ifndef FRQTALLY_TESTS_PROCESS_UTIL_H_
#define FRQTALLY_TESTS_PROCESS_UTIL_H_

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace frq::test {

struct BinaryOptions {
  std::string dir;                   // the current directory of the run
  std::vector<std::string> env;      // NAME=value entries added to the environment
  std::string output = "/dev/null";  // where the console output goes
  std::string error_output;          // where the error output goes; empty: with the console's
  std::vector<std::string> args;     // the command-line arguments
  int run_as_user = -1;              // a user id to run as (when the test runs as root), or -1
  // The limit of open files (RLIMIT_NOFILE) to start with, soft and hard; -1 keeps it.
  long open_files = -1, open_files_hard = -1;
};

// Starts the program (FRQTALLY_BINARY) with its arguments; returns its process id.
pid_t StartBinary(const BinaryOptions& options);

// Waits for the process; returns its exit code, or minus the signal that ended it.
int WaitFor(pid_t pid);

// StartBinary and WaitFor.
int RunBinary(const BinaryOptions& options);

// A run of the program whose standard output and error output were caught apart.
struct CaughtRun {
  int status = -1;
  std::string out, err;
};

// Runs the program in `dir` with `args` (and the extra environment `env`), its standard output
// and error output going to files beside `dir` that are read and removed afterwards.
CaughtRun RunCaught(const std::string& dir, const std::vector<std::string>& args,
                    const std::vector<std::string>& env = {});

// Every file under `root` (its path relative to `root`, its content), directories as "<dir>",
// anything else but a regular file as "<special>".
std::map<std::string, std::string> FileTree(const std::string& root);

// The environment entries that make the program kill itself with SIGKILL right after its
// `at`-th file operation of the comma-separated `kinds` (see kill_shim.cc; empty for every
// change to the file system), through the kill shim preloaded for the tests.
std::vector<std::string> KillAfterOperation(long at, const std::string& kinds = "");

// The same for a kill `microseconds` after the program has started.
std::vector<std::string> KillAfterMicroseconds(long microseconds);

// The environment entries that make the swap shim (swap_shim.cc), preloaded for the tests, take
// the `steps` of a hostile user `user` at the calls they name.
std::vector<std::string> SwapAt(const std::string& steps, int user);

}  // namespace frq::test

#endif  // FRQTALLY_TESTS_PROCESS_UTIL_H_
