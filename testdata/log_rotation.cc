// A mailer log rotated.
#include "testdata/log_rotation.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace frq::testdata {

void RotateLog(const std::string& log, const std::string& rotated, Rotation how) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (how == Rotation::kMove) {
    fs::rename(log, rotated, error);
    if (!error) std::ofstream(log, std::ios::binary);  // the mailer's new log
  } else {
    fs::copy_file(log, rotated, fs::copy_options::overwrite_existing, error);
    // The log is emptied only once the copy has succeeded, so a failed copy leaves its lines in
    // place.
    if (!error) fs::resize_file(log, 0, error);
  }
  // A stream that cannot create the new log leaves `error` clear, so the log's existence is
  // checked as well.
  if (error || !fs::exists(log)) {
    throw std::runtime_error("cannot rotate " + log + ": " + error.message());
  }
}

}  // namespace frq::testdata
