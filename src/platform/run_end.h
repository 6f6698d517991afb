// The three ways a run ends before its normal course is over. They travel as exceptions from
// the point of the failure to Main, the one place that catches them and hands them to the exit
// report; nothing else catches them.
#ifndef FRQTALLY_PLATFORM_RUN_END_H_
#define FRQTALLY_PLATFORM_RUN_END_H_

namespace frq {

// Error numbers the program gives its own failures (the rest come from ErrorFromErrno).
inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorPathNotFound = 3;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorInvalidDrive = 15;
inline constexpr int kErrorAcrossDrives = 17;
inline constexpr int kErrorDiskRead = 100;
inline constexpr int kErrorDiskWrite = 101;
inline constexpr int kErrorBadNumber = 106;
inline constexpr int kErrorHeapOverflow = 203;
// Failures the table has no number for are reported as this base plus the system's errno.
inline constexpr int kErrorUnlistedBase = 1000;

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
