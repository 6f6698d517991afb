// DeliveryCount: what a reader of a generated mailer log counts, kept by the generator as it
// writes the lines. A session's request part ("Requesting" lines) collects names; its first
// send transfer line ends the collection and opens the transfer part, whose send lines with
// "OK:" for a collected name are its deliveries (a send: ZS, JS or HS); its end line (the
// session mark) counts them.
// A session that ends before any send has sent nothing, and its requests go with it; a
// transfer part without an end line runs on into the next session, whose "Requesting" lines,
// like every one in a transfer part, are not collected. Deliveries of a session that has not
// ended when the log ends are left for the next run, so they are not counted here either. No
// session lasts a day: one that has not ended by a dated line more than 24 hours after its
// first request (within the half year after it, on a circle of 365 days) ends before that line,
// and its deliveries so far are counted.
#ifndef FRQTALLY_TESTDATA_DELIVERY_COUNT_H_
#define FRQTALLY_TESTDATA_DELIVERY_COUNT_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace frq::testdata {

// The tag of a transfer line: the protocol's letter, then S for a send or R for a receive
// (Hydra's tag carries more after them, as in HS-16).
enum class Protocol : char { kZmodem = 'Z', kJanus = 'J', kHydra = 'H' };
enum class Direction : char { kSend = 'S', kReceive = 'R' };

// Delivered names, upper case as the reader compares them, and how often each was counted.
using Deliveries = std::map<std::string, int>;

class DeliveryCount {
 public:
  // A "Requesting" line for `name` (in any case): a file name, or the name of the file that
  // the reader finds for a wildcard or magic name.
  void Request(std::string_view name);
  // A transfer line of `name`; `ok` when it says "OK:".
  void Transfer(Protocol protocol, Direction direction, std::string_view name, bool ok);
  // A session end line.
  void SessionEnd();
  // A dated line, of the clock's `second`; before the line's own call, if it has one.
  void Dated(int64_t second);

  // The deliveries of the sessions that have ended, and their sum.
  const Deliveries& counted() const { return counted_; }
  uint64_t total() const { return total_; }
  // The deliveries of the session in hand, not yet counted.
  size_t pending() const { return pending_.size(); }

 private:
  enum class Part { kNone, kRequests, kTransfers };

  Part part_ = Part::kNone;
  int64_t second_ = 0;         // of the last dated line
  int64_t session_start_ = 0;  // the second of the session's first request
  std::unordered_set<std::string> requested_;
  std::vector<std::string> pending_;
  Deliveries counted_;
  uint64_t total_ = 0;
};

}  // namespace frq::testdata

#endif  // FRQTALLY_TESTDATA_DELIVERY_COUNT_H_
