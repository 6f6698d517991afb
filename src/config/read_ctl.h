// The control file FRQTALLY.CTL: ReadCtl fills Settings from it, SettingsReport writes the
// settings in force into the activity log. The parsing of one line and the applying of one key
// are pure functions, so tests hand them strings.
#ifndef FRQTALLY_CONFIG_READ_CTL_H_
#define FRQTALLY_CONFIG_READ_CTL_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "run/run_context.h"

namespace frq {

inline constexpr char kControlFileName[] = "FRQTALLY.CTL";

// A control-file line cut into its upper-cased key and its value (starting at the first
// character after the blanks that follow the key; empty when there is none).
struct CtlLine {
  std::string key;
  std::string_view value;
};

// Cuts a raw line (without its line end): leading characters of code 32 or below are skipped
// and only the next 255 characters are examined. Gives nothing for a blank line, a comment,
// and a line whose value begins with ";".
std::optional<CtlLine> ParseCtlLine(std::string_view raw);

// The value word: the value up to its first blank, upper-cased.
std::string ValueWord(std::string_view value);

enum class CtlEffect { kApplied, kUnknownKey, kLoggingOff };

// Applies one key to `settings`. LOGGING NO is not applied here but returned as kLoggingOff,
// since it concerns the activity log; a key that is not known, or a DRIVE line that is not a
// letter and a directory, gives kUnknownKey.
CtlEffect ApplyCtlKey(const CtlLine& line, Settings* settings);

// Reads FRQTALLY.CTL from the current directory into ctx.settings. Ends the run with exit code
// 5 when the file cannot be opened and 4 when LOGFILE or FREQDIRSLIST has no value.
void ReadCtl(RunContext& ctx);

// The lines of the settings report, without their stamps.
std::vector<std::string> SettingsReportLines(const Settings& settings);

// Writes the settings report to the activity log.
void SettingsReport(RunContext& ctx);

}  // namespace frq

#endif  // FRQTALLY_CONFIG_READ_CTL_H_
