// The kill shim: a library for LD_PRELOAD, built for the tests only, that stops the program with
// SIGKILL at a chosen moment, as a power loss or `kill -9` would. It stands between the program
// and the C library's file calls, counts them and kills the process right after the k-th counted
// call has succeeded:
//
//   FRQTALLY_TEST_KILL_AT=k        kill after the k-th counted file operation (from 1)
//   FRQTALLY_TEST_KILL_KINDS=list  the kinds counted, separated by commas, out of open (for
//                                  reading), read, create (any open for writing), write, fsync,
//                                  rename, link, unlink and close (of a file open for writing);
//                                  "any" for all of them. Without it: every change to the file
//                                  system, that is create, write, fsync, rename, link and unlink.
//   FRQTALLY_TEST_KILL_AFTER_US=n  kill n microseconds after the program has started
//
// Only calls on files count: console output, and reads or closes of descriptors the shim did not
// see opened, do not. The shim stands in for the calls the POSIX platform makes (open, openat,
// read, write, fsync, rename, renameat, linkat, unlink, unlinkat, close); a new kind of call
// there needs its counterpart here. The opening of a directory counts as an open for reading.
// The program itself knows nothing of any of this.
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "shim_calls.h"

namespace {

using frq::shim::ModeArgument;
using frq::shim::Next;

enum Kind { kOpen, kRead, kCreate, kWrite, kFsync, kRename, kLink, kUnlink, kClose, kKinds };

constexpr const char* kKindNames[kKinds] = {"open",   "read", "create", "write", "fsync",
                                            "rename", "link", "unlink", "close"};
constexpr unsigned kChanges =
    1u << kCreate | 1u << kWrite | 1u << kFsync | 1u << kRename | 1u << kLink | 1u << kUnlink;

unsigned g_counted = kChanges;  // a bit for every kind that counts
long g_kill_at = 0;
std::atomic<long> g_count{0};

// What the shim knows of a descriptor: not seen opened, open for reading, open for writing.
enum FdUse : unsigned char { kUnknown, kReading, kWriting };
constexpr int kMaxFd = 4096;
FdUse g_fds[kMaxFd];

void SetFd(int fd, FdUse use) {
  if (fd >= 0 && fd < kMaxFd) g_fds[fd] = use;
}
FdUse FdOf(int fd) { return fd >= 0 && fd < kMaxFd ? g_fds[fd] : kUnknown; }

unsigned KindsFrom(const char* list) {
  unsigned kinds = 0;
  while (*list != '\0') {
    size_t length = std::strcspn(list, ",");
    if (length == 3 && std::strncmp(list, "any", 3) == 0) kinds = (1u << kKinds) - 1;
    for (int k = 0; k < kKinds; ++k) {
      if (std::strlen(kKindNames[k]) == length && std::strncmp(list, kKindNames[k], length) == 0)
        kinds |= 1u << k;
    }
    list += length;
    if (*list == ',') ++list;
  }
  return kinds;
}

void StartTimer(long microseconds) {
  struct sigevent event;
  std::memset(&event, 0, sizeof event);
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGKILL;
  timer_t timer;
  if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) std::abort();
  struct itimerspec when;
  std::memset(&when, 0, sizeof when);
  when.it_value.tv_sec = microseconds / 1000000;
  when.it_value.tv_nsec = microseconds % 1000000 * 1000;
  if (timer_settime(timer, 0, &when, nullptr) != 0) std::abort();
}

__attribute__((constructor)) void ReadSettings() {
  if (const char* at = std::getenv("FRQTALLY_TEST_KILL_AT")) g_kill_at = std::atol(at);
  if (const char* kinds = std::getenv("FRQTALLY_TEST_KILL_KINDS")) g_counted = KindsFrom(kinds);
  const char* after = std::getenv("FRQTALLY_TEST_KILL_AFTER_US");
  if (after != nullptr && std::atol(after) > 0) StartTimer(std::atol(after));
}

// Counts a call of `kind` that succeeded.
void Done(Kind kind) {
  if ((g_counted >> kind & 1) == 0 || g_kill_at <= 0) return;
  if (++g_count == g_kill_at) kill(getpid(), SIGKILL);
}

bool ForWriting(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }

int Opened(int fd, int flags) {
  if (fd < 0) return fd;
  bool writing = ForWriting(flags);
  SetFd(fd, writing ? kWriting : kReading);
  Done(writing ? kCreate : kOpen);
  return fd;
}

// Passes on the result of a call of `kind` that returns 0 on success, counting it then.
int Counted(Kind kind, int result) {
  if (result == 0) Done(kind);
  return result;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeArgument(flags, args);
  va_end(args);
  static auto real = Next<int (*)(const char*, int, ...)>("open");
  return Opened(real(path, flags, mode), flags);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeArgument(flags, args);
  va_end(args);
  static auto real = Next<int (*)(int, const char*, int, ...)>("openat");
  // A directory opened only to walk a long path through it is no file operation.
  if ((flags & O_PATH) != 0) return real(dir, path, flags, mode);
  return Opened(real(dir, path, flags, mode), flags);
}

// What a call of openat without a mode becomes where the C library checks its arguments.
int __openat_2(int dir, const char* path, int flags) { return openat(dir, path, flags, 0); }

ssize_t read(int fd, void* buffer, size_t size) {
  static auto real = Next<ssize_t (*)(int, void*, size_t)>("read");
  ssize_t n = real(fd, buffer, size);
  if (n >= 0 && FdOf(fd) != kUnknown) Done(kRead);
  return n;
}

ssize_t write(int fd, const void* data, size_t size) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  ssize_t n = real(fd, data, size);
  if (n >= 0 && FdOf(fd) == kWriting) Done(kWrite);
  return n;
}

int fsync(int fd) {
  static auto real = Next<int (*)(int)>("fsync");
  return Counted(kFsync, real(fd));
}

int rename(const char* from, const char* to) {
  static auto real = Next<int (*)(const char*, const char*)>("rename");
  return Counted(kRename, real(from, to));
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  static auto real = Next<int (*)(int, const char*, int, const char*)>("renameat");
  return Counted(kRename, real(from_dir, from, to_dir, to));
}

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  static auto real = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
  return Counted(kLink, real(from_dir, from, to_dir, to, flags));
}

int unlink(const char* path) {
  static auto real = Next<int (*)(const char*)>("unlink");
  return Counted(kUnlink, real(path));
}

int unlinkat(int dir, const char* path, int flags) {
  static auto real = Next<int (*)(int, const char*, int)>("unlinkat");
  return Counted(kUnlink, real(dir, path, flags));
}

int close(int fd) {
  static auto real = Next<int (*)(int)>("close");
  FdUse use = FdOf(fd);
  SetFd(fd, kUnknown);
  int result = real(fd);
  if (result == 0 && use == kWriting) Done(kClose);
  return result;
}

}  // extern "C"
