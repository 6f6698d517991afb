// Another program writing a FILES.BBS during the run (a file-echo processor adding a new file's
// line, say): at the commit, a list that only grew gets the added lines, one otherwise changed
// gets the run's passes again on what it holds now, so that no line of the other program and
// no count is lost; a list that keeps changing is left, after a few tries, as the other program
// made it, and so is one changed after the commit's last check.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

#include "fault_node.h"
#include "filelist/transaction.h"
#include "process_util.h"
#include "run/run.h"
#include "stopped_run.h"
#include "test_util.h"

namespace frq::test {
namespace {

namespace fs = std::filesystem;

void Append(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << text;
}

// Whether `path` is the file `name` of directory `area`, or, for a `name` that begins with a
// dot, one of the run's own files there of that kind (".NEW": a new list being written).
bool Is(const std::string& path, const std::string& area, const std::string& name) {
  fs::path p(path);
  if (p.parent_path().filename() != area) return false;
  std::string file = p.filename().string();
  if (name[0] != '.') return file == name;
  return file.rfind("FRQTY$!$.", 0) == 0 && file.ends_with(name);
}

class ConcurrentWriterTest : public ::testing::Test {
 protected:
  const CleanRun& clean_ = SharedCleanRun();

  // Runs the node in `dir` once more, with nobody else writing: the list of `area`, which
  // holds `before`, gets the counts it could not take, once (`after`), with `before` as its
  // FILES.BAK, and nothing is owed any more.
  void ExpectKeptCountsArrive(TempDir& dir, const std::string& area, const std::string& before,
                              const std::string& after) {
    ASSERT_EQ(dir.Read(area + "/FILES.BBS"), before);
    FakePlatform next;
    EXPECT_EQ(Main(next, next, {}), 0) << next.transcript;
    EXPECT_NE(next.transcript.find("Applied the counts kept for 1 list by an earlier run\n"),
              std::string::npos)
        << next.transcript;
    EXPECT_EQ(dir.Read(area + "/FILES.BBS"), after);
    EXPECT_EQ(dir.Read(area + "/FILES.BAK"), before);
    EXPECT_EQ(dir.Read("LOGEVENT.DAT"), clean_.event_info_after_next);
    EXPECT_FALSE(dir.Exists("LOGEVENT.DAT.owed"));
    ExpectOnlyNodeFiles(dir);
  }
};

TEST_F(ConcurrentWriterTest, LinesAddedDuringTheRewriteAreKept) {
  const CleanRun& clean = clean_;
  TempDir dir;
  WriteFaultNode(dir.path());
  const std::string first = "NEWFILE1.ZIP [000] Added during the first pass\r\n";
  const std::string later = "NEWFILE2.ZIP [000] Added during the second pass\r\n";
  FakePlatform fake;
  int area2_passes = 0;
  bool first_added = false, later_added = false;
  // The other program writes just when the first new list is being written, and when the
  // second pass comes to the directory.
  fake.faults().on_operation = [&](FakeOp op, const std::string& path) {
    if (op == FakeOp::kRename && Is(path, "area2", ".BBS")) ++area2_passes;
    if (!first_added && op == FakeOp::kWrite && Is(path, "AREA1", ".NEW")) {
      Append(dir.path() + "/AREA1/FILES.BBS", first);
      first_added = true;
    }
    if (!later_added && area2_passes == 1 && op == FakeOp::kOpenDirectory &&
        fs::path(path).filename() == "area2") {
      Append(dir.path() + "/area2/FILES.BBS", later);
      later_added = true;
    }
  };
  ASSERT_EQ(Main(fake, fake, {}), 0) << fake.transcript;
  ASSERT_TRUE(first_added && later_added);
  // Every count of the run, and the other program's line.
  EXPECT_EQ(dir.Read("AREA1/FILES.BBS"), clean.lists[0].back() + first);
  EXPECT_EQ(dir.Read("area2/FILES.BBS"), clean.lists[1].back() + later);
  EXPECT_EQ(dir.Read("AREA3/FILES.BBS"), clean.lists[2].back());
  // FILES.BAK holds the list as it was when the commit replaced it.
  EXPECT_EQ(dir.Read("AREA1/FILES.BAK"), clean.lists[0].front() + first);
  EXPECT_EQ(dir.Read("area2/FILES.BAK"), clean.lists[1].front() + later);
  EXPECT_EQ(OwnFilesIn(dir.path() + "/AREA1"), std::vector<std::string>{});
  EXPECT_EQ(OwnFilesIn(dir.path() + "/area2"), std::vector<std::string>{});
  EXPECT_EQ(fake.transcript.find("Cannot update"), std::string::npos);
}

TEST_F(ConcurrentWriterTest, LineAddedBetweenTheCheckAndTheRenameIsCarriedOver) {
  const CleanRun& clean = clean_;
  TempDir dir;
  WriteFaultNode(dir.path());
  const std::string late = "LATE.ZIP     [000] Added as the new list took its place\r\n";
  FakePlatform fake;
  bool added = false;
  fake.faults().on_operation = [&](FakeOp op, const std::string& path) {
    if (added || op != FakeOp::kRename || !Is(path, "AREA1", "FILES.BBS")) return;
    Append(dir.path() + "/AREA1/FILES.BBS", late);  // still the old list
    added = true;
  };
  ASSERT_EQ(Main(fake, fake, {}), 0) << fake.transcript;
  ASSERT_TRUE(added);
  EXPECT_EQ(dir.Read("AREA1/FILES.BBS"), clean.lists[0].back() + late);
  // FILES.BAK is a copy of the list as the commit checked it, before the line came.
  EXPECT_EQ(dir.Read("AREA1/FILES.BAK"), clean.lists[0].front());
}

// The same line, with the run stopped after the rename, before or while it carries the line
// over: the old list stands under the run's own name until then, and the next run carries over
// what the new list does not hold yet, once.
TEST_F(ConcurrentWriterTest, LineAddedBeforeTheRenameOutlivesARunStoppedAfterIt) {
  const CleanRun& clean = clean_;
  const std::string late = "LATE.ZIP     [000] Added as the new list took its place\r\n";
  struct Stop {
    const char* what;
    FakeOp op;
    const char* path_part;
  };
  const std::vector<Stop> stops = {
      {"the directory's sync after the rename fails", FakeOp::kSync, "AREA1"},
      {"the carry-over cannot open the new list", FakeOp::kOpen, "AREA1/FILES.BBS"},
      {"the carry-over is written, its close fails", FakeOp::kClose, "AREA1/FILES.BBS"},
  };
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.what);
    TempDir dir;
    WriteFaultNode(dir.path());
    {
      FakePlatform fake;
      bool added = false;
      fake.faults().on_operation = [&](FakeOp op, const std::string& path) {
        if (added || op != FakeOp::kRename || !Is(path, "AREA1", "FILES.BBS")) return;
        Append(dir.path() + "/AREA1/FILES.BBS", late);  // still the old list
        fake.faults().FailOn(stop.op, stop.path_part, EIO);
        added = true;
      };
      ASSERT_EQ(Main(fake, fake, {}), 254) << fake.transcript;
      ASSERT_TRUE(added);
    }
    FakePlatform next;
    ASSERT_EQ(Main(next, next, {}), 0) << next.transcript;
    EXPECT_TRUE(dir.Read("AREA1/FILES.BBS") == clean.lists[0].back() + late);
    EXPECT_TRUE(dir.Read("area2/FILES.BBS") == clean.lists[1].back());
    EXPECT_EQ(OwnFilesIn(dir.path() + "/AREA1"), std::vector<std::string>{});
  }
}

TEST_F(ConcurrentWriterTest, ListReplacedWithTheSameSizeAndTimeIsReadAgain) {
  const CleanRun& clean = clean_;
  TempDir dir;
  WriteFaultNode(dir.path());
  auto edit = [](std::string list) {
    size_t at = list.find("Description of file 7");
    list.replace(at, 11, "DESCRIPTION");
    return list;
  };
  FakePlatform fake;
  bool replaced = false;
  fake.faults().on_operation = [&](FakeOp op, const std::string& path) {
    if (replaced || op != FakeOp::kWrite || !Is(path, "AREA3", ".NEW")) return;
    // A tool that writes its own copy and renames it over the list; only the file's identity
    // tells the lists apart.
    std::string list = dir.path() + "/AREA3/FILES.BBS";
    WriteFile(list + ".new", edit(ReadFile(list)));
    fs::last_write_time(list + ".new", fs::last_write_time(list));
    fs::rename(list + ".new", list);
    replaced = true;
  };
  ASSERT_EQ(Main(fake, fake, {}), 0) << fake.transcript;
  ASSERT_TRUE(replaced);
  EXPECT_EQ(dir.Read("AREA3/FILES.BBS"), edit(clean.lists[2].back()));
  EXPECT_EQ(dir.Read("AREA3/FILES.BAK"), edit(clean.lists[2].front()));
}

TEST_F(ConcurrentWriterTest, ListThatKeepsChangingIsLeftAsTheOtherProgramMadeIt) {
  const CleanRun& clean = clean_;
  TempDir dir;
  WriteFaultNode(dir.path());
  FakePlatform fake;
  std::string added;
  int tries = 0;
  // Whenever a new list of the first directory is written, the other program replaces the
  // list with one more line at its start (a list that only grew would just get the lines added).
  fake.faults().on_operation = [&](FakeOp op, const std::string& path) {
    if (op != FakeOp::kWrite || !Is(path, "AREA1", ".NEW")) return;
    std::string line = "NEW" + std::to_string(++tries) + ".ZIP [000] Added again\r\n";
    std::string list = dir.path() + "/AREA1/FILES.BBS";
    WriteFile(list + ".new", line + ReadFile(list));
    fs::rename(list + ".new", list);
    added = line + added;
  };
  ASSERT_EQ(Main(fake, fake, {}), 1) << fake.transcript;  // its counts are kept
  // The first pass's new list (the later passes work on it in memory), the commit's writing
  // out of the list kept in memory, then a few tries at the commit.
  EXPECT_EQ(tries, 1 + 1 + 3);
  EXPECT_EQ(dir.Read("AREA1/FILES.BBS"), added + clean.lists[0].front());
  EXPECT_FALSE(dir.Exists("AREA1/FILES.BAK"));
  EXPECT_EQ(OwnFilesIn(dir.path() + "/AREA1"), std::vector<std::string>{});
  EXPECT_NE(fake.transcript.find(
                "\aCannot update AREA1\\FILES.BBS ! Another program kept changing it.\n"),
            std::string::npos)
      << fake.transcript;
  EXPECT_NE(dir.Read("FRQTALLY.LOG")
                .find("Cannot update AREA1\\FILES.BBS: another program kept changing it\r\n"),
            std::string::npos);
  // The other directories are rewritten as always, and the event moves on.
  EXPECT_EQ(dir.Read("area2/FILES.BBS"), clean.lists[1].back());
  EXPECT_EQ(dir.Read("AREA3/FILES.BBS"), clean.lists[2].back());
  EXPECT_EQ(dir.Read("LOGEVENT.DAT"), clean.event_info_after);
  // The next run brings the list its counts, once, on what the other program made of it.
  ExpectKeptCountsArrive(dir, "AREA1", added + clean.lists[0].front(),
                         added + clean.lists[0].back());
}

// The other program rewrites a list after the commit has checked it and its record is in place,
// before the new list is renamed over it: that list is left as the other program made it, and
// reported; the other lists and the event info file are stored, and the summary says that one
// list keeps the run's counts for the next run.
TEST_F(ConcurrentWriterTest, ListChangedAfterTheCheckIsLeftAndReported) {
  const CleanRun& clean = clean_;
  TempDir dir;
  WriteFaultNode(dir.path());
  const std::string edited = "Files of area 2, sorted anew";
  FakePlatform fake;
  bool replaced = false;
  fake.faults().on_operation = [&](FakeOp op, const std::string& path) {
    if (replaced || op != FakeOp::kRename || !path.ends_with(".commit")) return;
    std::string list = dir.path() + "/area2/FILES.BBS";
    WriteFile(list + ".new", edited + ReadFile(list).substr(15));
    fs::rename(list + ".new", list);
    replaced = true;
  };
  ASSERT_EQ(Main(fake, fake, {}), 1) << fake.transcript;  // its counts are kept
  ASSERT_TRUE(replaced);
  EXPECT_EQ(dir.Read("area2/FILES.BBS"), edited + clean.lists[1].front().substr(15));
  EXPECT_EQ(dir.Read("area2/FILES.BAK"), kOlderBackup);
  EXPECT_EQ(dir.Read("AREA1/FILES.BBS"), clean.lists[0].back());
  EXPECT_EQ(dir.Read("AREA3/FILES.BBS"), clean.lists[2].back());
  EXPECT_EQ(dir.Read("LOGEVENT.DAT"), clean.event_info_after);
  EXPECT_EQ(OwnFilesIn(dir.path() + "/area2"), std::vector<std::string>{});
  EXPECT_FALSE(dir.Exists("LOGEVENT.DAT.commit"));
  const std::string lost = "1 list could not be updated: their counts are kept for the next run";
  EXPECT_NE(fake.transcript.find("\aCannot update area2\\FILES.BBS ! Another program changed it "
                                 "during the update.\n"),
            std::string::npos)
      << fake.transcript;
  EXPECT_NE(fake.transcript.find(" freqed files." + std::string(38, ' ') + "\n\a" + lost + "\n"),
            std::string::npos)
      << fake.transcript;
  const std::string log = dir.Read("FRQTALLY.LOG");
  EXPECT_NE(log.find("Cannot update area2\\FILES.BBS: another program changed it during the "
                     "update\r\n"),
            std::string::npos);
  EXPECT_NE(log.find(" freqed files\r\n"), std::string::npos);
  EXPECT_NE(log.find(lost + "\r\n"), std::string::npos);
  ExpectKeptCountsArrive(dir, "area2", edited + clean.lists[1].front().substr(15),
                         edited + clean.lists[1].back().substr(15));
}

// Another program that touches a list after the commit has checked it and its record is in
// place, but leaves its content as it was: only its times moved (an appender caught between its
// update of the time and of the size), or the same list was written anew as a new file (an
// editor, `sed -i`). The list is the one the run read, and it gets the run's counts.
TEST_F(ConcurrentWriterTest, ListWhoseContentIsUnchangedGetsTheCountsWhateverItsTimes) {
  const CleanRun& clean = clean_;
  const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> kinds = {
      {"only its times moved",
       [](const std::string& list) {
         fs::last_write_time(list, fs::last_write_time(list) + std::chrono::seconds(5));
       }},
      {"written anew with the same content",
       [](const std::string& list) {
         WriteFile(list + ".new", ReadFile(list));
         fs::rename(list + ".new", list);
       }},
  };
  for (const auto& [kind, touch_list] : kinds) {
    SCOPED_TRACE(kind);
    const auto& touch = touch_list;
    TempDir dir;
    WriteFaultNode(dir.path());
    FakePlatform fake;
    bool touched = false;
    fake.faults().on_operation = [&](FakeOp op, const std::string& path) {
      if (touched || op != FakeOp::kRename || !path.ends_with(".commit")) return;
      touch(dir.path() + "/area2/FILES.BBS");
      touched = true;
    };
    ASSERT_EQ(Main(fake, fake, {}), 0) << fake.transcript;
    ASSERT_TRUE(touched);
    for (size_t a = 0; a < kAreaDirs.size(); ++a) {
      EXPECT_EQ(dir.Read(kAreaDirs[a] + "/FILES.BBS"), clean.lists[a].back()) << kAreaDirs[a];
    }
    EXPECT_EQ(dir.Read("area2/FILES.BAK"), clean.lists[1].front());
    EXPECT_EQ(OwnFilesIn(dir.path() + "/area2"), std::vector<std::string>{});
    EXPECT_EQ(fake.transcript.find("Cannot update"), std::string::npos) << fake.transcript;
  }
}

// The real program and a second process that appends to a large list while it is rewritten.
TEST(ConcurrentWriterProcessTest, AppendingProcessLosesNoLine) {
  constexpr int kEntries = 100000;
  TempDir expected_dir;
  WriteFaultNode(expected_dir.path());
  expected_dir.Write("AREA1/FILES.BBS", FaultNodeList(1, kEntries));
  FakePlatform fake;
  ASSERT_EQ(Main(fake, fake, {}), 0);
  const std::string rewritten = expected_dir.Read("AREA1/FILES.BBS");

  TempDir dir;
  WriteFaultNode(dir.path());
  const std::string original = FaultNodeList(1, kEntries);
  dir.Write("AREA1/FILES.BBS", original);
  const std::string list = dir.path() + "/AREA1/FILES.BBS";
  FakeRun names;  // the run's own names in the node
  const std::string temp = NodeFilesFor(names.ctx).OwnName(dir.path() + "/AREA1", "NEW");
  const std::string record = dir.path() + "/appended.txt";

  const pid_t test_process = getpid();
  pid_t appender = fork();
  ASSERT_GE(appender, 0);
  if (appender == 0) {
    // Adds a line when a new list is written whole, so after the old one has been read to its
    // end (up to two times, once for each new list), opening the list for each line as such
    // tools do, and notes each line it added.
    int added = 0;
    bool armed = true;  // no line added yet to the new list being written now
    off_t last_size = 0;
    while (getppid() == test_process) {  // the test may end without stopping it
      struct stat st;
      if (stat(temp.c_str(), &st) != 0) {
        armed = true;
      } else if (!armed) {
        if (st.st_size < last_size) armed = true;  // written anew: the list is read again
        last_size = st.st_size;
      } else if (added < 2 && st.st_size >= static_cast<off_t>(original.size())) {
        std::string line = "ADDED" + std::to_string(++added) + ".ZIP [000] By the other tool\r\n";
        Append(list, line);
        Append(record, line);
        armed = false;
        last_size = st.st_size;
      }
    }
    _exit(0);
  }
  BinaryOptions run;
  run.dir = dir.path();
  int exit_code = RunBinary(run);
  kill(appender, SIGKILL);
  WaitFor(appender);
  ASSERT_EQ(exit_code, 0);

  std::string added = ReadFile(record);
  if (added == "<missing>") added.clear();
  // Whenever the lines came, each is in the list, and every count of the run is there.
  // (Lists this large are compared without a difference report.)
  std::string result = dir.Read("AREA1/FILES.BBS");
  EXPECT_TRUE(result == rewritten + added)
      << "the list ends with: " << result.substr(result.size() - 200);
  std::string backup = dir.Read("AREA1/FILES.BAK");
  ASSERT_GE(backup.size(), original.size());
  EXPECT_TRUE(backup.compare(0, original.size(), original) == 0);
  EXPECT_EQ(added.substr(0, backup.size() - original.size()), backup.substr(original.size()));
  EXPECT_EQ(OwnFilesIn(dir.path() + "/AREA1"), std::vector<std::string>{});
  std::printf("lines added by the other process: %zu, to the old list of the first pass: %zu\n",
              static_cast<size_t>(std::count(added.begin(), added.end(), '\n')),
              static_cast<size_t>(std::count(backup.begin() + static_cast<long>(original.size()),
                                             backup.end(), '\n')));
}

}  // namespace
}  // namespace frq::test
