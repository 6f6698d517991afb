// ActivityLog: lines written out in batches, each line on the disk at most 50 ms after it came
// (as the run looks at the clock), before every pause, and whenever the log goes.
#include "context/activity_log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/run_end.h"
#include "test_util.h"

namespace frq {
namespace {

TEST(ActivityLogTest, LinesReachTheDiskWithin50MsBeforeAPauseAndWhenTheLogGoes) {
  test::TempDir dir;
  auto run = std::make_unique<test::FakeRun>();
  FakePlatform& platform = run->platform;
  ASSERT_TRUE(run->ctx.log.Open(kActivityLogName));
  struct Step {
    int64_t at_ms;
    std::string line;      // a line to log, or empty
    bool console = false;  // a console write, where the console looks at the clock
    std::vector<std::string> on_disk;
  };
  const std::vector<Step> steps = {
      {0, "first", false, {"first"}},  // after a quiet spell: at once
      {10, "second", false, {"first"}},
      {20, "third", false, {"first"}},
      {59, "", true, {"first"}},  // "second" is 49 ms old
      {60, "", true, {"first", "second", "third"}},
      {70, "fourth", false, {"first", "second", "third"}},
      {100, "", true, {"first", "second", "third"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.at_ms);
    platform.monotonic_ms = step.at_ms;
    if (!step.line.empty()) run->ctx.log.Line(step.line);
    if (step.console) run->ctx.console.Write("x");
    EXPECT_EQ(test::LogTexts(dir), step.on_disk);
  }
  run->ctx.console.Pause(1200);
  EXPECT_EQ(test::LogTexts(dir), (std::vector<std::string>{"first", "second", "third", "fourth"}));
  run->ctx.log.Line("fifth");
  EXPECT_EQ(test::LogTexts(dir).size(), 4u);
  // The run ends without its exit report: what the log holds is still written.
  run.reset();
  EXPECT_EQ(test::LogTexts(dir).back(), "fifth");
}

TEST(ActivityLogTest, AFailedWriteEndsTheRunWhenTheLinesAreWrittenOut) {
  test::TempDir dir;
  test::FakeRun run;
  ASSERT_TRUE(run.ctx.log.Open(kActivityLogName));
  run.ctx.log.Line("written");
  run.ctx.log.Line("held");
  run.platform.faults().FailNth(1, ENOSPC);  // the write of the held line
  EXPECT_THROW(run.ctx.log.Flush(), RunTimeError);
  // The lines that failed are not written again by the exit report.
  run.ctx.log.SetEnding();
  run.ctx.log.Close();
  EXPECT_EQ(test::LogTexts(dir), std::vector<std::string>{"written"});
}

TEST(ActivityLogTest, LinesOfOneMomentTakeOneStampAndAreHeldAsOne) {
  test::TempDir dir;
  test::FakeRun run;
  FakePlatform& platform = run.platform;
  ASSERT_TRUE(run.ctx.log.Open(kActivityLogName));
  run.ctx.log.Lines({});
  EXPECT_EQ(dir.Read(kActivityLogName), "");
  // After a quiet spell: written at once, all under the stamp of one reading of the clock.
  run.ctx.log.Lines(std::vector<std::string>{"first", "second"});
  EXPECT_EQ(dir.Read(kActivityLogName), test::Logged({"first", "second"}));
  platform.now.second += 1;
  platform.monotonic_ms = 10;
  run.ctx.log.Lines(std::vector<std::string>{"third", "fourth"});
  EXPECT_EQ(test::LogTexts(dir), (std::vector<std::string>{"first", "second"}));
  platform.monotonic_ms = 60;
  run.ctx.console.Write("x");
  EXPECT_EQ(dir.Read(kActivityLogName), test::Logged({"first", "second"}) +
                                            "03/08/95 09:05:08 third\r\n"
                                            "03/08/95 09:05:08 fourth\r\n");
}

}  // namespace
}  // namespace frq
