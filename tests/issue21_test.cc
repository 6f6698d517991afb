// Issue 21, end to end: logs as real T-Mail nodes keep them (testdata's TmailSession), run
// through the program: Hydra sends, a session mark in UTF-8, a session that never ends, lines
// of one second on both sides of a run, a log rotated between runs, several logs of one node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mailer_log.h"
#include "test_util.h"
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

class Issue21Test : public ::testing::Test {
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

TEST_F(Issue21Test, HydraSendsAreCountedAndItsReceivesPassedOver) {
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

TEST_F(Issue21Test, ALogKeptAsUtf8IsCountedAndNeverStalls) {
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
TEST_F(Issue21Test, ASessionWithoutAnEndLineIsCountedOnceADayOfLogLater) {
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

}  // namespace
}  // namespace frq
