// The node of directories spelled in other case.
#include "testdata/case_node.h"

#include <cstdio>
#include <vector>

#include "testdata/memory_log.h"
#include "testdata/node_writer.h"

namespace frq::testdata {
namespace {

// The name of area `area` (from 1): "area00001", or "AREA00001" in `capitals`.
std::string AreaName(int area, bool capitals) {
  // Sixteen bytes are enough for any int: four letters, at most eleven characters of number and
  // the closing zero. The width of five is a minimum, so area 100000 gets six digits.
  char name[16];
  std::snprintf(name, sizeof name, capitals ? "AREA%05d" : "area%05d", area);
  return name;
}

std::string CaseLog(const CaseNodeOptions& options, GeneratedNode* written) {
  return ScriptedLog([&](LogWriter& log) {
    log.Line("T-Mail started");
    for (int s = 1; s <= options.sessions; ++s) {
      // Sessions start a minute apart: session 61 begins at 01:01:00 on 1 January. At() only adds
      // its fields up, so session 1440, with hour 24, falls on 2 January.
      log.clock().Set(LogClock::At(1, 1, s / 60, s % 60, 0));
      log.SessionStartLine("Incoming call, CONNECT 33600/ARQ/V34");
      // The wildcard stands for the file that is sent, among others.
      const std::string sent = "FILE" + std::to_string(1 + s % 2) + ".ZIP";
      // Odd sessions are sent FILE2.ZIP and even ones FILE1.ZIP, so the two names take turns.
      log.RequestLine("FILE?.ZIP", sent);
      log.TransferLine({.name = sent,
                        .size = 100,
                        .ok = options.deliveries,
                        .result = options.deliveries ? "2400 cps" : "aborted by remote"});
      log.SessionEndLine(" End of call, 5 s");
    }
    // The tallies are read after the last session end, since deliveries still pending are in
    // neither counted() nor total().
    written->counts = log.counts();
    written->deliveries = log.deliveries().counted();
    written->delivered = log.deliveries().total();
  });
}

}  // namespace

std::string CaseNodeList() { return CrLf({"FILE1.ZIP [000] first", "FILE2.ZIP [000] second"}); }

GeneratedNode WriteCaseNode(const std::string& root, const CaseNodeOptions& options) {
  NodeWriter node(root);
  GeneratedNode written;
  node.File("FRQTALLY.CTL",
            CrLf({"LOGFILE T-MAIL.LOG", "FREQDIRSLIST DIRS.LST", "EVENTINFOFILE LOGEVENT.DAT"}));
  std::vector<std::string> listed;
  for (int area = 1; area <= options.dirs; ++area) listed.push_back(AreaName(area, true));
  node.File("DIRS.LST", CrLf(listed));
  const std::string list = CaseNodeList();
  for (int area = 1; area <= options.dirs; ++area) {
    const std::string dir = AreaName(area, false);
    node.File(dir + "/file1.zip", "");
    node.File(dir + "/file2.zip", "");
    node.File(dir + "/FILES.BBS", list);
  }
  // CaseLog fills in `written` while it makes the text, so this call has to come before the
  // return.
  node.File("T-MAIL.LOG", CaseLog(options, &written));
  return written;
}

}  // namespace frq::testdata
