// FakePlatform: recorded screen, settable clocks, recorded pauses and injected file faults.
#include "platform/fake_platform.h"

namespace frq {
namespace {

FileOp KindOf(FakeOp op) {
  switch (op) {
    case FakeOp::kRead: return FileOp::kRead;
    case FakeOp::kWrite:
    case FakeOp::kClose:
    case FakeOp::kSync: return FileOp::kWrite;
    case FakeOp::kOpen:
    case FakeOp::kCreate: return FileOp::kOpen;
    default: return FileOp::kOther;
  }
}

class FakeInputFile : public InputFile {
 public:
  FakeInputFile(FakePlatform& fake, std::string path, std::unique_ptr<InputFile> real)
      : fake_(fake), path_(std::move(path)), real_(std::move(real)) {}
  long Read(char* buffer, size_t size, int* error) override {
    if ((*error = fake_.Injected(FakeOp::kRead, path_)) != 0) return -1;
    return real_->Read(buffer, size, error);
  }
  FileInfo Info() const override { return real_->Info(); }
  int InfoNow(FileInfo* info) override { return real_->InfoNow(info); }
  int Seek(uint64_t offset) override { return real_->Seek(offset); }

 private:
  FakePlatform& fake_;
  std::string path_;
  std::unique_ptr<InputFile> real_;
};

class FakeOutputFile : public OutputFile {
 public:
  FakeOutputFile(FakePlatform& fake, std::string path, std::unique_ptr<OutputFile> real)
      : fake_(fake), path_(std::move(path)), real_(std::move(real)) {}
  int Write(std::string_view data) override {
    int error = fake_.Injected(FakeOp::kWrite, path_);
    return error != 0 ? error : real_->Write(data);
  }
  int Sync() override {
    int error = fake_.Injected(FakeOp::kSync, path_);
    return error != 0 ? error : real_->Sync();
  }
  int Close() override {
    int error = fake_.Injected(FakeOp::kClose, path_);
    int real_error = real_->Close();
    return error != 0 ? error : real_error;
  }
  int SetOwner(uint32_t owner, uint32_t group) override { return real_->SetOwner(owner, group); }

 private:
  FakePlatform& fake_;
  std::string path_;
  std::unique_ptr<OutputFile> real_;
};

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

FakePlatform::FakePlatform() : screen_(kRows, std::string(kColumns, ' ')) {}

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

void FakePlatform::FailNth(int nth, int err) {
  fail_nth_ = operations_ + nth;
  fail_nth_errno_ = err;
}

void FakePlatform::FailOn(FakeOp op, std::string path_part, int err) {
  path_faults_.push_back(PathFault{op, std::move(path_part), err});
}

int FakePlatform::Injected(FakeOp op, const std::string& path) {
  ++operations_;
  if (on_operation) on_operation(op, path);
  if (operations_ == fail_nth_) return ErrorFromErrno(fail_nth_errno_, KindOf(op));
  for (const PathFault& fault : path_faults_) {
    if (fault.op == op && path.find(fault.path_part) != std::string::npos)
      return ErrorFromErrno(fault.err, KindOf(op));
  }
  return 0;
}

int FakePlatform::OpenRead(const std::string& path, std::unique_ptr<InputFile>* file) {
  if (int error = Injected(FakeOp::kOpen, path)) return error;
  std::unique_ptr<InputFile> real;
  if (int error = PosixPlatform::OpenRead(path, &real)) return error;
  *file = std::make_unique<FakeInputFile>(*this, path, std::move(real));
  return 0;
}

int FakePlatform::Create(const std::string& path, uint32_t mode,
                         std::unique_ptr<OutputFile>* file) {
  if (int error = Injected(FakeOp::kCreate, path)) return error;
  std::unique_ptr<OutputFile> real;
  if (int error = PosixPlatform::Create(path, mode, &real)) return error;
  *file = std::make_unique<FakeOutputFile>(*this, path, std::move(real));
  return 0;
}

int FakePlatform::OpenAppend(const std::string& path, std::unique_ptr<OutputFile>* file) {
  if (int error = Injected(FakeOp::kOpen, path)) return error;
  std::unique_ptr<OutputFile> real;
  if (int error = PosixPlatform::OpenAppend(path, &real)) return error;
  *file = std::make_unique<FakeOutputFile>(*this, path, std::move(real));
  return 0;
}

int FakePlatform::Rename(const std::string& from, const std::string& to) {
  if (int error = Injected(FakeOp::kRename, to)) return error;
  return PosixPlatform::Rename(from, to);
}

int FakePlatform::Remove(const std::string& path) {
  if (int error = Injected(FakeOp::kDelete, path)) return error;
  return PosixPlatform::Remove(path);
}

int FakePlatform::Link(const std::string& from, const std::string& to) {
  if (int error = Injected(FakeOp::kLink, to)) return error;
  return PosixPlatform::Link(from, to);
}

int FakePlatform::SyncDirectory(const std::string& path) {
  if (int error = Injected(FakeOp::kSync, path)) return error;
  return PosixPlatform::SyncDirectory(path);
}

std::unique_ptr<FileLock> FakePlatform::LockFile(const std::string& path, bool wait,
                                                 bool* busy) {
  locked_paths.push_back(path);
  std::unique_ptr<FileLock> real = PosixPlatform::LockFile(path, wait, busy);
  if (real == nullptr) return nullptr;
  return std::make_unique<FakeFileLock>(locked_paths.size() == 1 ? &lock_held : nullptr,
                                        std::move(real));
}

}  // namespace frq
