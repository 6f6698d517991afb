// RunStep: the step of the run that CurrentProcName names for the error report, set where the
// step begins and handed back where it ends. A step ends normally at any return from its scope,
// an early one too, and then names the step that goes on; a run that ends inside the step (an
// exception leaves its scope) keeps the step's own name, which the error report shows.
#ifndef FRQTALLY_CONTEXT_RUN_STEP_H_
#define FRQTALLY_CONTEXT_RUN_STEP_H_

#include <exception>
#include <string>
#include <string_view>

#include "context/run_context.h"

namespace frq {

class RunStep {
 public:
  // Names the step `name`; when it ends normally, the name it replaced comes back.
  RunStep(RunContext& ctx, std::string_view name) : RunStep(ctx, name, ctx.proc_name) {}
  // Names the step `name`; when it ends normally, `then` is the step that goes on (the caller
  // the run's sequence gives it, whatever phase of that caller was named before).
  RunStep(RunContext& ctx, std::string_view name, std::string_view then)
      : ctx_(ctx), then_(then), exceptions_(std::uncaught_exceptions()) {
    ctx_.SetProcName(name);
  }
  ~RunStep() {
    if (std::uncaught_exceptions() == exceptions_) ctx_.SetProcName(then_);
  }
  RunStep(const RunStep&) = delete;
  RunStep& operator=(const RunStep&) = delete;

 private:
  RunContext& ctx_;
  std::string then_;
  int exceptions_;  // those in flight when the step began: one more means the run is ending
};

}  // namespace frq

#endif  // FRQTALLY_CONTEXT_RUN_STEP_H_
