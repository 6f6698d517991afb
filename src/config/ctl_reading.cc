// CtlReading: the control file's lines applied in order, with their findings.
#include "config/ctl_reading.h"

#include <optional>

namespace frq {
namespace {

// Keys that are given more than once on purpose: LOGFILE, and DRIVE for each drive letter.
bool MayRepeat(std::string_view key) { return key == "LOGFILE" || key == "DRIVE"; }

// The switches that can only be turned on.
bool IsSwitchOn(std::string_view key) {
  return key == "FORCEFORMAT" || key == "EXTRAINFOTOLOG" || key == "FREQSINFOTOLOG";
}

// Built by appending: g++ 12 takes "\"" + text for an overlapping copy (-Wrestrict).
std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text);
  quoted += '"';
  return quoted;
}

}  // namespace

CtlReading::LineOutcome CtlReading::Take(std::string_view raw) {
  ++line_number_;
  LineOutcome outcome;
  std::optional<CtlLine> line = ParseCtlLine(raw);
  if (!line) return outcome;
  CtlEffect effect = ApplyCtlKey(*line, settings_);
  if (effect == CtlEffect::kUnknownKey) {
    outcome.findings.push_back(
        CtlFinding{CtlFinding::kUnknownKey, "Unknown \"" + line->key + "\" in " + kControlFileName +
                                                ", line " + std::to_string(line_number_)});
    return outcome;
  }
  if (std::optional<CtlFinding> finding = TemplateValueFinding(*line, line_number_)) {
    outcome.findings.push_back(*finding);
    flagged_[line->key] = true;
  } else if (TemplateName(line->key) != nullptr) {
    flagged_[line->key] = false;
  }
  auto [earlier, first] = last_line_of_.insert({line->key, line_number_});
  if (!first && !MayRepeat(line->key)) {
    outcome.findings.push_back(Repeated(line->key, earlier->second));
  }
  earlier->second = line_number_;
  outcome.logging_off = effect == CtlEffect::kLoggingOff;
  return outcome;
}

CtlFinding CtlReading::Repeated(const std::string& key, int earlier) const {
  std::string counts = "line " + std::to_string(line_number_) + " counts";
  if (IsSwitchOn(key)) counts = "a YES on either line counts";
  if (key == "LOGGING") counts = "a NO on either line counts";
  return CtlFinding{CtlFinding::kWarning,
                    std::string(kControlFileName) + " lines " + std::to_string(earlier) + " and " +
                        std::to_string(line_number_) + ": " + key + " is given twice: " + counts};
}

std::vector<CtlFinding> CtlReading::Finish() const {
  std::vector<CtlFinding> findings;
  for (const auto& [key, value] :
       {std::pair<std::string, const std::string*>{"DLCOUNTERMASK", &settings_->dl_counter_mask},
        {"ZEROCLICHE", &settings_->zero_cliche}}) {
    auto flagged = flagged_.find(key);
    if (flagged != flagged_.end() && flagged->second) continue;
    for (CtlFinding& finding : TemplateFit(key, *value)) findings.push_back(std::move(finding));
  }
  return findings;
}

std::vector<CtlFinding> CtlReading::TemplateFit(const std::string& key,
                                                const std::string& value) const {
  const char left = settings_->left_bracket;
  const char right = settings_->right_bracket;
  std::string bracket;
  const char* bracket_key = "LEFTBRACKET";
  if (value.empty() || value[0] != left) {
    bracket = "begin with LEFTBRACKET " + Quoted(std::string(1, left));
  } else if (value.find(right, 1) != std::string::npos && value.back() != right) {
    // A closed field ends with the right bracket: what stands behind it would be left over at
    // the next pass.
    bracket = "end with RIGHTBRACKET " + Quoted(std::string(1, right));
    bracket_key = "RIGHTBRACKET";
  } else {
    return {};
  }
  // The template's own line, else the line of the bracket it does not fit.
  auto line = last_line_of_.find(key);
  if (line == last_line_of_.end()) line = last_line_of_.find(bracket_key);
  std::string at = line == last_line_of_.end() ? std::string(kControlFileName) + ": "
                                               : CtlLinePrefix(line->second);
  return {CtlFinding{CtlFinding::kWarning, at + key + " " + Quoted(value) + " does not " + bracket +
                                               ": counters written with it are not found again"}};
}

}  // namespace frq
