// FakePlatform: recorded screen, settable clocks, recorded pauses and the run lock.
#include "platform/fake_platform.h"

namespace frq {
namespace {

// Only the first lock taken (the run's own) sets the flag; the ones a commit takes on the
// directories do not.
class FakeFileLock : public FileLock {
 public:
  FakeFileLock(bool* held, std::unique_ptr<FileLock> real) : held_(held), real_(std::move(real)) {
    if (held_ != nullptr) *held_ = true;
  }
  ~FakeFileLock() override {
    if (held_ != nullptr) *held_ = false;
  }

 private:
  bool* held_;
  std::unique_ptr<FileLock> real_;
};

}  // namespace

FakePlatform::FakePlatform()
    : FaultInjectingPlatform(&posix), screen_(kRows, std::string(kColumns, ' ')) {}

std::string FakePlatform::Row(int row) const {
  std::string text = screen_.at(static_cast<size_t>(row - 1));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void FakePlatform::Put(char c) {
  if (c == '\a') {
    ++bells;
    return;
  }
  if (c == '\n' || column_ > kColumns) {
    column_ = 1;
    if (++row_ > kRows) {
      screen_.erase(screen_.begin());
      screen_.push_back(std::string(kColumns, ' '));
      row_ = kRows;
    }
    if (c == '\n') return;
  }
  screen_[static_cast<size_t>(row_ - 1)][static_cast<size_t>(column_ - 1)] = c;
  ++column_;
}

int FakePlatform::ConsoleWrite(std::string_view bytes) {
  transcript.append(bytes);
  for (char c : bytes) Put(c);
  if (on_console_write) on_console_write();
  return 0;
}

void FakePlatform::ConsoleClear() {
  for (std::string& row : screen_) row.assign(kColumns, ' ');
  column_ = row_ = 1;
}

void FakePlatform::ConsoleMoveTo(int column, int row) {
  column_ = column;
  row_ = row;
}

std::unique_ptr<FileLock> FakePlatform::LockFile(const std::string& path, bool wait, bool* busy) {
  locked_paths.push_back(path);
  std::unique_ptr<FileLock> real = FaultInjectingPlatform::LockFile(path, wait, busy);
  if (real == nullptr) return nullptr;
  return std::make_unique<FakeFileLock>(locked_paths.size() == 1 ? &lock_held : nullptr,
                                        std::move(real));
}

}  // namespace frq
