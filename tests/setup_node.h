// The node of the end-to-end tests of a node's setup: two file areas, a mailer log of one session
// that delivers a file of each, and the runs of the program on it.
#ifndef FRQTALLY_TESTS_SETUP_NODE_H_
#define FRQTALLY_TESTS_SETUP_NODE_H_

#include <filesystem>
#include <string>
#include <vector>

#include "process_util.h"
#include "test_util.h"

namespace frq::setup {

// A mailer-log line of 12 July.
inline std::string At(const std::string& time, const std::string& text) {
  return "12/07 " + time + " " + text + "\r\n";
}

// One session: `requests`, then each of `sent` delivered.
inline std::string Session(const std::vector<std::string>& requests,
                           const std::vector<std::string>& sent) {
  std::string log = At("10:00:00", "Incoming call, CONNECT 33600");
  for (const std::string& name : requests) log += At("10:00:01", "Requesting " + name);
  for (const std::string& name : sent) log += At("10:00:02", "ZS " + name + " 300 OK: 2400 cps");
  return log + At("10:00:03", "\xFE End of call");
}

// A node in node/ of `dir`: the control file `ctl`, the directory list `dirs`, the areas
// files/sdf and files/utils with their files and lists, and a mailer log of one session that
// asks for SDF.ZIP and UTIL*.ZIP and is sent SDF.ZIP and UTIL.ZIP.
inline void WriteNode(const test::TempDir& dir, const std::vector<std::string>& ctl,
                      const std::vector<std::string>& dirs) {
  dir.Write("node/FRQTALLY.CTL", test::CrLf(ctl));
  dir.Write("node/DIRS.LST", test::CrLf(dirs));
  dir.Write("node/files/sdf/SDF.ZIP", "sdf");
  dir.Write("node/files/sdf/FILES.BBS", test::CrLf({"SDF.ZIP      [001] The SDF archive"}));
  dir.Write("node/files/utils/UTIL.ZIP", "util");
  dir.Write("node/files/utils/FILES.BBS", test::CrLf({"UTIL.ZIP     [002] A utility"}));
  dir.Write("node/T-MAIL.LOG", Session({"SDF.ZIP", "UTIL*.ZIP"}, {"SDF.ZIP", "UTIL.ZIP"}));
}

inline const std::vector<std::string> kGoodCtl = {"LOGFILE T-MAIL.LOG", "FREQDIRSLIST DIRS.LST"};
inline const std::vector<std::string> kGoodDirs = {"FILES\\SDF", "files/utils"};

// The node directory as the program sees it.
inline std::string NodeDir(const test::TempDir& dir) {
  return std::filesystem::canonical(dir.path() + "/node").string();
}

inline test::CaughtRun RunNode(const test::TempDir& dir,
                               const std::vector<std::string>& args = {}) {
  return test::RunCaught(dir.path() + "/node", args);
}

// The counter fields of the two lists after a run.
inline std::string Counts(const test::TempDir& dir) {
  return dir.Read("node/files/sdf/FILES.BBS").substr(13, 5) + " " +
         dir.Read("node/files/utils/FILES.BBS").substr(13, 5);
}

}  // namespace frq::setup

#endif  // FRQTALLY_TESTS_SETUP_NODE_H_
