// FakePlatform: the test double of what a run works on. Its files are the real files of a
// test's temporary directory, reached through the POSIX platform behind a FaultInjectingPlatform
// of its own (faults()), so that any file or directory call can be made to fail; it records the
// locks taken. It is a FakeConsole as well, so that one object stands for both sides of a run:
// Main(fake, fake, args).
#ifndef FRQTALLY_PLATFORM_FAKE_PLATFORM_H_
#define FRQTALLY_PLATFORM_FAKE_PLATFORM_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/fake_console.h"
#include "platform/fault_injecting_platform.h"
#include "platform/forwarding_platform.h"
#include "platform/posix_platform.h"

namespace frq {

// The files behind the fake: a base of FakePlatform, so that they are made before the
// forwarding layer that hands every call to the fault layer.
struct FakeFiles {
  PosixPlatform disk;
  FaultInjectingPlatform fault_layer{&disk};
};

class FakePlatform : private FakeFiles, public ForwardingPlatform, public FakeConsole {
 public:
  // (Handed on as a Platform: as a ForwardingPlatform it would be taken for one to copy.)
  FakePlatform() : ForwardingPlatform(static_cast<Platform&>(fault_layer)) {}

  // The fault layer in front of the files: the calls to fail, and the count of calls.
  FaultInjectingPlatform& faults() { return fault_layer; }

  // The locks (real ones): every path locked, and whether the first lock, the run's, is held
  // now.
  std::vector<std::string> locked_paths;
  bool lock_held = false;

  std::unique_ptr<FileLock> LockFile(const std::string& path, bool wait, bool* busy) override;
  std::unique_ptr<FileLock> LockDirectory(Directory& dir, bool wait, bool* busy) override;

 private:
  // A lock of `path` that `real` holds, recorded.
  std::unique_ptr<FileLock> Recorded(const std::string& path, std::unique_ptr<FileLock> real);
};

}  // namespace frq

#endif  // FRQTALLY_PLATFORM_FAKE_PLATFORM_H_
