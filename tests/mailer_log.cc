// The generated mailer log and the node it is run in.
#include "mailer_log.h"

#include <cstdio>
#include <filesystem>

#include "platform/fake_platform.h"
#include "run/run.h"
#include "test_util.h"

namespace frq::test {

namespace fs = std::filesystem;

const char* const kLogNames[5] = {"UTIL1.ZIP", "UTIL2.ZIP", "NODELIST.Z12", "GAME.ARJ", "DOC.TXT"};

void MailerLog::Line(const std::string& text) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  constexpr int64_t kYear = 365 * 86400;
  int64_t t = (clock_ % kYear + kYear) % kYear;
  int day = static_cast<int>(t / 86400), month = 0;
  while (day >= kDays[month]) day -= kDays[month++];
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%02d/%02d %02d:%02d:%02d ", day + 1, month + 1,
                static_cast<int>(t / 3600 % 24), static_cast<int>(t / 60 % 60),
                static_cast<int>(t % 60));
  lines_.push_back(stamp + text);
}

void MailerLog::StatisticsBlock() {
  Line("Modem statistics:");
  switch (Random(3)) {
    case 0:
      lines_.insert(lines_.end(), {" Speed 28800", "  Errors 0", "OK"});
      break;
    case 1:
      lines_.insert(lines_.end(), {"", "  ", "x", " OK indented", "OK"});
      break;
    default:
      lines_.insert(lines_.end(), {"OK untested", "", "OK more"});
      break;
  }
}

void MailerLog::Session(const LogShape& shape) {
  clock_ += 1 + Random(static_cast<uint32_t>(shape.max_gap));
  if (shape.clock_set_back && Random(6) == 0) clock_ -= 3600 + Random(7200);
  if (Random(2) == 0) Line("Waiting for a call");
  if (Random(5) == 0) StatisticsBlock();
  clock_ += Random(2);
  Line("Incoming call");
  // Remote text that looks like the opening of a statistics block opens none.
  Line(Random(4) == 0 ? "System: Modem statistics: by the remote" : "System: Remote BBS");
  clock_ += shape.same_second_request ? Random(2) : 1;
  std::vector<std::string> requested;
  for (uint32_t n = 1 + Random(3); n > 0; --n) {
    requested.push_back(kLogNames[Random(5)]);
    Line("Requesting " + requested.back());
    clock_ += Random(2);
  }
  if (Random(6) != 0) {  // else the session ends before its transfer part
    if (Random(5) == 0) StatisticsBlock();
    if (Random(2) == 0) Line("Sending requested files");
    for (uint32_t n = 1 + Random(3); n > 0; --n) {
      clock_ += Random(2);
      uint32_t pick = Random(static_cast<uint32_t>(requested.size()));
      std::string name = Random(4) == 0 ? kLogNames[Random(5)] : requested[pick];
      Line(std::string(Random(2) ? "ZS " : "JS ") + name +
           (Random(4) ? " 1000 OK: 2400 cps" : " 1000 aborted"));
      if (Random(8) == 0) Line("Requesting " + std::string(kLogNames[Random(5)]));
    }
  }
  clock_ += Random(2);
  if (Random(7) != 0) Line("\xFE End of call");  // else the session is cut off
}

void MailerLog::Repeat(size_t from, size_t to) {
  std::vector<std::string> copy(lines_.begin() + static_cast<long>(from),
                                lines_.begin() + static_cast<long>(to));
  lines_.insert(lines_.end(), copy.begin(), copy.end());
}

std::string MailerLog::Text(size_t from, size_t to) const {
  std::string text;
  for (size_t i = from; i < to; ++i) text += lines_[i] + "\r\n";
  return text;
}

void MakeNode(const std::string& dir) {
  fs::create_directories(dir + "/a1");
  fs::create_directories(dir + "/a2");
  WriteFile(dir + "/FRQTALLY.CTL", CrLf({"LOGFILE T-MAIL.LOG", "FREQDIRSLIST DIRS.LST"}));
  WriteFile(dir + "/DIRS.LST", CrLf({"A1", "A2"}));
  WriteFile(dir + "/a1/FILES.BBS",
            CrLf({"UTIL1.ZIP [001] one", "UTIL2.ZIP [000] two", "GAME.ARJ [5] game"}));
  WriteFile(dir + "/a2/FILES.BBS", CrLf({"NODELIST.Z12 [010] list", "DOC.TXT [] doc"}));
  WriteFile(dir + "/T-MAIL.LOG", "");
}

int RunIn(const std::string& dir, std::string* screen) {
  std::string old = fs::current_path().string();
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
    texts += (line.size() > 18 ? line.substr(18) : line) + "\n";
    start = end + 1;
  }
  return texts;
}

void Append(const std::string& path, const std::string& text) {
  WriteFile(path, ReadFile(path) + text);
}

}  // namespace frq::test
