// The log file sink.
#include "testdata/log_sink.h"

#include <stdexcept>

namespace frq::testdata {

// Streams a log into a file opened in binary mode, so that CR LF reaches it unchanged. Close
// reports a failed close by throwing; the destructor ignores one.
FileSink::FileSink(const std::string& path) : path_(path) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) throw std::runtime_error("cannot create " + path);
}

FileSink::~FileSink() {
  if (file_ != nullptr) std::fclose(file_);
}

void FileSink::Write(std::string_view bytes) {
  if (file_ == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    throw std::runtime_error("cannot write " + path_);
  }
}

void FileSink::Close() {
  std::FILE* file = file_;
  // Cleared before fclose, so that the destructor cannot close the handle twice.
  file_ = nullptr;
  if (file == nullptr || std::fclose(file) != 0) throw std::runtime_error("cannot write " + path_);
}

}  // namespace frq::testdata
