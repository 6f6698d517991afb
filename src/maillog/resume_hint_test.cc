// The resume hint never changes a result: runs with the hint and runs without it leave the
// same file lists, backups, event info file and activity-log texts, over a growing log and in
// every case where the hint must not be used.
#include "maillog/resume_hint.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "mailer_log.h"
#include "maillog/event_info.h"
#include "maillog/log_line.h"
#include "platform/posix_platform.h"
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

using test::Append;
using test::MakeNode;
using test::RunIn;

void ExpectSameResults(const std::string& a, const std::string& b) {
  for (const char* name :
       {"LOGEVENT.DAT", "a1/FILES.BBS", "a2/FILES.BBS", "a1/FILES.BAK", "a2/FILES.BAK"}) {
    EXPECT_EQ(test::ReadFile(a + "/" + name), test::ReadFile(b + "/" + name)) << name;
  }
  EXPECT_EQ(test::ActivityTexts(a), test::ActivityTexts(b));
}

// What happens to both nodes between two runs, besides the growth of the log.
void ChangeBoth(test::MailerLog& log, size_t grown_to) {
  switch (log.Random(12)) {
    case 0: {  // the event info file edited by hand, most likely to keys no line carries
      const std::string& line =
          log.lines()[grown_to - 1 -
                      log.Random(static_cast<uint32_t>(std::min<size_t>(grown_to, 30)))];
      if (!HasEventKeys(line)) break;
      EventKeys keys = KeysOf(line);
      std::string text = std::to_string(keys.date) + " " + std::to_string(keys.time - 1);
      test::WriteFile("a/LOGEVENT.DAT", text);
      test::WriteFile("b/LOGEVENT.DAT", text);
      break;
    }
    case 1: {  // the log rotated: a new file holds its last lines
      std::string text = log.Text(grown_to - std::min<size_t>(grown_to, log.Random(40)), grown_to);
      for (const char* node : {"a", "b"}) {
        fs::remove(std::string(node) + "/T-MAIL.LOG");
        test::WriteFile(std::string(node) + "/T-MAIL.LOG", text);
      }
      break;
    }
  }
}

TEST(ResumeHintTest, AGrowingLogGivesTheSameResultsWithAndWithoutTheHint) {
  struct Case {
    const char* why;
    int64_t start;
    test::LogShape shape;
    bool repeats;  // earlier sessions come again with their dates and times
  };
  const Case cases[] = {
      {"over New Year", int64_t{365} * 86400 - 5400, {.max_gap = 600}, false},
      {"the clock set back now and then", int64_t{100} * 86400, {.clock_set_back = true}, false},
      {"longer than a year, its keys twice", 0, {.max_gap = int64_t{25} * 86400}, true},
      {"requests in the second of the line before",
       int64_t{200} * 86400,
       {.same_second_request = true},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    test::TempDir dir;
    MakeNode("a");
    MakeNode("b");
    test::MailerLog log(static_cast<uint32_t>(c.start) + 7, c.start);
    std::vector<size_t> starts;
    for (int i = 0; i < 45; ++i) {
      starts.push_back(log.lines().size());
      if (c.repeats && i > 2 && log.Random(4) == 0) {
        size_t k = log.Random(static_cast<uint32_t>(starts.size() - 1));
        log.Repeat(starts[k], starts[k + 1]);
      } else {
        log.Session(c.shape);
      }
    }
    int resumed = 0, runs = 0;
    // The log grows by a few lines at a time, cut anywhere, inside sessions too.
    for (size_t done = 0; done < log.lines().size(); ++runs) {
      SCOPED_TRACE(done);
      size_t next = std::min(log.lines().size(), done + 1 + log.Random(20));
      Append("a/T-MAIL.LOG", log.Text(done, next));
      Append("b/T-MAIL.LOG", log.Text(done, next));
      done = next;
      if (runs > 0) ChangeBoth(log, done);
      fs::remove("b/LOGEVENT.DAT.hint");
      std::optional<EventKeys> stored;
      if (fs::exists("a/LOGEVENT.DAT")) {
        stored = ParseEventInfo(test::ReadFile("a/LOGEVENT.DAT"))[0].event.keys;
      }
      if (stored && HintUsable("a/LOGEVENT.DAT.hint", "a/T-MAIL.LOG", *stored)) ++resumed;
      std::string screen_a, screen_b;
      ASSERT_EQ(RunIn("a", &screen_a), 0);
      ASSERT_EQ(RunIn("b", &screen_b), 0);
      ExpectSameResults("a", "b");
      // Line numbers included: the screen reads as after a search from the start.
      EXPECT_EQ(screen_a, screen_b);
      if (HasFailure()) return;
    }
    // The hint was really taken, not refused every time.
    EXPECT_GT(resumed, runs / 2);
  }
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
      {"log truncated", [] { fs::resize_file("T-MAIL.LOG", fs::file_size("T-MAIL.LOG") / 2); }},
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
    test::MailerLog log(11, 7200);
    for (int i = 0; i < 30; ++i) log.Session({});
    test::WriteFile("node/T-MAIL.LOG", log.Text());
    ASSERT_EQ(RunIn("node"), 0);
    size_t old_size = log.lines().size();
    for (int i = 0; i < 10; ++i) log.Session({});
    Append("node/T-MAIL.LOG", log.Text(old_size, log.lines().size()));
    fs::current_path("node");
    c.change();
    std::optional<EventKeys> stored = ParseEventInfo(test::ReadFile("LOGEVENT.DAT"))[0].event.keys;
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
