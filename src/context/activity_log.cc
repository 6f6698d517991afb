// ActivityLog: stamped lines, held briefly and appended together.
#include "context/activity_log.h"

#include "platform/run_end.h"

namespace frq {
namespace {

// How long a line may wait in memory.
constexpr int64_t kFlushIntervalMs = 50;

void TwoDigits(std::string* out, int value) {
  out->push_back(static_cast<char>('0' + (value / 10) % 10));
  out->push_back(static_cast<char>('0' + value % 10));
}

}  // namespace

std::string LogStamp(const LocalTime& time) {
  std::string stamp;
  TwoDigits(&stamp, time.day);
  stamp += '/';
  TwoDigits(&stamp, time.month);
  stamp += '/';
  TwoDigits(&stamp, time.year % 100);
  stamp += ' ';
  TwoDigits(&stamp, time.hour);
  stamp += ':';
  TwoDigits(&stamp, time.minute);
  stamp += ':';
  TwoDigits(&stamp, time.second);
  stamp += ' ';
  return stamp;
}

ActivityLog::~ActivityLog() {
  // The run ends without its exit report (an exception nobody catches, say): what is held is
  // still written, and a failure can no longer be reported.
  ending_ = true;
  try {
    Flush();
  } catch (...) {  // out of memory while the run ends: nothing is left to do about it
  }
}

bool ActivityLog::Open(const std::string& path) {
  path_ = path;
  return platform_.OpenAppend(path, &file_) == 0;
}

void ActivityLog::Fail(int error) {
  if (!ending_) throw RunTimeError{error};
}

void ActivityLog::Put(std::string_view bytes) {
  if (int error = file_->Write(bytes)) Fail(error);
}

void ActivityLog::FlushWhenDue(bool now, int64_t time_ms) {
  if (held_.empty() || !logging()) return;
  if (!now) {
    if (time_ms - held_since_ms_ < kFlushIntervalMs) return;
    written_ms_ = time_ms;
  }
  // Taken out first: a write that fails is not tried again by the exit report.
  std::string lines;
  lines.swap(held_);
  Put(lines);
}

void ActivityLog::Hold(std::string_view line) {
  const int64_t now = clock_.MonotonicMs();
  const bool was_empty = held_.empty();
  held_.append(line);
  HeldGrew(now, was_empty);
}

void ActivityLog::HeldGrew(int64_t now, bool was_empty) {
  if (was_empty) held_since_ms_ = now;
  // The first line after a quiet spell goes out at once (so a log that cannot be written is
  // found at its first line); the lines that follow it closely wait for their turn.
  if (now - written_ms_ >= kFlushIntervalMs || now - held_since_ms_ >= kFlushIntervalMs) {
    written_ms_ = now;
    Flush();
  }
}

const std::string& ActivityLog::StampNow() {
  // The date is read before the time, both from one reading of the clock.
  const LocalTime now = clock_.Now();
  if (stamp_.empty() || now.second != stamped_.second || now.minute != stamped_.minute ||
      now.hour != stamped_.hour || now.day != stamped_.day || now.month != stamped_.month ||
      now.year != stamped_.year) {
    stamp_ = LogStamp(now);
    stamped_ = now;
  }
  return stamp_;
}

void ActivityLog::Line(std::string_view text) {
  if (!logging()) return;
  std::string line = StampNow();
  line.append(text);
  line += "\r\n";
  Hold(line);
}

void ActivityLog::Lines(std::span<const std::string> texts) {
  if (!logging() || texts.empty()) return;
  const std::string& stamp = StampNow();
  const int64_t now = clock_.MonotonicMs();
  const bool was_empty = held_.empty();
  for (const std::string& text : texts) {
    held_.append(stamp);
    held_.append(text);
    held_.append("\r\n");
  }
  HeldGrew(now, was_empty);
}

void ActivityLog::EmptyLine() {
  if (logging()) Hold("\r\n");
}

void ActivityLog::Close() {
  if (!logging()) return;
  Flush();
  int error = file_->Close();
  file_.reset();
  if (error != 0) Fail(error);
}

void ActivityLog::CloseAndDelete() {
  if (!logging()) return;
  // Nothing held is written into a log that goes.
  held_.clear();
  Close();
  if (int error = platform_.Remove(path_)) Fail(error);
}

}  // namespace frq
