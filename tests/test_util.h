// Helpers shared by the tests: a temporary node directory that is the current directory while
// a test runs, file helpers, and a run context on the test double.
#ifndef FRQTALLY_TESTS_TEST_UTIL_H_
#define FRQTALLY_TESTS_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/run_context.h"
#include "platform/fake_platform.h"
#include "run/version.h"
#include "testdata/node_writer.h"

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
using testdata::CrLf;

// The texts of the activity log `log` in `dir`, one per line, without their stamps and line
// ends (the empty line that ends a run stays as an empty text).
std::vector<std::string> LogTexts(const TempDir& dir, const std::string& log = "FRQTALLY.LOG");

// Activity-log lines as a run on the test double's clock writes them: the stamp of
// FakeConsole::now as it starts ("03/08/95 09:05:07 "), the text and CR LF.
std::string Logged(const std::vector<std::string>& texts);

// The line that opens every run in the activity log.
inline const std::string kFiringUp =
    std::string("\xFE FRQTALLY ") + kVersion + " by Vantrel (03.08.95). Firing up.";

// The activity-log lines that close a run with `errorlevel`: "Normal shutdown" (below 254),
// the closing line and the empty line that separates runs.
std::string LoggedEnd(int errorlevel);

// Writes what a control file must name for a run to go through the mailer log reader to its
// normal end: an empty mailer log `log_file` and an empty directory list `dir_list`, relative to
// `dir`. Reading an empty log, a run counts nothing and writes no event info file.
void WriteEmptyLogAndDirList(const TempDir& dir, const std::string& log_file = "T-MAIL.LOG",
                             const std::string& dir_list = "FREQDIRS.LST");

// What the mailer log reader shows and logs when it reads an empty log: the storing step (which
// finds no last event to store), the report that nothing was freqed, and its closing line.
inline constexpr char kStoringLastEvent[] = "Storing last event data found in mailer`s log";
inline constexpr char kNoNewFiles[] = "No new files have been freqed.";
inline constexpr char kDoneProcessing[] = "Done processing log. Have a good freqers !";

// The console lines of an empty log's reading in plain mode, each ended with "\n". (The
// progress text of the session scan is only drawn once a line has been read.)
std::string EmptyLogPlain();

// Checks the screen rows of a run that reads the control file and then an empty log to its
// end: "Reading FRQTALLY.CTL...done." on row 5, the reader's rows, and the exit report on row 10.
void ExpectEmptyLogRunRows(const FakePlatform& platform);

// The activity-log texts of an empty log's reading, for the mailer log that the control file
// names `log_file` (as FRQTALLY.CTL upper-cases it).
std::vector<std::string> EmptyLogTexts(const std::string& log_file);

// The names of the program's own files in the directory `dir` (each begins with "FRQTY$!$"),
// sorted; a run that has ended leaves none.
std::vector<std::string> OwnFilesIn(const std::string& dir);

// Succeeds when `text` ends with `tail`; else shows both.
::testing::AssertionResult EndsWith(const std::string& text, const std::string& tail);

// The test double, recording every directory it lists and every file it opens for reading, in
// order, each under its canonical path.
class RecordingPlatform : public FakePlatform {
 public:
  int ListDirectory(const std::string& path, bool with_details,
                    std::vector<DirEntry>* entries) override;
  int OpenRead(const std::string& path, std::unique_ptr<InputFile>* file) override;
  std::vector<std::string> listed;
  std::vector<std::string> opened;
};

// A run context on a FakePlatform, for testing single steps.
struct FakeRun {
  FakePlatform platform;
  RunContext ctx{platform, platform, {}};
};

}  // namespace frq::test

#endif  // FRQTALLY_TESTS_TEST_UTIL_H_
