// ReadCtl's messages, pauses and exits and the settings report, in whole runs on the test
// double.
#include "run/read_ctl.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/dos_path.h"
#include "platform/fake_platform.h"
#include "platform/posix_platform.h"
#include "run/run.h"
#include "test_util.h"

namespace frq {
namespace {

using test::CrLf;
using test::EmptyLogTexts;
using test::kFiringUp;
using test::Logged;
using test::LoggedEnd;

// What a screen row shows after `over` is written from its first column: the end of a longer
// `under` stays visible. "abcdef" under "XY" gives "XYcdef"; an `over` at least as long as the row
// replaces it whole.
std::string Overlay(std::string under, const std::string& over) {
  under.replace(0, std::min(over.size(), under.size()), over);
  return under.size() < over.size() ? over : under;
}

// The console text, with the bell that StopForMissingPaths puts in front. The log gets a different
// wording, the constant below, so a change to one does not carry over to the other.
const char kMissingPathsMessage[] =
    "\aParameters \"LogFile\" and \"Freqdirslist\" must be specified in FRQTALLY.CTL !";
const char kMissingPathsLogLine[] = "\"LogFile\" and/or \"Freqdirslist\" aren`t in FRQTALLY.CTL";

TEST(ReadCtlTest, UnknownKeysAreReportedWithTheirLineNumbersAndTheRunGoesOn) {
  test::TempDir dir;
  dir.Write("FRQTALLY.CTL", CrLf({
                                "; node settings",
                                "",
                                "  VeryLongUnknownKey 1",
                                "LOGFILE t-mail.log",
                                "\tke\x01y\tvalue",  // a tab ends the key
                                "FOOBAR ;note",
                                "DRIVE 1: /x",
                                "FREQDIRSLIST dirs.lst",
                                "x",
                            }));
  test::WriteEmptyLogAndDirList(dir, "t-mail.log", "dirs.lst");
  FakePlatform platform;
  // The screen as ReadCtl leaves it, before the mailer log reader writes over row 6.
  std::string row5_at_done, row6_at_done;
  // The rows must be copied during the run, since later steps write over them. The transcript ends
  // in "done." just after ReadCtl has written it and before the line end that follows.
  platform.on_console_write = [&] {
    if (test::EndsWith(platform.transcript, "done.")) {
      row5_at_done = platform.Row(5);
      row6_at_done = platform.Row(6);
    }
  };
  EXPECT_EQ(Main(platform, platform, {}), 0);
  // One pause of 2000 for each of the four warnings; a fifth entry would mean that the FOOBAR line
  // was reported as well.
  EXPECT_EQ(platform.pauses, (std::vector<int>{2000, 2000, 2000, 2000}));
  // Each message goes to row 6 over the one before; the cursor goes back behind the text of
  // row 5 each time, so "done." completes that row.
  const std::vector<std::string> messages = {
      "  Unknown \"VERYLONGUNKNOWNKEY\" in FRQTALLY.CTL, line 3",
      "  Unknown \"KE?Y\" in FRQTALLY.CTL, line 5",  // the control character is shown as "?"
      "  Unknown \"DRIVE\" in FRQTALLY.CTL, line 7",
      "  Unknown \"X\" in FRQTALLY.CTL, line 9",
  };
  std::string row6;
  // The messages are 54, 40, 41 and 37 characters long. The row therefore ends up as the whole
  // last message, then four characters left from the DRIVE message, then the last 13 of the first
  // one.
  for (const std::string& message : messages) row6 = Overlay(row6, message);
  EXPECT_EQ(row5_at_done, "Reading FRQTALLY.CTL...done.");
  EXPECT_EQ(row6_at_done, row6);
  // The run goes on: the mailer log reader's first line covers the messages on row 6, and the
  // exit report follows the reader's lines.
  test::ExpectEmptyLogRunRows(platform);
  EXPECT_EQ(platform.Row(11), "");
  // The log gets the same finding text without the two leading blanks, and the control character
  // stays as it is: only the console replaces it with "?".
  EXPECT_EQ(dir.Read("FRQTALLY.LOG"), Logged({
                                          kFiringUp,
                                          "Unknown \"VERYLONGUNKNOWNKEY\" in FRQTALLY.CTL, line 3",
                                          "Unknown \"KE\x01Y\" in FRQTALLY.CTL, line 5",
                                          "Unknown \"DRIVE\" in FRQTALLY.CTL, line 7",
                                          "Unknown \"X\" in FRQTALLY.CTL, line 9",
                                      }) + Logged(EmptyLogTexts("T-MAIL.LOG")) +
                                          LoggedEnd(0));
}

// Without a terminal nobody reads the warning: the run does not pause for it. A dumb terminal
// gets the same plain lines, but someone may read them, so it pauses.
TEST(ReadCtlTest, PlainConsoleShowsAnUnknownKeyOnItsOwnLineAndPausesOnlyOnATerminal) {
  for (bool dumb_terminal : {false, true}) {
    SCOPED_TRACE(dumb_terminal ? "dumb terminal" : "no terminal");
    test::TempDir dir;
    dir.Write("FRQTALLY.CTL", CrLf({"LOGFILE a", "FREQDIRSLIST b", "FOOBAR 1"}));
    test::WriteEmptyLogAndDirList(dir, "a", "b");
    FakePlatform platform;
    // Both rounds run without cursor control; only dumb_terminal differs, and it alone decides
    // whether the run pauses.
    platform.terminal = false;
    platform.dumb_terminal = dumb_terminal;
    EXPECT_EQ(Main(platform, platform, {}), 0);
    // The cursor cannot go back behind the reading text here, so "done." stands on a line of its
    // own below the warning.
    std::string tail =
        "                    FOR TESTING ONLY !!!!\n"
        "Reading FRQTALLY.CTL...\n"
        "  Unknown \"FOOBAR\" in FRQTALLY.CTL, line 3\n"
        "done.\n" +
        test::EmptyLogPlain() + "Exiting with errorlevel 0\n";
    EXPECT_TRUE(test::EndsWith(platform.transcript, tail));
    EXPECT_EQ(platform.pauses, dumb_terminal ? std::vector<int>{2000} : std::vector<int>{});
  }
}

// A key with nothing after it, or with only a comment, counts as having no value, just like a key
// that is absent. In the last case FREQDIRSLIST stands behind the Ctrl-Z and so is not read.
TEST(ReadCtlTest, WithoutLogFileOrFreqDirsListTheRunEndsWithCode4) {
  const std::vector<std::string> files = {
      "",
      CrLf({"LOGFILE t-mail.log"}),
      CrLf({"FREQDIRSLIST dirs.lst"}),
      CrLf({"LOGFILE ;not yet", "FREQDIRSLIST dirs.lst"}),
      CrLf({"LOGFILE", "FREQDIRSLIST dirs.lst"}),
      // A Ctrl-Z ends the file.
      std::string("LOGFILE t-mail.log\r\n\x1a") + "FREQDIRSLIST dirs.lst\r\n",
  };
  for (const std::string& content : files) {
    SCOPED_TRACE("FRQTALLY.CTL \"" + content + "\"");
    test::TempDir dir;
    dir.Write("FRQTALLY.CTL", content);
    FakePlatform platform;
    EXPECT_EQ(Main(platform, platform, {}), 4);
    // The line break after the reading text comes from StopForMissingPaths, which leaves the
    // unfinished row before it writes the message.
    std::string tail = std::string("Reading FRQTALLY.CTL...\n") + kMissingPathsMessage +
                       "\nExiting with errorlevel 4\n";
    EXPECT_TRUE(test::EndsWith(platform.transcript, tail));
    // The check for missing paths comes before "done." is written, so a run that stops here must
    // not claim that the reading was completed.
    EXPECT_EQ(platform.transcript.find("done."), std::string::npos);
    EXPECT_EQ(dir.Read("FRQTALLY.LOG"), Logged({kFiringUp, kMissingPathsLogLine}) + LoggedEnd(4));
  }
}

TEST(ReadCtlTest, ACommentAfterATemplateEndsTheRunWithCode4AtItsLine) {
  test::TempDir dir;
  dir.Write("FRQTALLY.CTL",
            CrLf({"LOGFILE a", "FREQDIRSLIST b", "DLCOUNTERMASK [00n]\t; digits", "FOOBAR 1"}));
  test::WriteEmptyLogAndDirList(dir, "a", "b");
  FakePlatform platform;
  EXPECT_EQ(Main(platform, platform, {}), 4);
  const std::string refused =
      "FRQTALLY.CTL line 3: DLCOUNTERMASK holds \"; digits\": remove the comment, everything "
      "after the key is the mask";
  // The tail leaves no room for a warning or "done." between the reading text and the refusal.
  EXPECT_TRUE(test::EndsWith(platform.transcript, "Reading FRQTALLY.CTL...\n\a" + refused +
                                                      "\nExiting with errorlevel 4\n"));
  EXPECT_EQ(dir.Read("FRQTALLY.LOG"), Logged({kFiringUp, refused}) + LoggedEnd(4));
}

TEST(ReadCtlTest, AControlFileThatCannotBeOpenedEndsTheRunWithCode5) {
  // Only the missing file gets the hint about the node directory and -C. The other two ways give
  // an error other than "file not found" and go through ReportPathProblem, which names the path
  // that was tried.
  for (std::string how : {"missing", "directory", "denied"}) {
    SCOPED_TRACE(how);
    test::TempDir dir;
    FakePlatform platform;
    std::string why = "No FRQTALLY.CTL in " + dir.path() +
                      ": start frqtally in the node directory, or name it with -C DIR";
    if (how == "missing") dir.Write("FRQTALLY.LOG", "");  // a node that has lost it
    if (how != "missing") {
      why = "Access denied: FRQTALLY.CTL (the current directory; tried " + dir.path() +
            "/FRQTALLY.CTL)";
    }
    // Writing a file below FRQTALLY.CTL makes that name a directory, and opening it must be
    // reported as access denied.
    if (how == "directory") dir.Write("FRQTALLY.CTL/x", "");
    if (how == "denied") {
      dir.Write("FRQTALLY.CTL", CrLf({"LOGFILE a", "FREQDIRSLIST b"}));
      // The file exists with valid content; the refusal is injected into the open call, so it does
      // not depend on the permissions of the user who runs the test.
      platform.faults().FailOn(FakeOp::kOpen, "FRQTALLY.CTL", EACCES);
    }
    EXPECT_EQ(Main(platform, platform, {}), 5);
    // The tail starts with the end of the banner, which shows that "Reading FRQTALLY.CTL..." is
    // missing: ReadCtl writes it only after the file has been opened.
    std::string tail = "!!!!\n\aCannot open FRQTALLY.CTL\n" + why + "\nExiting with errorlevel 5\n";
    EXPECT_TRUE(test::EndsWith(platform.transcript, tail));
    EXPECT_EQ(dir.Read("FRQTALLY.LOG"),
              Logged({kFiringUp, "Cannot open FRQTALLY.CTL", why}) + LoggedEnd(5));
  }
}

TEST(ReadCtlTest, LoggingNoDeletesTheActivityLogWithItsOldContent) {
  test::TempDir dir;
  dir.Write("FRQTALLY.LOG", Logged({kFiringUp}) + LoggedEnd(0));
  // The key takes "no" in either case, and a second LOGGING NO after the log is gone must do no
  // harm. EXTRAINFOTOLOG YES asks for the settings report, but SettingsReport returns early when
  // logging is off.
  dir.Write("FRQTALLY.CTL", CrLf({"EXTRAINFOTOLOG YES", "LOGGING no", "LOGGING NO", "FOOBAR 1",
                                  "LOGFILE a", "FREQDIRSLIST b"}));
  test::WriteEmptyLogAndDirList(dir, "a", "b");
  FakePlatform platform;
  EXPECT_EQ(Main(platform, platform, {}), 0);
  EXPECT_FALSE(dir.Exists("FRQTALLY.LOG"));
  // Later messages appear on the console only.
  EXPECT_NE(platform.transcript.find("  Unknown \"FOOBAR\" in FRQTALLY.CTL, line 4\n"),
            std::string::npos);
  EXPECT_NE(platform.transcript.find(test::kNoNewFiles), std::string::npos);
  EXPECT_NE(platform.transcript.find("Exiting with errorlevel 0\n"), std::string::npos);
}

TEST(ReadCtlTest, AFailedDeleteOfTheActivityLogIsARunTimeErrorInReadCtl) {
  test::TempDir dir;
  dir.Write("FRQTALLY.CTL", CrLf({"LOGGING NO", "LOGFILE a", "FREQDIRSLIST b"}));
  FakePlatform platform;
  // The injected EACCES reaches the user as run-time error 5. The procedure named in the report is
  // "ReadCtl" because the deletion happens while that step is running, as soon as the LOGGING line
  // is taken.
  platform.faults().FailOn(FakeOp::kDelete, "FRQTALLY.LOG", EACCES);
  EXPECT_EQ(Main(platform, platform, {}), 254);
  // No line break stands before the bell: the run-time error report starts right behind the
  // reading text, unlike the refusals that end with code 4.
  std::string tail =
      "Reading FRQTALLY.CTL...\a Run-time error 5 in procedure \"ReadCtl\" : "
      "\"File access denied\"\n Please report to Ivar Lodde.\nExiting with errorlevel 254\n";
  EXPECT_TRUE(test::EndsWith(platform.transcript, tail));
  // The log was closed before the delete failed: the report goes to the console only.
  EXPECT_EQ(dir.Read("FRQTALLY.LOG"), Logged({kFiringUp}));
}

// The control file is found under its lower-case name. The report shows paths in upper case,
// drives by letter although E is given before C, and a drive with or without its colon.
// ForceFormat, Logging and EventInfoFile are not in the file, so their lines show the defaults.
TEST(SettingsReportTest, ALowerCaseControlFileWithLfEndingsGivesTheReportLast) {
  test::TempDir dir;
  dir.Write("frqtally.ctl",
            "ExtraInfoToLog yes\nRightBracket space\nLEFTBRACKET (\n"
            "DLCOUNTERMASK (Dl:00n)\nZEROCLICHE (  0)  \nFREQSINFOTOLOG YES\n"
            "LOGFILE fido/t-mail.log\nFREQDIRSLIST freqdirs.lst\nMAGICNAMESLIST magic.lst\n"
            "DRIVE e: /srv/e\nDRIVE C /srv/c\nBOGUS\n");
  // The files on disk are in lower case while the settings hold the names in upper case, so the
  // run ends with 0 only if the lookup ignores case.
  test::WriteEmptyLogAndDirList(dir, "fido/t-mail.log", "freqdirs.lst");
  FakePlatform platform;
  EXPECT_EQ(Main(platform, platform, {}), 0);
  EXPECT_EQ(platform.Row(5), "Reading FRQTALLY.CTL...done.");
  // The report comes after the mailer log reader's lines.
  EXPECT_EQ(dir.Read("FRQTALLY.LOG"),
            Logged({kFiringUp,
                    "FRQTALLY.CTL line 5: ZEROCLICHE holds \"(  0)  \": everything after the "
                    "key is the zero cliche",
                    "Unknown \"BOGUS\" in FRQTALLY.CTL, line 12"}) +
                Logged(EmptyLogTexts("FIDO/T-MAIL.LOG")) +
                Logged({
                    "Following values were read from CTL file or set by default:",
                    "LeftBracket   : (",
                    "RightBracket  :  ",
                    "DLCounterMask : (Dl:00n)",
                    "ZeroCliche    : (  0)  ",
                    "ExtraInfoToLog: Yes",
                    "FreqsInfoToLog: Yes",
                    "ForceFormat   : No",
                    "Logging       : Yes",
                    "EventInfoFile : LOGEVENT.DAT",
                    "LogFile       : FIDO/T-MAIL.LOG",
                    "FreqDirslist  : FREQDIRS.LST",
                    "MagicNamesList: MAGIC.LST",
                    "Drive C       : /SRV/C",
                    "Drive E       : /SRV/E",
                }) +
                LoggedEnd(0));
}

// Logging stays on here, so the missing report is due to EXTRAINFOTOLOG alone.
TEST(SettingsReportTest, NotWrittenWithoutExtraInfoToLog) {
  test::TempDir dir;
  dir.Write("FRQTALLY.CTL", CrLf({"LOGFILE a", "FREQDIRSLIST b", "EXTRAINFOTOLOG no"}));
  test::WriteEmptyLogAndDirList(dir, "a", "b");
  FakePlatform platform;
  EXPECT_EQ(Main(platform, platform, {}), 0);
  // The whole log is compared, so a single line of the report between the reader's lines and the
  // end would fail the test.
  EXPECT_EQ(dir.Read("FRQTALLY.LOG"),
            Logged({kFiringUp}) + Logged(EmptyLogTexts("A")) + LoggedEnd(0));
}

}  // namespace
}  // namespace frq
