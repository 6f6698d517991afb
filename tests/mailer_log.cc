// The generated mailer log and the node it is run in.
#include "mailer_log.h"

#include <filesystem>
#include <iterator>

#include "platform/fake_platform.h"
#include "run/run.h"
#include "test_util.h"
#include "testdata/node_writer.h"

namespace frq::test {

namespace fs = std::filesystem;

// Each of these names has an entry in one of the two lists that MakeNode writes; keep both places
// in step.
const char* const kLogNames[5] = {"UTIL1.ZIP", "UTIL2.ZIP", "NODELIST.Z12", "GAME.ARJ", "DOC.TXT"};

MailerLog::MailerLog(uint32_t seed, int64_t start)
    : sessions_(seed, start, std::vector<std::string>(std::begin(kLogNames), std::end(kLogNames))) {
}

void MakeNode(const std::string& dir) {
  // The list says A1 and A2 but the directories are lower case, so finding them needs a lookup
  // that ignores case. The counters differ in form: three digits, one digit and empty brackets.
  testdata::WriteNode(
      dir,
      {{"FRQTALLY.CTL", CrLf({"LOGFILE T-MAIL.LOG", "FREQDIRSLIST DIRS.LST"})},
       {"DIRS.LST", CrLf({"A1", "A2"})},
       {"a1/FILES.BBS", CrLf({"UTIL1.ZIP [001] one", "UTIL2.ZIP [000] two", "GAME.ARJ [5] game"})},
       {"a2/FILES.BBS", CrLf({"NODELIST.Z12 [010] list", "DOC.TXT [] doc"})},
       {"T-MAIL.LOG", ""}});
}

int RunIn(const std::string& dir, std::string* screen) {
  std::string old = fs::current_path().string();
  // The working directory belongs to the whole process, so it is put back before returning, to
  // keep the caller's relative paths valid.
  fs::current_path(dir);
  FakePlatform platform;
  platform.terminal = false;
  int level = Main(platform, platform, {});
  fs::current_path(old);
  if (screen != nullptr) *screen = platform.transcript;
  return level;
}

std::string ListsOf(const std::string& dir) {
  return ReadFile(dir + "/a1/FILES.BBS") + ReadFile(dir + "/a2/FILES.BBS");
}

std::string ActivityTexts(const std::string& dir) {
  std::string texts, log = ReadFile(dir + "/FRQTALLY.LOG");
  for (size_t start = 0; start < log.size();) {
    size_t end = log.find('\n', start);
    std::string line = log.substr(start, end - start);
    // The first 18 characters are cut as the stamp: a line of 25 keeps its last 7, while one of 18
    // or fewer stays whole.
    texts += (line.size() > 18 ? line.substr(18) : line) + "\n";
    start = end + 1;
  }
  return texts;
}

void Append(const std::string& path, const std::string& text) {
  WriteFile(path, ReadFile(path) + text);
}

}  // namespace frq::test
