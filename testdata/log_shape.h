// LogShape: what a generated mailer log is made of. A shape writes the log piece by piece,
// a call or a session at a time with what stands before it, through a LogWriter, which keeps
// the figures and what a reader counts; a new kind of log is a new shape (see shapes.h).
#ifndef FRQTALLY_TESTDATA_LOG_SHAPE_H_
#define FRQTALLY_TESTDATA_LOG_SHAPE_H_

#include "testdata/log_writer.h"

namespace frq::testdata {

class LogShape {
 public:
  virtual ~LogShape() = default;
  // Appends the next piece of the log: at least one line, unless the log is full.
  virtual void WriteNext(LogWriter& log) = 0;
};

// Appends pieces of `shape` until `log` reaches its size limit (which it must have), then hands
// the log to its sink; throws what the writer throws.
inline void WriteUntilFull(LogShape& shape, LogWriter& log) {
  while (!log.full()) shape.WriteNext(log);
  log.Flush();
}

}  // namespace frq::testdata

#endif  // FRQTALLY_TESTDATA_LOG_SHAPE_H_
