// A mailer log that runs over New Year: its keys carry no year, so only the place of the
// stored event tells old lines from new ones, whether the resume hint is there or not.
#include <gtest/gtest.h>

#include <filesystem>

#include "mailer_log.h"
#include "test_util.h"

namespace frq {
namespace {

namespace fs = std::filesystem;
using test::CrLf;
using test::ListsOf;
using test::RunIn;

const std::string kEnd = "\xFE End of call";

std::vector<std::string> Session(const std::string& date, const std::string& minute,
                                 const std::string& name) {
  return {date + " " + minute + ":00 Incoming call", date + " " + minute + ":01 Requesting " + name,
          date + " " + minute + ":02 ZS " + name + " 1000 OK: 2400 cps",
          date + " " + minute + ":03 " + kEnd};
}

std::string Log(const std::vector<std::vector<std::string>>& sessions) {
  std::string text;
  for (const auto& session : sessions) text += CrLf(session);
  return text;
}

// The lists with the counts of UTIL1.ZIP, UTIL2.ZIP, GAME.ARJ and DOC.TXT as fields.
std::string Lists(const char* util1, const char* util2, const char* game, const char* doc) {
  return CrLf({std::string("UTIL1.ZIP [") + util1 + "] one",
               std::string("UTIL2.ZIP [") + util2 + "] two",
               std::string("GAME.ARJ [") + game + "] game", "NODELIST.Z12 [010] list",
               std::string("DOC.TXT [") + doc + "] doc"});
}

bool NoNewEvents(const std::string& dir) {
  std::string screen;
  EXPECT_EQ(RunIn(dir, &screen), 0);
  return screen.find("No new events were found in T-MAIL.LOG.") != std::string::npos;
}

TEST(YearTurnTest, ALogOverNewYearIsCountedOnceWithAndWithoutTheHint) {
  test::TempDir dir;
  test::MakeNode("node");
  // The 31/12 session's delivery comes after midnight.
  std::vector<std::string> late = Session("31/12", "23:59", "GAME.ARJ");
  late[2] = "01/01 00:00:02 ZS GAME.ARJ 1000 OK: 2400 cps";
  late[3] = "01/01 00:00:03 " + kEnd;
  test::WriteFile("node/T-MAIL.LOG", Log({Session("31/12", "23:50", "UTIL1.ZIP"), late,
                                          Session("01/01", "00:10", "DOC.TXT")}));
  ASSERT_EQ(RunIn("node"), 0);
  const std::string counted = Lists("002", "000", "006", "001");
  EXPECT_EQ(ListsOf("node"), counted);
  EXPECT_EQ(test::ReadFile("node/LOGEVENT.DAT"), "101 1003");

  // Nothing new: with the hint and without it, nothing is counted again.
  EXPECT_TRUE(NoNewEvents("node"));
  fs::remove("node/LOGEVENT.DAT.hint");
  EXPECT_TRUE(NoNewEvents("node"));
  EXPECT_EQ(ListsOf("node"), counted);

  // New January sessions: only they are counted, with and without the hint.
  test::Append("node/T-MAIL.LOG", Log({Session("01/01", "08:00", "UTIL2.ZIP"),
                                       Session("01/01", "09:00", "UTIL1.ZIP")}));
  fs::copy("node", "plain", fs::copy_options::recursive);
  fs::remove("plain/LOGEVENT.DAT.hint");
  ASSERT_EQ(RunIn("node"), 0);
  ASSERT_EQ(RunIn("plain"), 0);
  EXPECT_EQ(ListsOf("node"), Lists("003", "001", "006", "001"));
  EXPECT_EQ(ListsOf("plain"), ListsOf("node"));
}

TEST(YearTurnTest, ALogRotatedAtNewYearHasItsJanuarySessionsCounted) {
  test::TempDir dir;
  test::MakeNode("node");
  test::WriteFile("node/T-MAIL.LOG", Log({Session("31/12", "23:52", "UTIL1.ZIP")}));
  ASSERT_EQ(RunIn("node"), 0);
  EXPECT_EQ(test::ReadFile("node/LOGEVENT.DAT"), "1231 235203");
  // The mailer starts a new log: the stored event is not in it, and every key is smaller.
  fs::remove("node/T-MAIL.LOG");
  test::WriteFile("node/T-MAIL.LOG", Log({Session("01/01", "00:05", "DOC.TXT"),
                                          Session("02/01", "10:00", "UTIL2.ZIP")}));
  ASSERT_EQ(RunIn("node"), 0);
  EXPECT_EQ(ListsOf("node"), Lists("002", "001", "5", "001"));
  EXPECT_EQ(test::ReadFile("node/LOGEVENT.DAT"), "102 100003");
  EXPECT_TRUE(NoNewEvents("node"));
}

}  // namespace
}  // namespace frq
