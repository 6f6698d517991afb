// MemoryInputFile: a text in memory, read like a file on the disk.
#ifndef FRQTALLY_PLATFORM_MEMORY_INPUT_FILE_H_
#define FRQTALLY_PLATFORM_MEMORY_INPUT_FILE_H_

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/platform.h"

namespace frq {

// Reads `content`, which must outlive it, and tells `info` of itself. Its reads never fail.
class MemoryInputFile : public InputFile {
 public:
  MemoryInputFile(std::string_view content, const FileInfo& info)
      : content_(content), info_(info) {}
  long Read(char* buffer, size_t size, int*) override {
    size_t n = std::min(size, content_.size() - pos_);
    std::memcpy(buffer, content_.data() + pos_, n);
    pos_ += n;
    return static_cast<long>(n);
  }
  FileInfo Info() const override { return info_; }
  int Seek(uint64_t offset) override {
    pos_ = static_cast<size_t>(std::min<uint64_t>(offset, content_.size()));
    return 0;
  }

 private:
  std::string_view content_;
  FileInfo info_;
  size_t pos_ = 0;
};

}  // namespace frq

#endif  // FRQTALLY_PLATFORM_MEMORY_INPUT_FILE_H_
