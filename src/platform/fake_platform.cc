// FakePlatform: the run lock, recorded.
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

std::unique_ptr<FileLock> FakePlatform::Recorded(const std::string& path,
                                                 std::unique_ptr<FileLock> real) {
  locked_paths.push_back(path);
  if (real == nullptr) return nullptr;
  return std::make_unique<FakeFileLock>(locked_paths.size() == 1 ? &lock_held : nullptr,
                                        std::move(real));
}

std::unique_ptr<FileLock> FakePlatform::LockFile(const std::string& path, bool wait, bool* busy) {
  return Recorded(path, ForwardingPlatform::LockFile(path, wait, busy));
}

std::unique_ptr<FileLock> FakePlatform::LockDirectory(Directory& dir, bool wait, bool* busy) {
  return Recorded(dir.path(), ForwardingPlatform::LockDirectory(dir, wait, busy));
}

}  // namespace frq
