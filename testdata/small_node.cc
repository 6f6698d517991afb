// The small node of the console tests.
#include "testdata/small_node.h"

#include "testdata/memory_log.h"
#include "testdata/node_writer.h"

namespace frq::testdata {
namespace {

// Scripts a tiny log at fixed times and writes it to disk with the control file, directory list
// and FILES.BBS that go with it. The log lines are written in a callback, which also copies the
// writer's counts and deliveries into the result, so a test can compare a run with what was really
// written. Each line sets the clock outright, so the times in the script must be kept in rising
// order by hand.
constexpr int kWaitingLines = 600;

LogWriter& At(LogWriter& log, int hour, int minute, int second) {
  log.clock().Set(LogClock::At(12, 7, hour, minute, second));
  return log;
}

}  // namespace

GeneratedNode WriteSmallNode(const std::string& root, const std::string& control_line) {
  GeneratedNode written;
  const std::string text = ScriptedLog([&written](LogWriter& log) {
    for (int i = 0; i < kWaitingLines; ++i) {
      // One line a second from 13:00:00 (i = 0) to 13:09:59 (i = 599), well before the call at
      // 14:22:58.
      At(log, 13, i / 60 % 60, i % 60).Line("Waiting for a call");
    }
    At(log, 14, 22, 58).SessionStartLine("Incoming call, CONNECT 33600");
    At(log, 14, 23, 1).RequestLine("files.zip");
    At(log, 14, 23, 10).TransferLine({.name = "FILES.ZIP", .size = 123456});
    At(log, 14, 24, 10).SessionEndLine(" End of call");
    At(log, 14, 30, 0).Line("Waiting for a call");
    // Taken after the last line, so that the totals cover the whole log.
    written.counts = log.counts();
    written.deliveries = log.deliveries().counted();
    written.delivered = log.deliveries().total();
  });
  std::vector<std::string> control = {"; FRQTALLY.CTL of the test node",
                                      "LOGFILE       t-mail.log"};
  if (!control_line.empty()) control.push_back(control_line);
  control.push_back("FREQDIRSLIST  DIRS.LST");
  WriteNode(root, {{"FRQTALLY.CTL", CrLf(control)},
                   {"DIRS.LST", CrLf({"FILES\\   the only file area"})},
                   {"files/FILES.BBS", CrLf({"> The files of the test node",
                                             "FILES.ZIP    [004] All files of the node",
                                             "README.TXT   [001] Read this first"})},
                   {"T-MAIL.LOG", text}});
  return written;
}

}  // namespace frq::testdata
