// Mailer logs for the tests that run the program over them in node directories: sessions with
// the quirks of a real log over the names of a node with two file areas (testdata's
// QuirksShape, kept in memory), the node itself, and the runs that raise its lists.
#ifndef FRQTALLY_TESTS_MAILER_LOG_H_
#define FRQTALLY_TESTS_MAILER_LOG_H_

#include <cstdint>
#include <string>
#include <vector>

#include "testdata/memory_log.h"
#include "testdata/quirks_shape.h"

namespace frq::test {

// What the generated log may hold beyond the quirks its sessions always have.
using LogShape = testdata::QuirkOptions;

// The file names the generated sessions request and send.
extern const char* const kLogNames[5];

class MailerLog {
 public:
  // The clock starts `start` seconds after 01/01 00:00:00 of a year of 365 days.
  MailerLog(uint32_t seed, int64_t start);

  // Appends a session and what stands before it: its first line is later than every line
  // before it (unless the clock is set back).
  void Session(const LogShape& shape) {
    sessions_.set_options(shape);
    log_.Add(sessions_);
  }
  // Appends the lines [from, to) again as they stand, dates and times included.
  void Repeat(size_t from, size_t to) { log_.Repeat(from, to); }

  const std::vector<std::string>& lines() { return log_.lines(); }
  // The lines [from, to) with CR LF line ends.
  std::string Text(size_t from, size_t to) { return log_.Text(from, to); }
  std::string Text() { return log_.Text(); }
  // A choice of the test's own, from the log's random source: a number below `n`.
  uint32_t Random(uint32_t n) { return sessions_.random().Below(n); }

 private:
  testdata::QuirksShape sessions_;
  testdata::MemoryLog log_;
};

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
