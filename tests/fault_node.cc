// The fault-test node, the record of its clean run, and the counter arithmetic.
#include "fault_node.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "config/settings.h"
#include "filelist/counter_field.h"
#include "filelist/list_rewrite.h"
#include "filelist/run_record.h"
#include "run/run.h"
#include "test_util.h"
#include "testdata/memory_log.h"
#include "testdata/node_writer.h"

namespace frq::test {
namespace {

namespace fs = std::filesystem;

// The log delivers numbers 1 to kSessions and each list has entries up to kEntries, which leaves
// 111 for LaterSession, 119 for the transfer that fails and 120 for the file sent in every
// session. Three new names a session plus A3F120 make 3 * 110 + 1 = 331 distinct delivered names;
// with 99 sessions there would be only 298, too few for the passes the tests need.
constexpr int kSessions = 110;
constexpr int kEntries = 120;

std::string FileName(int area, int number) {
  char name[32];
  std::snprintf(name, sizeof name, "A%dF%03d.ZIP", area, number);
  return name;
}

// Sets the log's clock to `minute` minutes and `second` seconds after midnight of 1 January.
testdata::LogWriter& At(testdata::LogWriter& log, int minute, int second) {
  // Minutes may run past 59: minute 220 becomes 03:40. All events stay on one day, so `minute`
  // must be below 1440.
  log.clock().Set(testdata::LogClock::At(1, 1, minute / 60, minute % 60, second));
  return log;
}

void Delivered(testdata::LogWriter& log, const std::string& name,
               testdata::Protocol protocol = testdata::Protocol::kZmodem) {
  log.TransferLine({.protocol = protocol, .name = name});
}

// Session s starts at minute 2 * s, so the odd minute after it is free for the statistics block.
// The calls go in time order because each one moves the log's clock.
void Session(testdata::LogWriter& log, int s) {
  const int minute = s * 2;
  std::vector<std::string> requested = {FileName(1, s), FileName(2, s), FileName(3, s)};
  // Every fourth session fetches an older file again, mostly one written by an earlier pass.
  if (s % 4 == 0) requested.push_back(FileName(2, s / 4));
  At(log, minute, 0).SessionStartLine("Incoming call, CONNECT 33600/ARQ/V34");
  // The loop works on a copy of each name: in every third session the request is logged in lower
  // case, while the delivery below keeps the upper-case spelling of `requested`.
  for (std::string name : requested) {
    if (s % 3 == 0) {
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    At(log, minute, 1).RequestLine(name);
  }
  At(log, minute, 2).RequestLine(FileName(1, 119));
  for (size_t i = 0; i < requested.size(); ++i) {
    Delivered(At(log, minute, 3), requested[i],
              i == 2 ? testdata::Protocol::kJanus : testdata::Protocol::kZmodem);
  }
  // A1F119 is requested in every session but never arrives, so a list that counts it shows that
  // failed transfers are being tallied.
  At(log, minute, 4)
      .TransferLine({.name = FileName(1, 119), .ok = false, .result = "aborted by remote"});
  // No request precedes this delivery, and the same name comes back in all 110 sessions. It takes
  // the time set for the failed transfer above.
  Delivered(log, FileName(3, 120));
  At(log, minute, 5).SessionEndLine(" End of call, 5 s");
  if (s == kSessions / 2) {
    At(log, minute + 1, 0).StatisticsHeadLine();
    log.UndatedLine("   Speed 33600  Errors 0");
    log.UndatedLine("OK");
  }
}

std::string MailerLog() {
  return testdata::ScriptedLog([](testdata::LogWriter& log) {
    At(log, 0, 0).Line("T-Mail started");
    // Numbering starts at 1 because the lists have no entry 000.
    for (int s = 1; s <= kSessions; ++s) Session(log, s);
  });
}

}  // namespace

// Starts at 05:00, after the last session of the node's log, which ends at 03:40:05. Number 111 is
// the first one past kSessions and still has an entry in each list.
std::string LaterSession() {
  return testdata::ScriptedLog([](testdata::LogWriter& log) {
    At(log, 300, 0).SessionStartLine("Incoming call, CONNECT 33600/ARQ/V34");
    for (int area = 1; area <= 3; ++area) At(log, 300, 1).RequestLine(FileName(area, 111));
    for (int area = 1; area <= 3; ++area) Delivered(At(log, 300, 2), FileName(area, 111));
    At(log, 300, 3).SessionEndLine(" End of call, 3 s");
  });
}

std::string FaultNodeList(int area, int entries) {
  // The third directory's list has LF line ends, as lists that Linux tools write often do.
  const char* end = area == 3 ? "\n" : "\r\n";
  std::string list = "Files of area " + std::to_string(area) + end;
  for (int i = 1; i <= entries; ++i) {
    char line[96];
    // The starting counter stays within 0 to 89, so it fits the three digits: entry 12 starts at
    // 84 and entry 13 at 91 % 90 = 1.
    std::snprintf(line, sizeof line, "%-12s [%03d] Description of file %d",
                  FileName(area, i).c_str(), (i * 7) % 90, i);
    list += line;
    list += end;
    // With 120 entries this adds 12 lines without a counter; together with the heading the list
    // has 133 lines.
    if (i % 10 == 0)
      list += std::string("             | more about file ") + std::to_string(i) + end;
  }
  return list;
}

void WriteFaultNode(const std::string& root, const std::string& control_extra) {
  // `control_extra` comes after the standard lines, so it can name a setting a second time, and it
  // must bring its own line ends. The directory list mixes spellings on purpose: with and without
  // a backslash, with a description, and a line that names no directory.
  testdata::NodeFiles files = {
      {"FRQTALLY.CTL", CrLf({"LOGFILE        T-MAIL.LOG", "FREQDIRSLIST   DIRS.LST",
                             "EVENTINFOFILE  LOGEVENT.DAT", "FREQSINFOTOLOG NO"}) +
                           control_extra},
      {"DIRS.LST", CrLf({"AREA1\\", "area2   the second area", "; no directory", "AREA3"})},
      {"T-MAIL.LOG", MailerLog()},
      {"LOGEVENT.DAT", "101 0"},
      {kAreaDirs[1] + "/FILES.BAK", kOlderBackup},
  };
  for (size_t a = 0; a < kAreaDirs.size(); ++a) {
    files[kAreaDirs[a] + "/FILES.BBS"] = FaultNodeList(static_cast<int>(a) + 1, kEntries);
  }
  testdata::WriteNode(root, files);
}

void LinkListsFromElsewhere(const std::string& root) {
  fs::path dir(root);
  fs::create_directories(dir / kListsDir);
  for (const std::string& area : kAreaDirs) {
    const fs::path list = dir / area / "FILES.BBS";
    // The list has to move away first, since a link cannot be created under a name that exists.
    // The link's target is relative to the area's directory, not to `root` or the current
    // directory.
    fs::rename(list, dir / kListsDir / (area + ".BBS"));
    fs::create_symlink(fs::path("..") / kListsDir / (area + ".BBS"), list);
  }
}

int AreaOfPath(const std::string& path) {
  fs::path p(path);
  for (size_t a = 0; a < kAreaDirs.size(); ++a) {
    // The first test matches the directory itself, the second a file directly in it. Names compare
    // with exact case, and a list moved to LISTS gives -1, as neither its name nor its parent's is
    // an area.
    if (p.filename() == kAreaDirs[a] || p.parent_path().filename() == kAreaDirs[a]) {
      return static_cast<int>(a);
    }
  }
  return -1;
}

const CleanRun& SharedCleanRun() {
  // Recorded at the first call; if the recording throws, nothing is kept and the next call tries
  // again.
  static const CleanRun clean = RecordCleanRun();
  return clean;
}

CleanRun RecordCleanRun() {
  TempDir dir;
  WriteFaultNode(dir.path());
  CleanRun clean;
  clean.lists.resize(kAreaDirs.size());
  clean.pass_ops.resize(kAreaDirs.size());
  for (size_t a = 0; a < kAreaDirs.size(); ++a) {
    // State 0 is the list before the run, so index p later holds the list after pass p.
    clean.lists[a].push_back(dir.Read(kAreaDirs[a] + "/FILES.BBS"));
  }
  clean.event_info_before = dir.Read("LOGEVENT.DAT");
  std::string run_record;
  {
    FakePlatform fake;
    // The run's context, made as Main makes it, so that each operation is recorded with its step.
    RunContext ctx(fake, fake, {});
    // A pass opens the directory list and ends with the read that finds its end, after the
    // directories; the run record holds the tally of every pass until the run removes it.
    bool in_pass = false, visited = false;
    fake.faults().on_operation = [&](FakeOp op, const std::string& path) {
      // The hook runs before the operation takes effect: the log's size is the one before the
      // write, and a file about to be deleted can still be read. Adding to the trace first makes
      // its size the number, from 1, of the current operation.
      clean.trace.push_back(FileOperation{op, path, ctx.proc_name});
      if (op == FakeOp::kWrite && fs::path(path).filename() == "FRQTALLY.LOG") {
        clean.log_sizes.push_back(static_cast<size_t>(fs::file_size(path)));
      }
      std::string name = fs::path(path).filename().string();
      if (name == "DIRS.LST" && op == FakeOp::kOpen) {
        in_pass = true;
        visited = false;
      } else if (name == "DIRS.LST" && op == FakeOp::kRead && in_pass && visited) {
        in_pass = false;
        // Every directory gets the same number, that of the directory-list read that closes the
        // pass. Reads before the first directory is visited do not count, because `visited` is
        // still false.
        for (std::vector<int>& ends : clean.pass_ops) {
          ends.push_back(static_cast<int>(clean.trace.size()));
        }
      } else if (in_pass && AreaOfPath(path) >= 0) {
        visited = true;
      }
      if (op == FakeOp::kDelete && name.ends_with(".run")) run_record = ReadFile(path);
    };
    clean.errorlevel = RunIn(ctx, false);
    // The hook refers to `in_pass` and `visited`, which are destroyed before `ctx`. Left in place,
    // it would use dead variables and add the context's closing operations to the trace.
    fake.faults().on_operation = nullptr;  // the context goes, and with it the run lock
  }
  // The list of every pass: the one before, through that pass's tally, as the run makes it.
  std::set<int> passes;
  for (int pass = 1; pass <= clean.passes(); ++pass) passes.insert(pass);
  const RunRecord record = ParseRunRecord(run_record, passes);
  for (size_t a = 0; a < kAreaDirs.size(); ++a) {
    for (int pass : passes) {
      // Throws if the run record lacks a pass that the trace counted.
      const FreqTally& tally = record.passes.at(pass);
      clean.lists[a].push_back(EditKeptList(
          clean.lists[a].back(),
          [&](std::string_view line) { return UpdateEntryLine(line, tally, Settings()); },
          nullptr));
    }
  }
  // Must be read before the next run below, which may move the event on and write to the log.
  clean.event_info_after = dir.Read("LOGEVENT.DAT");
  clean.activity_log = dir.Read("FRQTALLY.LOG");
  {
    FakePlatform next;
    Main(next, next, {});
    clean.event_info_after_next = dir.Read("LOGEVENT.DAT");
  }
  for (size_t a = 0; a < kAreaDirs.size(); ++a) {
    // (The run after it changes no list.)
    if (clean.lists[a].back() != dir.Read(kAreaDirs[a] + "/FILES.BBS")) {
      // Stops the recording, so that no test compares against states the program did not produce.
      throw std::runtime_error("the last pass does not leave the list it wrote");
    }
  }
  return clean;
}

std::vector<int> Counters(const std::string& list) {
  std::vector<int> counters;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find('\n', start);
    if (end == std::string::npos) end = list.size();
    std::string line = list.substr(start, end - start);
    size_t open = line.find('[');
    int counter = -1;
    // Only the first bracket of a line is tried, and only if the closing one is four places on:
    // "[084]" gives 84, "[84]" gives -1.
    if (open != std::string::npos && open + 4 < line.size() && line[open + 4] == ']') {
      counter = std::stoi(line.substr(open + 1, 3));
    }
    counters.push_back(counter);
    start = end + 1;
  }
  return counters;
}

std::string WithCounters(const std::string& list, const std::vector<int>& counters) {
  std::string result = list;
  size_t start = 0;
  for (int counter : counters) {
    size_t end = result.find('\n', start);
    if (end == std::string::npos) end = result.size();
    if (counter >= 0) {
      size_t open = result.find('[', start);
      char digits[8];
      // Exactly three digits replace three, so the `end` found before stays valid and no line
      // moves; 1000 is written as 000.
      std::snprintf(digits, sizeof digits, "%03d", counter % 1000);
      result.replace(open + 1, 3, digits);
    }
    start = end + 1;
  }
  return result;
}

std::string ListWithoutPass(const CleanRun& clean, int area, int skipped) {
  const std::vector<std::string>& lists = clean.lists[static_cast<size_t>(area)];
  std::vector<int> result = Counters(lists.back());
  std::vector<int> before = Counters(lists[static_cast<size_t>(skipped) - 1]);
  std::vector<int> after = Counters(lists[static_cast<size_t>(skipped)]);
  for (size_t i = 0; i < result.size(); ++i) {
    // Takes away only what the skipped pass added: an entry that goes 5, 7, 8 over two passes ends
    // as 8 - (7 - 5) = 6 without pass 1. Later passes keep their share.
    if (result[i] >= 0) result[i] -= after[i] - before[i];
  }
  return WithCounters(lists.back(), result);
}

bool IsCleanState(const CleanRun& clean, int area, const std::string& list) {
  // Compares whole contents byte for byte, and the untouched list counts as a state too.
  for (const std::string& state : clean.lists[static_cast<size_t>(area)]) {
    if (state == list) return true;
  }
  return false;
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ignored;
  // A directory that cannot be opened gives an empty result. Subdirectories are named but not
  // entered, and the order is unspecified.
  for (const auto& entry : fs::directory_iterator(dir, ignored)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

}  // namespace frq::test
