// The event info file: reading and parsing; a commit stores it.
#include "maillog/event_info.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "context/path_problem.h"
#include "filelist/node_files.h"
#include "platform/run_end.h"

namespace frq {
namespace {

// The most of the file that is read: far more than two keys and a remark need.
constexpr size_t kMaxContent = 1 << 16;

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

int32_t ParseKey(std::string_view content, size_t* pos) {
  while (*pos < content.size() && IsBlank(content[*pos])) ++*pos;
  size_t start = *pos;
  while (*pos < content.size() && !IsBlank(content[*pos])) ++*pos;
  std::string_view word = content.substr(start, *pos - start);
  if (word.empty()) return 0;  // the file ended before the key
  // One sign at most: a "+" is passed over here, a "-" is read by from_chars.
  if (word[0] == '+') {
    word.remove_prefix(1);
    if (!word.empty() && word[0] == '-') throw RunTimeError{kErrorBadNumber};
  }
  int32_t value = 0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) {
    throw RunTimeError{kErrorBadNumber};
  }
  return value;
}

// The line in its row: a word of decimal digits from 1 up, on the line `pos` stands in; 1 for
// anything else (a remark, or nothing).
uint32_t ParseInRow(std::string_view content, size_t pos) {
  while (pos < content.size() && IsBlank(content[pos]) && !IsLineEnd(content[pos])) ++pos;
  size_t start = pos;
  while (pos < content.size() && !IsBlank(content[pos])) ++pos;
  std::string_view word = content.substr(start, pos - start);
  uint32_t in_row = 0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), in_row);
  bool digits =
      !word.empty() && word[0] != '-' && error == std::errc() && end == word.data() + word.size();
  return digits && in_row > 0 ? in_row : 1;
}

}  // namespace

StoredEvent ParseEventInfo(std::string_view content) {
  content = content.substr(0, content.find('\x1A'));  // a Ctrl-Z ends the file
  size_t pos = 0;
  StoredEvent event;
  event.keys.date = ParseKey(content, &pos);
  event.keys.time = ParseKey(content, &pos);
  event.in_row = ParseInRow(content, pos);
  return event;
}

std::string FormatEventInfo(const StoredEvent& event) {
  std::string text = std::to_string(event.keys.date) + " " + std::to_string(event.keys.time);
  if (event.in_row > 1) text += " " + std::to_string(event.in_row);
  return text;
}

int ReadEventInfoText(Platform& platform, const std::string& path, std::string* content) {
  std::unique_ptr<InputFile> file;
  if (int error = platform.OpenRead(path, &file)) return error;
  content->assign(kMaxContent, '\0');
  size_t size = 0;
  while (size < content->size()) {
    int error = 0;
    long n = file->Read(content->data() + size, content->size() - size, &error);
    if (n < 0) throw RunTimeError{error};
    if (n == 0) break;
    size += static_cast<size_t>(n);
  }
  content->resize(size);
  return 0;
}

std::optional<StoredEvent> ReadEventInfo(Platform& platform, const std::string& path) {
  std::string content;
  if (ReadEventInfoText(platform, path, &content) != 0) return std::nullopt;
  return ParseEventInfo(content);
}

std::string NoEventProblem(std::string_view setting, std::string_view content) {
  constexpr size_t kShownMax = 40;
  content = content.substr(0, content.find_first_of("\r\n\x1A"));
  const size_t start = std::min(content.find_first_not_of(" \t"), content.size());
  content = content.substr(start, content.find_last_not_of(" \t") + 1 - start);
  std::string shown(content.substr(0, kShownMax));
  if (content.size() > kShownMax) shown += "...";
  return std::string(setting) + " holds no event (\"" + shown +
         "\"): delete it to count the whole log again";
}

std::optional<StoredEvent> LoadEventInfo(RunContext& ctx, const std::string& path) {
  std::string content;
  int error = ReadEventInfoText(ctx.platform, path, &content);
  // Without the file the whole log is counted; this is how a node starts.
  if (error == kErrorFileNotFound || error == kErrorPathNotFound) return std::nullopt;
  FailOnPath(ctx, error, ctx.settings.event_info_file, PathKind::kFile, kEventInfoSetting);
  try {
    return ParseEventInfo(content);
  } catch (const RunTimeError&) {
    const std::string text = NoEventProblem(ctx.settings.event_info_file, content);
    ctx.console.MarkFailure();
    ctx.console.WriteText(text);
    ctx.console.LineEnd();
    ctx.log.Line(text);
    throw;
  }
}

}  // namespace frq
