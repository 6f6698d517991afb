// The control file: the cutting of a line, the effect of every key, ReadCtl's messages, pauses
// and exits in whole runs on the test double, and the settings report.
#include "config/read_ctl.h"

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

// A row whose key is nothing expects ParseCtlLine to give nothing, and the test then moves on
// before comparing anything else, so the value in such a row has no effect.
struct ParseCase {
  std::string raw;
  std::optional<std::string> key;  // nothing: the line is passed over
  std::string value;
};

// The cases separate two notions of blank. Leading characters of code 32 or below are all skipped,
// so "\t\x01\x1f LOGGING no" starts at the L. After that just the space separates key from value,
// so "key\tvalue" is one key, tab included, with an empty value. A ";" matters at the start of the
// line or of the value; inside a key, as in "LogFile;x y", it is an ordinary character.
TEST(ParseCtlLineTest, CutsKeyAndValue) {
  const std::vector<ParseCase> cases = {
      {"  logfile   c:\\t-mail\\t-mail.log   ; mailer log", "LOGFILE",
       "c:\\t-mail\\t-mail.log   ; mailer log"},
      {"LogFile x", "LOGFILE", "x"},
      {"\t\x01\x1f LOGGING no", "LOGGING", "no"},
      {"EVENTINFOFILE", "EVENTINFOFILE", ""},
      {"ZEROCLICHE   ", "ZEROCLICHE", ""},
      // Only blanks end the key and come before the value.
      {"key\tvalue", "KEY\tVALUE", ""},
      {"LOGFILE \tx", "LOGFILE", "\tx"},
      {"LogFile;x y", "LOGFILE;X", "y"},
      // Only a to z are capitalised.
      {"\xe9t\xe9 x", "\xe9T\xe9", "x"},
      {"FOOBAR 1", "FOOBAR", "1"},
      {"FOOBAR 1 ;x", "FOOBAR", "1 ;x"},
      // Passed over: blank lines, comments, and a value that begins with ";".
      {"", std::nullopt, ""},
      {" \t \x1a ", std::nullopt, ""},
      {"; LOGFILE x", std::nullopt, ""},
      {"   ;x", std::nullopt, ""},
      {"LOGFILE ;not yet", std::nullopt, ""},
      {"FOOBAR ;note", std::nullopt, ""},
      {"FOOBAR    ;", std::nullopt, ""},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE("line \"" + c.raw + "\"");
    std::optional<CtlLine> line = ParseCtlLine(c.raw);
    // An ASSERT rather than an EXPECT, because the lines below dereference both optionals; a
    // mismatch ends the whole test, and the cases after it are not run.
    ASSERT_EQ(line.has_value(), c.key.has_value());
    // Both sides are empty here, which is the expected result for a line passed over, and there is
    // no key or value to compare.
    if (!line) continue;
    EXPECT_EQ(line->key, *c.key);
    EXPECT_EQ(line->value, c.value);
  }
}

TEST(ParseCtlLineTest, ExaminesOnly255CharactersAfterTheLeadingBlanks) {
  // The 20 leading blanks do not count towards the 255. "ZEROCLICHE " uses 11 of them, the key's
  // 10 letters and one blank, so 244 of the 300 z's are left in the value. The line has a variable
  // of its own because CtlLine::value is a view, and the text it views must still exist when it is
  // compared.
  std::string raw = std::string(20, ' ') + "ZEROCLICHE " + std::string(300, 'z');
  std::optional<CtlLine> line = ParseCtlLine(raw);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->value, std::string(255 - 11, 'z'));
  // A key longer than the limit: 300 k's fill all 255 places, so the key is cut to 255 letters and
  // the blank and the "x" behind it are never reached. The value is empty although the line has
  // one.
  line = ParseCtlLine(std::string(300, 'k') + " x");
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->key, std::string(255, 'K'));
  EXPECT_EQ(line->value, "");
}

// Settings has no comparison of its own, so its fields are compared as a tuple of references,
// which is used up within one expression while the record is alive. A field left out here is not
// compared, and a key that changes it by mistake would go unnoticed.
auto Fields(const Settings& s) {
  return std::tie(s.left_bracket, s.right_bracket, s.dl_counter_mask, s.zero_cliche,
                  s.event_info_file, s.force_format, s.extra_info_to_log, s.freqs_info_to_log,
                  s.freq_dirslist, s.log_file, s.magic_names_list, s.drives);
}

// The change is made to a second default record, so a case states just what differs from the
// defaults, and every other compared field must have kept its default. An empty change means the
// lines must leave the compared settings alone.
struct ApplyCase {
  std::vector<std::string> lines;         // applied in this order to the defaults
  std::function<void(Settings&)> change;  // what they change in the defaults
  CtlEffect last_effect = CtlEffect::kApplied;
};

TEST(ApplyCtlKeyTest, EveryKeyAndValueForm) {
  const std::vector<ApplyCase> cases = {
      {{"  logfile   c:\\t-mail\\t-mail.log   ; mailer log"},
       [](Settings& s) { s.log_file = "C:\\T-MAIL\\T-MAIL.LOG"; }},
      {{"FREQDIRSLIST d:\\fido\\freqdirs.lst"},
       [](Settings& s) { s.freq_dirslist = "D:\\FIDO\\FREQDIRS.LST"; }},
      {{"MAGICNAMESLIST magic.lst comment"}, [](Settings& s) { s.magic_names_list = "MAGIC.LST"; }},
      {{"eventinfofile last.dat"}, [](Settings& s) { s.event_info_file = "LAST.DAT"; }},
      {{"EVENTINFOFILE"}, [](Settings& s) { s.event_info_file = ""; }},
      {{"LOGFILE a.log", "LOGFILE b.log"}, [](Settings& s) { s.log_file = "B.LOG"; }},
      {{"FREQDIRSLIST " + std::string(200, 'a')},
       [](Settings& s) { s.freq_dirslist = std::string(128, 'A'); }},
      // The value-text keys keep the rest of the line as it is written.
      {{"DLCOUNTERMASK [00n] ;three digits"},
       [](Settings& s) { s.dl_counter_mask = "[00n] ;three digits"; }},
      {{"dlcountermask [Dl:00n]"}, [](Settings& s) { s.dl_counter_mask = "[Dl:00n]"; }},
      {{"ZEROCLICHE [  0]  "}, [](Settings& s) { s.zero_cliche = "[  0]  "; }},
      {{"ZEROCLICHE"}, [](Settings& s) { s.zero_cliche = ""; }},
      {{"DLCOUNTERMASK " + std::string(100, 'x')},
       [](Settings& s) { s.dl_counter_mask = std::string(65, 'x'); }},
      // Brackets: the first character of the word, capitalised; SPACE only on the right.
      {{"RIGHTBRACKET space"}, [](Settings& s) { s.right_bracket = ' '; }},
      {{"RIGHTBRACKET }}"}, [](Settings& s) { s.right_bracket = '}'; }},
      {{"LEFTBRACKET SPACE"}, [](Settings& s) { s.left_bracket = 'S'; }},
      {{"LEFTBRACKET a"}, [](Settings& s) { s.left_bracket = 'A'; }},
      {{"LEFTBRACKET", "RIGHTBRACKET"}, [](Settings&) {}},
      // Switches only go on, and only with YES.
      {{"FORCEFORMAT YES", "FORCEFORMAT NO"}, [](Settings& s) { s.force_format = true; }},
      {{"FORCEFORMAT Y", "FORCEFORMAT yes!"}, [](Settings&) {}},
      {{"extrainfotolog Yes"}, [](Settings& s) { s.extra_info_to_log = true; }},
      {{"FREQSINFOTOLOG yES ;please"}, [](Settings& s) { s.freqs_info_to_log = true; }},
      {{"LOGGING YES"}, [](Settings&) {}},
      {{"LOGGING no"}, [](Settings&) {}, CtlEffect::kLoggingOff},
      // DRIVE: a letter with or without its colon, then a directory; the rest is ignored.
      {{"DRIVE C: /srv/fido/c rest"},
       [](Settings& s) {
         // The directory is a value word too: it ends at the first blank, so "rest" is dropped,
         // and it is upper-cased while its slashes stay as written.
         s.drives = {{'C', "/SRV/FIDO/C"}};
       }},
      {{"drive d \\Fido\\D"},
       [](Settings& s) {
         // The drive letter is stored upper-cased and without a colon, so "d" and "D:" name the
         // same entry.
         s.drives = {{'D', "\\FIDO\\D"}};
       }},
      {{"DRIVE C: /a", "DRIVE c /b", "DRIVE E: /e"},
       [](Settings& s) {
         // Drives are keyed by letter: "DRIVE c /b" replaces the "/a" of the earlier "DRIVE C: /a"
         // instead of adding a second entry, and E is added beside it.
         s.drives = {{'C', "/B"}, {'E', "/E"}};
       }},
      // Refused: keys not in the table and DRIVE lines not of that form.
      {{"FOOBAR 1"}, [](Settings&) {}, CtlEffect::kUnknownKey},
      {{"LOGFILE\tx"}, [](Settings&) {}, CtlEffect::kUnknownKey},
      {{"LOGFILES x"}, [](Settings&) {}, CtlEffect::kUnknownKey},
      {{"DRIVE"}, [](Settings&) {}, CtlEffect::kUnknownKey},
      {{"DRIVE C:"}, [](Settings&) {}, CtlEffect::kUnknownKey},
      {{"DRIVE C:   "}, [](Settings&) {}, CtlEffect::kUnknownKey},
      {{"DRIVE CD /x"}, [](Settings&) {}, CtlEffect::kUnknownKey},
      {{"DRIVE C:: /x"}, [](Settings&) {}, CtlEffect::kUnknownKey},
      {{"DRIVE :C /x"}, [](Settings&) {}, CtlEffect::kUnknownKey},
      {{"DRIVE 1: /x"}, [](Settings&) {}, CtlEffect::kUnknownKey},
      {{"DRIVE C:\\ /x"}, [](Settings&) {}, CtlEffect::kUnknownKey},
  };
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE("last line \"" + c.lines.back() + "\"");
    // Each case starts from a fresh record, so its lines build on one another but not on those of
    // an earlier case.
    Settings settings;
    CtlEffect effect = CtlEffect::kApplied;
    for (const std::string& raw : c.lines) {
      std::optional<CtlLine> line = ParseCtlLine(raw);
      // ApplyCtlKey needs a parsed line, so a case may not contain a line that ParseCtlLine passes
      // over, such as a comment or a value beginning with ";".
      ASSERT_TRUE(line.has_value());
      // The effect is overwritten on each pass, so what is checked below is the effect of the last
      // line; an unexpected effect of an earlier line shows only through the settings.
      effect = ApplyCtlKey(*line, &settings);
    }
    Settings expected;
    c.change(expected);
    EXPECT_EQ(Fields(settings), Fields(expected));
    EXPECT_EQ(effect, c.last_effect);
  }
}

// Upper-casing a path loses the case needed on a file system that tells cases apart. This test
// follows one value from the control line through ApplyCtlKey and PathResolver to a real open, to
// show that the loss is made good.
TEST(ApplyCtlKeyTest, AnUpperCasedLogFileStillOpensTheLowerCaseFile) {
  test::TempDir dir;
  // The directory is written "T-Mail" on disk but "t-mail" in the control line, so neither the
  // text of the line nor its upper-cased form matches the real name; the resolver has to find it
  // by ignoring case.
  dir.Write("fido/T-Mail/t-mail.log", "log");
  std::string raw = "LOGFILE " + dir.path() + "/fido/t-mail/t-mail.log ; the mailer log";
  Settings settings;
  ASSERT_EQ(ApplyCtlKey(*ParseCtlLine(raw), &settings), CtlEffect::kApplied);
  // The whole path is upper-cased, the temporary directory included, and the text after the blank
  // is cut off as a remark.
  EXPECT_EQ(settings.log_file, UpperCase(dir.path() + "/fido/t-mail/t-mail.log"));
  PosixPlatform platform;
  ResolvedPath resolved = PathResolver(platform, settings.drives).Resolve(settings.log_file);
  EXPECT_EQ(resolved.path, dir.path() + "/fido/T-Mail/t-mail.log");
  std::unique_ptr<InputFile> file;
  EXPECT_EQ(platform.OpenRead(resolved.path, &file), 0);
}

// Gives what a screen row shows after a text is written over it from the first column: a shorter
// text leaves the tail of the old one standing, so "xy" over "ABCDE" gives "xyCDE", and a longer
// one replaces the row entirely.
std::string Overlay(std::string under, const std::string& over) {
  under.replace(0, std::min(over.size(), under.size()), over);
  return under.size() < over.size() ? over : under;
}

const char kMissingPathsMessage[] =
    "\aParameters \"LogFile\" and \"Freqdirslist\" must be specified in FRQTALLY.CTL !";
// The log has a wording of its own, without the bell character that opens the console message.
// Both texts are compared character for character, the backquote in "aren`t" included.
const char kMissingPathsLogLine[] = "\"LogFile\" and/or \"Freqdirslist\" aren`t in FRQTALLY.CTL";

TEST(ReadCtlTest, UnknownKeysAreReportedWithTheirLineNumbersAndTheRunGoesOn) {
  test::TempDir dir;
  dir.Write("FRQTALLY.CTL", CrLf({
                                "; node settings",
                                "",
                                "  VeryLongUnknownKey 1",
                                "LOGFILE t-mail.log",
                                "\tkey\tvalue",
                                "FOOBAR ;note",
                                "DRIVE 1: /x",
                                "FREQDIRSLIST dirs.lst",
                                "x",
                            }));
  test::WriteEmptyLogAndDirList(dir, "t-mail.log", "dirs.lst");
  FakePlatform platform;
  // The screen as ReadCtl leaves it, before the mailer log reader writes over row 6.
  std::string row5_at_done, row6_at_done;
  // The rows must be caught during the run, because row 6 is written over before Main returns. The
  // hook looks at every console write and copies both rows when the transcript ends in "done.",
  // the last thing ReadCtl shows. The lambda holds the two strings by reference, so they must live
  // until the run is over.
  platform.on_console_write = [&] {
    if (test::EndsWith(platform.transcript, "done.")) {
      row5_at_done = platform.Row(5);
      row6_at_done = platform.Row(6);
    }
  };
  EXPECT_EQ(Main(platform, {}), 0);
  EXPECT_EQ(platform.pauses, (std::vector<int>{2000, 2000, 2000, 2000}));
  // Each message goes to row 6 over the one before; the cursor goes back behind the text of
  // row 5 each time, so "done." completes that row.
  const std::vector<std::string> messages = {
      "  Unknown \"VERYLONGUNKNOWNKEY\" in FRQTALLY.CTL, line 3",
      "  Unknown \"KEY?VALUE\" in FRQTALLY.CTL, line 5",  // the tab is shown as "?"
      "  Unknown \"DRIVE\" in FRQTALLY.CTL, line 7",
      "  Unknown \"X\" in FRQTALLY.CTL, line 9",
  };
  std::string row6;
  for (const std::string& message : messages) row6 = Overlay(row6, message);
  EXPECT_EQ(row5_at_done, "Reading FRQTALLY.CTL...done.");
  EXPECT_EQ(row6_at_done, row6);
  // The run goes on: the mailer log reader's first line covers the messages on row 6, and the
  // exit report follows the reader's lines.
  EXPECT_EQ(platform.Row(5), "Reading FRQTALLY.CTL...done.");
  EXPECT_EQ(platform.Row(6), test::kStoringLastEvent);
  EXPECT_EQ(platform.Row(7), test::kNoNewFiles);
  EXPECT_EQ(platform.Row(8), "");
  EXPECT_EQ(platform.Row(9), test::kDoneProcessing);
  EXPECT_EQ(platform.Row(10), "Exiting with errorlevel 0");
  EXPECT_EQ(platform.Row(11), "");
  // The log keeps the tab in the key as it is, where the console shows "?", and its lines lack the
  // two blanks that indent the console message.
  EXPECT_EQ(dir.Read("FRQTALLY.LOG"), Logged({
                                          kFiringUp,
                                          "Unknown \"VERYLONGUNKNOWNKEY\" in FRQTALLY.CTL, line 3",
                                          "Unknown \"KEY\tVALUE\" in FRQTALLY.CTL, line 5",
                                          "Unknown \"DRIVE\" in FRQTALLY.CTL, line 7",
                                          "Unknown \"X\" in FRQTALLY.CTL, line 9",
                                      }) + Logged(EmptyLogTexts("T-MAIL.LOG")) +
                                          LoggedEnd(0));
}

TEST(ReadCtlTest, PlainConsoleShowsAnUnknownKeyOnItsOwnLine) {
  test::TempDir dir;
  dir.Write("FRQTALLY.CTL", CrLf({"LOGFILE a", "FREQDIRSLIST b", "FOOBAR 1"}));
  test::WriteEmptyLogAndDirList(dir, "a", "b");
  FakePlatform platform;
  // Without a terminal there is no cursor to put back, so "done." cannot complete the "Reading"
  // line and comes on a line of its own after the message. The pause after an unknown key is still
  // made, as the last check shows.
  platform.terminal = false;
  EXPECT_EQ(Main(platform, {}), 0);
  std::string tail =
      "                    FOR TESTING ONLY !!!!\n"
      "Reading FRQTALLY.CTL...\n"
      "  Unknown \"FOOBAR\" in FRQTALLY.CTL, line 3\n"
      "done.\n" +
      test::EmptyLogPlain() + "Exiting with errorlevel 0\n";
  EXPECT_TRUE(test::EndsWith(platform.transcript, tail));
  EXPECT_EQ(platform.pauses, (std::vector<int>{2000}));
}

// One missing value is enough, and the message is the same whichever it is. "LOGFILE ;not yet"
// counts as no line at all, and a bare "LOGFILE" sets an empty name; both leave the name empty and
// end alike. In the last case the Ctrl-Z hides a FREQDIRSLIST line that is really in the file.
TEST(ReadCtlTest, WithoutLogFileOrFreqDirsListTheRunEndsWithCode4) {
  const std::vector<std::string> files = {
      "",
      CrLf({"LOGFILE t-mail.log"}),
      CrLf({"FREQDIRSLIST dirs.lst"}),
      CrLf({"LOGFILE ;not yet", "FREQDIRSLIST dirs.lst"}),
      CrLf({"LOGFILE", "FREQDIRSLIST dirs.lst"}),
      // A Ctrl-Z ends the file.
      "LOGFILE t-mail.log\r\n\x1a"
      "FREQDIRSLIST dirs.lst\r\n",
  };
  for (const std::string& content : files) {
    SCOPED_TRACE("FRQTALLY.CTL \"" + content + "\"");
    test::TempDir dir;
    dir.Write("FRQTALLY.CTL", content);
    FakePlatform platform;
    EXPECT_EQ(Main(platform, {}), 4);
    std::string tail = std::string("Reading FRQTALLY.CTL...\n") + kMissingPathsMessage +
                       "\nExiting with errorlevel 4\n";
    EXPECT_TRUE(test::EndsWith(platform.transcript, tail));
    // The values are checked before "done." is shown, so a run that ends here must not claim that
    // the reading was completed.
    EXPECT_EQ(platform.transcript.find("done."), std::string::npos);
    EXPECT_EQ(dir.Read("FRQTALLY.LOG"), Logged({kFiringUp, kMissingPathsLogLine}) + LoggedEnd(4));
  }
}

// Three causes with one result. Nothing is written for "missing"; for "directory" a file is
// written below FRQTALLY.CTL, which makes that name a directory; for "denied" the file exists and
// the test double refuses the open with EACCES.
TEST(ReadCtlTest, AControlFileThatCannotBeOpenedEndsTheRunWithCode5) {
  for (std::string how : {"missing", "directory", "denied"}) {
    SCOPED_TRACE(how);
    test::TempDir dir;
    FakePlatform platform;
    if (how == "directory") dir.Write("FRQTALLY.CTL/x", "");
    if (how == "denied") {
      dir.Write("FRQTALLY.CTL", CrLf({"LOGFILE a", "FREQDIRSLIST b"}));
      platform.FailOn(FakeOp::kOpen, "FRQTALLY.CTL", EACCES);
    }
    EXPECT_EQ(Main(platform, {}), 5);
    // The tail begins with the last characters of the banner, so it also shows that "Reading
    // FRQTALLY.CTL..." is not written when the open fails.
    std::string tail = "!!!!\n\aCannot open FRQTALLY.CTL\nExiting with errorlevel 5\n";
    EXPECT_TRUE(test::EndsWith(platform.transcript, tail));
    EXPECT_EQ(dir.Read("FRQTALLY.LOG"),
              Logged({kFiringUp, "Cannot open FRQTALLY.CTL"}) + LoggedEnd(5));
  }
}

// ActivityLog appends to what earlier runs left, and CloseAndDelete removes the file as a whole,
// so the old lines go with the new. The second LOGGING line finds the log already closed and must
// do no harm, and neither the later unknown key nor the settings report asked for by
// EXTRAINFOTOLOG may create the file again.
TEST(ReadCtlTest, LoggingNoDeletesTheActivityLogWithItsOldContent) {
  test::TempDir dir;
  dir.Write("FRQTALLY.LOG", Logged({kFiringUp}) + LoggedEnd(0));
  dir.Write("FRQTALLY.CTL", CrLf({"EXTRAINFOTOLOG YES", "LOGGING no", "LOGGING NO", "FOOBAR 1",
                                  "LOGFILE a", "FREQDIRSLIST b"}));
  test::WriteEmptyLogAndDirList(dir, "a", "b");
  FakePlatform platform;
  EXPECT_EQ(Main(platform, {}), 0);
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
  // The delete is made to fail, not the close before it. CloseAndDelete passes the error of Remove
  // to Fail, which throws it as a RunTimeError; the run shows EACCES as error 5 and ends with code
  // 254.
  platform.FailOn(FakeOp::kDelete, "FRQTALLY.LOG", EACCES);
  EXPECT_EQ(Main(platform, {}), 254);
  std::string tail =
      "Reading FRQTALLY.CTL...\a Run-time error 5 in procedure \"ReadCtl\" : "
      "\"File access denied\"\n Please report to Ivar Lodde.\nExiting with errorlevel 254\n";
  EXPECT_TRUE(test::EndsWith(platform.transcript, tail));
  // The log was closed before the delete failed: the report goes to the console only.
  EXPECT_EQ(dir.Read("FRQTALLY.LOG"), Logged({kFiringUp}));
}

TEST(SettingsReportTest, ThirteenLinesThenOneLinePerDriveInLetterOrder) {
  Settings settings;
  const std::vector<std::string> defaults = {
      "Following values were read from CTL file or set by default:",
      "LeftBracket   : [",
      "RightBracket  : ]",
      "DLCounterMask : [00n]",
      "ZeroCliche    : [000]",
      "ExtraInfoToLog: No",
      "FreqsInfoToLog: No",
      "ForceFormat   : No",
      "Logging       : Yes",
      "EventInfoFile : LOGEVENT.DAT",
      "LogFile       : ",
      "FreqDirslist  : ",
      "MagicNamesList: ",
  };
  // Settings has no field for logging, since ApplyCtlKey returns LOGGING NO as an effect instead
  // of storing it, so these lines say "Yes" whatever the record holds. An empty value still gives
  // its line, ending in the blank after the colon.
  EXPECT_EQ(SettingsReportLines(settings), defaults);
  // The drives are put in out of order on purpose; the map sorts them by letter, which gives the
  // report its order C, D, Z.
  settings.drives['Z'] = "/Z";
  settings.drives['C'] = "/SRV/FIDO/C";
  settings.drives['D'] = "D:\\";
  std::vector<std::string> with_drives = defaults;
  with_drives.push_back("Drive C       : /SRV/FIDO/C");
  with_drives.push_back("Drive D       : D:\\");
  with_drives.push_back("Drive Z       : /Z");
  EXPECT_EQ(SettingsReportLines(settings), with_drives);
}

TEST(SettingsReportTest, ALowerCaseControlFileWithLfEndingsGivesTheReportLast) {
  test::TempDir dir;
  dir.Write("frqtally.ctl",
            "ExtraInfoToLog yes\nRightBracket space\nLEFTBRACKET (\n"
            "DLCOUNTERMASK (Dl:00n)\nZEROCLICHE (  0)  \nFREQSINFOTOLOG YES\n"
            "LOGFILE fido/t-mail.log\nFREQDIRSLIST freqdirs.lst\nMAGICNAMESLIST magic.lst\n"
            "DRIVE e: /srv/e\nDRIVE C /srv/c\nBOGUS\n");
  test::WriteEmptyLogAndDirList(dir, "fido/t-mail.log", "freqdirs.lst");
  FakePlatform platform;
  EXPECT_EQ(Main(platform, {}), 0);
  EXPECT_EQ(platform.Row(5), "Reading FRQTALLY.CTL...done.");
  // The report comes after the mailer log reader's lines.
  EXPECT_EQ(dir.Read("FRQTALLY.LOG"),
            Logged({kFiringUp, "Unknown \"BOGUS\" in FRQTALLY.CTL, line 12"}) +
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

// The key is present with "no", which must act like a key that is absent: the log goes from the
// mailer log reader's lines straight to the closing lines, with no report between them.
TEST(SettingsReportTest, NotWrittenWithoutExtraInfoToLog) {
  test::TempDir dir;
  dir.Write("FRQTALLY.CTL", CrLf({"LOGFILE a", "FREQDIRSLIST b", "EXTRAINFOTOLOG no"}));
  test::WriteEmptyLogAndDirList(dir, "a", "b");
  FakePlatform platform;
  EXPECT_EQ(Main(platform, {}), 0);
  EXPECT_EQ(dir.Read("FRQTALLY.LOG"),
            Logged({kFiringUp}) + Logged(EmptyLogTexts("A")) + LoggedEnd(0));
}

}  // namespace
}  // namespace frq
