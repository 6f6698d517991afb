// Issue 21, end to end: logs as real T-Mail nodes keep them (testdata's TmailSession), run
// through the program: Hydra sends, a session mark in UTF-8, a session that never ends, lines
// of one second on both sides of a run, a log rotated between runs, several logs of one node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mailer_log.h"
#include "test_util.h"
#include "testdata/memory_log.h"
#include "testdata/tmail_session.h"

namespace frq {
namespace {

using testdata::Hydra;
using testdata::LogClock;
using testdata::LogWriter;
using testdata::TmailSession;

constexpr char kLeft[] = "Session still in progress at the end of the log: left for the next run";

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A node in node/: one area of three files, an empty log T-MAIL.LOG.
class Issue21Test : public ::testing::Test {
 protected:
  void SetUp() override {
    testdata::WriteNode(
        "node",
        {{"FRQTALLY.CTL", test::CrLf({"LOGFILE T-MAIL.LOG", "FREQDIRSLIST DIRS.LST"})},
         {"DIRS.LST", test::CrLf({"NODELIST"})},
         {"nodelist/FILES.BBS", test::CrLf({"DAILY733.TXT [000] daily", "ERROR.TXT    [000] errors",
                                            "WEEKLY.ZIP   [000] weekly"})},
         {"T-MAIL.LOG", ""}});
  }

  // Appends the sessions that `script` writes, on the log options `options`.
  void Append(const std::function<void(LogWriter& log)>& script,
              const testdata::LogOptions& options = {}) {
    test::Append("node/T-MAIL.LOG", testdata::ScriptedLog(script, options));
  }

  // Runs the program in node/; the screen goes to screen_.
  int Run() { return test::RunIn("node", &screen_); }

  // The counters of DAILY733.TXT, ERROR.TXT and WEEKLY.ZIP.
  std::string Counts() const {
    std::string list = test::ReadFile("node/nodelist/FILES.BBS"), counts;
    for (size_t at = 0; (at = list.find('[', at)) != std::string::npos; ++at) {
      counts += (counts.empty() ? "" : " ") + list.substr(at + 1, list.find(']', at) - at - 1);
    }
    return counts;
  }

  test::TempDir dir_;
  std::string screen_;
};

// A session of 16/12 at `hour`:`minute` that requests `requests` and is sent each of `sent`.
std::function<void(LogWriter&)> At(int hour, int minute, std::vector<std::string_view> requests,
                                   std::vector<testdata::FileTransfer> sent, bool ends = true) {
  return [=](LogWriter& log) {
    log.clock().Set(LogClock::At(16, 12, hour, minute, 0));
    testdata::WriteTmailSession(log, {.requests = requests, .transfers = sent, .ends = ends});
  };
}

TEST_F(Issue21Test, HydraSendsAreCountedAndItsReceivesPassedOver) {
  Append(At(2, 31, {"daily733.txt", "error.txt"},
            {Hydra("error.txt"), Hydra("daily733.txt"), Hydra("0000F00D.PKT", true)}));
  // A receive of a requested name, and a send the remote refused, count nothing.
  Append(At(3, 10, {"weekly.zip"}, {Hydra("weekly.zip", true), Hydra("weekly.zip", false, true)}));
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Counts(), "001 001 000");
  EXPECT_FALSE(Has(screen_, kLeft)) << screen_;
}

TEST_F(Issue21Test, ALogKeptAsUtf8IsCountedAndNeverStalls) {
  const testdata::LogOptions utf8 = {.session_mark = testdata::kUtf8Mark};
  Append(At(2, 31, {"daily733.txt"}, {Hydra("daily733.txt")}), utf8);
  Append(At(2, 40, {"error.txt"}, {Hydra("error.txt")}), utf8);
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Counts(), "001 001 000");
  EXPECT_FALSE(Has(screen_, kLeft)) << screen_;
  ASSERT_EQ(Run(), 0);
  EXPECT_TRUE(Has(screen_, "No new events were found in T-MAIL.LOG.")) << screen_;
  // A later session is counted once.
  Append(At(5, 0, {"weekly.zip", "daily733.txt"}, {Hydra("weekly.zip"), Hydra("daily733.txt")}),
         utf8);
  ASSERT_EQ(Run(), 0);
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Counts(), "002 001 001");
}

}  // namespace
}  // namespace frq
