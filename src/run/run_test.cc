// The run frame on the test double: the run sequence and its start-up screen, the help screen,
// the activity log with its stamps, and the exit report for every way a run ends.
#include "run/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "platform/error_table.h"
#include "platform/fake_platform.h"
#include "run/read_ctl.h"
#include "test_util.h"

namespace frq {
namespace {

namespace fs = std::filesystem;

using test::CrLf;
using test::EmptyLogTexts;
using test::EndsWith;
using test::kFiringUp;
using test::Logged;
using test::LoggedEnd;

// Two keys are enough for a run to end with errorlevel 0. The values are in lower case while the
// tests find T-MAIL.LOG and FREQDIRS.LST in the directory, so each run also depends on names being
// matched without regard to case.
const std::string kValidCtl = CrLf({"LOGFILE t-mail.log", "FREQDIRSLIST freqdirs.lst"});
// The version follows kVersion, but the date is spelled out, so a change of kReleaseDate has to be
// repeated here.
const std::string kBannerLine =
    std::string("FRQTALLY ") + kVersion + "  -  T-Mail download counters  manager (03.08.95)";
// The last banner row. Tests use it as an anchor: whatever a transcript shows right after it was
// written after Banner's four lines.
const char kTestingLine[] = "                    FOR TESTING ONLY !!!!";
// A second copy of the help text, so a change to the lines ShowHelp writes must be made here too.
// The empty first and last lines are the bare line ends ShowHelp puts around the text.
const char kHelp[] =
    "\n"
    "      This is utility for updating download counters.\n"
    "   You may  use it with  T-Mail mailer by  Ruud Kamps\n"
    "   (tested  with  2506-08 versions). Please report to\n"
    "   me about results  of testing  this  program. Sorry\n"
    "   for my bad English.\n"
    "      Read  FRQTALLY.DOC  for more information  about\n"
    "   this tiny program.\n"
    "                         Sincerely yours,  Ivar Lodde\n"
    "\n";

struct HelpCase {
  std::vector<std::string> args;
  bool help;
};

TEST(BannerTest, HelpOnlyForSlashQuestionMarkOrQuestionMarkAsFirstArgument) {
  const std::vector<HelpCase> cases = {
      {{"/?"}, true},   {{"?"}, true},    {{"/?", "x"}, true},  {{}, false},
      {{"/h"}, false},  {{"/??"}, false}, {{"/?x"}, false},     {{"??"}, false},
      {{" /?"}, false}, {{""}, false},    {{"x", "/?"}, false}, {{"/H"}, false},
      {{"\\?"}, false},
  };
  for (const HelpCase& c : cases) {
    // Each argument is quoted so that a failure report tells the empty list, which adds nothing,
    // from the list with one empty argument, which shows as "".
    std::string args;
    for (const std::string& arg : c.args) args += "\"" + arg + "\" ";
    SCOPED_TRACE("arguments " + args);
    // No control file: the help screen does not need one, every other run stops without it.
    // The activity log of earlier runs gets the run's lines.
    test::TempDir dir;
    // Without this file IsNodeDirectory would return false, since there is no control file either;
    // SelfLogOpen would then return before opening a log, and both expectations on its contents
    // would fail.
    dir.Write("FRQTALLY.LOG", "");
    FakePlatform platform;
    // The one fake object serves as both the file platform and the console, so files, screen and
    // pauses are all checked on it.
    int level = Main(platform, platform, c.args);
    if (c.help) {
      EXPECT_EQ(level, 0);
      EXPECT_TRUE(EndsWith(platform.transcript, std::string(kTestingLine) + "\n" + kHelp +
                                                    "Exiting with errorlevel 0\n"));
      EXPECT_EQ(dir.Read("FRQTALLY.LOG"),
                Logged({kFiringUp, "Showing little help requested with \"/?\""}) + LoggedEnd(0));
    } else {
      // ReadCtl ends the run with 5 for want of a control file. Reaching it proves that Banner
      // returned instead of ending the run in ShowHelp.
      EXPECT_EQ(level, 5);
      EXPECT_EQ(platform.transcript.find("This is utility"), std::string::npos);
      EXPECT_EQ(dir.Read("FRQTALLY.LOG"),
                Logged({kFiringUp, "Cannot open FRQTALLY.CTL",
                        "No FRQTALLY.CTL in " + dir.path() +
                            ": start frqtally in the node directory, or name it with -C DIR"}) +
                    LoggedEnd(5));
    }
  }
}

TEST(MainTest, ANormalRunClearsTheScreenAndAppendsItsLinesToTheLog) {
  test::TempDir dir;
  dir.Write("FRQTALLY.CTL", kValidCtl);
  test::WriteEmptyLogAndDirList(dir);
  // The lines of an earlier run that ended with errorlevel 5. They must stand unchanged in front
  // of the new ones, which shows that the log is opened for appending.
  const std::string old_runs = Logged({kFiringUp}) + LoggedEnd(5);
  dir.Write("FRQTALLY.LOG", old_runs);
  FakePlatform platform;
  // Fills rows 1 to 10 so that a run which did not clear the screen would be noticed.
  for (int row = 1; row <= 10; ++row) platform.Write("older screen text\n");
  EXPECT_EQ(Main(platform, platform, {}), 0);
  // Banner writes only a line end for its first row, so old text would still stand here if
  // RunSequence had not cleared the screen before it.
  EXPECT_EQ(platform.Row(1), "");
  EXPECT_EQ(platform.Row(2), kBannerLine);
  EXPECT_NE(platform.Row(3), "");  // the maker's notice
  EXPECT_EQ(platform.Row(4), kTestingLine);
  // The mailer log reader's rows: the log is empty.
  test::ExpectEmptyLogRunRows(platform);
  // The run's output must end by row 10. The row number is streamed so that a failure names the
  // row.
  for (int row = 11; row <= FakePlatform::kRows; ++row) EXPECT_EQ(platform.Row(row), "") << row;
  // The warning for an activity log that cannot be opened rings the bell and pauses, so no bell
  // and no pause means the run went through without it.
  EXPECT_EQ(platform.bells, 0);
  EXPECT_TRUE(platform.pauses.empty());
  EXPECT_EQ(dir.Read("FRQTALLY.LOG"),
            old_runs + Logged({kFiringUp}) + Logged(EmptyLogTexts("T-MAIL.LOG")) + LoggedEnd(0));
}

TEST(MainTest, AnActivityLogSpelledInLowerCaseIsAppendedTo) {
  test::TempDir dir;
  dir.Write("FRQTALLY.CTL", kValidCtl);
  test::WriteEmptyLogAndDirList(dir);
  dir.Write("frqtally.log", "old\r\n\r\n");
  FakePlatform platform;
  EXPECT_EQ(Main(platform, platform, {}), 0);
  EXPECT_EQ(dir.Read("frqtally.log"), "old\r\n\r\n" + Logged({kFiringUp}) +
                                          Logged(EmptyLogTexts("T-MAIL.LOG")) + LoggedEnd(0));
  // On a file system that tells upper from lower case, a second log beside the old one would split
  // the history, so the existing spelling has to be reused.
  EXPECT_FALSE(dir.Exists("FRQTALLY.LOG"));
}

TEST(SelfLogOpenTest, WithoutAnActivityLogTheRunWarnsPausesAndWritesNoLogLine) {
  const std::string warning =
      "\aCannot create the new FRQTALLY`s log file. Will work w/o logging...\n";
  // Two ways for the open to fail: the name is taken by a directory, or the file exists but
  // opening it is refused. With and without help this makes four runs.
  for (std::string how : {"directory", "denied"}) {
    for (bool help : {false, true}) {
      SCOPED_TRACE(how + (help ? ", help" : ""));
      test::TempDir dir;
      // Both extra keys lead to code that would log: EXTRAINFOTOLOG asks for the settings report,
      // which RunSequence skips when there is no log, and FOOBAR is an unknown key, which brings a
      // warning and a second pause.
      dir.Write("FRQTALLY.CTL", kValidCtl + CrLf({"EXTRAINFOTOLOG YES", "FOOBAR"}));
      test::WriteEmptyLogAndDirList(dir);
      FakePlatform platform;
      if (how == "directory") {
        // Writing a file below the name makes FRQTALLY.LOG itself a directory.
        dir.Write("FRQTALLY.LOG/keep", "");
      } else {
        dir.Write("FRQTALLY.LOG", "old\r\n");
        platform.faults().FailOn(FakeOp::kOpen, "FRQTALLY.LOG", EACCES);
      }
      // A run without an activity log still counts as a normal one, so the errorlevel stays 0.
      EXPECT_EQ(Main(platform, platform,
                     help ? std::vector<std::string>{"?"} : std::vector<std::string>{}),
                0);
      // The warning comes first and moves the banner down by one row.
      EXPECT_EQ(platform.transcript.substr(0, warning.size() + 1), warning + "\n");
      // The bell at the front and the line end at the back take up no screen cells, so the row
      // holds the warning without its first and last characters, hence the length less 2.
      EXPECT_EQ(platform.Row(1), warning.substr(1, warning.size() - 2));
      // Row 1 holds the warning and row 2 the banner's empty line, which puts the title on row 3
      // instead of 2.
      EXPECT_EQ(platform.Row(3), kBannerLine);
      EXPECT_TRUE(EndsWith(platform.transcript, "Exiting with errorlevel 0\n"));
      if (help) {
        EXPECT_NE(platform.transcript.find(kHelp), std::string::npos);
        // The help screen ends the run inside Banner, before ReadCtl meets the unknown key, so
        // only the log warning has paused.
        EXPECT_EQ(platform.pauses, (std::vector<int>{2000}));
      } else {
        EXPECT_EQ(platform.pauses, (std::vector<int>{2000, 2000}));  // and the unknown key
        // The mailer log is read all the same.
        EXPECT_NE(platform.transcript.find(test::kDoneProcessing), std::string::npos);
      }
      // No log file has been made anywhere else either.
      std::vector<std::string> names;
      for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
      }
      // Directory iteration has no fixed order, so the names are sorted before they are compared
      // with a fixed list.
      std::sort(names.begin(), names.end());
      // FRQTALLY.LCK is there in the help runs too, because RunSequence takes the run lock before
      // it calls Banner.
      EXPECT_EQ(names, (std::vector<std::string>{"FREQDIRS.LST", "FRQTALLY.CTL", "FRQTALLY.LCK",
                                                 "FRQTALLY.LOG", "T-MAIL.LOG"}));
      if (how == "directory") {
        EXPECT_EQ(std::distance(fs::directory_iterator("FRQTALLY.LOG"), fs::directory_iterator()),
                  1);
        EXPECT_EQ(dir.Read("FRQTALLY.LOG/keep"), "");
      } else {
        EXPECT_EQ(dir.Read("FRQTALLY.LOG"), "old\r\n");
      }
    }
  }
}

TEST(ExitReportTest, ARunTimeErrorIsReportedOnceWithItsNumberAndProcedure) {
  test::TempDir dir;
  dir.Write("FRQTALLY.CTL", kValidCtl);
  FakePlatform platform;
  // The file opens but reading it fails. The error is caught in RunIn, after ReadCtl has been
  // left, yet the report must still name ReadCtl: a step hands the name back to Main only when it
  // returns normally.
  platform.faults().FailOn(FakeOp::kRead, "FRQTALLY.CTL", EIO);
  EXPECT_EQ(Main(platform, platform, {}), 254);
  EXPECT_TRUE(EndsWith(platform.transcript,
                       "Reading FRQTALLY.CTL...\a Run-time error 100 in procedure \"ReadCtl\" : "
                       "\"Disk read error\"\n"
                       " Please report to Ivar Lodde.\n"
                       "Exiting with errorlevel 254\n"));
  // The bell is part of the error report, so a single ring shows that the report was written once.
  EXPECT_EQ(platform.bells, 1);
  EXPECT_EQ(
      dir.Read("FRQTALLY.LOG"),
      Logged({kFiringUp, "Error 100 in proc \"ReadCtl\" : \"Disk read error\""}) + LoggedEnd(254));
}

TEST(ExitReportTest, AFailingActivityLogEndsTheRunAndTheReportStillEnds) {
  test::TempDir dir;
  dir.Write("FRQTALLY.CTL", kValidCtl);
  FakePlatform platform;
  // The exit report logs its lines to this same file, so it must cope with the log that ended the
  // run.
  platform.faults().FailOn(FakeOp::kWrite, "FRQTALLY.LOG", ENOSPC);
  EXPECT_EQ(Main(platform, platform, {}), 254);
  // The run's first log line is written by Banner, after its four console lines.
  EXPECT_TRUE(
      EndsWith(platform.transcript,
               std::string(kTestingLine) +
                   "\n\a Run-time error 101 in procedure \"Banner\" : \"Disk write error\"\n"
                   " Please report to Ivar Lodde.\n"
                   "Exiting with errorlevel 254\n"));
  // The first and the last occurrence are the same one, so the closing line was written exactly
  // once and the report did not start over.
  EXPECT_EQ(platform.transcript.find("Exiting"), platform.transcript.rfind("Exiting"));
  EXPECT_EQ(dir.Read("FRQTALLY.LOG"), "");
}

TEST(ExitReportTest, RunningOutOfMemoryIsRunTimeError203) {
  test::TempDir dir;
  dir.Write("FRQTALLY.CTL", kValidCtl);
  FakePlatform platform;
  // "Reading" stays in the transcript for good, so without this flag the hook would throw again on
  // the exit report's own output, outside the try block of RunIn.
  bool thrown = false;
  platform.on_console_write = [&] {
    if (!thrown && platform.transcript.find("Reading") != std::string::npos) {
      thrown = true;
      throw std::bad_alloc();
    }
  };
  EXPECT_EQ(Main(platform, platform, {}), 254);
  EXPECT_TRUE(EndsWith(platform.transcript,
                       "Reading FRQTALLY.CTL...\a Run-time error 203 in procedure \"ReadCtl\" : "
                       "\"Heap overflow error\"\n Please report to Ivar Lodde.\n"
                       "Exiting with errorlevel 254\n"));
}

struct BreakCase {
  std::string after;    // the console output after which the operator breaks the run off
  std::string console;  // what the console shows from there on
  std::string log;
};

// In the first case the break comes after Banner's empty first row, before the "Firing up" line is
// logged, so the log holds only the break. The mailer log and the directory list are not needed,
// since each run ends before they are read.
TEST(ExitReportTest, ABreakTakesEffectAtTheNextConsoleOutput) {
  const std::string report = "Break have been pressed !\nExiting with errorlevel 255\n";
  const std::vector<BreakCase> cases = {
      {"\n", "\n" + report, Logged({"Break have been pressed"})},
      {"Reading FRQTALLY.CTL...", "Reading FRQTALLY.CTL..." + report,
       Logged({kFiringUp, "Break have been pressed"})},
      // During the pause after an unknown key: the cursor move ends the run, before the key's
      // activity-log line.
      {"line 3\n", "line 3\n" + report, Logged({kFiringUp, "Break have been pressed"})},
  };
  for (const BreakCase& c : cases) {
    SCOPED_TRACE("break after \"" + c.after + "\"");
    test::TempDir dir;
    dir.Write("FRQTALLY.CTL", kValidCtl + CrLf({"FOOBAR 1"}));
    FakePlatform platform;
    platform.on_console_write = [&] {
      // The hook only raises the flag; the run notices it at a later output. With "\n" as the
      // trigger, the report's own line ends raise it again, and the report must still reach its
      // last line.
      if (EndsWith(platform.transcript, c.after)) platform.break_flag = 1;
    };
    EXPECT_EQ(Main(platform, platform, {}), 255);
    EXPECT_TRUE(EndsWith(platform.transcript, c.console));
    EXPECT_EQ(dir.Read("FRQTALLY.LOG"), c.log + LoggedEnd(255));
  }
}

struct EndingCase {
  RunEnding ending;
  // Shown only for a run-time error; the other two kinds of ending must not mention it.
  std::string proc_name;
  std::string console;
  std::vector<std::string> log;  // before the closing lines
  int level;
};

TEST(ExitHandlerTest, ReportsEachEndOnTheConsoleAndInTheLog) {
  // An exit code is returned as it is, while run-time errors 2 and 106 both give 254. 106 stands
  // for a number without a text of its own. The long procedure name has 44 characters, just within
  // the 45 that SetProcName keeps, so it is expected whole.
  const std::vector<EndingCase> cases = {
      {{RunEnding::kExitCode, 0}, "Main", "Exiting with errorlevel 0\n", {}, 0},
      {{RunEnding::kExitCode, 3}, "ReadLog", "Exiting with errorlevel 3\n", {}, 3},
      {{RunEnding::kRunTimeError, kErrorFileNotFound},
       "ReadLog",
       "\a Run-time error 2 in procedure \"ReadLog\" : \"File not found\"\n"
       " Please report to Ivar Lodde.\nExiting with errorlevel 254\n",
       {"Error 2 in proc \"ReadLog\" : \"File not found\""},
       254},
      {{RunEnding::kRunTimeError, kErrorBadNumber},
       "ReadLog - Last log event infofile processing",
       "\a Run-time error 106 in procedure \"ReadLog - Last log event infofile processing\" : "
       "\"Non-descripted error-number\"\n Please report to Ivar Lodde.\n"
       "Exiting with errorlevel 254\n",
       {"Error 106 in proc \"ReadLog - Last log event infofile processing\" : "
        "\"Non-descripted error-number\""},
       254},
      {{RunEnding::kBreak, 255},
       "UpdateFilesBBS",
       "Break have been pressed !\nExiting with errorlevel 255\n",
       {"Break have been pressed"},
       255},
  };
  for (const EndingCase& c : cases) {
    for (bool logging : {true, false}) {
      SCOPED_TRACE(c.console + (logging ? "with" : "without") + " logging");
      test::TempDir dir;
      test::FakeRun run;
      if (logging) {
        ASSERT_TRUE(run.ctx.log.Open("FRQTALLY.LOG"));
      }
      run.ctx.SetProcName(c.proc_name);
      // The flag is still up while the report is written, as after a real break, and must not
      // interrupt it.
      run.platform.break_flag = c.ending.kind == RunEnding::kBreak;
      EXPECT_EQ(ExitHandler(run.ctx, c.ending), c.level);
      EXPECT_EQ(run.platform.transcript, c.console);
      // ExitHandler closes the log, so the file is complete when it is read below.
      EXPECT_FALSE(run.ctx.log.logging());
      if (logging) {
        EXPECT_EQ(dir.Read("FRQTALLY.LOG"), Logged(c.log) + LoggedEnd(c.level));
      } else {
        EXPECT_FALSE(dir.Exists("FRQTALLY.LOG"));
      }
    }
  }
}

TEST(LogStampTest, TwoDigitFieldsAndTheLastTwoDigitsOfTheYear) {
  // LocalTime lists the year first, the stamp the day first: {1995, 8, 3} becomes 03/08/95. The
  // years 2000 and 2100 both give 00, and the space at the end belongs to the stamp.
  const std::vector<std::pair<LocalTime, std::string>> stamps = {
      {{1995, 8, 3, 9, 5, 7}, "03/08/95 09:05:07 "},
      {{2003, 2, 1, 4, 5, 6}, "01/02/03 04:05:06 "},
      {{2000, 1, 1, 0, 0, 0}, "01/01/00 00:00:00 "},
      {{2009, 12, 31, 23, 59, 59}, "31/12/09 23:59:59 "},
      {{2024, 10, 10, 10, 10, 10}, "10/10/24 10:10:10 "},
      {{2100, 6, 15, 12, 30, 45}, "15/06/00 12:30:45 "},
  };
  for (const auto& [time, stamp] : stamps) {
    SCOPED_TRACE(stamp);
    EXPECT_EQ(LogStamp(time), stamp);
  }
}

TEST(LogStampTest, EveryLogLineIsStampedWithTheClockAsItIsWritten) {
  test::TempDir dir;
  dir.Write("FRQTALLY.CTL", kValidCtl);
  test::WriteEmptyLogAndDirList(dir);
  FakePlatform platform;
  platform.now = {2001, 2, 3, 4, 5, 6};
  // The clock jumps as soon as the given console text appears. A line logged after that text
  // already carries the new time, so a stamp taken at the start of the run or of a step would show
  // up as a mismatch.
  platform.on_console_write = [&] {
    if (EndsWith(platform.transcript, "done.\n")) platform.now = {2010, 11, 12, 13, 14, 15};
    if (EndsWith(platform.transcript, test::kNoNewFiles)) platform.now = {2012, 1, 2, 3, 4, 5};
  };
  EXPECT_EQ(Main(platform, platform, {}), 0);
  // Each of the mailer log reader's lines is logged after its console text.
  EXPECT_EQ(dir.Read("FRQTALLY.LOG"),
            "03/02/01 04:05:06 " + std::string(kFiringUp) +
                "\r\n"
                "12/11/10 13:14:15 Processing T-MAIL.LOG\r\n"
                "12/11/10 13:14:15 Storing last event data found in mailer`s log\r\n"
                "02/01/12 03:04:05 No new files have been freqed.\r\n"
                "02/01/12 03:04:05 Normal shutdown\r\n"
                "02/01/12 03:04:05 \xFE Exiting with errorlevel 0\r\n"
                "\r\n");
}

TEST(ProcNameTest, EachStepNamesItselfAndHandsBackToMain) {
  test::TempDir dir;
  dir.Write("FRQTALLY.CTL", kValidCtl);
  test::FakeRun run;
  std::vector<std::string> names_seen;
  // Records the current step's name at each console output, from inside the step, where the checks
  // between the calls cannot see it.
  run.platform.on_console_write = [&] { names_seen.push_back(run.ctx.proc_name); };
  SelfLogOpen(run.ctx);
  EXPECT_EQ(run.ctx.proc_name, "Main");
  Banner(run.ctx);
  EXPECT_EQ(run.ctx.proc_name, "Main");
  ReadCtl(run.ctx);
  EXPECT_EQ(run.ctx.proc_name, "Main");
  // An assertion that stops the test, because front() and back() on an empty vector are undefined.
  ASSERT_FALSE(names_seen.empty());
  // SelfLogOpen runs first but writes to the console only when the log cannot be opened, so the
  // first name seen is Banner's.
  EXPECT_EQ(names_seen.front(), "Banner");
  EXPECT_EQ(names_seen.back(), "ReadCtl");
  // CurrentProcName keeps at most 45 characters.
  run.ctx.SetProcName(std::string(50, 'p'));
  EXPECT_EQ(run.ctx.proc_name, std::string(45, 'p'));
}

}  // namespace
}  // namespace frq
