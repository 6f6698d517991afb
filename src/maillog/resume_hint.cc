// The resume hint: its text and its checks against the log.
#include "maillog/resume_hint.h"

#include <charconv>
#include <memory>
#include <vector>

namespace frq {
namespace {

constexpr std::string_view kMagic = "frqtally-resume-hint 1";
constexpr uint64_t kFingerprintMax = 1024;

// Reads exactly `size` bytes; false when the file ends or fails first.
bool ReadExactly(InputFile& file, char* buffer, size_t size) {
  while (size > 0) {
    int error = 0;
    long n = file.Read(buffer, size, &error);
    if (n <= 0) return false;
    buffer += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Whether the text from `start` to `after` in the log is a line that carries `keys`.
bool LineCarries(InputFile& log, const ResumeHint& hint) {
  if (hint.line_after <= hint.line_start || hint.line_after - hint.line_start > (1 << 20)) {
    return false;
  }
  std::string text(hint.line_after - hint.line_start, '\0');
  if (log.Seek(hint.line_start) != 0 || !ReadExactly(log, text.data(), text.size())) return false;
  if (text.back() != '\n') return false;
  size_t first = 0;
  while (first < text.size() && static_cast<unsigned char>(text[first]) <= 32) ++first;
  std::string_view line = std::string_view(text).substr(first, 255);
  return HasEventKeys(line) && KeysOf(line) == hint.keys;
}

}  // namespace

std::string HintPathFor(const std::string& event_info_path, size_t log_index) {
  std::string path = event_info_path + ".hint";
  return log_index == 0 ? path : path + std::to_string(log_index + 1);
}

std::string FormatResumeHint(const ResumeHint& h) {
  std::string text(kMagic);
  for (uint64_t value : {h.device, h.inode, h.fingerprint_size, h.fingerprint, h.log_size,
                         h.line_start, h.line_after, h.line_number}) {
    text += ' ' + std::to_string(value);
  }
  text += ' ' + std::to_string(h.keys.date) + ' ' + std::to_string(h.keys.time) + '\n';
  return text;
}

std::optional<ResumeHint> ParseResumeHint(std::string_view text) {
  if (text.substr(0, kMagic.size()) != kMagic || text.empty() || text.back() != '\n') {
    return std::nullopt;
  }
  text.remove_prefix(kMagic.size());
  ResumeHint h;
  uint64_t* fields[] = {&h.device,   &h.inode,      &h.fingerprint_size, &h.fingerprint,
                        &h.log_size, &h.line_start, &h.line_after,       &h.line_number};
  const char* p = text.data();
  const char* end = text.data() + text.size() - 1;
  auto next = [&](auto* value) {
    if (p >= end || *p != ' ') return false;
    auto [rest, error] = std::from_chars(p + 1, end, *value);
    p = rest;
    return error == std::errc();
  };
  for (uint64_t* field : fields) {
    if (!next(field)) return std::nullopt;
  }
  if (!next(&h.keys.date) || !next(&h.keys.time) || p != end) return std::nullopt;
  return h;
}

std::optional<uint64_t> Fingerprint(InputFile& log, uint64_t size) {
  std::string head(size, '\0');
  if (log.Seek(0) != 0 || !ReadExactly(log, head.data(), head.size())) return std::nullopt;
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (char c : head) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

std::optional<ResumeHint> UsableResumeHint(Platform& platform, const std::string& hint_path,
                                           InputFile& log, const EventKeys& stored) {
  std::unique_ptr<InputFile> file;
  if (platform.OpenRead(hint_path, &file) != 0) return std::nullopt;
  std::string text(512, '\0');
  int error = 0;
  long n = file->Read(text.data(), text.size(), &error);
  if (n <= 0) return std::nullopt;
  text.resize(static_cast<size_t>(n));
  std::optional<ResumeHint> hint = ParseResumeHint(text);
  if (!hint || hint->keys != stored) return std::nullopt;
  // The checks look at the file that is being read, not at whatever the path names by now.
  FileInfo info = log.Info();
  if (info.device != hint->device || info.inode != hint->inode ||
      static_cast<uint64_t>(info.size) < hint->log_size ||
      hint->fingerprint_size > kFingerprintMax ||
      Fingerprint(log, hint->fingerprint_size) != hint->fingerprint || !LineCarries(log, *hint)) {
    return std::nullopt;
  }
  return hint;
}

uint64_t FingerprintSizeFor(uint64_t log_size) {
  return log_size < kFingerprintMax ? log_size : kFingerprintMax;
}

}  // namespace frq
