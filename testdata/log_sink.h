// Where the bytes of a generated mailer log go: a file, written as the log grows so that a log
// of any size is never held whole in memory, or a string in memory.
#ifndef FRQTALLY_TESTDATA_LOG_SINK_H_
#define FRQTALLY_TESTDATA_LOG_SINK_H_

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace frq::testdata {

class LogSink {
 public:
  virtual ~LogSink() = default;
  // Takes the next bytes of the log; throws std::runtime_error when they cannot be kept.
  virtual void Write(std::string_view bytes) = 0;
};

// A log file, created (or emptied) when the sink is made.
class FileSink : public LogSink {
 public:
  // Throws std::runtime_error when the file cannot be created.
  explicit FileSink(const std::string& path);
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  void Write(std::string_view bytes) override;
  // Closes the file; throws std::runtime_error when what was written cannot be kept.
  void Close();

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

// A log in memory.
class StringSink : public LogSink {
 public:
  void Write(std::string_view bytes) override { text_.append(bytes); }
  const std::string& text() const { return text_; }
  // What the sink holds, which it gives up.
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

}  // namespace frq::testdata

#endif  // FRQTALLY_TESTDATA_LOG_SINK_H_
