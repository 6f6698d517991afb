// Generated logs in memory.
#include "testdata/memory_log.h"

#include <algorithm>

namespace frq::testdata {

// Keeps a log as separate lines: shapes write through the writer into the sink, and Take, which
// runs before lines are read or repeated, flushes that text and splits it at CR LF.
void MemoryLog::Add(LogShape& shape) { shape.WriteNext(writer_); }

void MemoryLog::Take() {
  writer_.Flush();
  const std::string text = sink_.Take();
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find("\r\n", start), text.size());
    lines_.push_back(text.substr(start, end - start));
    start = end + 2;
  }
}

void MemoryLog::Repeat(size_t from, size_t to) {
  Take();
  // Copied first, as inserting a vector's own range into itself is not allowed.
  const std::vector<std::string> again(lines_.begin() + static_cast<long>(from),
                                       lines_.begin() + static_cast<long>(to));
  lines_.insert(lines_.end(), again.begin(), again.end());
}

std::string MemoryLog::Text(size_t from, size_t to) {
  Take();
  std::string text;
  for (size_t i = from; i < to; ++i) text += lines_[i] + "\r\n";
  return text;
}

std::string ScriptedLog(const std::function<void(LogWriter& log)>& script,
                        const LogOptions& options) {
  StringSink sink;
  LogWriter log(sink, options);
  script(log);
  // A short script's lines are still in the writer's buffer until this.
  log.Flush();
  return sink.Take();
}

}  // namespace frq::testdata
