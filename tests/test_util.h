// Helpers shared by the tests: a temporary node directory that is the current directory while
// a test runs, file helpers, and a run context on the test double.
#ifndef FRQTALLY_TESTS_TEST_UTIL_H_
#define FRQTALLY_TESTS_TEST_UTIL_H_

#include <gtest/gtest.h>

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

// Activity-log lines as a run on the test double's clock writes them: the stamp of
// FakePlatform::now as it starts ("03/08/95 09:05:07 "), the text and CR LF.
std::string Logged(const std::vector<std::string>& texts);

// The line that opens every run in the activity log.
inline constexpr char kFiringUp[] = "\xFE FRQTALLY 0.17 by Vantrel (03.08.95). Firing up.";

// The activity-log lines that close a run with `errorlevel`: "Normal shutdown" (below 254),
// the closing line and the empty line that separates runs.
std::string LoggedEnd(int errorlevel);

// Succeeds when `text` ends with `tail`; else shows both.
::testing::AssertionResult EndsWith(const std::string& text, const std::string& tail);

// A run context on a FakePlatform, for testing single steps.
struct FakeRun {
  FakePlatform platform;
  RunContext ctx{platform, {}};
};

}  // namespace frq::test

#endif  // FRQTALLY_TESTS_TEST_UTIL_H_
