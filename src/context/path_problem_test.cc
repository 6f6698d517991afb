// Tests of the line that names a wrong path before a run-time error report.
#include "context/path_problem.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "platform/run_end.h"
#include "test_util.h"

namespace frq {
namespace {

// One call of PathProblem and the exact line expected from it; an empty `line` means that the
// error gets no line at all.
struct ProblemCase {
  int error;
  std::string path;
  PathKind kind;
  std::string line;
};

// Goes through each error that PathProblem words, with both kinds where the wording depends on
// them, and two errors that it leaves to the report.
TEST(PathProblemTest, NamesThePathAsWrittenAndWhatIsWrong) {
  test::TempDir dir;  // relative paths are found from an empty directory
  FakePlatform platform;
  CachingPlatform cache(platform);
  // D: stands for a directory on E:, which has no mapping; F: and G: lead to each other.
  const std::map<char, std::string> drives = {{'D', "E:\\FIDO"}, {'F', "G:"}, {'G', "f:\\"}};
  // Mapped letters are followed through one another: D: ends at the unmapped E:, while F: and G:
  // never end. C: is left out of the map, so it is unmapped itself.
  PathResolver paths(cache, drives);
  // The part shared by the lines that show a tried path; the drive lines have neither a place nor
  // a tried path.
  const std::string where = " (line 3 of FREQDIRS.LST; tried ";
  // The path stays in the line as written, backslashes and all, while the tried path has slashes
  // and no trailing one: "files\nodelst\" is tried as "/srv/fido/files/nodelst".
  const std::vector<ProblemCase> cases = {
      {kErrorPathNotFound, "files/nodelst", PathKind::kDirectory,
       "Directory not found: files/nodelst" + where + "/srv/fido/files/nodelst)"},
      {kErrorFileNotFound, "files\\nodelst\\", PathKind::kDirectory,
       "Directory not found: files\\nodelst\\" + where + "/srv/fido/files/nodelst)"},
      {kErrorPathNotFound, "NOSUCH\\LOGEVENT.DAT", PathKind::kFile,
       "Path not found: NOSUCH\\LOGEVENT.DAT" + where + "/srv/fido/NOSUCH/LOGEVENT.DAT)"},
      {kErrorFileNotFound, "T-MAIL.LOG", PathKind::kFile,
       "File not found: T-MAIL.LOG" + where + "/srv/fido/T-MAIL.LOG)"},
      {kErrorAccessDenied, "/srv/closed", PathKind::kDirectory,
       "Access denied: /srv/closed" + where + "/srv/closed)"},
      {kErrorWriteProtected, ".", PathKind::kDirectory,
       "Read-only file system: ." + where + "/srv/fido)"},
      {kErrorInvalidDrive, "c:\\files", PathKind::kDirectory,
       "Drive C: is not mapped: add a line \"DRIVE C: <dir>\" to FRQTALLY.CTL"},
      {kErrorInvalidDrive, "D:\\FILES", PathKind::kDirectory,
       "Drive E: is not mapped: add a line \"DRIVE E: <dir>\" to FRQTALLY.CTL"},
      {kErrorInvalidDrive, "f:\\FILES", PathKind::kDirectory,
       "Drive F: leads back to itself: its DRIVE lines in FRQTALLY.CTL go round"},
      // Other errors are not about the path as written: the report alone says them.
      {kErrorTooManyOpenFiles, "files", PathKind::kDirectory, ""},
      {kErrorDiskWrite, "files", PathKind::kDirectory, ""},
  };
  for (const ProblemCase& c : cases) {
    // The error number is needed to tell cases apart, as "files" comes twice.
    SCOPED_TRACE(c.path + " " + std::to_string(c.error));
    // The current directory is passed in as plain text, so the expected lines hold wherever the
    // test runs.
    EXPECT_EQ(PathProblem(paths, "/srv/fido", c.error, c.path, c.kind, "line 3 of FREQDIRS.LST"),
              c.line);
  }
}

// The existing part of the path is shown in the letter case found on disk, and the missing last
// part as the sysop wrote it.
TEST(PathProblemTest, TheLinuxPathTriedIsTheOneFoundWhateverTheLetterCase) {
  FakePlatform platform;
  CachingPlatform cache(platform);
  test::TempDir dir;
  dir.Write("Fido/Files/x", "");
  // The mapping says "fido" although the directory is "Fido", so the mapped directory too has to
  // be matched without regard to case.
  const std::map<char, std::string> drives = {{'C', dir.path() + "/fido"}};
  PathResolver paths(cache, drives);
  // "/elsewhere" must not show up in the result: a path on a mapped drive resolves to an absolute
  // one, which TriedPath returns without the current directory.
  EXPECT_EQ(PathProblem(paths, "/elsewhere", kErrorPathNotFound, "C:\\FILES\\NODELST",
                        PathKind::kDirectory, "line 2 of DIRS.LST"),
            "Directory not found: C:\\FILES\\NODELST (line 2 of DIRS.LST; tried " + dir.path() +
                "/Fido/Files/NODELST)");
}

}  // namespace
}  // namespace frq
