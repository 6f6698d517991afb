// A generated mailer log kept in memory, line by line, for the tests that cut it, let it grow
// a few lines at a time, or repeat parts of it; and the text of a log written by a script.
#ifndef FRQTALLY_TESTDATA_MEMORY_LOG_H_
#define FRQTALLY_TESTDATA_MEMORY_LOG_H_

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "testdata/log_shape.h"
#include "testdata/log_sink.h"
#include "testdata/log_writer.h"

namespace frq::testdata {

class MemoryLog {
 public:
  MemoryLog() : writer_(sink_) {}

  LogWriter& writer() { return writer_; }
  // Appends the next piece of `shape`.
  void Add(LogShape& shape);
  // Appends the lines [from, to) again as they stand, dates and times included (a log kept for
  // more than a year holds the same date and time twice). The writer counts them not again.
  void Repeat(size_t from, size_t to);

  // The lines, without their line ends.
  const std::vector<std::string>& lines() {
    Take();
    return lines_;
  }
  // The lines [from, to) with CR LF line ends; all of them.
  std::string Text(size_t from, size_t to);
  std::string Text() { return Text(0, lines().size()); }

 private:
  // Moves what the writer wrote into the lines.
  void Take();

  StringSink sink_;
  LogWriter writer_;
  std::vector<std::string> lines_;
};

// The log that `script` writes: a fixture of scripted lines, such as a node's fixed sessions.
std::string ScriptedLog(const std::function<void(LogWriter& log)>& script,
                        const LogOptions& options = {});

}  // namespace frq::testdata

#endif  // FRQTALLY_TESTDATA_MEMORY_LOG_H_
