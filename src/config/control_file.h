// The control file FRQTALLY.CTL as text: the cutting of one line, the applying of one key to
// Settings, and the lines of the settings report. Pure functions, so tests hand them strings;
// the run's step that reads the file is ReadCtl (run/read_ctl.h).
#ifndef FRQTALLY_CONFIG_CONTROL_FILE_H_
#define FRQTALLY_CONFIG_CONTROL_FILE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"

namespace frq {

inline constexpr char kControlFileName[] = "FRQTALLY.CTL";

// A control-file line cut into its upper-cased key and its value (starting at the first
// character after the blanks and tabs that follow the key; empty when there is none).
struct CtlLine {
  std::string key;
  std::string_view value;
};

// Cuts a raw line (without its line end): leading characters of code 32 or below are skipped,
// and the rest is examined whole, so that a long path is never cut. The key ends at the first
// blank or tab. Gives nothing for a blank line, a comment, and a line whose value begins with
// ";".
std::optional<CtlLine> ParseCtlLine(std::string_view raw);

// The value word: the value up to its first blank or tab, upper-cased.
std::string ValueWord(std::string_view value);

// Something wrong with a line of the control file, in the sysop's words.
struct CtlFinding {
  enum Kind {
    kUnknownKey,  // the line has no effect
    kWarning,     // the line is applied, though probably not as meant
    kRefused,     // the line would damage the lists: no run may go on with it
  };
  Kind kind;
  std::string text;

  bool operator==(const CtlFinding&) const = default;
};

// "FRQTALLY.CTL line 7: ", which opens the text of a finding about that line.
std::string CtlLinePrefix(int line_number);

// "mask" for DLCOUNTERMASK, "zero cliche" for ZEROCLICHE, nullptr for every other key.
const char* TemplateName(std::string_view key);

// DLCOUNTERMASK and ZEROCLICHE take the rest of their line, so a comment or trailing blanks
// there would go into every counter field written. A blank or a tab followed by ";" is refused,
// e.g. FRQTALLY.CTL line 7: DLCOUNTERMASK holds "; three digits": remove the comment,
// everything after the key is the mask; trailing blanks or tabs are warned about. Nothing for
// any other line.
std::optional<CtlFinding> TemplateValueFinding(const CtlLine& line, int line_number);

enum class CtlEffect { kApplied, kUnknownKey, kLoggingOff };

// Applies one key to `settings`: a LOGFILE line adds its log to those given before. LOGGING NO
// is not applied here but returned as kLoggingOff, since it concerns the activity log; a key
// that is not known, or a DRIVE line that is not a letter and a directory, gives kUnknownKey.
CtlEffect ApplyCtlKey(const CtlLine& line, Settings* settings);

// The lines of the settings report, without their stamps: a LogFile line for each log.
std::vector<std::string> SettingsReportLines(const Settings& settings);

}  // namespace frq

#endif  // FRQTALLY_CONFIG_CONTROL_FILE_H_
