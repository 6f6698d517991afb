// The reading of a whole control file: the findings of its lines and of its settings at the end.
#include "config/ctl_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frq {
namespace {

// The findings of reading `lines` and finishing, each as its kind and text.
std::vector<std::string> FindingsOf(const std::vector<std::string>& lines) {
  Settings settings;
  CtlReading reading(&settings);
  std::vector<CtlFinding> findings;
  for (const std::string& line : lines) {
    for (const CtlFinding& finding : reading.Take(line).findings) findings.push_back(finding);
  }
  for (const CtlFinding& finding : reading.Finish()) findings.push_back(finding);
  std::vector<std::string> shown;
  for (const CtlFinding& finding : findings) {
    const char* kind = finding.kind == CtlFinding::kRefused      ? "refused: "
                       : finding.kind == CtlFinding::kUnknownKey ? "unknown: "
                                                                 : "warning: ";
    shown.push_back(kind + finding.text);
  }
  return shown;
}

struct ReadingCase {
  std::vector<std::string> lines;
  std::vector<std::string> findings;
};

TEST(CtlReadingTest, FindsWhatIsWrongWithTheLinesAndTheTemplates) {
  const std::string not_found = ": counters written with it are not found again";
  const std::vector<ReadingCase> cases = {
      {{"; a node", "", "LOGFILE t-mail.log", "FREQDIRSLIST dirs.lst", "DLCOUNTERMASK [Dl:00n]",
        "ZEROCLICHE [Dl:000]", "LEFTBRACKET [", "RIGHTBRACKET ]", "DRIVE C: /srv"},
       {}},
      // A key given again, with both lines; LOGFILE and DRIVE may repeat.
      {{"FREQDIRSLIST a", "", "freqdirslist\tb", "x", "FREQDIRSLIST c"},
       {"warning: FRQTALLY.CTL lines 1 and 3: FREQDIRSLIST is given twice: line 3 counts",
        "unknown: Unknown \"X\" in FRQTALLY.CTL, line 4",
        "warning: FRQTALLY.CTL lines 3 and 5: FREQDIRSLIST is given twice: line 5 counts"}},
      {{"FORCEFORMAT YES", "FORCEFORMAT NO", "LOGGING NO", "LOGGING YES"},
       {"warning: FRQTALLY.CTL lines 1 and 2: FORCEFORMAT is given twice: a YES on either line "
        "counts",
        "warning: FRQTALLY.CTL lines 3 and 4: LOGGING is given twice: a NO on either line counts"}},
      {{"LOGFILE a", "LOGFILE b", "DRIVE C: /a", "DRIVE C: /b", "DRIVE D: /d"}, {}},
      // Lines that are passed over, or not applied, are not given.
      {{"MAGICNAMESLIST ;later", "MAGICNAMESLIST magic.lst", "DRIVE", "DRIVE"},
       {"unknown: Unknown \"DRIVE\" in FRQTALLY.CTL, line 3",
        "unknown: Unknown \"DRIVE\" in FRQTALLY.CTL, line 4"}},
      // Templates that do not fit the brackets, named by their line or by the bracket's.
      {{"", "DLCOUNTERMASK (00n)"},
       {"warning: FRQTALLY.CTL line 2: DLCOUNTERMASK \"(00n)\" does not begin with LEFTBRACKET "
        "\"[\"" +
        not_found}},
      {{"LEFTBRACKET (", "ZEROCLICHE (000)"},
       {"warning: FRQTALLY.CTL line 1: DLCOUNTERMASK \"[00n]\" does not begin with LEFTBRACKET "
        "\"(\"" +
        not_found}},
      {{"", "RIGHTBRACKET 0"},
       {"warning: FRQTALLY.CTL line 2: DLCOUNTERMASK \"[00n]\" does not end with RIGHTBRACKET "
        "\"0\"" +
            not_found,
        "warning: FRQTALLY.CTL line 2: ZEROCLICHE \"[000]\" does not end with RIGHTBRACKET "
        "\"0\"" +
            not_found}},
      {{"DLCOUNTERMASK [00n]x"},
       {"warning: FRQTALLY.CTL line 1: DLCOUNTERMASK \"[00n]x\" does not end with RIGHTBRACKET "
        "\"]\"" +
        not_found}},
      {{"ZEROCLICHE"},
       {"warning: FRQTALLY.CTL line 1: ZEROCLICHE \"\" does not begin with LEFTBRACKET \"[\"" +
        not_found}},
      // An open template, and one closed by a blank right bracket, fit.
      {{"DLCOUNTERMASK [00n", "ZEROCLICHE [000", "RIGHTBRACKET SPACE", "DLCOUNTERMASK [00n "},
       {"warning: FRQTALLY.CTL line 4: DLCOUNTERMASK holds \"[00n \": everything after the key "
        "is the mask",
        "warning: FRQTALLY.CTL lines 1 and 4: DLCOUNTERMASK is given twice: line 4 counts"}},
      // A template whose own line was warned about is not warned about again.
      {{"DLCOUNTERMASK [00n]  "},
       {"warning: FRQTALLY.CTL line 1: DLCOUNTERMASK holds \"[00n]  \": everything after the "
        "key is the mask"}},
      {{"DLCOUNTERMASK [00n] ; three digits"},
       {"refused: FRQTALLY.CTL line 1: DLCOUNTERMASK holds \"; three digits\": remove the "
        "comment, everything after the key is the mask"}},
  };
  for (const ReadingCase& c : cases) {
    SCOPED_TRACE("first line \"" + c.lines.front() + "\"");
    EXPECT_EQ(FindingsOf(c.lines), c.findings);
  }
}

TEST(CtlReadingTest, AppliesTheLinesAndTellsWhenLoggingGoesOff) {
  Settings settings;
  CtlReading reading(&settings);
  EXPECT_FALSE(reading.Take("LOGGING YES").logging_off);
  EXPECT_TRUE(reading.Take("logging\tno").logging_off);
  EXPECT_FALSE(reading.Take("LOGFILE\tt-mail.log").logging_off);
  EXPECT_EQ(reading.line_number(), 3);
  EXPECT_EQ(settings.log_files, std::vector<std::string>{"T-MAIL.LOG"});
}

}  // namespace
}  // namespace frq
