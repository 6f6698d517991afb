// The node of the tests that run the program over real-shaped T-Mail logs (testdata's
// TmailSession): one area NODELIST of three files, and the sessions that fetch them.
#ifndef FRQTALLY_TESTS_TMAIL_NODE_H_
#define FRQTALLY_TESTS_TMAIL_NODE_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "test_util.h"
#include "testdata/memory_log.h"
#include "testdata/tmail_session.h"

namespace frq::test {

// Writes the node into `dir`: FRQTALLY.CTL (LOGFILE T-MAIL.LOG and `ctl_lines`), DIRS.LST, the
// area's FILES.BBS with DAILY733.TXT, ERROR.TXT and WEEKLY.ZIP at [000], an empty T-MAIL.LOG.
inline void WriteTmailNode(const std::string& dir, const std::vector<std::string>& ctl_lines = {}) {
  std::vector<std::string> ctl = {"LOGFILE T-MAIL.LOG", "FREQDIRSLIST DIRS.LST"};
  ctl.insert(ctl.end(), ctl_lines.begin(), ctl_lines.end());
  testdata::WriteNode(
      dir, {{"FRQTALLY.CTL", CrLf(ctl)},
            {"DIRS.LST", CrLf({"NODELIST"})},
            {"nodelist/FILES.BBS", CrLf({"DAILY733.TXT [000] daily", "ERROR.TXT    [000] errors",
                                         "WEEKLY.ZIP   [000] weekly"})},
            {"T-MAIL.LOG", ""}});
}

// The counters of DAILY733.TXT, ERROR.TXT and WEEKLY.ZIP in the node in `dir`: "001 000 002".
inline std::string TmailCounts(const std::string& dir) {
  std::string list = ReadFile(dir + "/nodelist/FILES.BBS"), counts;
  for (size_t at = 0; (at = list.find('[', at)) != std::string::npos; ++at) {
    if (!counts.empty()) counts += ' ';
    counts.append(list, at + 1, list.find(']', at) - at - 1);
  }
  return counts;
}

// The log text of a session on `day`/`month` at `hour`:`minute`, as `session` has it, on the
// log options `options`.
inline std::string TmailLog(int day, int month, int hour, int minute,
                            const testdata::TmailSession& session,
                            const testdata::LogOptions& options = {}) {
  return testdata::ScriptedLog(
      [&](testdata::LogWriter& log) {
        log.clock().Set(testdata::LogClock::At(day, month, hour, minute, 0));
        testdata::WriteTmailSession(log, session);
      },
      options);
}

}  // namespace frq::test

#endif  // FRQTALLY_TESTS_TMAIL_NODE_H_
