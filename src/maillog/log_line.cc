// The column and word rules of mailer log lines.
#include "maillog/log_line.h"

#include "platform/dos_path.h"

namespace frq {
namespace {

// The first letter of a send tag: Zmodem, Janus or Hydra.
bool IsSendProtocol(char c) { return c == 'Z' || c == 'J' || c == 'H'; }

// The word that starts at or after `pos`, skipping blanks; `pos` moves past it.
std::string_view NextWord(std::string_view line, size_t* pos) {
  while (*pos < line.size() && line[*pos] == ' ') ++*pos;
  size_t start = *pos;
  while (*pos < line.size() && line[*pos] != ' ') ++*pos;
  return line.substr(start, *pos - start);
}

}  // namespace

DateColumns::DateColumns(int32_t date) {
  if (date < 0 || date > 9999) return;
  auto digit = [date](int32_t weight) { return static_cast<char>('0' + date / weight % 10); };
  text_ = WordOf({digit(10), digit(1), '/', digit(1000), digit(100), 0, 0, 0});
  writable_ = true;
}

std::string RequestedName(std::string_view line) {
  size_t start = line.find(kRequesting) + kRequesting.size() + 1;
  if (start >= line.size()) return std::string();
  std::string_view rest = line.substr(start);
  return UpperCase(rest.substr(0, rest.find(' ')));
}

bool OpensStatistics(std::string_view line) {
  if (Contains(line, kRequesting)) return false;
  if (line.substr(0, kModemStatistics.size()) == kModemStatistics) return true;
  size_t pos = 0;
  NextWord(line, &pos);  // the date
  NextWord(line, &pos);  // the time
  while (pos < line.size() && line[pos] == ' ') ++pos;
  return line.substr(pos, kModemStatistics.size()) == kModemStatistics;
}

bool IsCollectionEnd(std::string_view line) {
  return line.size() >= 17 && IsSendProtocol(line[15]) && line[16] == 'S';
}

TransferLine ClassifyTransfer(std::string_view line) {
  TransferLine result;
  size_t pos = 15;  // where the tag of most lines begins
  if (!TagInColumn16(line)) {
    pos = 0;
    NextWord(line, &pos);  // the date
    NextWord(line, &pos);  // the time
  }
  std::string_view tag = NextWord(line, &pos);
  if (tag.size() >= 2 && IsSendProtocol(tag[0]) && tag[1] == 'S') {
    result.kind = TransferLine::kTransfer;
    result.name = NextWord(line, &pos);
    result.delivered = Contains(line, kDeliveryMark);
  } else if (tag.starts_with(kSessionMark) || tag.starts_with(kSessionMarkUtf8)) {
    result.kind = TransferLine::kSessionEnd;
  }
  return result;
}

}  // namespace frq
