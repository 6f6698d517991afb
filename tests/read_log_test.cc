// Whole runs of the mailer log reader on the test double: the fresh-event search, the session
// scan, the freq tally and its passes, the storing of the last event and the closing reports.
#include "maillog/read_log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "run/run.h"
#include "test_util.h"

namespace frq {
namespace {

using test::CrLf;

// The session end mark of the mailer, the byte 0xFE.
const std::string kEnd = "\xFE";

const std::vector<std::string> kWorkedExample = {
    "12/07 14:22:00 Waiting for a call",
    "12/07 14:22:58 Incoming call",
    "12/07 14:23:01 Requesting FILES.ZIP",
    "12/07 14:23:01 Requesting newfiles.txt",
    "12/07 14:23:02 Sending requested files",
    "12/07 14:23:10 ZS FILES.ZIP 123456 OK: 2400 cps",
    "12/07 14:23:40 ZS newfiles.txt 2345 OK: 1900 cps",
    "12/07 14:24:05 ZS BIG.ARJ 99999 aborted",
    "12/07 14:24:06 ZS README.TXT 100 OK: 800 cps",
    "12/07 14:24:10 " + kEnd + " End of call",
    "12/07 15:02:00 Incoming call",
    "12/07 15:02:03 Requesting files.zip",
    "12/07 15:02:09 JS FILES.ZIP 123456 OK: 3100 cps",
    "12/07 15:02:30 " + kEnd + " End of call",
};

// FILES.BBS with the given counts for FILES.ZIP, NEWFILES.TXT, BIG.ARJ and README.TXT.
std::string List(int files, int newfiles, int big, int readme) {
  // Makes one list line, as in "FILES.ZIP [002] All files of the node" for a count of 2. The
  // buffer holds the brackets, up to five digits and the closing null.
  auto entry = [](const std::string& name, int count, const std::string& text) {
    char field[8];
    std::snprintf(field, sizeof field, "[%03d]", count);
    return name + " " + field + " " + text;
  };
  return CrLf({"; Node file area", entry("FILES.ZIP", files, "All files of the node"),
               entry("NEWFILES.TXT", newfiles, "New files"),
               "                 continued description", entry("BIG.ARJ", big, "A big archive"),
               entry("README.TXT", readme, "Read me first")});
}

// A node in the test's directory: FRQTALLY.CTL names the mailer log T-MAIL.LOG and the
// directory list FREQDIRS.LST, which lists FILES.
class ReadLogTest : public ::testing::Test {
 protected:
  // The control file spells the names of the log and the directory list in small letters while the
  // files on disk are in capitals, so every run here also depends on the program finding names
  // whatever their case. All four counters start at 0.
  void SetUp() override {
    dir_.Write("FRQTALLY.CTL", CrLf({"LOGFILE t-mail.log", "FREQDIRSLIST freqdirs.lst"}));
    dir_.Write("FREQDIRS.LST", CrLf({"FILES"}));
    dir_.Write("FILES/FILES.BBS", List(0, 0, 0, 0));
  }

  void WriteLog(const std::vector<std::string>& lines) { dir_.Write("T-MAIL.LOG", CrLf(lines)); }

  // Runs the program once, on a fresh test double; returns the errorlevel.
  int Run() {
    // A new double starts with an empty transcript and screen, so Shown, Row and FirstScannedLine
    // speak of the latest run only. The files in dir_ stay, which lets a second Run go on from the
    // event that the first one stored.
    platform_ = std::make_unique<FakePlatform>();
    return Main(*platform_, *platform_, {});
  }

  // Reads through platform_, which is null until a run has been made; call this and what builds on
  // it only after Run.
  const std::string& Transcript() const { return platform_->transcript; }
  bool Shown(const std::string& text) const { return Transcript().find(text) != std::string::npos; }
  // The text must stand at the very end of a log line, since the line break is part of what is
  // searched for. A final full stop therefore matters: the summary is logged without the one it
  // has on the screen.
  bool Logged(const std::string& text) const {
    return dir_.Read("FRQTALLY.LOG").find(text + "\r\n") != std::string::npos;
  }

  // The number of the first line that the session scan handled, as its first progress text
  // shows it; 0 when the scan did not run.
  int FirstScannedLine() const {
    // Looks for "Processing ", a number and " line of " in a row. The heading "Processing
    // T-MAIL.LOG" begins the same way but has no digit there, so it is passed over and the search
    // moves on.
    const std::string& shown = Transcript();
    const std::string prefix = "Processing ";
    for (size_t at = 0; (at = shown.find(prefix, at)) != std::string::npos; ++at) {
      size_t digits = at + prefix.size();
      size_t end = shown.find_first_not_of("0123456789", digits);
      // The test for npos must come before compare, which throws when it starts beyond the end of
      // the text. The 9 is the length of " line of ".
      if (end != digits && end != std::string::npos && shown.compare(end, 9, " line of ") == 0) {
        return std::stoi(shown.substr(digits, end - digits));
      }
    }
    // Lines are numbered from 1, so 0 cannot be mistaken for a scanned line.
    return 0;
  }

  test::TempDir dir_;
  std::unique_ptr<FakePlatform> platform_;
};

TEST_F(ReadLogTest, WorkedExampleCountsTwoFilesAndStoresTheLastSessionEnd) {
  WriteLog(kWorkedExample);
  dir_.Write("LOGEVENT.DAT", "712 142200");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FirstScannedLine(), 2);
  EXPECT_EQ(dir_.Read("FILES/FILES.BBS"), List(2, 1, 0, 0));
  // The backup holds the list as it was before the run, with all counters at 0.
  EXPECT_EQ(dir_.Read("FILES/FILES.BAK"), List(0, 0, 0, 0));
  EXPECT_EQ(test::OwnFilesIn(dir_.path() + "/FILES"), std::vector<std::string>{});
  EXPECT_EQ(dir_.Read("LOGEVENT.DAT"), "712 150230");
  EXPECT_TRUE(Shown("Summary: 2 freqed files."));
  EXPECT_FALSE(Shown("Session still in progress"));
  EXPECT_TRUE(Logged("Searching T-Mail`s log for a fresh event"));
  EXPECT_TRUE(Logged("Processing T-MAIL.LOG"));
  EXPECT_TRUE(Logged("Storing last event data found in mailer`s log"));
  EXPECT_TRUE(Logged("Summary: 2 freqed files"));

  // The next run over the same log finds nothing new.
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(platform_->Row(6), "No new events were found in T-MAIL.LOG.");
  // The stored event is now the log's last line. Nothing follows it, so the scan does not start,
  // and the event and the counters stay as the first run left them.
  EXPECT_EQ(FirstScannedLine(), 0);
  EXPECT_EQ(dir_.Read("LOGEVENT.DAT"), "712 150230");
  EXPECT_EQ(dir_.Read("FILES/FILES.BBS"), List(2, 1, 0, 0));
  EXPECT_EQ(platform_->Row(7), "No new files have been freqed.");
  EXPECT_FALSE(Shown("Summary:"));
}

// A log that ends in a statistics block after the last session stores the last event line that
// the search compares (the block's lines, its dated first line included, are never compared), so
// that the next run does not count its sessions a second time.
TEST_F(ReadLogTest, ALogEndingInUndatedLinesIsNotCountedTwice) {
  std::vector<std::string> log = kWorkedExample;
  for (const char* line : {"12/07 15:03:00 Modem statistics:", "  Speed 28800", "OK"}) {
    log.push_back(line);
  }
  WriteLog(log);
  dir_.Write("LOGEVENT.DAT", "712 142200");
  EXPECT_EQ(Run(), 0);
  // The time of the last session's end, not the 15:03:00 of the line that opens the block. An
  // event taken from a line that the search passes over could not be found again by the next run.
  EXPECT_EQ(dir_.Read("LOGEVENT.DAT"), "712 150230");
  EXPECT_EQ(dir_.Read("FILES/FILES.BBS"), List(2, 1, 0, 0));
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(platform_->Row(6), "No new events were found in T-MAIL.LOG.");
  EXPECT_EQ(dir_.Read("FILES/FILES.BBS"), List(2, 1, 0, 0));
}

// The remote system writes its request names and its handshake texts into the log: a
// "Modem statistics:" there opens no block, so the sessions after it are searched and counted.
TEST_F(ReadLogTest, ModemStatisticsInRemoteTextOpensNoBlock) {
  WriteLog({"12/07 10:00:00 Waiting for a call", "12/07 10:00:05 Incoming call",
            "12/07 10:00:06 System: Modem statistics:", "12/07 10:00:07 Requesting Modem",
            "12/07 10:00:08 Requesting FILES.ZIP Modem statistics:",
            "12/07 10:00:09 ZS FILES.ZIP 1 OK:", "12/07 10:00:10 " + kEnd + " End of call",
            "12/07 11:00:00 Incoming call", "12/07 11:00:01 Requesting NEWFILES.TXT",
            "12/07 11:00:02 ZS NEWFILES.TXT 1 OK:", "12/07 11:00:03 " + kEnd + " End of call"});
  dir_.Write("LOGEVENT.DAT", "712 100000");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FirstScannedLine(), 2);
  // FILES.ZIP counts although more text follows its name in the request line. NEWFILES.TXT belongs
  // to the second session and would stay at 0 if the remote's words had opened a block that
  // swallowed the lines after them.
  EXPECT_EQ(dir_.Read("FILES/FILES.BBS"), List(1, 1, 0, 0));
  EXPECT_EQ(dir_.Read("LOGEVENT.DAT"), "712 110003");
  // A later session is found by the next run's search.
  std::string log = dir_.Read("T-MAIL.LOG");
  dir_.Write("T-MAIL.LOG",
             log + CrLf({"12/07 12:00:01 Requesting BIG.ARJ", "12/07 12:00:02 ZS BIG.ARJ 1 OK:",
                         "12/07 12:00:03 " + kEnd + " End of call"}));
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FirstScannedLine(), 12);
  EXPECT_EQ(dir_.Read("FILES/FILES.BBS"), List(1, 1, 1, 0));
}

// The stored event equals the last line of the log. The run still ends with 0 and its closing
// text, but it leaves the list alone, and with no new list there is no backup either.
TEST_F(ReadLogTest, AnAllOldLogGivesTheNoNewEventsReport) {
  WriteLog(kWorkedExample);
  dir_.Write("LOGEVENT.DAT", "712 150230");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(platform_->Row(6), "No new events were found in T-MAIL.LOG.");
  EXPECT_EQ(platform_->Row(7), "No new files have been freqed.");
  EXPECT_TRUE(Logged("No new events were found in T-MAIL.LOG"));
  EXPECT_TRUE(Logged("No new files have been freqed."));
  EXPECT_TRUE(Shown("Done processing log. Have a good freqers !"));
  EXPECT_EQ(FirstScannedLine(), 0);
  EXPECT_EQ(dir_.Read("LOGEVENT.DAT"), "712 150230");
  EXPECT_EQ(dir_.Read("FILES/FILES.BBS"), List(0, 0, 0, 0));
  EXPECT_FALSE(dir_.Exists("FILES/FILES.BAK"));
}

// A remote that asked only for files the node does not have: its session ends at its end line,
// so the next run over the same log has nothing new instead of finding it still going on.
TEST_F(ReadLogTest, ASessionWithoutTransfersIsOverAtItsEndLine) {
  // No transfer line occurs, so the end line alone has to close the session. Without an event info
  // file the first run reads the whole log and stores the time of that line; the second run finds
  // it there with nothing after it.
  const std::string end = "12/07 10:00:03 \xFE End of call";
  WriteLog({"12/07 10:00:01 Requesting NOSUCH.ZIP", "12/07 10:00:02 Requesting FILES.ZIP", end});
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(Logged("Session still in progress at the end of the log: left for the next run"));
  EXPECT_EQ(dir_.Read("LOGEVENT.DAT"), "712 100003");
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(Logged("No new events were found in T-MAIL.LOG"));
  EXPECT_EQ(dir_.Read("FILES/FILES.BBS"), List(0, 0, 0, 0));
}

// One log and one stored event, run once. A first_scanned of 0 and no_new_events are separate
// facts: with a log of blanks only, the scan starts but reads no line, so the first is 0 while the
// report is not made. An event_info without a value differs from an empty text: the first skips
// the search, the second searches and takes the first event line as fresh.
struct SearchCase {
  std::string why;
  std::optional<std::string> event_info;  // the file's content; nothing: no file
  std::vector<std::string> log;
  int first_scanned;             // 0: the scan does not run
  bool no_new_events;            // the no-new-events report is made
  std::string event_info_after;  // "<missing>": no file
};

// The event info file holds month and day as one number, then hours, minutes and seconds as
// another, both without leading zeros: 12/07 14:23:10 is "712 142310" and 01/01 00:00:05 is "101
// 5". A third number tells which line of that second is meant. In the third case three lines carry
// 14:23:10 and the run read them all, so it stores "712 142310 3".
TEST_F(ReadLogTest, FreshEventSearch) {
  // Line numbers leave out the line right after a "Modem statistics:" line. In the case with "OK
  // right after", the fresh call is the fifth line of the log but is expected as 4; the "OK"
  // before it ends the block. When the stored keys are not in the log, dates are compared around
  // the year: after 31/12, 01/01 is later and thus fresh, while after 20/10 a line of 01/07 is
  // still old.
  const std::vector<SearchCase> cases = {
      {"the stored event is the first line of its second: the next line of that second is fresh",
       "712 142310",
       {"12/07 14:23:10 Waiting", "12/07 14:23:10 Incoming call", "12/07 14:23:40 Connect"},
       2,
       false,
       "712 142340"},
      {"... and with a third number the line of that second it names",
       "712 142310 2",
       {"12/07 14:23:10 Waiting", "12/07 14:23:10 Incoming call", "12/07 14:23:40 Connect"},
       3,
       false,
       "712 142340"},
      {"a run that ends inside a second stores which line of it it read last",
       "712 142300",
       {"12/07 14:23:00 Waiting", "12/07 14:23:10 Incoming call", "12/07 14:23:10 Connect",
        "12/07 14:23:10 System: Nodelist Hub"},
       2,
       false,
       "712 142310 3"},
      {"the date decides before the time",
       "713 0",
       {"12/07 14:23:41 Incoming call"},
       0,
       true,
       "713 0"},
      {"lines that begin otherwise are no events; leading blanks are skipped",
       "712 142310",
       {"x2/07 14:23:40 Incoming call", "12-07 14:23:40 Incoming call", "12/07 14:2",
        "   12/07 14:23:40 Incoming call"},
       4,
       false,
       "712 142340"},
      {"no event info file: the whole log, from line 1; the file is created",
       std::nullopt,
       {"T-Mail 2506 started", "12/07 14:22:00 Waiting"},
       1,
       false,
       "712 142200"},
      {"an empty event info file: the first event line is fresh",
       "",
       {"T-Mail 2506 started", "01/01 00:00:05 Waiting"},
       2,
       false,
       "101 5"},
      {"a remark and further lines in the event info file are ignored",
       "712 142310 last call\r\nsecond line\r\n",
       {"12/07 14:23:10 Waiting", "12/07 14:23:11 Incoming call"},
       2,
       false,
       "712 142311"},
      {"the line after the modem statistics is untested and uncounted; the block runs to the "
       "next line that begins with OK",
       "712 142310",
       {"12/07 14:30:00 Modem statistics:", "OK right after", "12/07 14:31:00 Incoming call", "OK",
        "12/07 14:32:00 Incoming call"},
       4,
       false,
       "712 143200"},
      {"an OK with leading blanks does not end the block",
       "712 142310",
       {"12/07 14:30:00 Modem statistics:", "  Speed 28800", "   OK indented",
        "12/07 14:31:00 Incoming call", "OK", "12/07 14:32:00 Incoming call"},
       5,
       false,
       "712 143200"},
      {"a modem statistics block that runs to the end of the log",
       "712 142310",
       {"12/07 14:23:00 Waiting", "Modem statistics:", "x", "12/07 14:31:00 Incoming call"},
       0,
       true,
       "712 142310"},
      {"the year turns after the stored event",
       "1231 235900",
       {"31/12 23:50:00 Waiting", "31/12 23:59:00 Waiting", "01/01 00:01:00 Incoming call"},
       3,
       false,
       "101 100"},
      {"the clock is set back after the stored event",
       "712 142310",
       {"12/07 14:23:10 Waiting", "12/07 09:00:00 Incoming call"},
       2,
       false,
       "712 90000"},
      {"a log rotated at New Year: without the stored keys, 01/01 is later on the year's circle",
       "1231 235900",
       {"01/01 00:01:00 Incoming call", "01/01 00:02:00 Incoming call"},
       1,
       false,
       "101 200"},
      {"a log restored from a backup: without the stored keys, months before are still old",
       "1020 120000",
       {"01/07 10:00:00 Incoming call", "20/10 11:59:59 Incoming call"},
       0,
       true,
       "1020 120000"},
      {"the stored keys twice, a year apart: the last of them is the stored event",
       "712 142310",
       {"12/07 14:23:10 Waiting", "13/07 08:00:00 Incoming call", "01/01 00:00:00 Waiting",
        "12/07 14:23:10 Waiting", "12/07 14:23:11 Incoming call"},
       5,
       false,
       "712 142311"},
      {"the fresh line is the last one, a request: scanned, and its session left for the next run",
       "712 142310",
       {"12/07 14:23:10 Waiting", "12/07 14:23:40 Requesting FILES.ZIP"},
       2,
       false,
       "712 142310"},
      {"a last line without a date: the last line that has one is stored",
       "712 0",
       {"12/07 14:22:00 Waiting", "T-Mail 2506 stopped"},
       1,
       false,
       "712 142200"},
      {"no line with a date at all: no event info file is made",
       std::nullopt,
       {"T-Mail 2506 started", "Modem statistics:", " x", "OK"},
       1,
       false,
       "<missing>"},
      {"a log of blanks only: the scan runs, reads nothing and stores nothing",
       "712 0",
       {"", "   "},
       0,
       false,
       "712 0"},
      {"no event info file and a log of blanks only: no file is made",
       std::nullopt,
       {"  "},
       0,
       false,
       "<missing>"},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.why);
    // Each case starts without the activity log and event of the one before, else Logged could
    // find an older line and a case without event info would have some. The bare names count on
    // the test's directory being the current one. The list needs no reset, as no case here
    // delivers a file.
    std::remove("FRQTALLY.LOG");
    std::remove("LOGEVENT.DAT");
    if (c.event_info) dir_.Write("LOGEVENT.DAT", *c.event_info);
    WriteLog(c.log);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(FirstScannedLine(), c.first_scanned);
    // Comparing two truth values checks both directions: the report must appear where it is
    // expected and must be absent elsewhere.
    EXPECT_EQ(platform_->Row(6) == "No new events were found in T-MAIL.LOG.", c.no_new_events);
    // The search runs only when there is a stored event to search for.
    EXPECT_EQ(Logged("Searching T-Mail`s log for a fresh event"), c.event_info.has_value());
    // Read gives "<missing>" for a file that does not exist, which is how the cases say that no
    // event was stored.
    EXPECT_EQ(dir_.Read("LOGEVENT.DAT"), c.event_info_after);
  }
}

// The comma keeps the content from being read as two numbers, and the run stops with 254 before it
// looks at the log. The bad file is left as it was and no counter moves.
TEST_F(ReadLogTest, AMalformedEventInfoFileEndsTheRunBeforeTheSearch) {
  WriteLog(kWorkedExample);
  dir_.Write("LOGEVENT.DAT", "712,142200");
  EXPECT_EQ(Run(), 254);
  EXPECT_TRUE(
      Shown("\a Run-time error 106 in procedure \"ReadLog\" : "
            "\"Non-descripted error-number\""));
  EXPECT_TRUE(Logged("Error 106 in proc \"ReadLog\" : \"Non-descripted error-number\""));
  EXPECT_FALSE(Shown("Searching"));
  EXPECT_EQ(FirstScannedLine(), 0);
  EXPECT_EQ(dir_.Read("LOGEVENT.DAT"), "712,142200");
  EXPECT_EQ(dir_.Read("FILES/FILES.BBS"), List(0, 0, 0, 0));
}

// No log is written here, so the run ends with 3. This is an orderly end, with "Normal shutdown"
// in the activity log, and the stored event stays for a later run.
TEST_F(ReadLogTest, AMissingMailerLogEndsTheRunWithCode3) {
  dir_.Write("LOGEVENT.DAT", "712 142200");
  EXPECT_EQ(Run(), 3);
  EXPECT_TRUE(Shown("\aCannot open T-Mail`s log: T-MAIL.LOG !\n"));
  EXPECT_TRUE(Logged("Cannot open T-Mail`s log: T-MAIL.LOG"));
  EXPECT_TRUE(Logged("Normal shutdown"));
  EXPECT_EQ(dir_.Read("LOGEVENT.DAT"), "712 142200");
}

TEST_F(ReadLogTest, AnEventInfoFileThatCannotBeWrittenEndsTheRunWithNothingApplied) {
  WriteLog(kWorkedExample);
  dir_.Write("LOGEVENT.DAT", "712 142200");
  // The double is made by hand instead of through Run, because the fault must be set before Main
  // starts and Run would put a new double in its place.
  platform_ = std::make_unique<FakePlatform>();
  platform_->faults().FailOn(FakeOp::kCreate, ".S0", EACCES);  // its new file beside it
  EXPECT_EQ(Main(*platform_, *platform_, {}), 254);
  EXPECT_TRUE(
      Shown("Run-time error 5 in procedure "
            "\"ReadLog - Last log event infofile processing\""));
  // The event and the counters must change together or not at all. With new counters beside the
  // old event, the next run would count the same sessions a second time. So the old event, the old
  // list and no leftover files are expected.
  EXPECT_EQ(dir_.Read("LOGEVENT.DAT"), "712 142200");
  EXPECT_EQ(test::OwnFilesIn(dir_.path()), std::vector<std::string>{});
  EXPECT_EQ(test::OwnFilesIn(dir_.path() + "/FILES"), std::vector<std::string>{});
  EXPECT_EQ(dir_.Read("FILES/FILES.BBS"), List(0, 0, 0, 0));
}

// One log, read from its first line. The four counts are in the order of List's parameters,
// separated by blanks, and event_info is "<missing>" when nothing is stored.
struct ScanCase {
  std::string why;
  std::vector<std::string> log;
  std::string counts;      // FILES.ZIP, NEWFILES.TXT, BIG.ARJ and README.TXT
  std::string event_info;  // what the run stores
};

// A session has two stages. Requests are collected until the first transfer line; from that line
// on, deliveries with OK: are matched against the collected names until a line whose third word
// begins with the end mark. A name requested after the first transfer comes too late: BIG.ARJ in
// the fourth case is delivered with OK: and still stays at 0.
TEST_F(ReadLogTest, SessionScan) {
  // In the case with two blanks, the delivery of FILES.ZIP at 10:00:03 neither ends the collection
  // nor counts. The one of BIG.ARJ at 10:00:04 ends it and counts, and the next line with two
  // blanks, at 10:00:05, is then matched and counts for FILES.ZIP, which gives "1 0 1 0". In the
  // case with "x" before the mark the session goes on, so a second FILES.ZIP counts while the late
  // request for README.TXT does not.
  const std::vector<ScanCase> cases = {
      {"a delivery counts only when requested in its own session",
       {"12/07 10:00:01 Requesting FILES.ZIP",
        "12/07 10:00:02 ZS FILES.ZIP 1 OK:", "12/07 10:00:03 " + kEnd + " End of call",
        "12/07 10:00:04 Requesting BIG.ARJ", "12/07 10:00:05 ZS BIG.ARJ 1 OK:",
        "12/07 10:00:06 ZS FILES.ZIP 1 OK:", "12/07 10:00:07 " + kEnd + " End of call"},
       "1 0 1 0",
       "712 100007"},
      {"without OK: a transfer is not counted; twice with OK: counts twice",
       {"12/07 10:00:01 Requesting FILES.ZIP", "12/07 10:00:02 ZS FILES.ZIP 1 aborted",
        "12/07 10:00:03 ZS FILES.ZIP 1 OK:", "12/07 10:00:04 ZS FILES.ZIP 1 OK:",
        "12/07 10:00:05 " + kEnd + " End of call"},
       "2 0 0 0",
       "712 100005"},
      {"a name requested twice and delivered once counts once",
       {"12/07 10:00:01 Requesting files.zip", "12/07 10:00:02 Requesting FILES.ZIP",
        "12/07 10:00:03 JS Files.Zip 1 OK:", "12/07 10:00:04 " + kEnd + " End of call"},
       "1 0 0 0",
       "712 100004"},
      {"a request after the collection end is neither collected nor counted",
       {"12/07 10:00:01 Requesting FILES.ZIP",
        "12/07 10:00:02 ZS FILES.ZIP 1 OK:", "12/07 10:00:03 Requesting BIG.ARJ",
        "12/07 10:00:04 ZS BIG.ARJ 1 OK:", "12/07 10:00:05 " + kEnd + " End of call"},
       "1 0 0 0",
       "712 100005"},
      {"a session that ends before any transfer takes its requests with it",
       {"12/07 10:00:01 Requesting FILES.ZIP", "12/07 10:00:02 " + kEnd + " End of call",
        "12/07 10:00:03 Requesting BIG.ARJ", "12/07 10:00:04 ZS FILES.ZIP 1 OK:",
        "12/07 10:00:05 ZS BIG.ARJ 1 OK:", "12/07 10:00:06 " + kEnd + " End of call"},
       "0 0 1 0",
       "712 100006"},
      {"... and is over, not left for the next run, when the log ends after it",
       {"12/07 10:00:01 Requesting FILES.ZIP", "12/07 10:00:02 Requesting BIG.ARJ",
        "12/07 10:00:03 " + kEnd + " End of call"},
       "0 0 0 0",
       "712 100003"},
      {"two blanks between date and time: no collection end, though a transfer when matched",
       {"12/07 10:00:01 Requesting FILES.ZIP", "12/07 10:00:02 Requesting BIG.ARJ",
        "12/07  10:00:03 ZS FILES.ZIP 1 OK:", "12/07 10:00:04 ZS BIG.ARJ 1 OK:",
        "12/07  10:00:05 ZS FILES.ZIP 1 OK:", "12/07 10:00:06 " + kEnd + " End of call"},
       "1 0 1 0",
       "712 100006"},
      {"a tag in small letters is no transfer",
       {"12/07 10:00:01 Requesting FILES.ZIP",
        "12/07 10:00:02 zs FILES.ZIP 1 OK:", "12/07 10:00:03 ZS BIG.ARJ 1 OK:",
        "12/07 10:00:04 zs FILES.ZIP 1 OK:", "12/07 10:00:05 " + kEnd + " End of call"},
       "0 0 0 0",
       "712 100005"},
      {"a mark that does not begin the third word ends no session",
       {"12/07 10:00:01 Requesting FILES.ZIP",
        "12/07 10:00:02 ZS FILES.ZIP 1 OK:", "12/07 10:00:03 x" + kEnd + " End of call",
        "12/07 10:00:04 Requesting README.TXT", "12/07 10:00:05 ZS FILES.ZIP 1 OK:",
        "12/07 10:00:06 ZS README.TXT 1 OK:", "12/07 10:00:07 " + kEnd + " End of call"},
       "2 0 0 0",
       "712 100007"},
      {"OK: before the tag or in a remark makes a delivery",
       {"12/07 10:00:01 Requesting FILES.ZIP", "12/07 10:00:02 Requesting README.TXT",
        "12/07 10:00:03 ZS FILES.ZIP 1 (remark OK:)", "12/07 OK: ZS README.TXT 1 sent",
        "12/07 10:00:05 " + kEnd + " End of call"},
       "1 0 0 1",
       "712 100005"},
      {"transfers before the session's first request are never matched",
       {"12/07 10:00:01 ZS FILES.ZIP 1 OK:", "12/07 10:00:02 Requesting FILES.ZIP",
        "12/07 10:00:03 ZS BIG.ARJ 1 OK:", "12/07 10:00:04 " + kEnd + " End of call"},
       "0 0 0 0",
       "712 100004"},
      {"a session the log ends in is left for the next run: the event before its request is stored",
       {"12/07 10:00:01 Requesting FILES.ZIP",
        "12/07 10:00:02 ZS FILES.ZIP 1 OK:", "12/07 10:00:03 " + kEnd + " End of call",
        "12/07 10:00:04 Requesting BIG.ARJ", "12/07 10:00:05 ZS BIG.ARJ 1 OK:"},
       "1 0 0 0",
       "712 100003"},
      {"... the last one whose keys differ from the request line's",
       {"12/07 10:00:01 Waiting", "12/07 10:00:03 Incoming call",
        "12/07 10:00:03 Requesting BIG.ARJ", "12/07 10:00:03 ZS BIG.ARJ 1 OK:"},
       "0 0 0 0",
       "712 100001"},
      {"... and none before it: no event is stored",
       {"12/07 10:00:03 Incoming call", "12/07 10:00:03 Requesting BIG.ARJ"},
       "0 0 0 0",
       "<missing>"},
      {"the lines of a whole session may carry leading blanks",
       {"   12/07 10:00:01 Requesting NEWFILES.TXT",
        "\t12/07 10:00:02 ZS NEWFILES.TXT 1 OK:", "  12/07 10:00:03 " + kEnd + " End of call"},
       "0 1 0 0",
       "712 100003"},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.why);
    // Without a stored event the whole log is scanned. The cases share their times, so an event
    // kept from the case before could make this log look old.
    std::remove("LOGEVENT.DAT");
    std::remove("FRQTALLY.LOG");
    // Earlier cases have counted into this list, so it goes back to zeros; the expected counts are
    // totals, not increases.
    dir_.Write("FILES/FILES.BBS", List(0, 0, 0, 0));
    WriteLog(c.log);
    EXPECT_EQ(Run(), 0);
    int files, newfiles, big, readme;
    // Stops the test when a row does not hold four numbers, before the unset variables could be
    // used.
    ASSERT_EQ(std::sscanf(c.counts.c_str(), "%d %d %d %d", &files, &newfiles, &big, &readme), 4);
    EXPECT_EQ(dir_.Read("FILES/FILES.BBS"), List(files, newfiles, big, readme));
    // For a session that the log ends in, the stored event must lie before its request, so that
    // the next run reads the session from its start. With lines at 10:00:01, 10:00:03 and a
    // request also at 10:00:03, the line that shares the request's second is passed over and "712
    // 100001" is stored.
    EXPECT_EQ(dir_.Read("LOGEVENT.DAT"), c.event_info);
    // The message is expected exactly when the last line has no end mark. A new case must
    // therefore end either in its session's end line or inside a session with a request.
    EXPECT_EQ(Logged("Session still in progress at the end of the log: left for the next run"),
              c.log.back().find(kEnd) == std::string::npos);
  }
}

// With nothing tallied there is no pass over the directories, hence no backup. The event still
// moves to the last line, so the next run does not read these deliveries again.
TEST_F(ReadLogTest, ALogOfNothingButUnrequestedDeliveriesFreqsNothing) {
  WriteLog({"12/07 10:00:01 ZS FILES.ZIP 1 OK:", "12/07 10:00:02 " + kEnd + " End of call"});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(platform_->Row(7), "No new files have been freqed.");
  EXPECT_FALSE(Logged("Updating FILES.BBS in all directories"));
  EXPECT_FALSE(dir_.Exists("FILES/FILES.BAK"));
  EXPECT_EQ(dir_.Read("LOGEVENT.DAT"), "712 100002");
}

// FILES.BBS entries F001.ZIP to F150.ZIP: F001.ZIP with the count `first`, F150.ZIP with
// `last`, the others with `middle`.
std::string ManyFiles(int first, int middle, int last) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 150; ++i) {
    char line[32];
    // The first and the last entry have counts of their own because the cases deliver just these
    // two differently; the 148 between them always share one.
    int count = i == 1 ? first : i == 150 ? last : middle;
    std::snprintf(line, sizeof line, "F%03d.ZIP [%03d] File", i, count);
    lines.push_back(line);
  }
  return CrLf(lines);
}

// The passes and the total are compared only for a session that ended; for the other one the test
// checks the list, the missing backup and the report that nothing was freqed.
struct PassCase {
  std::vector<std::string> after_149;  // names delivered after the 149th distinct one
  bool ended;                          // the session has its end line
  int passes;
  std::string files_bbs;
  int freqed_total;
};

TEST_F(ReadLogTest, The149thDistinctNameWritesTheTallyInTheMiddleOfTheScan) {
  // In the first case the 149 names are written in one pass and F150.ZIP is never delivered. In
  // the second, the three later deliveries fall into a new tally: F150.ZIP gets 2 from it, and
  // F001.ZIP gets 1 on top of the 1 from the first pass. In the third, the session has no end
  // line, so even a full tally writes nothing.
  const std::vector<PassCase> cases = {
      {{}, true, 1, ManyFiles(1, 1, 0), 149},
      {{"F150.ZIP", "F001.ZIP", "F150.ZIP"}, true, 2, ManyFiles(2, 1, 2), 151},
      // A session the log ends in is left for the next run: no pass falls inside it.
      {{"F150.ZIP"}, false, 0, ManyFiles(0, 0, 0), 0},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.passes);
    // All cases use the same times, so the event stored by one would make the next one's log look
    // old. The backup must go as well, since the last case expects none.
    std::remove("LOGEVENT.DAT");
    std::remove("FRQTALLY.LOG");
    std::remove("FILES/FILES.BAK");
    dir_.Write("FILES/FILES.BBS", ManyFiles(0, 0, 0));
    std::vector<std::string> log;
    // All 150 names are requested before the first delivery, as the first transfer ends the
    // collection. They are in small letters and the deliveries in capitals, so the match has to
    // ignore case.
    for (int i = 1; i <= 150; ++i) {
      char line[64];
      std::snprintf(line, sizeof line, "12/07 10:00:00 Requesting f%03d.zip", i);
      log.push_back(line);
    }
    auto deliver = [&](const std::string& name) {
      log.push_back("12/07 10:01:00 ZS " + name + " 1000 OK: 2400 cps");
    };
    // F150.ZIP last: the 149 names before it fill the tally.
    for (int i = 1; i <= 149; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%03d.ZIP", i);
      deliver(name);
    }
    for (const std::string& name : c.after_149) deliver(name);
    if (c.ended) log.push_back("12/07 10:02:00 " + kEnd + " End of call");
    WriteLog(log);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(dir_.Read("FILES/FILES.BBS"), c.files_bbs);
    if (!c.ended) {
      EXPECT_FALSE(dir_.Exists("FILES/FILES.BAK"));
      EXPECT_EQ(platform_->Row(7), "No new files have been freqed.");
      continue;
    }
    // Even after two passes the backup is the list from before the run, not the one that the first
    // pass wrote.
    EXPECT_EQ(dir_.Read("FILES/FILES.BAK"), ManyFiles(0, 0, 0));
    EXPECT_EQ(test::OwnFilesIn(dir_.path() + "/FILES"), std::vector<std::string>{});
    std::string activity = dir_.Read("FRQTALLY.LOG");
    int passes = 0;
    // Each pass writes one such line to the activity log, so the number of matches is the number
    // of passes. The log was removed before the run and holds no lines of earlier cases.
    for (size_t at = 0; (at = activity.find("Updating FILES.BBS", at)) != std::string::npos; ++at) {
      ++passes;
    }
    EXPECT_EQ(passes, c.passes);
    // The first pass comes in the middle of the scan, before the last event is stored.
    EXPECT_LT(activity.find("Updating FILES.BBS"), activity.find("Storing last event"));
    // The total adds up the distinct names of each pass. In the second case that is 149 + 2 = 151:
    // F001.ZIP counts once in each pass, while the two deliveries of F150.ZIP in the same pass
    // count as one.
    EXPECT_TRUE(Shown("Summary: " + std::to_string(c.freqed_total) + " freqed files."));
  }
}

}  // namespace
}  // namespace frq
