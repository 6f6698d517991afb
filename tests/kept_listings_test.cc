// What a run keeps of its directories: at every file operation of a whole run the kept view of
// every listed directory (names, kinds, sizes and times) is what the disk holds, so wildcard
// requests for the files the run itself writes (FILES.BAK, the temporary file) match as they
// would on the disk; and a run lists each directory once, however many spellings and requests
// lead to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "maillog/read_log.h"
#include "platform/dir_listing.h"
#include "run/read_ctl.h"
#include "run/run.h"
#include "test_util.h"

namespace frq::test {
namespace {

namespace fs = std::filesystem;

std::string Filler(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "F%03d.ZIP", number);
  return name;
}

std::string At(int session, const std::string& text) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "01/01 %02d:%02d:00 ", session / 60, session % 60);
  return stamp + text + "\r\n";
}

// Sessions that each request FILES.* and FRQTY* and a file of their own, and are sent FILES.BAK,
// FRQTY$!$.TMP and that file. The 149 distinct names of the first 149 sessions fill the tally,
// so that a pass comes between the sessions, and the last one at the end.
constexpr int kSessions = 200;

std::string MailerLog() {
  std::string log = At(0, "T-Mail started");
  for (int s = 1; s <= kSessions; ++s) {
    log += At(s, "Incoming call, CONNECT 33600/ARQ/V34");
    for (const std::string& name : {std::string("FILES.*"), std::string("FRQTY*"), Filler(s)}) {
      log += At(s, "Requesting " + name);
    }
    for (const std::string& name :
         {std::string("FILES.BAK"), std::string("FRQTY$!$.TMP"), Filler(s)}) {
      log += At(s, "ZS " + name + " 100 OK: 2400 cps");
    }
    log += At(s, "\xFE End of call, 5 s");
  }
  return log;
}

// Two directories, the second spelled in the list in other case than on the disk.
void WriteNode(const TempDir& dir, const std::vector<std::string>& dir_list) {
  dir.Write("FRQTALLY.CTL", CrLf({"LOGFILE T-MAIL.LOG", "FREQDIRSLIST DIRS.LST",
                                  "EVENTINFOFILE LOGEVENT.DAT", "FREQSINFOTOLOG NO"}));
  dir.Write("DIRS.LST", CrLf(dir_list));
  dir.Write("T-MAIL.LOG", MailerLog());
  std::vector<std::string> area1 = {"FILES.BAK [000] the backup", "FRQTY$!$.TMP [000] the temp"};
  for (int s = 1; s <= kSessions; ++s) area1.push_back(Filler(s) + " [000] a file");
  dir.Write("AREA1/FILES.BBS", CrLf(area1));
  dir.Write("AREA1/README.TXT", "a file that stays");
  dir.Write("area2/FILES.BBS", CrLf({"FILES.BAK [000] the backup"}));
}

// The counter of `name` in the list `list`.
std::string CounterOf(const std::string& list, const std::string& name) {
  size_t at = list.find(name + " [");
  return at == std::string::npos ? "<none>" : list.substr(at + name.size() + 1, 5);
}

// What the disk itself holds in `linux_dir`, in the order of a search.
std::vector<DirEntry> OnDisk(const std::string& linux_dir) {
  PosixPlatform disk;
  std::vector<DirEntry> entries;
  disk.ListDirectory(linux_dir, true, &entries);
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return SearchOrder()(a.name, b.name); });
  return entries;
}

// Compares the run's search of `dos_dir` with the disk, names alone and with details.
void ExpectSameAsDisk(RunContext& ctx, const std::string& dos_dir, const std::string& linux_dir,
                      const std::string& when) {
  std::vector<DirEntry> disk = OnDisk(linux_dir);
  std::vector<DirEntry> names = ctx.paths.Search(dos_dir + "*", false);
  std::vector<DirEntry> details = ctx.paths.Search(dos_dir + "*", true);
  ASSERT_EQ(names.size(), disk.size()) << when << " in " << linux_dir;
  ASSERT_EQ(details.size(), disk.size()) << when << " in " << linux_dir;
  for (size_t i = 0; i < disk.size(); ++i) {
    EXPECT_EQ(names[i].name, disk[i].name) << when;
    EXPECT_EQ(details[i].name, disk[i].name) << when;
    EXPECT_EQ(details[i].is_directory, disk[i].is_directory) << when << " " << disk[i].name;
    EXPECT_EQ(details[i].is_regular, disk[i].is_regular) << when << " " << disk[i].name;
    EXPECT_EQ(details[i].size, disk[i].size) << when << " " << disk[i].name;
    // The directory above the node is other programs' to change.
    if (linux_dir == "." && disk[i].name == "..") continue;
    EXPECT_EQ(details[i].mtime_ns, disk[i].mtime_ns) << when << " " << disk[i].name;
  }
}

// For each expansion of a request: whether a directory searched for it held `file` then.
struct ExpansionsSeeing {
  std::string request, file;
  std::vector<bool> saw;
  int Count() const { return static_cast<int>(std::count(saw.begin(), saw.end(), true)); }
};

TEST(KeptListingsTest, AtEveryOperationOfARunTheKeptViewIsTheDisk) {
  TempDir dir;
  WriteNode(dir, {"AREA1", "AREA2\\   the other area"});
  FakeRun run;
  ASSERT_TRUE(run.ctx.log.Open(kActivityLogName));
  int operations = 0;
  bool checking = false;  // the check's own queries are not checked
  run.platform.faults().on_operation = [&](FakeOp op, const std::string& path) {
    if (checking || IsQuery(op)) return;
    checking = true;
    std::string when = "before operation " + std::to_string(++operations) + " (kind " +
                       std::to_string(static_cast<int>(op)) + ") on " + path;
    ExpectSameAsDisk(run.ctx, "AREA1\\", "AREA1", when);
    ExpectSameAsDisk(run.ctx, "AREA2\\", "area2", when);
    ExpectSameAsDisk(run.ctx, "", ".", when);
    checking = false;
  };
  // Whether a search for the requests found the run's own files, as the disk held them when
  // each search was made.
  std::vector<ExpansionsSeeing> seeing = {{"FILES.*", "FILES.BAK", {}},
                                          {"FRQTY*", "FRQTY$!$.TMP", {}}};
  // The searches of a session are shown together, after them and before the run does
  // anything else: the lines of each console write are looked at as the disk stands then.
  size_t seen = 0;
  run.platform.on_console_write = [&] {
    std::istringstream written(run.platform.transcript.substr(seen));
    seen = run.platform.transcript.size();
    for (std::string line; std::getline(written, line);) {
      line.erase(line.find_last_not_of(' ') + 1);
      for (ExpansionsSeeing& expansions : seeing) {
        if (line == "Wildcards freq found: " + expansions.request + ". Searching files...") {
          expansions.saw.push_back(false);
        }
        for (const std::string area : {"AREA1", "area2"}) {
          if (line == "Processing " + UpperCase(area) + "\\" + expansions.request &&
              fs::exists(area + "/" + expansions.file)) {
            expansions.saw.back() = true;
          }
        }
      }
    }
  };
  ReadCtl(run.ctx);
  ReadLog(run.ctx);
  run.platform.faults().on_operation = nullptr;
  run.ctx.log.Close();

  ASSERT_EQ(seeing[0].saw.size(), static_cast<size_t>(kSessions));
  EXPECT_GT(operations, 0);
  // A delivery counts where its name stood in the session's expanded requests.
  const std::string area1 = dir.Read("AREA1/FILES.BBS");
  char expected[8];
  for (const ExpansionsSeeing& expansions : seeing) {
    SCOPED_TRACE(expansions.request);
    std::snprintf(expected, sizeof expected, "[%03d]", expansions.Count());
    EXPECT_EQ(CounterOf(area1, expansions.file), expected);
  }
  EXPECT_EQ(CounterOf(dir.Read("area2/FILES.BBS"), "FILES.BAK"), CounterOf(area1, "FILES.BAK"));
  EXPECT_EQ(CounterOf(area1, Filler(kSessions)), "[001]");
}

TEST(KeptListingsTest, ARunListsEachDirectoryOnceWhateverSpellingsAndRequestsLeadToIt) {
  TempDir dir;
  WriteNode(dir, {"AREA1", "area1\\", "Area2", "AREA2\\"});
  RecordingPlatform platform;
  EXPECT_EQ(Main(platform, platform, {}), 0);
  // Two passes wrote in both directories; the run's own files were added to what it kept.
  EXPECT_NE(dir.Read("AREA1/FILES.BAK"), "<missing>");
  const std::string root = fs::weakly_canonical(dir.path()).string();
  std::map<std::string, int> listed;
  for (const std::string& path : platform.listed) ++listed[path];
  EXPECT_EQ(listed,
            (std::map<std::string, int>{{root, 1}, {root + "/AREA1", 1}, {root + "/area2", 1}}));
}

}  // namespace
}  // namespace frq::test
