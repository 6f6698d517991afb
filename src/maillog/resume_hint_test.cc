// The resume hint never changes a result: runs with the hint and runs without it leave the
// same file lists, backups, event info file and activity-log texts, over a growing log and in
// every case where the hint must not be used.
#include "maillog/resume_hint.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "maillog/event_info.h"
#include "platform/fake_platform.h"
#include "run/run.h"
#include "test_util.h"

namespace frq {
namespace {

namespace fs = std::filesystem;

// Whether the hint at `hint_path` is good for the log at `log_path` and the `stored` keys.
bool HintUsable(const std::string& hint_path, const std::string& log_path,
                const EventKeys& stored) {
  PosixPlatform posix;
  std::unique_ptr<InputFile> log;
  if (posix.OpenRead(log_path, &log) != 0) return false;
  return UsableResumeHint(posix, hint_path, *log, stored).has_value();
}

const char* const kNames[] = {"UTIL1.ZIP", "UTIL2.ZIP", "NODELIST.Z12", "GAME.ARJ", "DOC.TXT"};

// A node in `dir`: a control file, two areas and an empty log.
void MakeNode(const std::string& dir) {
  fs::create_directories(dir + "/a1");
  fs::create_directories(dir + "/a2");
  test::WriteFile(dir + "/FRQTALLY.CTL", test::CrLf({"LOGFILE T-MAIL.LOG", "FREQDIRSLIST DIRS.LST"}));
  test::WriteFile(dir + "/DIRS.LST", test::CrLf({"A1", "A2"}));
  test::WriteFile(dir + "/a1/FILES.BBS", test::CrLf({"UTIL1.ZIP [001] one", "UTIL2.ZIP [000] two",
                                                     "GAME.ARJ [5] game"}));
  test::WriteFile(dir + "/a2/FILES.BBS", test::CrLf({"NODELIST.Z12 [010] list", "DOC.TXT [] doc"}));
  test::WriteFile(dir + "/T-MAIL.LOG", "");
}

// Sessions with requests and deliveries, each second later than the one before.
std::string Sessions(std::mt19937& random, int* clock, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    auto stamp = [&] {
      int t = (*clock)++;
      char buffer[32];
      snprintf(buffer, sizeof buffer, "%02d/%02d %02d:%02d:%02d ", 1 + t / 86400 % 28,
               1 + t / (86400 * 28) % 12, t / 3600 % 24, t / 60 % 60, t % 60);
      return std::string(buffer);
    };
    text += stamp() + "Incoming call\r\n";
    const char* name = kNames[random() % 5];
    text += stamp() + "Requesting " + name + "\r\n";
    switch (random() % 8) {
      case 0: text += stamp() + "Modem statistics:\r\n x\r\n y\r\nOK\r\n"; break;
      case 1: text += stamp() + "Modem statistics:\r\n\r\n  \r\nx\r\n OK\r\nOK\r\n"; break;
      case 2: text += stamp() + "Modem statistics:\r\nOK\r\n\r\nOK more\r\n"; break;
    }
    text += stamp() + "ZS " + name + (random() % 3 ? " 100 OK: 1 cps" : " 100 aborted") + "\r\n";
    if (random() % 5 != 0) text += stamp() + "\xFE End of call\r\n";
  }
  return text;
}

// Runs the program in `dir`; its plain console output goes to *screen when given.
int RunIn(const std::string& dir, std::string* screen = nullptr) {
  std::string old = fs::current_path().string();
  fs::current_path(dir);
  FakePlatform platform;
  platform.terminal = false;
  int level = Main(platform, {});
  fs::current_path(old);
  if (screen != nullptr) *screen = platform.transcript;
  return level;
}

// The activity log without its stamps: what must read the same with and without the hint.
std::string LogTexts(const std::string& dir) {
  std::string texts, log = test::ReadFile(dir + "/FRQTALLY.LOG");
  for (size_t start = 0; start < log.size();) {
    size_t end = log.find('\n', start);
    std::string line = log.substr(start, end - start);
    texts += (line.size() > 18 ? line.substr(18) : line) + "\n";
    start = end + 1;
  }
  return texts;
}

void ExpectSameResults(const std::string& a, const std::string& b) {
  for (const char* name : {"LOGEVENT.DAT", "a1/FILES.BBS", "a2/FILES.BBS", "a1/FILES.BAK",
                           "a2/FILES.BAK"}) {
    EXPECT_EQ(test::ReadFile(a + "/" + name), test::ReadFile(b + "/" + name)) << name;
  }
  EXPECT_EQ(LogTexts(a), LogTexts(b));
}

void Append(const std::string& path, const std::string& text) {
  test::WriteFile(path, test::ReadFile(path) + text);
}

TEST(ResumeHintTest, AGrowingLogGivesTheSameResultsWithAndWithoutTheHint) {
  test::TempDir dir;
  MakeNode("a");
  MakeNode("b");
  std::mt19937 random(7);
  int clock = 3600;
  int resumed = 0;
  for (int run = 0; run < 40; ++run) {
    SCOPED_TRACE(run);
    std::string more = Sessions(random, &clock, static_cast<int>(random() % 4));
    Append("a/T-MAIL.LOG", more);
    Append("b/T-MAIL.LOG", more);
    fs::remove("b/LOGEVENT.DAT.hint");
    std::optional<EventKeys> stored;
    if (fs::exists("a/LOGEVENT.DAT")) stored = ParseEventInfo(test::ReadFile("a/LOGEVENT.DAT"));
    if (stored && HintUsable("a/LOGEVENT.DAT.hint", "a/T-MAIL.LOG", *stored)) ++resumed;
    std::string screen_a, screen_b;
    ASSERT_EQ(RunIn("a", &screen_a), 0);
    ASSERT_EQ(RunIn("b", &screen_b), 0);
    ExpectSameResults("a", "b");
    // Line numbers included: the screen reads as after a search from the start.
    EXPECT_EQ(screen_a, screen_b);
  }
  // The hint was really taken, not refused every time.
  EXPECT_GT(resumed, 20);
}

TEST(ResumeHintTest, IsRefusedWhereverTheLogOrTheEventChanged) {
  struct Case {
    const char* name;
    void (*change)();
  };
  const Case cases[] = {
      {"log recreated with the same text: another inode",
       [] {
         std::string text = test::ReadFile("T-MAIL.LOG");
         fs::rename("T-MAIL.LOG", "T-MAIL.OLD");  // keeps the old inode in use
         test::WriteFile("T-MAIL.LOG", text);
       }},
      {"log rotated: the new file holds only the new sessions",
       [] {
         std::string text = test::ReadFile("T-MAIL.LOG");
         fs::rename("T-MAIL.LOG", "T-MAIL.OLD");
         test::WriteFile("T-MAIL.LOG", text.substr(text.size() / 2));
       }},
      {"log truncated",
       [] { fs::resize_file("T-MAIL.LOG", fs::file_size("T-MAIL.LOG") / 2); }},
      {"log start edited",
       [] {
         std::string text = test::ReadFile("T-MAIL.LOG");
         text[1] = text[1] == '1' ? '2' : '1';
         std::FILE* f = std::fopen("T-MAIL.LOG", "r+");
         std::fwrite(text.data(), 1, 2, f);
         std::fclose(f);
       }},
      {"last event line edited",
       [] {
         std::optional<ResumeHint> hint = ParseResumeHint(test::ReadFile("LOGEVENT.DAT.hint"));
         std::FILE* f = std::fopen("T-MAIL.LOG", "r+");
         std::fseek(f, static_cast<long>(hint->line_start) + 13, SEEK_SET);
         std::fputc('9', f);
         std::fclose(f);
       }},
      {"hint damaged", [] { test::WriteFile("LOGEVENT.DAT.hint", "frqtally-resume-hint 1 x\n"); }},
      {"event info edited by hand", [] { test::WriteFile("LOGEVENT.DAT", "101 0"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    MakeNode("node");
    std::mt19937 random(11);
    int clock = 7200;
    test::WriteFile("node/T-MAIL.LOG", Sessions(random, &clock, 30));
    ASSERT_EQ(RunIn("node"), 0);
    Append("node/T-MAIL.LOG", Sessions(random, &clock, 10));
    fs::current_path("node");
    c.change();
    std::optional<EventKeys> stored = ParseEventInfo(test::ReadFile("LOGEVENT.DAT"));
    EXPECT_FALSE(HintUsable("LOGEVENT.DAT.hint", "T-MAIL.LOG", *stored));
    fs::current_path("..");
    // The same node without any hint must end exactly alike.
    fs::copy("node", "plain", fs::copy_options::recursive);
    fs::remove("plain/LOGEVENT.DAT.hint");
    EXPECT_EQ(RunIn("node"), RunIn("plain"));
    ExpectSameResults("node", "plain");
  }
}

TEST(ResumeHintTest, TextReadsBackAndRefusesDamage) {
  ResumeHint hint{1, 2, 1024, 0xFFFFFFFFFFFFFFFFull, 99, 50, 70, 12, EventKeys{712, -5}};
  EXPECT_EQ(ParseResumeHint(FormatResumeHint(hint)), hint);
  std::string text = FormatResumeHint(hint);
  for (const std::string& damaged :
       {std::string(), text.substr(0, text.size() - 1), text.substr(0, text.size() - 4) + "x\n",
        "frqtally-resume-hint 2" + text.substr(22), text + "more\n"}) {
    SCOPED_TRACE(damaged);
    EXPECT_FALSE(ParseResumeHint(damaged));
  }
}

}  // namespace
}  // namespace frq
