// The real program on nodes at the edges of what a system allows: paths longer than
// the system takes in one call, a FILES.BBS that links to another file system, and more listed
// directories than the process may hold open files.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "process_util.h"
#include "test_util.h"

namespace frq::test {
namespace {

namespace fs = std::filesystem;

// A mailer log of one session that requests `requested` and gets every file of `names`.
std::string SessionSending(const std::vector<std::string>& names,
                           const std::vector<std::string>& requested = {}) {
  std::vector<std::string> lines = {"01/01 10:00:00 Incoming call, CONNECT 33600/ARQ/V34"};
  for (const std::string& name : requested.empty() ? names : requested) {
    lines.push_back("01/01 10:00:01 Requesting " + name);
  }
  for (const std::string& name : names) {
    lines.push_back("01/01 10:00:02 ZS " + name + " 1000 OK: 2400 cps");
  }
  lines.push_back("01/01 10:00:03 \xFE End of call, 3 s");
  return CrLf(lines);
}

// A node in `dir` whose control file names the log `log` and the directory list DIRS.LST with
// `listed`, one directory a line.
void WriteNode(const TempDir& dir, const std::string& log, const std::vector<std::string>& listed) {
  dir.Write("FRQTALLY.CTL", CrLf({"LOGFILE " + log, "FREQDIRSLIST DIRS.LST"}));
  dir.Write("DIRS.LST", CrLf(listed));
  dir.Write("LOGEVENT.DAT", "101 0");
}

int RunNode(const TempDir& dir, std::string* console = nullptr, long open_files = -1,
            long open_files_hard = -1) {
  BinaryOptions run;
  run.dir = dir.path();
  run.output = dir.path() + ".out";
  run.open_files = open_files;
  run.open_files_hard = open_files_hard;
  int level = RunBinary(run);
  if (console != nullptr) *console = ReadFile(run.output);
  fs::remove(run.output);
  return level;
}

// The components of `path`, separated by "/".
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  for (size_t start = 0; start <= path.size();) {
    size_t end = std::min(path.find('/', start), path.size());
    parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Calls `then` inside the directory `deep` (relative, of any length), which it enters a
// component at a time, as no single call takes the whole path; makes it first with `make`.
template <typename F>
auto InDeep(const std::string& deep, F then, bool make = false) {
  const fs::path back = fs::current_path();
  for (const std::string& part : Components(deep)) {
    if (make) fs::create_directory(part);
    fs::current_path(part);
  }
  auto result = then();
  fs::current_path(back);
  return result;
}

TEST(LimitsTest, PathsOfAnyLengthWork) {
  TempDir dir;
  // 25 directories of 200 characters: more than 5,000 characters, beyond PATH_MAX.
  std::string deep;
  for (int level = 0; level < 25; ++level) {
    deep += (level > 0 ? "/" : "") + std::string(200, static_cast<char>('a' + level));
  }
  ASSERT_GT(deep.size(), 5000u);
  InDeep(
      deep,
      [] {
        WriteFile("FILES.BBS", "UTIL1.ZIP [004] one\r\nUTIL2.ZIP [000] two\r\n");
        WriteFile("UTIL2.ZIP", "2");
        WriteFile("T-MAIL.LOG",
                  SessionSending({"UTIL1.ZIP", "UTIL2.ZIP"}, {"UTIL1.ZIP", "UTIL?.ZIP"}));
        return 0;
      },
      true);
  // The mailer log and the listed directory both lie there; the wildcard request lists it.
  WriteNode(dir, deep + "/T-MAIL.LOG", {deep});
  std::string console;
  EXPECT_EQ(RunNode(dir, &console), 0) << console;
  EXPECT_EQ(InDeep(deep, [] { return ReadFile("FILES.BBS"); }),
            "UTIL1.ZIP [005] one\r\nUTIL2.ZIP [001] two\r\n");
  EXPECT_EQ(InDeep(deep, [] { return ReadFile("FILES.BAK"); }),
            "UTIL1.ZIP [004] one\r\nUTIL2.ZIP [000] two\r\n");
  EXPECT_EQ(InDeep(deep, [] { return OwnFilesIn("."); }), std::vector<std::string>{});
  // And so does a node directory of that length, given with -C.
  BinaryOptions check;
  check.dir = dir.path();
  check.args = {"-C", deep, "--check"};
  InDeep(deep, [] {
    WriteFile("FRQTALLY.CTL", CrLf({"LOGFILE T-MAIL.LOG", "FREQDIRSLIST DIRS.LST"}));
    WriteFile("DIRS.LST", CrLf({"."}));
    return 0;
  });
  EXPECT_EQ(RunBinary(check), 0);
}

// The list is made beside the file a FILES.BBS links to, on that file's file system, and
// renamed over it there; FILES.BAK stays beside the link.
TEST(LimitsTest, AListLinkedToAnotherFileSystemIsUpdated) {
  TempDir dir;
  const std::string other = "/dev/shm/frqtally-test-" + std::to_string(getpid());
  struct stat here, there;
  if (stat("/dev/shm", &there) != 0 || stat(dir.path().c_str(), &here) != 0 ||
      here.st_dev == there.st_dev || !fs::create_directory(other)) {
    GTEST_SKIP() << "no writable /dev/shm on another file system than " << dir.path();
  }
  WriteFile(other + "/AREA.BBS", "UTIL1.ZIP [004] one\r\n");
  dir.Write("files/UTIL1.ZIP", "1");
  fs::create_symlink(other + "/AREA.BBS", dir.path() + "/files/FILES.BBS");
  dir.Write("T-MAIL.LOG", SessionSending({"UTIL1.ZIP"}));
  WriteNode(dir, "T-MAIL.LOG", {"files"});
  std::string console;
  EXPECT_EQ(RunNode(dir, &console), 0) << console;
  EXPECT_EQ(ReadFile(other + "/AREA.BBS"), "UTIL1.ZIP [005] one\r\n");
  EXPECT_TRUE(fs::is_symlink(dir.path() + "/files/FILES.BBS"));
  EXPECT_EQ(dir.Read("files/FILES.BAK"), "UTIL1.ZIP [004] one\r\n");
  EXPECT_EQ(OwnFilesIn(other), std::vector<std::string>{});
  EXPECT_EQ(OwnFilesIn(dir.path() + "/files"), std::vector<std::string>{});
  EXPECT_EQ(console.find("Cannot"), std::string::npos) << console;
  fs::remove_all(other);
}

struct OpenFilesCase {
  const char* why;
  int delivered;     // how many of the lists get a delivery
  long soft_limit;   // the open-file limit the run starts with
  bool hard_raised;  // the hard limit is the test's own (else the same as the soft one)
};

// A commit holds a lock on the directory of every list it changes: a node of more directories
// than the process may hold files open runs, because only changed lists are locked and the
// limit is raised to the hard limit first.
TEST(LimitsTest, MoreDirectoriesThanOpenFiles) {
  struct rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_max < 1024) GTEST_SKIP() << "a hard limit of open files below 1024";
  constexpr int kAreas = 300;
  const std::vector<OpenFilesCase> cases = {
      {"few lists change, the hard limit low", 5, 64, false},
      {"every list changes, the hard limit high", kAreas, 64, true},
      // One descriptor for each directory the commit locks, and a few more.
      {"every list changes, a few more open files than directories", kAreas, kAreas + 40, false},
  };
  for (const OpenFilesCase& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    std::vector<std::string> listed, sent;
    for (int i = 0; i < kAreas; ++i) {
      char area[16];
      std::snprintf(area, sizeof area, "A%04d", i);
      listed.push_back(area);
      dir.Write(std::string(area) + "/FILES.BBS", std::string(area) + ".ZIP [000] x\r\n");
      if (i < c.delivered) sent.push_back(std::string(area) + ".ZIP");
    }
    dir.Write("T-MAIL.LOG", SessionSending(sent));
    WriteNode(dir, "T-MAIL.LOG", listed);
    std::string console;
    EXPECT_EQ(RunNode(dir, &console, c.soft_limit,
                      c.hard_raised ? static_cast<long>(limit.rlim_max) : c.soft_limit),
              0)
        << console;
    for (int i = 0; i < kAreas; ++i) {
      const std::string& area = listed[static_cast<size_t>(i)];
      EXPECT_EQ(dir.Read(area + "/FILES.BBS"),
                area + (i < c.delivered ? ".ZIP [001] x\r\n" : ".ZIP [000] x\r\n"));
    }
  }
}

}  // namespace
}  // namespace frq::test
