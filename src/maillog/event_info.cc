// The event info file: reading and parsing; a commit stores it.
#include "maillog/event_info.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>

#include "context/path_problem.h"
#include "filelist/node_files.h"
#include "platform/dos_path.h"
#include "platform/run_end.h"

namespace frq {
namespace {

// The most of the file that is read: far more than the lines of a node's logs need.
constexpr size_t kMaxContent = 1 << 16;

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The key `word`, or nothing when it is none.
std::optional<int32_t> KeyOf(std::string_view word) {
  // One sign at most: a "+" is passed over here, a "-" is read by from_chars.
  if (!word.empty() && word[0] == '+') {
    word.remove_prefix(1);
    if (!word.empty() && word[0] == '-') return std::nullopt;
  }
  int32_t value = 0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

// The next word from `pos` on, passing over blanks and, with `lines`, line ends; `pos` moves
// past it.
std::string_view NextWord(std::string_view content, size_t* pos, bool lines) {
  while (*pos < content.size() && IsBlank(content[*pos]) && (lines || !IsLineEnd(content[*pos]))) {
    ++*pos;
  }
  size_t start = *pos;
  while (*pos < content.size() && !IsBlank(content[*pos])) ++*pos;
  return content.substr(start, *pos - start);
}

// A key of the first line: 0 when the file ends before it, error 106 when it is no number.
int32_t FirstLineKey(std::string_view content, size_t* pos) {
  std::string_view word = NextWord(content, pos, true);
  if (word.empty()) return 0;
  std::optional<int32_t> key = KeyOf(word);
  if (!key) throw RunTimeError{kErrorBadNumber};
  return *key;
}

// What follows the keys on their line, from `pos` to its end: a word of decimal digits from 1
// up is the line in its row, and the rest of the line after it (all of it, without one) the log
// it names.
void ReadTail(std::string_view content, size_t pos, EventInfoLine* line) {
  size_t line_end = pos;
  while (line_end < content.size() && !IsLineEnd(content[line_end])) ++line_end;
  std::string_view word = NextWord(content, &pos, false);
  uint32_t in_row = 0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), in_row);
  if (!word.empty() && word[0] != '-' && error == std::errc() && end == word.data() + word.size() &&
      in_row > 0) {
    line->event.in_row = in_row;
  } else {
    pos -= word.size();
  }
  // The log: the rest of the line, without the blanks around it.
  std::string_view log = content.substr(pos, line_end - pos);
  while (!log.empty() && IsBlank(log.front())) log.remove_prefix(1);
  while (!log.empty() && IsBlank(log.back())) log.remove_suffix(1);
  line->log = std::string(log);
}

// A later line, [start, end) of the content: two keys and their tail, or nothing.
std::optional<EventInfoLine> LaterLine(std::string_view line) {
  size_t pos = 0;
  std::optional<int32_t> date = KeyOf(NextWord(line, &pos, false));
  std::optional<int32_t> time = KeyOf(NextWord(line, &pos, false));
  if (!date || !time) return std::nullopt;
  EventInfoLine later{StoredEvent{EventKeys{*date, *time}}, ""};
  ReadTail(line, pos, &later);
  return later;
}

}  // namespace

std::vector<EventInfoLine> ParseEventInfo(std::string_view content) {
  content = content.substr(0, content.find('\x1A'));  // a Ctrl-Z ends the file
  size_t pos = 0;
  EventInfoLine first;
  first.event.keys.date = FirstLineKey(content, &pos);
  first.event.keys.time = FirstLineKey(content, &pos);
  ReadTail(content, pos, &first);
  std::vector<EventInfoLine> lines = {first};
  for (size_t start = content.find('\n', pos); start != std::string_view::npos;) {
    size_t end = content.find('\n', start + 1);
    std::string_view line = content.substr(start + 1, end - start - 1);
    if (std::optional<EventInfoLine> later = LaterLine(line)) lines.push_back(*later);
    start = end;
  }
  return lines;
}

std::string FormatEventInfo(const std::vector<EventInfoLine>& lines) {
  std::string text;
  for (const EventInfoLine& line : lines) {
    const StoredEvent& event = line.event;
    text += std::to_string(event.keys.date) + " " + std::to_string(event.keys.time);
    // A log named by digits alone follows the line in its row, which is then always written.
    const bool digits =
        !line.log.empty() && line.log.find_first_not_of("0123456789") == std::string::npos;
    if (event.in_row > 1 || digits) text.append(" ").append(std::to_string(event.in_row));
    if (!line.log.empty()) text += " " + line.log + "\r\n";
  }
  return text;
}

std::vector<std::optional<StoredEvent>> EventsOfLogs(const std::vector<EventInfoLine>& lines,
                                                     const std::vector<std::string>& logs) {
  auto named = [&](const EventInfoLine& line, const std::string& log) {
    return !line.log.empty() && EqualsIgnoringCase(line.log, log);
  };
  std::vector<std::optional<StoredEvent>> events(logs.size());
  for (size_t i = 0; i < logs.size(); ++i) {
    auto line = std::find_if(lines.begin(), lines.end(),
                             [&](const EventInfoLine& l) { return named(l, logs[i]); });
    if (line != lines.end()) events[i] = line->event;
  }
  // The line of a node of one log names none (or holds a remark): it is the first log's.
  if (!logs.empty() && !events[0] && !lines.empty() &&
      std::none_of(logs.begin(), logs.end(),
                   [&](const std::string& log) { return named(lines[0], log); })) {
    events[0] = lines[0].event;
  }
  return events;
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

std::optional<std::vector<EventInfoLine>> ReadEventInfo(Platform& platform,
                                                        const std::string& path) {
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

std::optional<std::vector<EventInfoLine>> LoadEventInfo(RunContext& ctx, const std::string& path) {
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
