// Fuzz target: a whole run over a small node. The input is cut at bytes 0xFF into the mailer
// log, the magic names list, the file-request directory list, the event info file and the
// FILES.BBS of the utilities area; a part that is missing takes the node's own. The program
// runs twice (the second run sees what the first stored). Every run must end with an exit
// code of the program's table, show no control character, keep every FILES.BBS whole with all
// of its lines, and leave no temporary file. With the node's own lists only the mailer log is
// fuzzed, and then no file operation may reach outside the listed directories.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz_node.h"
#include "run/run.h"

namespace frq::fuzz {
namespace {

constexpr char kSeparator = '\xFF';
constexpr const char* kAreas[] = {"files/utils/", "Files/NodeList/"};

const char kCtl[] =
    "LOGFILE T-MAIL.LOG\r\n"
    "FREQDIRSLIST DIRS.LST\r\n"
    "MAGICNAMESLIST MAGIC.LST\r\n"
    "FREQSINFOTOLOG YES\r\n"
    "EXTRAINFOTOLOG YES\r\n";

const char kMagicNames[] =
    "; magic names\r\n"
    "FILES FILES\\UTILS\\ALLFILES.ZIP list of all files\r\n"
    "NODELIST (BIGGEST) FILES\\NODELIST\\NODELIST.*\r\n"
    "NEWEST (NEWEST) files/utils/*.ZIP\r\n";

const char kDirList[] =
    "; file-request directories\r\n"
    "FILES\\UTILS\\ utilities\r\n"
    "files/nodelist\r\n";

const char kUtilsList[] =
    "; Utilities\r\n"
    "UTIL1.ZIP [007] first utility\r\n"
    "util2.zip [000] second utility\r\n"
    "ALLFILES.ZIP [$1F] all files\r\n"
    " continuation of a description\r\n"
    "PKZ204G.EXE\r\n";

const char kNodelistList[] =
    "NODELIST.Z12 [002] nodelist\n"
    "NODELIST.Z19 [-1] nodelist\n"
    "NODEDIFF.A19 [65535] nodediff\n";

NodeFiles NodeFor(const std::vector<std::string_view>& parts) {
  auto part = [&](size_t i, const char* fallback) {
    return i < parts.size() ? std::string(parts[i]) : std::string(fallback);
  };
  NodeFiles files = {
      {"FRQTALLY.CTL", kCtl},
      {"T-MAIL.LOG", part(0, "")},
      {"MAGIC.LST", part(1, kMagicNames)},
      {"DIRS.LST", part(2, kDirList)},
      {"files/utils/FILES.BBS", part(4, kUtilsList)},
      {"files/utils/UTIL1.ZIP", "1"},
      {"files/utils/UTIL2.ZIP", "22"},
      {"files/utils/ALLFILES.ZIP", "333"},
      {"files/utils/PKZ204G.EXE", "4444"},
      {"Files/NodeList/FILES.BBS", kNodelistList},
      {"Files/NodeList/NODELIST.Z12", "55555"},
      {"Files/NodeList/NODELIST.Z19", "666666"},
      {"Files/NodeList/NODEDIFF.A19", "7"},
      {"Files/NodeList/sub/", ""},
      {"outside/SECRET.TXT", "never searched"},
  };
  if (parts.size() > 3) files["LOGEVENT.DAT"] = std::string(parts[3]);
  return files;
}

// The lines of a list as the program reads it: up to the first Ctrl-Z, a last line without
// its line end counted.
size_t LineCount(std::string_view text) {
  text = text.substr(0, text.find('\x1A'));
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines + (!text.empty() && text.back() != '\n');
}

void CheckRun(int level, const FakePlatform& platform, const NodeFiles& before) {
  static const std::set<int> kLevels = {0, 2, 3, 4, 5, 254};
  if (kLevels.count(level) == 0) Finding("errorlevel " + std::to_string(level));
  CheckConsole(platform.transcript);
  NodeFiles after = ReadNode();
  for (const char* area : kAreas) {
    std::string list = std::string(area) + "FILES.BBS";
    auto old_list = before.find(list);
    auto new_list = after.find(list);
    if (new_list == after.end()) Finding(list + " is lost");
    if (after.count(std::string(area) + "FRQTY$!$.TMP") != 0) Finding("temporary file left");
    if (new_list->second != old_list->second &&
        LineCount(new_list->second) != LineCount(old_list->second)) {
      Finding(list + " lost or gained lines");
    }
  }
}

}  // namespace
}  // namespace frq::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace frq;
  using namespace frq::fuzz;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts = Split(input, kSeparator, 5);
  ResetNode(NodeFor(parts));
  for (bool terminal : {true, false}) {
    NodeFiles before = ReadNode();
    ConfinedPlatform platform;
    platform.terminal = terminal;
    platform.strict = parts.size() < 2;
    int level = Main(platform, platform, {});
    CheckRun(level, platform, before);
  }
  return 0;
}
