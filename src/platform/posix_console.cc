// PosixConsole: the standard output, the clocks, ppoll for pauses and the break signals.
#include "platform/posix_console.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/posix_error.h"

namespace frq {
namespace {

volatile std::sig_atomic_t g_break_flag = 0;

// How many bytes are held back before they are written.
constexpr size_t kHeldMax = 1 << 14;

// The ANSI sequence that places the cursor at `column` and `row`.
void AppendMove(std::string* bytes, int column, int row) {
  bytes->append("\x1b[");
  bytes->append(std::to_string(row));
  bytes->push_back(';');
  bytes->append(std::to_string(column));
  bytes->push_back('H');
}

extern "C" void OnBreakSignal(int) { g_break_flag = 1; }

}  // namespace

void PosixConsole::InstallSignalHandlers() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnBreakSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

const volatile std::sig_atomic_t* PosixConsole::ProcessBreakFlag() { return &g_break_flag; }

bool PosixConsole::IsTerminal() {
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) && term != nullptr && std::strcmp(term, "dumb") != 0;
}

bool PosixConsole::IsRead() { return isatty(STDOUT_FILENO); }

int PosixConsole::Write(std::string_view bytes) {
  buffer_.append(bytes);
  return buffer_.size() < kHeldMax ? 0 : Flush();
}

int PosixConsole::Flush() {
  std::string_view bytes = buffer_;
  int error = 0;
  while (!bytes.empty()) {
    ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = ErrorFromErrno(errno, FileOp::kWrite);
      break;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  buffer_.clear();
  return error;
}

void PosixConsole::ErrorWrite(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(STDERR_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere else to say it
    text.remove_prefix(static_cast<size_t>(n));
  }
}

bool PosixConsole::ErrorOutputIsConsole() {
  struct stat out, err;
  if (fstat(STDOUT_FILENO, &out) != 0 || fstat(STDERR_FILENO, &err) != 0) return false;
  return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

void PosixConsole::Clear() { Write("\x1b[H\x1b[2J"); }

void PosixConsole::MoveTo(int column, int row) {
  AppendMove(&buffer_, column, row);
  if (buffer_.size() >= kHeldMax) Flush();
}

int PosixConsole::WriteRows(const std::vector<RowText>& texts) {
  for (const RowText& text : texts) {
    AppendMove(&buffer_, 1, text.row);
    buffer_.append(text.text);
  }
  return buffer_.size() < kHeldMax ? 0 : Flush();
}

LocalTime PosixConsole::Now() {
  time_t now = time(nullptr);
  // Within one second the local time is the same: it is worked out once a second.
  if (now == local_at_ && local_at_ != 0) return local_;
  struct tm parts;
  localtime_r(&now, &parts);
  local_at_ = now;
  local_ = LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                     parts.tm_hour,        parts.tm_min,     parts.tm_sec};
  return local_;
}

int64_t PosixConsole::MonotonicMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

void PosixConsole::Pause(int milliseconds) {
  // A break cuts the pause short; the next console output ends the run. The break signals are
  // held back while the flag is tested and let through only inside ppoll, so that a break
  // that comes just before the sleep still ends it.
  sigset_t breaks, old_mask;
  sigemptyset(&breaks);
  sigaddset(&breaks, SIGINT);
  sigaddset(&breaks, SIGTERM);
  sigprocmask(SIG_BLOCK, &breaks, &old_mask);
  const int64_t end = MonotonicMs() + milliseconds;
  for (int64_t left = milliseconds; left > 0 && !g_break_flag; left = end - MonotonicMs()) {
    struct timespec span = {static_cast<time_t>(left / 1000), (left % 1000) * 1000000L};
    ppoll(nullptr, 0, &span, &old_mask);
  }
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
}

}  // namespace frq
