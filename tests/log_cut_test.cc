// The counters are a function of the mailer log alone: a log counted whole, or counted in two
// runs with the log cut at any line in between, with and without the resume hint, leaves the
// same file lists, also where counts outgrow the counter template under FORCEFORMAT; and a run
// over a log that has not grown changes nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "mailer_log.h"
#include "test_util.h"
#include "testdata/generated_node.h"
#include "testdata/log_rotation.h"

namespace frq {
namespace {

namespace fs = std::filesystem;
using test::Append;
using test::ListsOf;
using test::MakeNode;
using test::RunIn;

constexpr char kNoNewEvents[] = "No new events were found in T-MAIL.LOG.";
constexpr char kLeft[] = "Session still in progress at the end of the log: left for the next run";

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Makes the node in a directory.
using NodeMaker = void (*)(const std::string& dir);

// The node of MakeNode with a two-place counter template, FORCEFORMAT and a zero cliche of its
// own, whose lists name each file on lines that start from 99 down to 80 and on lines past 16
// bits: one of them reaches 100 with the file's last delivery, where a count that rolled over
// to 0 would be written as the zero cliche by every later run that reformats it.
void MakeWideNode(const std::string& dir) {
  MakeNode(dir);
  Append(dir + "/FRQTALLY.CTL",
         test::CrLf({"DLCOUNTERMASK [0n]", "ZEROCLICHE [--]", "FORCEFORMAT YES"}));
  const std::vector<std::vector<std::string>> areas = {{"UTIL1.ZIP", "UTIL2.ZIP", "GAME.ARJ"},
                                                       {"NODELIST.Z12", "DOC.TXT"}};
  for (size_t area = 0; area < areas.size(); ++area) {
    std::vector<std::string> lines;
    for (const std::string& name : areas[area]) {
      for (int start = 99; start >= 80; --start) {
        lines.push_back(name + " [" + std::to_string(start) + "] from " + std::to_string(start));
      }
      lines.insert(lines.end(), {name + " [65535] wide", name + " [-1] signed", name + " [] new"});
    }
    test::WriteFile(dir + "/a" + std::to_string(area + 1) + "/FILES.BBS", test::CrLf(lines));
  }
}

// What one run over a log whole leaves: the lists, whether the log ends inside a session, and
// the screen.
struct Whole {
  std::string lists;
  bool session_left = false;
  std::string screen;
};

Whole CountedWhole(const std::vector<std::string>& lines, NodeMaker make_node = MakeNode) {
  fs::remove_all("whole");
  make_node("whole");
  test::WriteFile("whole/T-MAIL.LOG", test::CrLf(lines));
  std::string screen;
  EXPECT_EQ(RunIn("whole", &screen), 0);
  return Whole{ListsOf("whole"), Has(screen, kLeft), screen};
}

// Runs over `lines` cut after `cut` lines, then again after the rest is appended, with the
// resume hint (in "cut") and without it (in "plain"); both must end as the run over the whole
// log, and a third run over the unchanged log must change nothing and, unless the log ends
// inside a session, find no new events.
void ExpectCutRunsCountAsWhole(const std::vector<std::string>& lines, size_t cut,
                               const Whole& whole, NodeMaker make_node = MakeNode) {
  SCOPED_TRACE("cut after line " + std::to_string(cut));
  fs::remove_all("cut");
  fs::remove_all("plain");
  make_node("cut");
  std::vector<std::string> head(lines.begin(), lines.begin() + static_cast<long>(cut));
  std::vector<std::string> rest(lines.begin() + static_cast<long>(cut), lines.end());
  test::WriteFile("cut/T-MAIL.LOG", head.empty() ? "" : test::CrLf(head));
  ASSERT_EQ(RunIn("cut"), 0);
  if (!rest.empty()) Append("cut/T-MAIL.LOG", test::CrLf(rest));
  fs::copy("cut", "plain", fs::copy_options::recursive);
  fs::remove("plain/LOGEVENT.DAT.hint");
  ASSERT_EQ(RunIn("plain"), 0);
  ASSERT_EQ(RunIn("cut"), 0);
  EXPECT_EQ(ListsOf("cut"), whole.lists);
  EXPECT_EQ(ListsOf("plain"), whole.lists);
  std::string screen;
  ASSERT_EQ(RunIn("cut", &screen), 0);
  EXPECT_EQ(ListsOf("cut"), whole.lists);
  EXPECT_EQ(Has(screen, kNoNewEvents), !whole.session_left) << screen;
}

// Runs over `lines` cut after `cut` lines; then the lines up to `rotated` are appended, the log
// is rotated (moved away, or copied and emptied, by `cut`), and the rest comes into the new log:
// the run after it reads the rest of the rotated file first, which the resume hint finds, and
// the lists end as after one run over the whole log. (Without a stored event there is no hint
// to find it by: then the log is rotated right after the first run.)
void ExpectRunsOverARotationCountAsWhole(const std::vector<std::string>& lines, size_t cut,
                                         size_t rotated, const Whole& whole) {
  SCOPED_TRACE("cut after line " + std::to_string(cut) + ", rotated after line " +
               std::to_string(rotated));
  const auto text = [&lines](size_t from, size_t to) {
    return test::CrLf(std::vector<std::string>(lines.begin() + static_cast<long>(from),
                                               lines.begin() + static_cast<long>(to)));
  };
  fs::remove_all("rot");
  MakeNode("rot");
  test::WriteFile("rot/T-MAIL.LOG", text(0, cut));
  ASSERT_EQ(RunIn("rot"), 0);
  if (!fs::exists("rot/LOGEVENT.DAT.hint")) rotated = cut;
  Append("rot/T-MAIL.LOG", text(cut, rotated));
  testdata::RotateLog("rot/T-MAIL.LOG", "rot/T-MAIL.LOG.1",
                      cut % 2 ? testdata::Rotation::kMove : testdata::Rotation::kCopyTruncate);
  Append("rot/T-MAIL.LOG", text(rotated, lines.size()));
  ASSERT_EQ(RunIn("rot"), 0);
  EXPECT_EQ(ListsOf("rot"), whole.lists);
}

TEST(LogCutTest, GeneratedLogsCountAlikeWholeOrCutAtAnyLine) {
  struct Case {
    const char* why;
    int64_t start;  // seconds after 01/01 00:00:00
    test::LogShape shape;
    NodeMaker make_node = MakeNode;
    const char* met = "";  // what the run over the whole log shows, so that the case is met
    bool rotated = false;  // each cut also followed by a rotation of the log
  };
  const Case cases[] = {
      {"a day in July", 193 * 86400 + 36000, {}, MakeNode, "", true},
      {"over New Year", 364 * 86400 + 23 * 3600 + 1800, {}},
      {"sessions days apart over New Year", int64_t{357} * 86400, {.max_gap = int64_t{2} * 86400}},
      {"requests in the second of the line before",
       int64_t{200} * 86400,
       {.same_second_request = true},
       MakeNode,
       "",
       true},
      {"the mailer killed in sessions and down for days",
       int64_t{30} * 86400,
       {.mailer_killed = true},
       MakeNode,
       "has no end line: counted as it stands",
       true},
      {"counts past the template's places under FORCEFORMAT",
       193 * 86400 + 36000,
       {},
       MakeWideNode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    test::TempDir dir;
    test::MailerLog log(static_cast<uint32_t>(c.start), c.start);
    for (int i = 0; i < 14; ++i) log.Session(c.shape);
    Whole whole = CountedWhole(log.lines(), c.make_node);
    EXPECT_TRUE(Has(whole.screen, c.met)) << whole.screen;
    for (size_t cut = 0; cut <= log.lines().size(); ++cut) {
      ExpectCutRunsCountAsWhole(log.lines(), cut, whole, c.make_node);
      if (c.rotated) {
        ExpectRunsOverARotationCountAsWhole(log.lines(), cut,
                                            std::min(log.lines().size(), cut + cut % 5), whole);
      }
      if (HasFailure()) return;
    }
  }
}

// The node of the mail shape: long sessions, a statistics block after most calls, a request in
// few sessions (seed 4 has seven, four of them delivered); its areas named as ListsOf reads them.
void MakeMailNode(const std::string& dir) {
  testdata::WriteGeneratedNode(
      dir, {.areas = {.seed = 4}, .shape = "mail", .log_size = 48 << 10, .event_info = false});
  fs::rename(dir + "/AREA1", dir + "/a1");
  fs::rename(dir + "/AREA2", dir + "/a2");
  test::WriteFile(dir + "/DIRS.LST", test::CrLf({"a1", "a2"}));
}

// Its log cut at the lines near a request or a statistics block, and at every 40th line
// elsewhere: the counts of two runs are those of one.
TEST(LogCutTest, TheMailNodesLogCountsAlikeWholeOrCut) {
  test::TempDir dir;
  MakeMailNode("made");
  std::vector<std::string> lines;
  const std::string text = dir.Read("made/T-MAIL.LOG");
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  const Whole whole = CountedWhole(lines, MakeMailNode);
  ASSERT_NE(whole.lists, ListsOf("made"));  // the log delivers requested files
  // Around each request (its session's transfers and end line follow within a few lines), and
  // around each statistics block (its opening line, the line passed over, its end).
  std::vector<bool> near(lines.size() + 1, false);
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t before = Has(lines[i], "Requesting") ? 3 : 1;
    const size_t after = Has(lines[i], "Requesting") ? 6 : 3;
    if (!Has(lines[i], "Requesting") && !Has(lines[i], "Modem statistics:")) continue;
    for (size_t cut = i > before ? i - before : 0; cut <= std::min(lines.size(), i + after);
         ++cut) {
      near[cut] = true;
    }
  }
  for (size_t cut = 0; cut <= lines.size(); ++cut) {
    if (!near[cut] && cut % 40 != 0) continue;
    ExpectCutRunsCountAsWhole(lines, cut, whole, MakeMailNode);
    if (HasFailure()) return;
  }
}

// The cuts named by a sysop's cron runs in the middle of a session: the counts after both runs
// are those of one run over the whole log.
TEST(LogCutTest, ASessionCutAnywhereIsCountedOnceWhole) {
  const std::string end = "\xFE End of call";
  const std::vector<std::string> before = {
      "12/07 09:00:00 Incoming call", "12/07 09:00:02 Requesting GAME.ARJ",
      "12/07 09:00:04 ZS GAME.ARJ 1000 OK: 2400 cps", "12/07 09:00:05 " + end};
  const std::vector<std::string> session = {
      "12/07 10:00:00 Incoming call",
      "12/07 10:00:01 Requesting UTIL1.ZIP",
      "12/07 10:00:02 Requesting DOC.TXT",
      "12/07 10:00:03 ZS UTIL2.ZIP 1000 aborted",  // the collection end line
      "12/07 10:00:04 ZS UTIL1.ZIP 1000 OK: 2400 cps",
      "12/07 10:00:05 ZS DOC.TXT 1000 OK: 2400 cps",
      "12/07 10:00:06 " + end,
  };
  const std::vector<std::string> after = {
      "12/07 11:00:00 Incoming call", "12/07 11:00:01 Requesting NODELIST.Z12",
      "12/07 11:00:02 ZS NODELIST.Z12 1000 OK: 2400 cps", "12/07 11:00:03 " + end};
  // Cut before the first request (in its second, in one case), inside the request part, between
  // the collection end line and the first delivery, between the deliveries, after the last
  // delivery, and after the end line.
  const size_t cuts[] = {1, 2, 4, 5, 6, 7};
  auto join = [](const std::vector<std::vector<std::string>>& parts) {
    std::vector<std::string> lines;
    for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
  };
  std::vector<std::string> same_second = session;
  same_second[0] = "12/07 10:00:01 Incoming call";
  std::vector<std::string> cut_off = session;  // no end line; the next session ends it
  cut_off.pop_back();
  struct Case {
    const char* why;
    std::vector<std::string> lines;
    size_t offset;  // where the session begins in the log
  };
  const Case cases[] = {
      {"a session between two others", join({before, session, after}), before.size()},
      {"the request line in the second of the line before it", join({before, same_second, after}),
       before.size()},
      {"the session the first thing of the log", join({session, after}), 0},
      {"a session cut off without its end line, followed by one that ends",
       join({before, cut_off, after}), before.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    test::TempDir dir;
    Whole whole = CountedWhole(c.lines);
    for (size_t cut : cuts) {
      if (c.offset + cut > c.lines.size()) continue;
      ExpectCutRunsCountAsWhole(c.lines, c.offset + cut, whole);
    }
  }
}

TEST(LogCutTest, ARunInsideASessionSaysItLeavesItForTheNextRun) {
  test::TempDir dir;
  MakeNode("node");
  test::WriteFile(
      "node/T-MAIL.LOG",
      test::CrLf({"12/07 09:00:02 Requesting GAME.ARJ",
                  "12/07 09:00:04 ZS GAME.ARJ 1 OK:", "12/07 09:00:05 \xFE End of call",
                  "12/07 10:00:01 Requesting DOC.TXT", "12/07 10:00:02 ZS DOC.TXT 1 OK:"}));
  std::string screen;
  ASSERT_EQ(RunIn("node", &screen), 0);
  EXPECT_TRUE(Has(screen, "Summary: 1 freqed files.\n" + std::string(kLeft) + "\n")) << screen;
  EXPECT_TRUE(Has(test::ActivityTexts("node"), std::string(kLeft) + "\r\n"));
  EXPECT_EQ(test::ReadFile("node/LOGEVENT.DAT"), "712 90005");
  EXPECT_EQ(ListsOf("node"),
            test::CrLf({"UTIL1.ZIP [001] one", "UTIL2.ZIP [000] two", "GAME.ARJ [006] game",
                        "NODELIST.Z12 [010] list", "DOC.TXT [] doc"}));
  // The same log, once its session has ended: the delivery is counted then.
  Append("node/T-MAIL.LOG", test::CrLf({"12/07 10:00:03 \xFE End of call"}));
  ASSERT_EQ(RunIn("node", &screen), 0);
  EXPECT_FALSE(Has(screen, kLeft));
  EXPECT_EQ(test::ReadFile("node/a2/FILES.BBS"),
            test::CrLf({"NODELIST.Z12 [010] list", "DOC.TXT [001] doc"}));
}

}  // namespace
}  // namespace frq
