// FakeConsole: the recorded screen and transcript.
#include "platform/fake_console.h"

namespace frq {

// Bytes from Write and WriteRows are added to the transcript unchanged, then pass one by one
// through Put, which moves a cursor counted from 1 over rows indexed from 0. The on_console_write
// hook runs after the last byte, so it sees the finished screen.
FakeConsole::FakeConsole() : screen_(kRows, std::string(kColumns, ' ')) {}

std::string FakeConsole::Row(int row) const {
  std::string text = screen_.at(static_cast<size_t>(row - 1));
  // On a blank row npos + 1 wraps to 0, so everything is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void FakeConsole::Put(char c) {
  if (c == '\a') {
    ++bells;
    return;
  }
  // Wrapping waits for the next character: a full row leaves column_ at 81, and a newline then
  // moves down one row, not two.
  if (c == '\n' || column_ > kColumns) {
    column_ = 1;
    if (++row_ > kRows) {
      screen_.erase(screen_.begin());
      screen_.push_back(std::string(kColumns, ' '));
      row_ = kRows;
    }
    if (c == '\n') return;
  }
  screen_[static_cast<size_t>(row_ - 1)][static_cast<size_t>(column_ - 1)] = c;
  ++column_;
}

int FakeConsole::Write(std::string_view bytes) {
  transcript.append(bytes);
  for (char c : bytes) Put(c);
  if (on_console_write) on_console_write();
  return 0;
}

int FakeConsole::WriteRows(const std::vector<RowText>& texts) {
  for (const RowText& text : texts) {
    MoveTo(1, text.row);
    transcript.append(text.text);
    for (char c : text.text) Put(c);
  }
  if (on_console_write) on_console_write();
  return 0;
}

void FakeConsole::Clear() {
  for (std::string& row : screen_) row.assign(kColumns, ' ');
  column_ = row_ = 1;
}

void FakeConsole::MoveTo(int column, int row) {
  column_ = column;
  row_ = row;
}

}  // namespace frq
