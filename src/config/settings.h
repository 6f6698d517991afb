// Settings: the one record of settings for a run, filled from FRQTALLY.CTL by ReadCtl and
// only read afterwards.
#ifndef FRQTALLY_CONFIG_SETTINGS_H_
#define FRQTALLY_CONFIG_SETTINGS_H_

#include <map>
#include <string>
#include <vector>

namespace frq {

// Longest value kept for a counter template. Paths are kept whole, however long.
inline constexpr size_t kTemplateMax = 65;

struct Settings {
  char left_bracket = '[';
  char right_bracket = ']';
  std::string dl_counter_mask = "[00n]";
  std::string zero_cliche = "[000]";
  std::string event_info_file = "LOGEVENT.DAT";
  bool force_format = false;
  bool extra_info_to_log = false;
  bool freqs_info_to_log = false;
  std::string freq_dirslist;
  // The mailer logs, one for each LOGFILE line (a node with several lines runs a mailer with a
  // log of its own on each), in the order given, each once.
  std::vector<std::string> log_files;
  std::string magic_names_list;
  // DRIVE lines: an upper-case drive letter and the directory it stands for.
  std::map<char, std::string> drives;
};

}  // namespace frq

#endif  // FRQTALLY_CONFIG_SETTINGS_H_
