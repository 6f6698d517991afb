// The swap shim: a library for LD_PRELOAD, built for the tests only, that does what a hostile
// user who owns a file area does to it while a run goes on (an inotify loop, say), but at a
// chosen call of the program, so that a race is won every time. It stands between the program
// and the C library's opens, locks and unlinks, and runs each step of
//
//   FRQTALLY_TEST_SWAP="step\nstep..."   one step a line: a trigger, then an action, e.g.
//                                        "flock 2 symlink /root/secret AREA1/FILES.BBS"
//   FRQTALLY_TEST_SWAP_UID=n             the user whose symbolic links the steps make
//
// just before the call that its trigger names, once the step before it has run:
//
//   flock N           the N-th flock (from 1; the first is the run lock's)
//   open NAME         the next open for reading of a file whose last component is NAME
//   unlink NAME       the next unlink of a name whose last component is NAME
//
// and the actions, on paths taken from the program's current directory:
//
//   append PATH WORD      appends WORD and CR LF to PATH, as a file-echo processor adds a line
//   symlink TARGET PATH   puts a symbolic link to TARGET, of the user, in the place of PATH
//   hardlink FROM PATH    gives FROM a second name beside PATH and renames it over PATH
//
// Every action that fails ends the process with exit code 99, and a run that ends before every
// step has run with exit code 98, so that a test sees it. The program itself knows nothing of
// any of this.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shim_calls.h"

namespace {

using frq::shim::ModeArgument;
using frq::shim::Next;

struct Step {
  std::string trigger, argument, action;
  std::vector<std::string> operands;
};

std::vector<Step> g_steps;
size_t g_next = 0;
int g_flocks = 0;
uid_t g_user = 0;

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  for (size_t start = 0; start < line.size();) {
    size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    if (end > start) words.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

__attribute__((constructor)) void ReadSteps() {
  const char* steps = std::getenv("FRQTALLY_TEST_SWAP");
  if (const char* user = std::getenv("FRQTALLY_TEST_SWAP_UID")) {
    g_user = static_cast<uid_t>(std::atol(user));
  }
  if (steps == nullptr) return;
  std::string text = steps;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> words = Words(text.substr(start, end - start));
    if (words.size() >= 3) {
      g_steps.push_back(Step{words[0], words[1], words[2], {words.begin() + 3, words.end()}});
    }
    start = end + 1;
  }
}

// A step whose call never came would make a test pass without its attack.
__attribute__((destructor)) void CheckAllRan() {
  if (g_next == g_steps.size()) return;
  std::fprintf(stderr, "swap shim: the step \"%s %s\" never ran\n", g_steps[g_next].trigger.c_str(),
               g_steps[g_next].argument.c_str());
  _exit(98);
}

[[noreturn]] void Fail(const Step& step) {
  std::fprintf(stderr, "swap shim: %s failed: %s\n", step.action.c_str(), std::strerror(errno));
  _exit(99);
}

void Act(const Step& step) {
  static auto real_open = Next<int (*)(const char*, int, ...)>("open");
  static auto real_unlink = Next<int (*)(const char*)>("unlink");
  const std::vector<std::string>& o = step.operands;
  if (step.action == "append" && o.size() == 2) {
    int fd = real_open(o[0].c_str(), O_WRONLY | O_APPEND, 0);
    const std::string line = o[1] + "\r\n";
    if (fd < 0 || write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      Fail(step);
    }
    close(fd);
  } else if (step.action == "symlink" && o.size() == 2) {
    real_unlink(o[1].c_str());
    if (symlink(o[0].c_str(), o[1].c_str()) != 0 || lchown(o[1].c_str(), g_user, -1) != 0) {
      Fail(step);
    }
  } else if (step.action == "hardlink" && o.size() == 2) {
    const std::string beside = o[1] + ".link";
    if (link(o[0].c_str(), beside.c_str()) != 0 || rename(beside.c_str(), o[1].c_str()) != 0) {
      Fail(step);
    }
  } else {
    errno = EINVAL;
    Fail(step);
  }
}

const char* LastComponent(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

// Runs the next step when this call is its trigger.
void Before(const char* trigger, const char* path) {
  if (g_next >= g_steps.size()) return;
  const Step& step = g_steps[g_next];
  if (step.trigger != trigger) return;
  if (step.trigger == "flock" ? g_flocks != std::atoi(step.argument.c_str())
                              : step.argument != LastComponent(path)) {
    return;
  }
  ++g_next;
  Act(step);
}

bool ForReading(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_PATH)) == 0; }

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeArgument(flags, args);
  va_end(args);
  static auto real = Next<int (*)(const char*, int, ...)>("open");
  if (ForReading(flags)) Before("open", path);
  return real(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeArgument(flags, args);
  va_end(args);
  static auto real = Next<int (*)(int, const char*, int, ...)>("openat");
  if (ForReading(flags)) Before("open", path);
  return real(dir, path, flags, mode);
}

int __openat_2(int dir, const char* path, int flags) { return openat(dir, path, flags, 0); }

int flock(int fd, int operation) {
  static auto real = Next<int (*)(int, int)>("flock");
  ++g_flocks;
  Before("flock", "");
  return real(fd, operation);
}

int unlink(const char* path) {
  static auto real = Next<int (*)(const char*)>("unlink");
  Before("unlink", path);
  return real(path);
}

int unlinkat(int dir, const char* path, int flags) {
  static auto real = Next<int (*)(int, const char*, int)>("unlinkat");
  Before("unlink", path);
  return real(dir, path, flags);
}

}  // extern "C"
