// RunStep: the name of a step for as long as it runs, handed back however it returns, and kept
// for the error report when the run ends inside it.
#include "context/run_step.h"

#include <gtest/gtest.h>

#include "platform/run_end.h"
#include "test_util.h"

namespace frq {
namespace {

// A step that returns early or at its end, or ends the run, as `how` says; `seen` gets the name
// current inside it.
void Step(RunContext& ctx, int how, std::string* seen) {
  RunStep step(ctx, "Inner");
  *seen = ctx.proc_name;
  if (how == 0) return;
  if (how == 1) throw RunTimeError{kErrorDiskWrite};
  RunStep phase(ctx, "Inner - phase", "Inner");
  *seen = ctx.proc_name;
  if (how == 2) return;
  EndRun(2);
}

TEST(RunStepTest, AStepHandsBackItsNameOnlyWhenItEndsNormally) {
  struct Case {
    int how;
    std::string seen;   // the name inside the step
    std::string after;  // the name once the step is left
    bool ends_run;
  } cases[] = {
      {0, "Inner", "Outer", false},
      {1, "Inner", "Inner", true},
      {2, "Inner - phase", "Outer", false},
      {3, "Inner - phase", "Inner - phase", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    test::FakeRun run;
    run.ctx.SetProcName("Outer");
    std::string seen;
    bool ended = false;
    try {
      Step(run.ctx, c.how, &seen);
    } catch (const RunTimeError&) {
      ended = true;
    } catch (const EndRunSignal&) {
      ended = true;
    }
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(ended, c.ends_run);
    EXPECT_EQ(run.ctx.proc_name, c.after);
  }
}

// A step that the run's sequence hands on by name goes on as that caller, whatever phase of the
// caller was named when it began. A failure that the step handles itself keeps the name of the
// inner step it came from until the next step begins.
TEST(RunStepTest, AStepNamedWithItsCallerHandsBackTheCallerAndOutlivesAHandledFailure) {
  test::FakeRun run;
  run.ctx.SetProcName("ReadLog - Last log event infofile processing");
  {
    RunStep step(run.ctx, "UpdateFilesBBS", "ReadLog");
    try {
      RunStep inner(run.ctx, "Inner");
      throw RunTimeError{kErrorAccessDenied};
    } catch (const RunTimeError&) {
      EXPECT_EQ(run.ctx.proc_name, "Inner");
    }
    RunStep next(run.ctx, "Next");
    EXPECT_EQ(run.ctx.proc_name, "Next");
  }
  EXPECT_EQ(run.ctx.proc_name, "ReadLog");
}

}  // namespace
}  // namespace frq
