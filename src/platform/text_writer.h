// TextWriter: collects text for an output file and hands it over in large blocks, so that a
// list of many short lines costs few writes. A failed write ends the run with its error number.
#ifndef FRQTALLY_PLATFORM_TEXT_WRITER_H_
#define FRQTALLY_PLATFORM_TEXT_WRITER_H_

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/run_end.h"

namespace frq {

class TextWriter {
 public:
  static constexpr size_t kBlockSize = 1 << 16;

  explicit TextWriter(OutputFile& file) : file_(file) { buffer_.reserve(kBlockSize); }

  void Write(std::string_view text) {
    if (buffer_.size() + text.size() > kBlockSize) Flush();
    if (text.size() >= kBlockSize) {
      ThrowIfError(file_.Write(text));
    } else {
      buffer_.append(text);
    }
  }
  void Flush() {
    if (buffer_.empty()) return;
    ThrowIfError(file_.Write(buffer_));
    buffer_.clear();
  }

 private:
  OutputFile& file_;
  std::string buffer_;
};

}  // namespace frq

#endif  // FRQTALLY_PLATFORM_TEXT_WRITER_H_
