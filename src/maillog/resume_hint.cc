// The resume hint: its text and its checks against the log.
#include "maillog/resume_hint.h"

#include <charconv>
#include <memory>
#include <vector>

namespace frq {
namespace {

// The trailing 1 belongs to the match: a hint that starts with any other text does not parse and
// counts as no hint, so changing this string drops the hints already stored.
constexpr std::string_view kMagic = "frqtally-resume-hint 1";
constexpr uint64_t kFingerprintMax = 1024;

// Reads exactly `size` bytes; false when the file ends or fails first.
bool ReadExactly(InputFile& file, char* buffer, size_t size) {
  // A single Read may return fewer bytes than asked for, so the loop goes on behind what has
  // arrived.
  while (size > 0) {
    int error = 0;
    long n = file.Read(buffer, size, &error);
    if (n <= 0) return false;
    buffer += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<std::string> TextAt(InputFile& file, uint64_t start, uint64_t after) {
  // The order of the tests matters: the subtraction is unsigned and would wrap if `after` lay
  // before `start`. The cap of 1 MiB keeps bad offsets in a hint from asking for a huge buffer.
  if (after <= start || after - start > (1 << 20)) return std::nullopt;
  std::string text(after - start, '\0');
  if (file.Seek(start) != 0 || !ReadExactly(file, text.data(), text.size())) return std::nullopt;
  return text;
}

namespace {

// Whether the text from `start` to `after` in the log is a line that carries `keys`.
bool LineCarries(InputFile& log, const ResumeHint& hint) {
  std::optional<std::string> line = TextAt(log, hint.line_start, hint.line_after);
  if (!line || line->back() != '\n') return false;
  size_t first = 0;
  while (first < line->size() && static_cast<unsigned char>((*line)[first]) <= 32) ++first;
  // The keys are looked for behind leading blanks and control characters, in at most 255 bytes; a
  // line of blanks alone gives an empty text.
  std::string_view text = std::string_view(*line).substr(first, 255);
  return HasEventKeys(text) && KeysOf(text) == hint.keys;
}

}  // namespace

// The first log's hint has no number, the later ones count from 2: index 0 gives ".hint", index 1
// gives ".hint2".
std::string HintPathFor(const std::string& event_info_path, size_t log_index) {
  std::string path = event_info_path + ".hint";
  return log_index == 0 ? path : path + std::to_string(log_index + 1);
}

std::string FormatResumeHint(const ResumeHint& h) {
  std::string text(kMagic);
  // ParseResumeHint reads the values back by position, so both lists must keep the same order.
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
  // Leaves out the final newline, whose presence shows that the text was not cut short.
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
  // Nothing may follow the last key, so a text with extra fields is refused as a whole.
  if (!next(&h.keys.date) || !next(&h.keys.time) || p != end) return std::nullopt;
  return h;
}

std::optional<uint64_t> Fingerprint(InputFile& log, uint64_t size) {
  std::string head(size, '\0');
  if (log.Seek(0) != 0 || !ReadExactly(log, head.data(), head.size())) return std::nullopt;
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  // The cast keeps bytes above 127 from being sign-extended where char is signed, which would
  // change the hash.
  for (char c : head) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

std::optional<ResumeHint> ReadResumeHint(Platform& platform, const std::string& hint_path,
                                         const EventKeys& stored) {
  std::unique_ptr<InputFile> file;
  if (platform.OpenRead(hint_path, &file) != 0) return std::nullopt;
  std::string text(512, '\0');
  int error = 0;
  long n = file->Read(text.data(), text.size(), &error);
  if (n <= 0) return std::nullopt;
  text.resize(static_cast<size_t>(n));
  std::optional<ResumeHint> hint = ParseResumeHint(text);
  // A hint with other keys belongs to another event than the one stored, and its offsets would
  // mislead the search.
  if (!hint || hint->keys != stored) return std::nullopt;
  return hint;
}

bool HintFits(const ResumeHint& hint, InputFile& file, bool same_file) {
  // The checks look at the file that is being read, not at whatever the path names by now.
  FileInfo info = file.Info();
  if (same_file && (info.device != hint.device || info.inode != hint.inode)) return false;
  // A log may have grown since, but not shrunk: with log_size 5000, 7000 bytes pass and 300 do
  // not. The fingerprint's size is checked before Fingerprint allocates that much, and a failed
  // read compares unequal.
  return static_cast<uint64_t>(info.size) >= hint.log_size &&
         hint.fingerprint_size <= kFingerprintMax &&
         Fingerprint(file, hint.fingerprint_size) == hint.fingerprint && LineCarries(file, hint);
}

std::optional<ResumeHint> UsableResumeHint(Platform& platform, const std::string& hint_path,
                                           InputFile& log, const EventKeys& stored) {
  std::optional<ResumeHint> hint = ReadResumeHint(platform, hint_path, stored);
  if (!hint || !HintFits(*hint, log, true)) return std::nullopt;
  return hint;
}

uint64_t FingerprintSizeFor(uint64_t log_size) {
  // A log of 300 bytes is hashed over just those 300, so lines appended later leave its
  // fingerprint unchanged.
  return log_size < kFingerprintMax ? log_size : kFingerprintMax;
}

}  // namespace frq
