// The mailer log's text: a run reads whole lines only, so that a line the mailer is
// still writing is left for the next run, and a Ctrl-Z ends the log only as a DOS end-of-file
// mark, so that one in a remote's name does not end every later scan there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "mailer_log.h"
#include "test_util.h"
#include "tmail_node.h"

namespace frq {
namespace {

namespace fs = std::filesystem;
using testdata::Hydra;

constexpr char kNoNewEvents[] = "No new events were found in T-MAIL.LOG.";

// The log cut at every byte of a session, run, the rest appended, run again, with and without
// the resume hint: the lists end as after one run over the whole log.
TEST(LogTextTest, ALineHalfWrittenAtAnyByteIsLeftForTheNextRun) {
  test::TempDir dir;
  const std::string before = test::TmailLog(
      16, 12, 1, 0, {.requests = {"weekly.zip"}, .transfers = {Hydra("weekly.zip")}});
  const std::string session = test::TmailLog(
      16, 12, 2, 31,
      {.requests = {"daily733.txt", "error.txt"},
       .transfers = {Hydra("error.txt"), Hydra("0000F00D.PKT", true), Hydra("daily733.txt")}});
  const std::string log = before + session;
  test::WriteTmailNode("whole");
  test::WriteFile("whole/T-MAIL.LOG", log);
  ASSERT_EQ(test::RunIn("whole"), 0);
  const std::string whole = test::TmailCounts("whole");
  ASSERT_EQ(whole, "001 001 001");
  for (size_t cut = before.size(); cut <= log.size(); ++cut) {
    SCOPED_TRACE("cut after byte " + std::to_string(cut));
    fs::remove_all("cut");
    fs::remove_all("plain");
    test::WriteTmailNode("cut");
    test::WriteFile("cut/T-MAIL.LOG", log.substr(0, cut));
    ASSERT_EQ(test::RunIn("cut"), 0);
    test::Append("cut/T-MAIL.LOG", log.substr(cut));
    fs::copy("cut", "plain", fs::copy_options::recursive);
    fs::remove("plain/LOGEVENT.DAT.hint");
    ASSERT_EQ(test::RunIn("cut"), 0);
    ASSERT_EQ(test::RunIn("plain"), 0);
    EXPECT_EQ(test::TmailCounts("cut"), whole);
    EXPECT_EQ(test::TmailCounts("plain"), whole);
    if (HasFailure()) return;
  }
}

TEST(LogTextTest, ACtrlZEndsTheLogOnlyAsAnEndOfFileMark) {
  struct Case {
    const char* why;
    std::string system;   // the remote's name in the first session
    std::string between;  // what stands after the first session, before the run
  };
  const Case cases[] = {
      {"a Ctrl-Z in a remote's system name", "Nodelist\x1AHub", ""},
      {"a DOS end-of-file mark, after which the mailer goes on writing", "Nodelist Hub", "\x1A"},
      {"a mark of several Ctrl-Z and line ends", "Nodelist Hub", "\x1A\r\n\x1A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    test::TempDir dir;
    test::WriteTmailNode("node");
    test::WriteFile("node/T-MAIL.LOG", test::TmailLog(16, 12, 2, 31,
                                                      {.system = c.system,
                                                       .requests = {"daily733.txt"},
                                                       .transfers = {Hydra("daily733.txt")}}) +
                                           test::TmailLog(16, 12, 2, 40,
                                                          {.requests = {"error.txt"},
                                                           .transfers = {Hydra("error.txt")}}) +
                                           c.between);
    ASSERT_EQ(test::RunIn("node"), 0);
    EXPECT_EQ(test::TmailCounts("node"), "001 001 000");
    // The sessions the mailer writes after it are counted once, and then nothing is new.
    test::Append("node/T-MAIL.LOG",
                 test::TmailLog(16, 12, 3, 0,
                                {.requests = {"weekly.zip"}, .transfers = {Hydra("weekly.zip")}}));
    ASSERT_EQ(test::RunIn("node"), 0);
    EXPECT_EQ(test::TmailCounts("node"), "001 001 001");
    std::string screen;
    ASSERT_EQ(test::RunIn("node", &screen), 0);
    EXPECT_NE(screen.find(kNoNewEvents), std::string::npos) << screen;
  }
}

}  // namespace
}  // namespace frq
