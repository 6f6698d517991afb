// The control file's lines, keys and values, and the lines of the settings report.
#include "config/control_file.h"

#include <algorithm>

#include "platform/dos_path.h"
#include "platform/text_reader.h"

namespace frq {
namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A blank or a tab separates the key from its value and the words of a value: a sysop aligns
// the values of the control file with either.
constexpr std::string_view kGaps = " \t";

bool IsGap(char c) { return c == ' ' || c == '\t'; }

// DRIVE C: /SRV/FIDO/C, with or without the colon. False when the line is not of that form.
bool ApplyDrive(std::string_view value, Settings* settings) {
  std::string letter = ValueWord(value);
  if (letter.empty() || !IsLetter(letter[0]) || letter.size() > 2 ||
      (letter.size() == 2 && letter[1] != ':')) {
    return false;
  }
  size_t rest = value.find_first_of(kGaps);
  if (rest != std::string_view::npos) rest = value.find_first_not_of(kGaps, rest);
  std::string directory = rest == std::string_view::npos ? "" : ValueWord(value.substr(rest));
  if (directory.empty()) return false;
  settings->drives[letter[0]] = directory;
  return true;
}

void SetBracket(char* bracket, const std::string& word, bool blank_by_name) {
  if (word.empty()) return;  // an empty value leaves the bracket as it was
  *bracket = (blank_by_name && word == "SPACE") ? ' ' : word[0];
}

std::string YesNo(bool on) { return on ? "Yes" : "No"; }

}  // namespace

std::optional<CtlLine> ParseCtlLine(std::string_view raw) {
  size_t start = 0;
  while (start < raw.size() && static_cast<unsigned char>(raw[start]) <= 32) ++start;
  std::string_view line = raw.substr(start);
  if (line.empty() || line[0] == ';') return std::nullopt;
  size_t key_end = line.find_first_of(kGaps);
  if (key_end == std::string_view::npos) key_end = line.size();
  size_t value_start = key_end;
  while (value_start < line.size() && IsGap(line[value_start])) ++value_start;
  std::string_view value = line.substr(value_start);
  if (!value.empty() && value[0] == ';') return std::nullopt;
  return CtlLine{UpperCase(line.substr(0, key_end)), value};
}

std::string ValueWord(std::string_view value) {
  return UpperCase(value.substr(0, value.find_first_of(kGaps)));
}

const char* TemplateName(std::string_view key) {
  return key == "DLCOUNTERMASK" ? "mask" : key == "ZEROCLICHE" ? "zero cliche" : nullptr;
}

std::optional<CtlFinding> TemplateValueFinding(const CtlLine& line, int line_number) {
  const char* what = TemplateName(line.key);
  if (what == nullptr) return std::nullopt;
  std::string_view value = line.value;
  const std::string at = CtlLinePrefix(line_number) + line.key + " holds \"";
  const std::string rest = std::string("everything after the key is the ") + what;
  // A comment after the template would go into every counter field written.
  for (size_t gap = value.find_first_of(kGaps); gap != std::string_view::npos;
       gap = value.find_first_of(kGaps, gap + 1)) {
    if (gap + 1 < value.size() && value[gap + 1] == ';') {
      return CtlFinding{CtlFinding::kRefused, at + std::string(value.substr(gap + 1)) +
                                                  "\": remove the comment, " + rest};
    }
  }
  // Between the quotes the trailing blanks can be seen.
  if (value.empty() || !IsGap(value.back())) return std::nullopt;
  return CtlFinding{CtlFinding::kWarning, at + std::string(value) + "\": " + rest};
}

std::string CtlLinePrefix(int line_number) {
  return std::string(kControlFileName) + " line " + std::to_string(line_number) + ": ";
}

CtlEffect ApplyCtlKey(const CtlLine& line, Settings* settings) {
  const std::string& key = line.key;
  std::string word = ValueWord(line.value);
  if (key == "LEFTBRACKET") {
    SetBracket(&settings->left_bracket, word, false);
  } else if (key == "RIGHTBRACKET") {
    SetBracket(&settings->right_bracket, word, true);
  } else if (key == "EXTRAINFOTOLOG") {
    settings->extra_info_to_log |= word == "YES";
  } else if (key == "FREQSINFOTOLOG") {
    settings->freqs_info_to_log |= word == "YES";
  } else if (key == "FORCEFORMAT") {
    settings->force_format |= word == "YES";
  } else if (key == "LOGGING") {
    return word == "NO" ? CtlEffect::kLoggingOff : CtlEffect::kApplied;
  } else if (key == "EVENTINFOFILE") {
    settings->event_info_file = word;
  } else if (key == "FREQDIRSLIST") {
    settings->freq_dirslist = word;
  } else if (key == "LOGFILE") {
    // Each LOGFILE line adds a log; one given before, or none, adds nothing.
    std::vector<std::string>& logs = settings->log_files;
    if (!word.empty() && std::find(logs.begin(), logs.end(), word) == logs.end()) {
      logs.push_back(word);
    }
  } else if (key == "MAGICNAMESLIST") {
    settings->magic_names_list = word;
  } else if (key == "DLCOUNTERMASK") {
    settings->dl_counter_mask = std::string(line.value.substr(0, kTemplateMax));
  } else if (key == "ZEROCLICHE") {
    settings->zero_cliche = std::string(line.value.substr(0, kTemplateMax));
  } else if (key == "DRIVE") {
    return ApplyDrive(line.value, settings) ? CtlEffect::kApplied : CtlEffect::kUnknownKey;
  } else {
    return CtlEffect::kUnknownKey;
  }
  return CtlEffect::kApplied;
}

std::vector<std::string> SettingsReportLines(const Settings& s) {
  std::vector<std::string> lines = {
      "Following values were read from CTL file or set by default:",
      "LeftBracket   : " + std::string(1, s.left_bracket),
      "RightBracket  : " + std::string(1, s.right_bracket),
      "DLCounterMask : " + s.dl_counter_mask,
      "ZeroCliche    : " + s.zero_cliche,
      "ExtraInfoToLog: " + YesNo(s.extra_info_to_log),
      "FreqsInfoToLog: " + YesNo(s.freqs_info_to_log),
      "ForceFormat   : " + YesNo(s.force_format),
      // The report is only written while logging is on.
      "Logging       : " + YesNo(true),
      "EventInfoFile : " + s.event_info_file,
  };
  // One line for each log, in their order.
  for (const std::string& log : s.log_files) lines.push_back("LogFile       : " + log);
  if (s.log_files.empty()) lines.push_back("LogFile       : ");
  lines.push_back("FreqDirslist  : " + s.freq_dirslist);
  lines.push_back("MagicNamesList: " + s.magic_names_list);
  for (const auto& [letter, directory] : s.drives) {
    std::string label = std::string("Drive ") + letter;
    label.resize(14, ' ');
    lines.push_back(label + ": " + directory);
  }
  return lines;
}

}  // namespace frq
