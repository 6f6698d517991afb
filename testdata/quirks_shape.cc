// Short sessions with the quirks of a real log.
#include "testdata/quirks_shape.h"

#include <stdexcept>

namespace frq::testdata {

QuirksShape::QuirksShape(uint64_t seed, int64_t start, std::vector<std::string> names)
    : random_(seed), clock_(start), names_(std::move(names)) {
  if (names_.empty()) throw std::invalid_argument("sessions need a file name to request");
}

LogWriter& QuirksShape::At(LogWriter& log) {
  log.clock().Set(clock_ * kMsPerSecond);
  return log;
}

void QuirksShape::StatisticsBlock(LogWriter& log) {
  At(log).StatisticsHeadLine();
  switch (Below(3)) {
    case 0:
      for (const char* line : {" Speed 28800", "  Errors 0", "OK"}) log.UndatedLine(line);
      break;
    case 1:
      for (const char* line : {"", "  ", "x", " OK indented", "OK"}) log.UndatedLine(line);
      break;
    default:
      // The line after the head is never tested: this block ends at "OK more".
      for (const char* line : {"OK untested", "", "OK more"}) log.UndatedLine(line);
      break;
  }
}

void QuirksShape::WriteNext(LogWriter& log) {
  clock_ += 1 + Below(static_cast<uint32_t>(options_.max_gap));
  if (options_.clock_set_back && Below(6) == 0) clock_ -= 3600 + Below(7200);
  if (Below(2) == 0) At(log).Line("Waiting for a call");
  if (Below(5) == 0) StatisticsBlock(log);
  clock_ += Below(2);
  At(log).SessionStartLine("Incoming call");
  // Remote text that looks like the opening of a statistics block opens none.
  At(log).Line(Below(4) == 0 ? "System: Modem statistics: by the remote" : "System: Remote BBS");
  clock_ += options_.same_second_request ? Below(2) : 1;
  std::vector<std::string> requested;
  for (uint32_t n = 1 + Below(3); n > 0; --n) {
    requested.push_back(AnyName());
    At(log).RequestLine(requested.back());
    clock_ += Below(2);
  }
  if (Below(6) != 0) Transfers(log, requested);  // else the session ends before its transfers
  clock_ += Below(2);
  if (Below(7) != 0) {
    At(log).SessionEndLine(" End of call");
  } else if (options_.mailer_killed && Below(2) == 0) {
    clock_ += 86400 + Below(2 * 86400);  // the session is cut off, and the node down for days
  }
}

void QuirksShape::Transfers(LogWriter& log, const std::vector<std::string>& requested) {
  if (Below(5) == 0) StatisticsBlock(log);
  if (Below(2) == 0) At(log).Line("Sending requested files");
  static constexpr Protocol kProtocols[] = {Protocol::kZmodem, Protocol::kJanus, Protocol::kHydra};
  for (uint32_t n = 1 + Below(3); n > 0; --n) {
    clock_ += Below(2);
    FileTransfer transfer;
    transfer.protocol = kProtocols[Below(3)];
    // Now and then the remote sends a file too: a receive, which the reader passes over.
    if (Below(6) == 0) transfer.direction = Direction::kReceive;
    const std::string& pick = requested[Below(static_cast<uint32_t>(requested.size()))];
    transfer.name = Below(4) == 0 ? AnyName() : pick;
    transfer.ok = Below(4) != 0;
    transfer.result = !transfer.ok                            ? "aborted"
                      : transfer.protocol == Protocol::kHydra ? "0:01, 250 cps, 4%"
                                                              : "2400 cps";
    At(log).TransferLine(transfer);
    if (Below(8) == 0) At(log).RequestLine(AnyName());
  }
}

}  // namespace frq::testdata
