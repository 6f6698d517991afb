// Starting and waiting for the program binary.
#include "process_util.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

#include "test_util.h"

namespace frq::test {

// The argument vector is built before the fork, so the child allocates nothing for it; it points
// into options.args, which outlives the fork. A setup step that fails in the child ends it with
// its own code from 120 to 125, which WaitFor then returns like any exit code.
pid_t StartBinary(const BinaryOptions& options) {
  std::vector<char*> argv = {const_cast<char*>(FRQTALLY_BINARY)};
  for (const std::string& arg : options.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid > 0) return pid;
  // The child: only calls that are safe after a fork until the exec.
  int out = open(options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(120);
  // Without a file for the error output, `out` still holds the console file's descriptor, so both
  // streams share one file and one write position.
  if (!options.error_output.empty()) {
    out = open(options.error_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  }
  if (out < 0 || dup2(out, STDERR_FILENO) < 0) _exit(120);
  // The change of directory comes after both files are opened, so relative output names are taken
  // from the test's directory, not from options.dir.
  if (chdir(options.dir.c_str()) != 0) _exit(121);
  // One call sets both limits, so a caller that gives open_files gives open_files_hard as well.
  if (options.open_files >= 0) {
    struct rlimit limit = {static_cast<rlim_t>(options.open_files),
                           static_cast<rlim_t>(options.open_files_hard)};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(125);
  }
  // putenv keeps the pointer it is given; the entries must stay alive until execv has passed the
  // environment on.
  for (const std::string& entry : options.env) {
    if (putenv(const_cast<char*>(entry.c_str())) != 0) _exit(122);
  }
  // The group changes first: once setuid has given up root, setgid would be refused.
  if (options.run_as_user >= 0 && (setgid(static_cast<gid_t>(options.run_as_user)) != 0 ||
                                   setuid(static_cast<uid_t>(options.run_as_user)) != 0)) {
    _exit(123);
  }
  execv(FRQTALLY_BINARY, argv.data());
  // Reached only when execv fails. _exit runs none of the exit handlers and flushes none of the
  // buffers copied from the test process.
  _exit(124);
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  // Exit codes are 0 or more, so a negative result can only be a signal: a run ended by SIGKILL
  // gives -9.
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return WEXITSTATUS(status);
}

int RunBinary(const BinaryOptions& options) { return WaitFor(StartBinary(options)); }

CaughtRun RunCaught(const std::string& dir, const std::vector<std::string>& args,
                    const std::vector<std::string>& env) {
  BinaryOptions options;
  options.dir = dir;
  options.args = args;
  options.env = env;
  // The names are made by appending to `dir`, so "x/node" gives "x/node.out" next to the
  // directory. Both files are gone on return, and a FileTree taken afterwards does not see them.
  options.output = dir + ".out";
  options.error_output = dir + ".err";
  CaughtRun run;
  run.status = RunBinary(options);
  run.out = ReadFile(options.output);
  run.err = ReadFile(options.error_output);
  std::filesystem::remove(options.output);
  std::filesystem::remove(options.error_output);
  return run;
}

std::map<std::string, std::string> FileTree(const std::string& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = fs::relative(entry.path(), root).string();
    // A FIFO or device is named, never opened.
    tree[name] = entry.is_directory()      ? "<dir>"
                 : entry.is_regular_file() ? ReadFile(entry.path().string())
                                           : "<special>";
  }
  return tree;
}

namespace {

// Preloads the shim `shim`. A sanitizer runtime insists on coming first among the libraries;
// the shim comes before it, which is harmless here.
std::vector<std::string> WithShim(std::vector<std::string> env, const char* shim) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.push_back(std::string("LD_PRELOAD=") + shim);
  // The option is appended to the ones already set, as this entry replaces the whole variable in
  // the child.
  env.push_back("ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") +
                ":verify_asan_link_order=0");
  return env;
}

}  // namespace

std::vector<std::string> KillAfterOperation(long at, const std::string& kinds) {
  std::vector<std::string> env = {"FRQTALLY_TEST_KILL_AT=" + std::to_string(at)};
  if (!kinds.empty()) env.push_back("FRQTALLY_TEST_KILL_KINDS=" + kinds);
  return WithShim(std::move(env), FRQTALLY_KILL_SHIM);
}

std::vector<std::string> KillAfterMicroseconds(long microseconds) {
  return WithShim({"FRQTALLY_TEST_KILL_AFTER_US=" + std::to_string(microseconds)},
                  FRQTALLY_KILL_SHIM);
}

std::vector<std::string> SwapAt(const std::string& steps, int user) {
  return WithShim({"FRQTALLY_TEST_SWAP=" + steps, "FRQTALLY_TEST_SWAP_UID=" + std::to_string(user)},
                  FRQTALLY_SWAP_SHIM);
}

}  // namespace frq::test
