// ActivityLog: stamped lines, appended one write at a time so that a killed run keeps them.
#include "context/activity_log.h"

#include "platform/run_end.h"

namespace frq {
namespace {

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

void ActivityLog::Line(std::string_view text) {
  if (!logging()) return;
  // The date is read before the time, both from one reading of the clock.
  std::string line = LogStamp(platform_.Now());
  line.append(text);
  line += "\r\n";
  Put(line);
}

void ActivityLog::EmptyLine() {
  if (logging()) Put("\r\n");
}

void ActivityLog::Close() {
  if (!logging()) return;
  int error = file_->Close();
  file_.reset();
  if (error != 0) Fail(error);
}

void ActivityLog::CloseAndDelete() {
  if (!logging()) return;
  Close();
  if (int error = platform_.Remove(path_)) Fail(error);
}

}  // namespace frq
