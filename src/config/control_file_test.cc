// The control file as text: the cutting of a line, the effect of every key, and the lines of
// the settings report.
#include "config/control_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/dos_path.h"
#include "platform/posix_platform.h"
#include "test_util.h"

namespace frq {
namespace {

struct ParseCase {
  std::string raw;
  std::optional<std::string> key;  // nothing: the line is passed over
  std::string value;
};

TEST(ParseCtlLineTest, CutsKeyAndValue) {
  const std::vector<ParseCase> cases = {
      {"  logfile   c:\\t-mail\\t-mail.log   ; mailer log", "LOGFILE",
       "c:\\t-mail\\t-mail.log   ; mailer log"},
      {"LogFile x", "LOGFILE", "x"},
      {"\t\x01\x1f LOGGING no", "LOGGING", "no"},
      {"EVENTINFOFILE", "EVENTINFOFILE", ""},
      {"ZEROCLICHE   ", "ZEROCLICHE", ""},
      // A blank or a tab ends the key; blanks and tabs come before the value.
      {"key\tvalue", "KEY", "value"},
      {"LOGFILE \t x\ty", "LOGFILE", "x\ty"},
      {"LOGFILE\t;x", std::nullopt, ""},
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
    ASSERT_EQ(line.has_value(), c.key.has_value());
    if (!line) continue;
    EXPECT_EQ(line->key, *c.key);
    EXPECT_EQ(line->value, c.value);
  }
}

TEST(ParseCtlLineTest, ALongLineIsExaminedWhole) {
  std::string raw = std::string(20, ' ') + "LOGFILE " + std::string(300, 'z') + " ; note";
  std::optional<CtlLine> line = ParseCtlLine(raw);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->key, "LOGFILE");
  EXPECT_EQ(line->value, std::string(300, 'z') + " ; note");
}

TEST(TemplateValueFindingTest, ACommentIsRefusedAndTrailingBlanksAreWarnedAbout) {
  const std::string refused = "remove the comment, everything after the key is the ";
  // What a finding comes to, in one text.
  auto shown = [](const std::optional<CtlFinding>& finding) -> std::string {
    if (!finding) return "none";
    return (finding->kind == CtlFinding::kRefused ? "refused: " : "warning: ") + finding->text;
  };
  const std::vector<std::pair<std::string, std::optional<CtlFinding>>> cases = {
      {"DLCOUNTERMASK [00n]   ; three digits",
       CtlFinding{CtlFinding::kRefused,
                  "FRQTALLY.CTL line 7: DLCOUNTERMASK holds \"; three "
                  "digits\": " +
                      refused + "mask"}},
      {"ZEROCLICHE [000]\t;a ;b ",
       CtlFinding{CtlFinding::kRefused,
                  "FRQTALLY.CTL line 7: ZEROCLICHE holds \";a ;b \": " + refused + "zero cliche"}},
      {"zerocliche [000]  ", CtlFinding{CtlFinding::kWarning,
                                        "FRQTALLY.CTL line 7: ZEROCLICHE holds \"[000]  \": "
                                        "everything after the key is the zero cliche"}},
      {"DLCOUNTERMASK [00n]\t", CtlFinding{CtlFinding::kWarning,
                                           "FRQTALLY.CTL line 7: DLCOUNTERMASK holds \"[00n]\t\": "
                                           "everything after the key is the mask"}},
      // A ";" without a blank before it belongs to the template; other keys take one word.
      {"DLCOUNTERMASK [00n];x", std::nullopt},
      {"DLCOUNTERMASK [Dl: 00n]", std::nullopt},
      {"ZEROCLICHE", std::nullopt},
      {"LOGFILE a.log ; note  ", std::nullopt},
  };
  for (const auto& [raw, finding] : cases) {
    SCOPED_TRACE(raw);
    std::optional<CtlLine> line = ParseCtlLine(raw);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(shown(TemplateValueFinding(*line, 7)), shown(finding));
  }
}

auto Fields(const Settings& s) {
  return std::tie(s.left_bracket, s.right_bracket, s.dl_counter_mask, s.zero_cliche,
                  s.event_info_file, s.force_format, s.extra_info_to_log, s.freqs_info_to_log,
                  s.freq_dirslist, s.log_files, s.magic_names_list, s.drives);
}

struct ApplyCase {
  std::vector<std::string> lines;         // applied in this order to the defaults
  std::function<void(Settings&)> change;  // what they change in the defaults
  CtlEffect last_effect = CtlEffect::kApplied;
};

TEST(ApplyCtlKeyTest, EveryKeyAndValueForm) {
  const std::vector<ApplyCase> cases = {
      {{"  logfile   c:\\t-mail\\t-mail.log   ; mailer log"},
       [](Settings& s) { s.log_files = {"C:\\T-MAIL\\T-MAIL.LOG"}; }},
      {{"FREQDIRSLIST d:\\fido\\freqdirs.lst"},
       [](Settings& s) { s.freq_dirslist = "D:\\FIDO\\FREQDIRS.LST"; }},
      {{"MAGICNAMESLIST magic.lst comment"}, [](Settings& s) { s.magic_names_list = "MAGIC.LST"; }},
      {{"eventinfofile last.dat"}, [](Settings& s) { s.event_info_file = "LAST.DAT"; }},
      {{"EVENTINFOFILE"}, [](Settings& s) { s.event_info_file = ""; }},
      // Each LOGFILE line adds a log, in their order, each once; an empty one adds none.
      {{"LOGFILE a.log", "LOGFILE b.log", "LOGFILE A.LOG", "LOGFILE"},
       [](Settings& s) {
         s.log_files = {"A.LOG", "B.LOG"};
       }},
      // A tab ends the key and the value word alike.
      {{"LOGFILE\tt-mail.log\t; the mailer log"},
       [](Settings& s) { s.log_files = {"T-MAIL.LOG"}; }},
      // A path is kept whole: a cut one could name another file.
      {{"FREQDIRSLIST " + std::string(200, 'a') + "/" + std::string(200, 'b')},
       [](Settings& s) { s.freq_dirslist = std::string(200, 'A') + "/" + std::string(200, 'B'); }},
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
         s.drives = {{'C', "/SRV/FIDO/C"}};
       }},
      {{"drive\td\t\\Fido\\D\trest"},
       [](Settings& s) {
         s.drives = {{'D', "\\FIDO\\D"}};
       }},
      {{"DRIVE C: /a", "DRIVE c /b", "DRIVE E: /e"},
       [](Settings& s) {
         s.drives = {{'C', "/B"}, {'E', "/E"}};
       }},
      // Refused: keys not in the table and DRIVE lines not of that form.
      {{"FOOBAR 1"}, [](Settings&) {}, CtlEffect::kUnknownKey},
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
    Settings settings;
    CtlEffect effect = CtlEffect::kApplied;
    for (const std::string& raw : c.lines) {
      std::optional<CtlLine> line = ParseCtlLine(raw);
      ASSERT_TRUE(line.has_value());
      effect = ApplyCtlKey(*line, &settings);
    }
    Settings expected;
    c.change(expected);
    EXPECT_EQ(Fields(settings), Fields(expected));
    EXPECT_EQ(effect, c.last_effect);
  }
}

TEST(ApplyCtlKeyTest, AnUpperCasedLogFileStillOpensTheLowerCaseFile) {
  test::TempDir dir;
  dir.Write("fido/T-Mail/t-mail.log", "log");
  std::string raw = "LOGFILE " + dir.path() + "/fido/t-mail/t-mail.log ; the mailer log";
  Settings settings;
  ASSERT_EQ(ApplyCtlKey(*ParseCtlLine(raw), &settings), CtlEffect::kApplied);
  ASSERT_EQ(settings.log_files.size(), 1u);
  EXPECT_EQ(settings.log_files[0], UpperCase(dir.path() + "/fido/t-mail/t-mail.log"));
  PosixPlatform platform;
  CachingPlatform cache(platform);
  ResolvedPath resolved = PathResolver(cache, settings.drives).Resolve(settings.log_files[0]);
  EXPECT_EQ(resolved.path, dir.path() + "/fido/T-Mail/t-mail.log");
  std::unique_ptr<InputFile> file;
  EXPECT_EQ(platform.OpenRead(resolved.path, &file), 0);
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
  EXPECT_EQ(SettingsReportLines(settings), defaults);
  settings.drives['Z'] = "/Z";
  settings.drives['C'] = "/SRV/FIDO/C";
  settings.drives['D'] = "D:\\";
  std::vector<std::string> with_drives = defaults;
  with_drives.push_back("Drive C       : /SRV/FIDO/C");
  with_drives.push_back("Drive D       : D:\\");
  with_drives.push_back("Drive Z       : /Z");
  EXPECT_EQ(SettingsReportLines(settings), with_drives);
  // A line for each log, in their order, in the place of the one.
  settings.log_files = {"LINE1\\T-MAIL.LOG", "LINE2\\T-MAIL.LOG"};
  std::vector<std::string> with_logs = with_drives;
  with_logs[10] = "LogFile       : LINE1\\T-MAIL.LOG";
  with_logs.insert(with_logs.begin() + 11, "LogFile       : LINE2\\T-MAIL.LOG");
  EXPECT_EQ(SettingsReportLines(settings), with_logs);
}

}  // namespace
}  // namespace frq
