// Helpers shared by the tests: a temporary node directory that is the current directory while
// a test runs, file helpers, and a run context on the test double.
#ifndef FRQTALLY_TESTS_TEST_UTIL_H_
#define FRQTALLY_TESTS_TEST_UTIL_H_

#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "run/run_context.h"

namespace frq::test {

// A fresh temporary directory, made the current directory for the object's lifetime; removed
// with everything in it afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Writes `content` to `name` (relative to the directory), making parent directories.
  void Write(const std::string& name, const std::string& content) const;
  // The content of `name`; "<missing>" when it does not exist.
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
  std::string old_cwd_;
};

// Writes and reads files by path.
void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);

// Lines joined with CR LF, each line ended.
std::string CrLf(const std::vector<std::string>& lines);

// A run context on a FakePlatform, for testing single steps.
struct FakeRun {
  FakePlatform platform;
  RunContext ctx{platform, {}};
};

}  // namespace frq::test

#endif  // FRQTALLY_TESTS_TEST_UTIL_H_
