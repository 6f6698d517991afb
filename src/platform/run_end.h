// The three ways a run ends before its normal course is over. They travel as exceptions from
// the point of the failure to Main, the one place that catches them and hands them to the exit
// report; nothing else catches them.
#ifndef FRQTALLY_PLATFORM_RUN_END_H_
#define FRQTALLY_PLATFORM_RUN_END_H_

#include "platform/error_table.h"

namespace frq {

// The run ends with an exit code of the program's table (below 254).
struct EndRunSignal {
  int code;
};

// A failure that no step handles itself: reported with its error number and errorlevel 254.
struct RunTimeError {
  int number;
};

// The operator broke the run off from the keyboard: errorlevel 255.
struct BreakSignal {};

// Ends the run with `code` through the exit report.
[[noreturn]] inline void EndRun(int code) { throw EndRunSignal{code}; }

// Ends the run with a run-time error when `error` is not 0.
inline void ThrowIfError(int error) {
  if (error != 0) throw RunTimeError{error};
}

}  // namespace frq

#endif  // FRQTALLY_PLATFORM_RUN_END_H_
