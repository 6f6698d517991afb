// Console: terminal and plain mode, the throttled progress text, and the break check.
#include "platform/console.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>

namespace frq {
namespace {

// How many progress updates pass between two looks at the clock, and how often a terminal
// redraws the progress text.
constexpr uint32_t kUpdatesPerClockCheck = 4096;
constexpr int64_t kRedrawIntervalMs = 100;

constexpr bool IsControl(unsigned char c) { return c < 32 || c == 127 || (c >= 128 && c < 160); }

// Each byte as SafeText shows it: a look-up, so that a long text costs a few instructions a
// character.
constexpr std::array<char, 256> kShown = [] {
  std::array<char, 256> shown{};
  for (int c = 0; c < 256; ++c) {
    shown[static_cast<size_t>(c)] =
        IsControl(static_cast<unsigned char>(c)) ? '?' : static_cast<char>(c);
  }
  return shown;
}();

}  // namespace

std::string SafeText(std::string_view text) {
  std::string safe(text);
  for (char& c : safe) c = kShown[static_cast<unsigned char>(c)];
  return safe;
}

void StatusBlock::Add(StatusRow row, std::initializer_list<std::string_view> parts, int cover) {
  for (std::string_view part : parts) {
    const size_t from = texts_.size();
    texts_.resize(from + part.size());
    char* shown = texts_.data() + from;
    for (size_t i = 0; i < part.size(); ++i) shown[i] = kShown[static_cast<unsigned char>(part[i])];
  }
  entries_.push_back(Entry{static_cast<int>(row), texts_.size(), cover});
}

Console::Console(ConsoleDevice& device)
    : device_(device),
      break_flag_(device.BreakFlag()),
      terminal_(device.IsTerminal()),
      read_(device.IsRead()),
      copy_failures_(!read_ && !device.ErrorOutputIsConsole()) {}

void Console::SetQuiet() {
  quiet_ = true;
  terminal_ = false;
  read_ = false;
}

void Console::CheckBreak() {
  if (*break_flag_ && !ending_) throw BreakSignal{};
}

void Console::Emit(std::string_view bytes) {
  if (bytes.empty()) return;
  if (failing_ && copy_failures_) {
    for (char c : bytes) {
      if (c != '\a') failure_copy_.push_back(c);
    }
  }
  if (!quiet_ || failing_) {
    int error = device_.Write(bytes);
    if (error != 0 && !ending_) throw RunTimeError{error};
    at_line_start_ = bytes.back() == '\n';
  }
  Tick();
}

void Console::Tick() {
  // Output is held back to save writes, but never long enough for the operator to notice.
  int64_t now = device_.MonotonicMs();
  if (now - last_flush_ms_ >= kRedrawIntervalMs / 2) {
    last_flush_ms_ = now;
    FlushConsole();
  }
  if (clock_hook_) clock_hook_(false, now);
}

void Console::FlushConsole() {
  int error = device_.Flush();
  if (error != 0 && !ending_) throw RunTimeError{error};
}

void Console::Flush() {
  FlushConsole();
  if (clock_hook_) clock_hook_(true, 0);
}

void Console::Pause(int milliseconds) {
  EndProgress();
  Flush();
  if (read_) device_.Pause(milliseconds);
}

void Console::Clear() {
  EndProgress();
  CheckBreak();
  if (terminal_) device_.Clear();
}

void Console::GotoXY(int column, int row) {
  EndProgress();
  CheckBreak();
  if (terminal_) {
    EndFailure();
    device_.MoveTo(column, row);
    return;
  }
  // A new position means a new message: it gets a line of its own, and a line end that would
  // only leave the old row on a screen is not written.
  if (!at_line_start_) Emit("\n");
  EndFailure();
  skip_line_end_ = true;
}

void Console::Write(std::string_view text) {
  EndProgress();
  CheckBreak();
  skip_line_end_ = false;
  if (!text.empty() && text[0] == '\a') failing_ = true;
  Emit(text);
}

void Console::LineEnd() {
  if (!terminal_ && skip_line_end_ && at_line_start_) {
    skip_line_end_ = false;
  } else {
    Write("\n");
  }
  EndFailure();
}

void Console::EndFailure() {
  if (!failing_) return;
  failing_ = false;
  if (failure_copy_.empty()) return;
  if (failure_copy_.back() != '\n') failure_copy_.push_back('\n');
  // The console's own output comes first, so that the two read in order where both are seen.
  FlushConsole();
  device_.ErrorWrite(failure_copy_);
  failure_copy_.clear();
}

void Console::Cover(int blanks) {
  if (terminal_ && blanks > 0) Write(std::string(static_cast<size_t>(blanks), ' '));
}

void Console::WriteStatus(std::string_view text, int cover) {
  WriteText(text);
  Cover(cover);
  LineEnd();
}

void Console::ShowStatuses(const StatusBlock& block) {
  if (block.empty()) return;
  // What GotoXY does before the first text; from there on no failure message is being written
  // and, in plain mode, every text starts a line.
  EndProgress();
  CheckBreak();
  if (!terminal_ && !at_line_start_) Emit("\n");
  EndFailure();
  skip_line_end_ = false;
  if (quiet_) {
    Tick();
    return;
  }
  // Room for every byte first, so that the views of the rows stay where they point.
  size_t size = block.texts_.size() + block.entries_.size();
  if (terminal_) {
    for (const StatusBlock::Entry& entry : block.entries_) size += std::max(entry.cover, 0);
  }
  block_bytes_.clear();
  block_bytes_.reserve(size);
  block_rows_.clear();
  size_t from = 0;
  for (const StatusBlock::Entry& entry : block.entries_) {
    const size_t start = block_bytes_.size();
    block_bytes_.append(block.texts_, from, entry.end - from);
    from = entry.end;
    if (terminal_ && entry.cover > 0) block_bytes_.append(static_cast<size_t>(entry.cover), ' ');
    block_bytes_.push_back('\n');
    if (terminal_) {
      block_rows_.push_back(RowText{entry.row, std::string_view(block_bytes_).substr(start)});
    }
  }
  int error = terminal_ ? device_.WriteRows(block_rows_) : device_.Write(block_bytes_);
  if (error != 0 && !ending_) throw RunTimeError{error};
  at_line_start_ = true;
  Tick();
}

void Console::StartProgress(StatusRow row, std::string prefix, std::string suffix, int cover,
                            bool line_end) {
  EndProgress();
  progress_active_ = true;
  progress_dirty_ = false;
  progress_row_ = static_cast<int>(row);
  progress_prefix_ = std::move(prefix);
  progress_suffix_ = std::move(suffix);
  progress_cover_ = cover;
  progress_line_end_ = line_end;
  countdown_ = 1;  // the first update is drawn at once on a terminal
  last_draw_ms_ = device_.MonotonicMs() - kRedrawIntervalMs;
}

void Console::ResumeProgress(uint64_t number) {
  if (progress_active_ || progress_row_ == 0) return;
  progress_active_ = true;
  // On a terminal the text that ended the progress stays readable for one redraw interval.
  countdown_ = 1;
  last_draw_ms_ = device_.MonotonicMs();
  UpdateProgress(number);
}

void Console::ProgressTick() {
  countdown_ = kUpdatesPerClockCheck;
  const int64_t now = device_.MonotonicMs();
  if (clock_hook_) clock_hook_(false, now);
  if (!terminal_ || !progress_active_) return;
  if (now - last_draw_ms_ < kRedrawIntervalMs) return;
  last_draw_ms_ = now;
  DrawProgress();
}

void Console::DrawProgress() {
  progress_dirty_ = false;
  if (terminal_) {
    device_.MoveTo(1, progress_row_);
  } else if (!at_line_start_) {
    Emit("\n");  // in plain mode a progress text always has its own line
  }
  // Made in a buffer of its own, which keeps its room from one drawing to the next.
  std::string& text = progress_text_;
  text.assign(progress_prefix_);
  char digits[24];
  const auto [end, ignored] = std::to_chars(std::begin(digits), std::end(digits), progress_number_);
  text.append(digits, end);
  text.append(progress_suffix_);
  if (terminal_) {
    text.append(static_cast<size_t>(progress_cover_), ' ');
    if (progress_line_end_) text.push_back('\n');
  } else {
    text.push_back('\n');
  }
  Emit(text);
}

void Console::EndProgress() {
  if (!progress_active_) return;
  progress_active_ = false;
  if (progress_dirty_) DrawProgress();
}

}  // namespace frq
