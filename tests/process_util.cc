// Starting and waiting for the program binary.
#include "process_util.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace frq::test {

pid_t StartBinary(const BinaryOptions& options) {
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid > 0) return pid;
  // The child: only calls that are safe after a fork until the exec.
  int out = open(options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(out, STDERR_FILENO) < 0) _exit(120);
  if (chdir(options.dir.c_str()) != 0) _exit(121);
  for (const std::string& entry : options.env) {
    if (putenv(const_cast<char*>(entry.c_str())) != 0) _exit(122);
  }
  if (options.run_as_user >= 0 && (setgid(static_cast<gid_t>(options.run_as_user)) != 0 ||
                                   setuid(static_cast<uid_t>(options.run_as_user)) != 0)) {
    _exit(123);
  }
  execl(FRQTALLY_BINARY, FRQTALLY_BINARY, static_cast<char*>(nullptr));
  _exit(124);
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return WEXITSTATUS(status);
}

int RunBinary(const BinaryOptions& options) {
  pid_t pid = StartBinary(options);
  for (const std::string& entry : options.env) {
    const std::string name = "FRQTALLY_TEST_KILL_AFTER_US=";
    if (entry.rfind(name, 0) != 0) continue;
    usleep(static_cast<useconds_t>(std::atol(entry.c_str() + name.size())));
    kill(pid, SIGKILL);
  }
  return WaitFor(pid);
}

std::vector<std::string> KillAfterOperation(long at) {
  return {"FRQTALLY_TEST_KILL_AFTER_WRITES=" + std::to_string(at)};
}

std::vector<std::string> KillAfterMicroseconds(long microseconds) {
  return {"FRQTALLY_TEST_KILL_AFTER_US=" + std::to_string(microseconds)};
}

}  // namespace frq::test
