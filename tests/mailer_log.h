// Mailer logs written for tests, and runs over them in node directories: a generator of
// sessions with requests, deliveries, statistics blocks and the odd lines of a real log, on a
// clock that can turn the year or be set back; and a node with two file areas whose lists the
// runs raise.
#ifndef FRQTALLY_TESTS_MAILER_LOG_H_
#define FRQTALLY_TESTS_MAILER_LOG_H_

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace frq::test {

// What the generated log may hold beyond plain sessions.
struct LogShape {
  int64_t max_gap = 900;             // at most this many seconds between sessions
  bool same_second_request = false;  // a first request line in the second of the line before
  bool clock_set_back = false;       // now and then the clock goes back by an hour or two
};

class MailerLog {
 public:
  // The clock starts `start` seconds after 01/01 00:00:00 of a year of 365 days.
  MailerLog(uint32_t seed, int64_t start) : random_(seed), clock_(start) {}

  // Appends a session and what stands before it: its first line is later than every line
  // before it (unless the clock is set back).
  void Session(const LogShape& shape);
  // Appends the lines [from, to) again as they stand, dates and times included (a log kept for
  // more than a year holds the same date and time twice).
  void Repeat(size_t from, size_t to);
  // Appends a line stamped with the clock.
  void Line(const std::string& text);
  void Advance(int64_t seconds) { clock_ += seconds; }

  const std::vector<std::string>& lines() const { return lines_; }
  // The lines [from, to) with CR LF line ends.
  std::string Text(size_t from, size_t to) const;
  std::string Text() const { return Text(0, lines_.size()); }
  uint32_t Random(uint32_t n) { return static_cast<uint32_t>(random_() % n); }

 private:
  void StatisticsBlock();

  std::mt19937 random_;
  int64_t clock_;
  std::vector<std::string> lines_;
};

// The file names the generated sessions request and send.
extern const char* const kLogNames[5];

// A node in `dir`: FRQTALLY.CTL, a directory list of two areas whose FILES.BBS lists hold the
// names above, and an empty log T-MAIL.LOG.
void MakeNode(const std::string& dir);
// Runs the program in `dir` on the plain console; its output goes to *screen when given.
int RunIn(const std::string& dir, std::string* screen = nullptr);
// Both FILES.BBS lists of the node in `dir`.
std::string ListsOf(const std::string& dir);
// The activity log of `dir` without its stamps.
std::string ActivityTexts(const std::string& dir);
void Append(const std::string& path, const std::string& text);

}  // namespace frq::test

#endif  // FRQTALLY_TESTS_MAILER_LOG_H_
