// End to end: logs as real T-Mail nodes keep them (testdata's TmailSession), run
// through the program: Hydra sends, a session mark in UTF-8, a session that never ends, lines
// of one second on both sides of a run, a log rotated between runs, several logs of one node.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mailer_log.h"
#include "test_util.h"
#include "testdata/log_rotation.h"
#include "tmail_node.h"

namespace frq {
namespace {

using testdata::Hydra;
using testdata::TmailSession;

constexpr char kLeft[] = "Session still in progress at the end of the log: left for the next run";
constexpr char kNoNewEvents[] = "No new events were found in T-MAIL.LOG.";

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class RealLogTest : public ::testing::Test {
 protected:
  void SetUp() override { test::WriteTmailNode("node"); }

  // Appends a session of 16/12 at `hour`:`minute` to the log.
  void Append(int hour, int minute, const TmailSession& session,
              const testdata::LogOptions& options = {}) {
    test::Append("node/T-MAIL.LOG", test::TmailLog(16, 12, hour, minute, session, options));
  }

  // Runs the program in node/; the screen goes to screen_.
  int Run() { return test::RunIn("node", &screen_); }
  std::string Counts() const { return test::TmailCounts("node"); }

  test::TempDir dir_;
  std::string screen_;
};

TEST_F(RealLogTest, HydraSendsAreCountedAndItsReceivesPassedOver) {
  Append(2, 31,
         {.requests = {"daily733.txt", "error.txt"},
          .transfers = {Hydra("error.txt"), Hydra("daily733.txt"), Hydra("0000F00D.PKT", true)}});
  // A receive of a requested name, and a send the remote refused, count nothing.
  Append(3, 10,
         {.requests = {"weekly.zip"},
          .transfers = {Hydra("weekly.zip", true), Hydra("weekly.zip", false, true)}});
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Counts(), "001 001 000");
  EXPECT_FALSE(Has(screen_, kLeft)) << screen_;
}

TEST_F(RealLogTest, ALogKeptAsUtf8IsCountedAndNeverStalls) {
  const testdata::LogOptions utf8 = {.session_mark = testdata::kUtf8Mark};
  Append(2, 31, {.requests = {"daily733.txt"}, .transfers = {Hydra("daily733.txt")}}, utf8);
  Append(2, 40, {.requests = {"error.txt"}, .transfers = {Hydra("error.txt")}}, utf8);
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Counts(), "001 001 000");
  EXPECT_FALSE(Has(screen_, kLeft)) << screen_;
  ASSERT_EQ(Run(), 0);
  EXPECT_TRUE(Has(screen_, kNoNewEvents)) << screen_;
  // A later session is counted once.
  Append(5, 0,
         {.requests = {"weekly.zip", "daily733.txt"},
          .transfers = {Hydra("weekly.zip"), Hydra("daily733.txt")}},
         utf8);
  ASSERT_EQ(Run(), 0);
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Counts(), "002 001 001");
}

// The mailer killed in a session: it writes no end line, and after a restart only waits for
// calls. The session is left for the next run while the log's last event line is within a day
// of its first request line; past that it is counted as it stands, once.
TEST_F(RealLogTest, ASessionWithoutAnEndLineIsCountedOnceADayOfLogLater) {
  Append(2, 31,
         {.requests = {"daily733.txt", "error.txt"},
          .transfers = {Hydra("error.txt"), Hydra("daily733.txt")},
          .ends = false});
  auto waiting = [](const std::string& stamp) {
    return test::CrLf({stamp + " T-Mail 2608 started", stamp + " Waiting for a call"});
  };
  test::Append("node/T-MAIL.LOG", waiting("16/12 09:00:00"));
  ASSERT_EQ(Run(), 0);
  EXPECT_TRUE(Has(screen_, kLeft)) << screen_;
  EXPECT_EQ(Counts(), "000 000 000");
  // Its first request line is of 02:31:02: a day later to the second, it may still go on.
  test::Append("node/T-MAIL.LOG", waiting("17/12 02:31:02"));
  ASSERT_EQ(Run(), 0);
  EXPECT_TRUE(Has(screen_, kLeft)) << screen_;
  EXPECT_EQ(Counts(), "000 000 000");
  test::Append("node/T-MAIL.LOG", waiting("17/12 02:31:03"));
  ASSERT_EQ(Run(), 0);
  const std::string counted = "Session of 16/12 02:31:02 has no end line: counted as it stands";
  EXPECT_TRUE(Has(screen_, counted + "\n")) << screen_;
  EXPECT_TRUE(Has(test::ActivityTexts("node"), counted + "\r\n"));
  EXPECT_FALSE(Has(screen_, kLeft)) << screen_;
  EXPECT_EQ(Counts(), "001 001 000");
  // Counted once: the next runs, with a later session, count only that one.
  ASSERT_EQ(Run(), 0);
  EXPECT_TRUE(Has(screen_, kNoNewEvents)) << screen_;
  Append(20, 0, {.requests = {"weekly.zip"}, .transfers = {Hydra("weekly.zip")}});
  ASSERT_EQ(Run(), 0);
  EXPECT_FALSE(Has(screen_, "has no end line")) << screen_;
  EXPECT_EQ(Counts(), "001 001 001");
}

// A run between two lines of one second: after "Remote: ..." the mailer writes the first request
// in the same second. The next run, over the rest, with the resume hint and without it, counts
// what one run over the whole log does.
TEST_F(RealLogTest, ARunBetweenTwoLinesOfOneSecondMissesNothingOfTheSession) {
  const std::string log =
      test::TmailLog(16, 12, 2, 32,
                     {.requests = {"daily733.txt", "error.txt"},
                      .transfers = {Hydra("daily733.txt"), Hydra("error.txt")}});
  const size_t cut = log.find("\r\n", log.find("Remote: ")) + 2;
  ASSERT_EQ(log.compare(cut, 15, "16/12 02:32:02 "), 0) << log;
  test::WriteFile("node/T-MAIL.LOG", log.substr(0, cut));
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(test::ReadFile("node/LOGEVENT.DAT"), "1216 23202");
  test::Append("node/T-MAIL.LOG", log.substr(cut));
  std::filesystem::copy("node", "plain", std::filesystem::copy_options::recursive);
  std::filesystem::remove("plain/LOGEVENT.DAT.hint");
  ASSERT_EQ(Run(), 0);
  ASSERT_EQ(test::RunIn("plain"), 0);
  EXPECT_EQ(Counts(), "001 001 000");
  EXPECT_EQ(test::TmailCounts("plain"), "001 001 000");
}

// The lines of `text` with their line ends, one a string.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start) + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

// A log rotated between two runs, moved away or copied and emptied: the sessions written after
// the last run and before the rotation are read from the rotated file, then the new log, as one
// text (a session that runs over the rotation is one session); every session is counted once.
// A compressed file is not read.
TEST(RotatedLogTest, ALogRotatedBetweenRunsHasEverySessionCountedOnce) {
  struct Case {
    const char* why;
    testdata::Rotation how;
    const char* rotated;
    bool read;           // the rotated file is read
    std::string counts;  // after the run over the rotation
    std::string later;   // after one more session
  };
  const Case cases[] = {
      {"moved away", testdata::Rotation::kMove, "node/t-mail.log.1", true, "002 001 001",
       "002 002 001"},
      {"copied and emptied", testdata::Rotation::kCopyTruncate, "node/T-MAIL.LOG.1", true,
       "002 001 001", "002 002 001"},
      // Uncompressed all the same, so that only its name keeps it from being read.
      {"moved and compressed at once", testdata::Rotation::kMove, "node/t-mail.log.1.gz", false,
       "002 000 000", "002 001 000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    test::TempDir dir;
    test::WriteTmailNode("node");
    auto append = [](int hour, const TmailSession& session) {
      test::Append("node/T-MAIL.LOG", test::TmailLog(16, 12, hour, 0, session));
    };
    append(1, {.requests = {"daily733.txt"}, .transfers = {Hydra("daily733.txt")}});
    ASSERT_EQ(test::RunIn("node"), 0);
    append(2, {.requests = {"error.txt"}, .transfers = {Hydra("error.txt")}});
    // A session asks for its file before the rotation and is sent it after it.
    const std::vector<std::string> over = LinesOf(test::TmailLog(
        16, 12, 3, 0, {.requests = {"weekly.zip"}, .transfers = {Hydra("weekly.zip")}}));
    for (size_t i = 0; i < 5; ++i) test::Append("node/T-MAIL.LOG", over[i]);
    testdata::RotateLog("node/T-MAIL.LOG", c.rotated, c.how);
    for (size_t i = 5; i < over.size(); ++i) test::Append("node/T-MAIL.LOG", over[i]);
    append(4, {.requests = {"daily733.txt"}, .transfers = {Hydra("daily733.txt")}});
    std::string screen;
    ASSERT_EQ(test::RunIn("node", &screen), 0);
    EXPECT_EQ(test::TmailCounts("node"), c.counts);
    EXPECT_EQ(Has(test::ActivityTexts("node"),
                  "Reading the rest of T-MAIL.LOG.1, rotated since the last run\r\n"),
              c.read);
    // Nothing is counted twice, and the new log goes on as any log.
    ASSERT_EQ(test::RunIn("node", &screen), 0);
    EXPECT_TRUE(Has(screen, kNoNewEvents)) << screen;
    append(5, {.requests = {"error.txt"}, .transfers = {Hydra("error.txt")}});
    ASSERT_EQ(test::RunIn("node"), 0);
    EXPECT_EQ(test::TmailCounts("node"), c.later);
  }
}

// A log that the sysop cut short at its start, keeping the whole of it beside as a backup, still
// holds the stored event: it is not taken for rotated, and nothing of it is counted again.
TEST(RotatedLogTest, ALogCutShortByHandWithItsBackupBesideIsReadOnAsIs) {
  test::TempDir dir;
  test::WriteTmailNode("node");
  const std::string first = test::TmailLog(
      16, 12, 1, 0, {.requests = {"daily733.txt"}, .transfers = {Hydra("daily733.txt")}});
  const std::string second =
      test::TmailLog(16, 12, 2, 0, {.requests = {"error.txt"}, .transfers = {Hydra("error.txt")}});
  test::WriteFile("node/T-MAIL.LOG", first + second);
  ASSERT_EQ(test::RunIn("node"), 0);
  std::filesystem::copy_file("node/T-MAIL.LOG", "node/T-MAIL.LOG.BAK");
  std::filesystem::remove("node/T-MAIL.LOG");
  test::WriteFile("node/T-MAIL.LOG", second + test::TmailLog(16, 12, 3, 0,
                                                             {.requests = {"weekly.zip"},
                                                              .transfers = {Hydra("weekly.zip")}}));
  ASSERT_EQ(test::RunIn("node"), 0);
  EXPECT_EQ(test::TmailCounts("node"), "001 001 001");
  EXPECT_FALSE(Has(test::ActivityTexts("node"), "Reading the rest of"));
}

// Two lines, a mailer and a log on each: both grow a few lines at a time, cut inside sessions,
// and the runs in between count every session of both once, each log from its own stored
// event; the event info file holds a line for each log.
TEST_F(RealLogTest, TwoLogsOfANodeGrownAndRunInTurnsCountEverySessionOnce) {
  test::WriteTmailNode("node", {"LOGFILE LINE2.LOG", "EXTRAINFOTOLOG YES"});
  std::string line1, line2;
  for (int i = 0; i < 6; ++i) {
    line1 += test::TmailLog(16, 12, 2 + i, 10,
                            {.requests = {"daily733.txt"}, .transfers = {Hydra("daily733.txt")}});
    // The other line's sessions come in the same minutes, and fetch another file.
    line2 += test::TmailLog(16, 12, 2 + i, 10,
                            {.address = "2:5020/1@fidonet",
                             .requests = {"error.txt"},
                             .transfers = {Hydra("error.txt")}});
  }
  test::WriteFile("node/LINE2.LOG", "");
  const std::vector<std::string> lines[2] = {LinesOf(line1), LinesOf(line2)};
  const char* const paths[2] = {"node/T-MAIL.LOG", "node/LINE2.LOG"};
  size_t done[2] = {0, 0};
  for (int turn = 0; done[0] < lines[0].size() || done[1] < lines[1].size(); ++turn) {
    SCOPED_TRACE("turn " + std::to_string(turn));
    // Now one log grows, now the other, now both, by a few lines.
    for (int log = 0; log < 2; ++log) {
      if ((turn + log) % 3 == 0) continue;
      size_t next = std::min(lines[log].size(), done[log] + 1 + static_cast<size_t>(turn * 7) % 9);
      for (; done[log] < next; ++done[log]) test::Append(paths[log], lines[log][done[log]]);
    }
    ASSERT_EQ(Run(), 0);
  }
  EXPECT_EQ(Counts(), "006 006 000");
  ASSERT_EQ(Run(), 0);
  EXPECT_TRUE(Has(screen_, kNoNewEvents)) << screen_;
  EXPECT_TRUE(Has(screen_, "No new events were found in LINE2.LOG.")) << screen_;
  EXPECT_EQ(Counts(), "006 006 000");
  EXPECT_EQ(test::ReadFile("node/LOGEVENT.DAT"),
            "1216 71005 T-MAIL.LOG\r\n1216 71005 LINE2.LOG\r\n");
  // Each log has its own resume hint; without them the runs find the same.
  EXPECT_TRUE(std::filesystem::exists("node/LOGEVENT.DAT.hint2"));
  std::filesystem::remove("node/LOGEVENT.DAT.hint");
  std::filesystem::remove("node/LOGEVENT.DAT.hint2");
  ASSERT_EQ(Run(), 0);
  EXPECT_TRUE(Has(screen_, "No new events were found in LINE2.LOG.")) << screen_;
  EXPECT_EQ(Counts(), "006 006 000");
  const std::string activity = test::ActivityTexts("node");
  EXPECT_TRUE(Has(activity, "LogFile       : T-MAIL.LOG\r\nLogFile       : LINE2.LOG\r\n"));
  // Back to one log: its line, as a one-log node has it, once the next event is stored.
  test::WriteTmailNode("node", {"EXTRAINFOTOLOG YES"});
  test::WriteFile("node/T-MAIL.LOG", line1 + test::TmailLog(16, 12, 20, 0,
                                                            {.requests = {"weekly.zip"},
                                                             .transfers = {Hydra("weekly.zip")}}));
  test::WriteFile("node/nodelist/FILES.BBS", test::CrLf({"WEEKLY.ZIP [000] weekly"}));
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(test::ReadFile("node/nodelist/FILES.BBS"), test::CrLf({"WEEKLY.ZIP [001] weekly"}));
  EXPECT_EQ(test::ReadFile("node/LOGEVENT.DAT"), "1216 200005");
}

}  // namespace
}  // namespace frq
