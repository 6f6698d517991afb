// CtlReading: the reading of one control file, line by line, as text: each line applied to the
// settings, with what is wrong with it, and at the end what is wrong with the settings as a
// whole. The run's step that reads the file is ReadCtl (run/read_ctl.h); the node check
// (run/check_node.h) reads it the same way.
#ifndef FRQTALLY_CONFIG_CTL_READING_H_
#define FRQTALLY_CONFIG_CTL_READING_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "config/control_file.h"
#include "config/settings.h"

namespace frq {

class CtlReading {
 public:
  // Applies the lines to `settings`, which must outlive the reading.
  explicit CtlReading(Settings* settings) : settings_(settings) {}

  // What one line came to: its findings in order (an unknown key, a template refused or warned
  // about, a key given before), and whether it turns logging off (LOGGING NO).
  struct LineOutcome {
    std::vector<CtlFinding> findings;
    bool logging_off = false;
  };

  // Applies the next raw line of the file (without its line end; lines count from 1).
  LineOutcome Take(std::string_view raw);

  // After the last line: a template that does not begin with the left bracket, or that holds
  // the right bracket and does not end with it, is warned about (counters written with it are
  // not found again), naming the template's line, or the bracket's when the template is the
  // default. Nothing for a template whose own line was already refused or warned about.
  std::vector<CtlFinding> Finish() const;

  // The number of the last line taken.
  int line_number() const { return line_number_; }

 private:
  // The finding for a key given before, on line `earlier`.
  CtlFinding Repeated(const std::string& key, int earlier) const;
  // The finding for a template, if it does not fit the brackets.
  std::vector<CtlFinding> TemplateFit(const std::string& key, const std::string& value) const;

  Settings* settings_;
  int line_number_ = 0;
  std::map<std::string, int> last_line_of_;  // each applied key, with its latest line
  std::map<std::string, bool> flagged_;      // the templates whose own line had a finding
};

}  // namespace frq

#endif  // FRQTALLY_CONFIG_CTL_READING_H_
