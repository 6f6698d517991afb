// QuirksShape: short sessions over a few file names, full of the quirks of a real mailer log:
// sessions cut off without their end line, sessions that end before their transfers, files
// sent that were not requested, transfers that fail, sends by Zmodem, Janus and Hydra (whose
// tag is HS-16) and files received among them, requests after the first transfer,
// statistics blocks of odd content (empty and indented lines, "OK" inside a word) before a
// call and between requests and transfers, remote texts that name a statistics block, and a
// clock that runs over New Year (it starts anywhere and never stops at the year's end) and
// can be set back by an hour or two, or put a request into the second of the line before.
#ifndef FRQTALLY_TESTDATA_QUIRKS_SHAPE_H_
#define FRQTALLY_TESTDATA_QUIRKS_SHAPE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "testdata/log_shape.h"
#include "testdata/random.h"

namespace frq::testdata {

// What the sessions may hold beyond the quirks they always have.
struct QuirkOptions {
  int64_t max_gap = 900;             // at most this many seconds between sessions
  bool same_second_request = false;  // a first request line in the second of the line before
  bool clock_set_back = false;       // now and then the clock goes back by an hour or two
  // Now and then the mailer is killed in a session (it has no end line) and stays down for one
  // to three days.
  bool mailer_killed = false;
};

class QuirksShape : public LogShape {
 public:
  // Sessions that request and send `names` (at least one), on a clock that starts `start`
  // seconds after 01/01 00:00:00.
  QuirksShape(uint64_t seed, int64_t start, std::vector<std::string> names);

  void set_options(const QuirkOptions& options) { options_ = options; }
  // Appends a session and what stands before it: its first line is later than every line
  // before it, unless the clock is set back.
  void WriteNext(LogWriter& log) override;
  // The shape's own random source, for choices about the log made beside it.
  Random& random() { return random_; }

 private:
  uint32_t Below(uint32_t n) { return random_.Below(n); }
  const std::string& AnyName() { return names_[Below(static_cast<uint32_t>(names_.size()))]; }
  // Sets the writer's clock to the shape's, which counts in seconds.
  LogWriter& At(LogWriter& log);
  void StatisticsBlock(LogWriter& log);
  void Transfers(LogWriter& log, const std::vector<std::string>& requested);

  Random random_;
  int64_t clock_;
  std::vector<std::string> names_;
  QuirkOptions options_;
};

}  // namespace frq::testdata

#endif  // FRQTALLY_TESTDATA_QUIRKS_SHAPE_H_
