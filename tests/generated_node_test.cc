// The generated nodes, run through the program: a run over the whole log counts what the
// generator says it delivered, name by name, and raises every list by it (in every area of the
// node of directories in other case too); with the event info file it writes, a run finds
// nothing new.
#include "testdata/generated_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mailer_log.h"
#include "test_util.h"
#include "testdata/case_node.h"

namespace frq {
namespace {

using testdata::Deliveries;
using testdata::GeneratedNodeOptions;

// The tally dumps of the activity log, summed by name.
Deliveries Tallied(const std::vector<std::string>& texts) {
  Deliveries tallied;
  bool in_dump = false;
  for (const std::string& text : texts) {
    const size_t blank = text.rfind(' ');
    const size_t name = text.find_first_not_of(' ');
    const bool entry = in_dump && blank != std::string::npos && name < blank &&
                       blank + 1 < text.size() &&
                       text.find_first_not_of("0123456789", blank + 1) == std::string::npos;
    if (entry) tallied[text.substr(name, blank - name)] += std::stoi(text.substr(blank + 1));
    in_dump = entry || text == "Found freqed files at the moment:";
  }
  return tallied;
}

// `list` with the counter of every delivered entry raised by its count, as three digits or all
// the digits of a count that outgrew them.
std::string Raised(const std::string& list, const Deliveries& deliveries) {
  std::string raised = list;
  for (size_t start = 0; start < raised.size(); start = raised.find('\n', start) + 1) {
    const std::string name = raised.substr(start, raised.find(' ', start) - start);
    const auto delivered = deliveries.find(name);
    const size_t open = raised.find_first_not_of(' ', start + name.size());
    if (delivered == deliveries.end() || raised.compare(open, 1, "[") != 0 ||
        raised.compare(open + 4, 1, "]") != 0) {
      continue;
    }
    const std::string counter =
        std::to_string(std::stoi(raised.substr(open + 1, 3)) + delivered->second);
    raised.replace(open + 1, 3,
                   std::string(3 - std::min<size_t>(counter.size(), 3), '0') + counter);
  }
  return raised;
}

// Runs the program over the whole log of `node`, written in "node" of `dir`: every pass's tally
// dump, summed, must be what the generator delivered, and each of `lists` raised by it.
void ExpectARunCountsItsDeliveries(const test::TempDir& dir, const testdata::GeneratedNode& node,
                                   const std::vector<std::string>& lists) {
  std::vector<std::string> before;
  for (const std::string& list : lists) before.push_back(dir.Read(list));
  test::Append("node/FRQTALLY.CTL", "FREQSINFOTOLOG YES\r\n");
  ASSERT_EQ(test::RunIn("node"), 0);
  EXPECT_EQ(Tallied(test::LogTexts(dir, "node/FRQTALLY.LOG")), node.deliveries);
  for (size_t i = 0; i < lists.size(); ++i) {
    EXPECT_EQ(dir.Read(lists[i]), Raised(before[i], node.deliveries)) << lists[i];
  }
}

TEST(GeneratedNodeTest, ARunCountsWhatTheGeneratorDelivered) {
  struct Case {
    const char* why;
    GeneratedNodeOptions options;
  };
  const Case cases[] = {
      {"the busy node", {.log_size = 1 << 20, .event_info = false}},
      {"three areas with few real files, another seed",
       {.areas = {.seed = 5, .dirs = 3, .files_per_dir = 6, .bbs_lines = 120},
        .log_size = 2 << 20,
        .event_info = false}},
      {"the mail node's long sessions",
       {.areas = {.seed = 3}, .shape = "mail", .log_size = 16 << 20, .event_info = false}},
      {"the quirks sessions",
       {.areas = {.seed = 2}, .shape = "quirks", .log_size = 200 << 10, .event_info = false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    test::TempDir dir;
    const testdata::GeneratedNode node = testdata::WriteGeneratedNode("node", c.options);
    // Enough names to fill the tally: a pass falls in the middle of the scan.
    ASSERT_GT(node.deliveries.size(), 150u);
    std::vector<std::string> lists;
    for (int area = 1; area <= c.options.areas.dirs; ++area) {
      lists.push_back("node/AREA" + std::to_string(area) + "/FILES.BBS");
    }
    ExpectARunCountsItsDeliveries(dir, node, lists);
  }
}

TEST(GeneratedNodeTest, ARunOfTheCaseNodeCountsEveryDeliveryInEveryArea) {
  test::TempDir dir;
  const testdata::GeneratedNode node = testdata::WriteCaseNode("node", {.dirs = 40});
  ASSERT_EQ(node.delivered, 30u);
  ExpectARunCountsItsDeliveries(dir, node,
                                {"node/area00001/FILES.BBS", "node/area00040/FILES.BBS"});
}

TEST(GeneratedNodeTest, ItsEventInfoFileMakesTheWholeLogOld) {
  test::TempDir dir;
  const testdata::GeneratedNode node =
      testdata::WriteGeneratedNode("node", {.log_size = 256 << 10});
  ASSERT_TRUE(node.stored);
  ASSERT_GT(node.delivered, 0u);
  const std::string list = dir.Read("node/AREA1/FILES.BBS");
  std::string screen;
  ASSERT_EQ(test::RunIn("node", &screen), 0);
  EXPECT_NE(screen.find("No new events were found in T-MAIL.LOG."), std::string::npos) << screen;
  EXPECT_EQ(dir.Read("node/AREA1/FILES.BBS"), list);
}

}  // namespace
}  // namespace frq
