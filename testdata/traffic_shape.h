// TrafficShape: the log of a busy node's mailer over one year. Calls come in and go out (some
// dials fail), each session opens with an EMSI handshake (remote address, system, sysop,
// location, flags), then sends and receives mail packets, or serves file requests: plain
// names, mostly the first entries of the lists, wildcards over the real files, names in the
// case the remote typed them, names the node does not have (magic names it does not know
// among them); transfers fail now and then, a file is sent twice, a session ends before any
// transfer, requests come again after the first transfers. Idle lines come between calls,
// and modem statistics blocks after some sessions. The clock keeps to a schedule that spreads
// the log's size over the year: it never passes 31/12 23:59:59, so its date key never turns
// back, and a log of any size has the same mix of lines.
#ifndef FRQTALLY_TESTDATA_TRAFFIC_SHAPE_H_
#define FRQTALLY_TESTDATA_TRAFFIC_SHAPE_H_

#include <cstdint>
#include <vector>

#include "testdata/log_shape.h"
#include "testdata/random.h"
#include "testdata/traffic_node.h"

namespace frq::testdata {

class TrafficShape : public LogShape {
 public:
  // For one log of about `log_size` bytes over the lists of `areas` (which must outlive it):
  // the first piece sets the log's clock to the shape's start.
  TrafficShape(uint64_t seed, uint64_t log_size, const std::vector<Area>& areas);

  void WriteNext(LogWriter& log) override;

 protected:
  // The pieces of the log, for a shape of other proportions that derives from this one and
  // puts them together in its own WriteNext, which calls Start first.

  // Makes `log` the log of the pieces; the first call sets its clock to the shape's start.
  void Start(LogWriter& log);

  // The remote system's FidoNet address, kept for the lines of one session.
  struct FidoAddress {
    uint32_t net = 0;
    uint32_t node = 0;
    uint32_t point = 0;
  };

  void Begin(int64_t step_ms);
  int64_t Gap();
  int64_t Step() { return random_.Below(2 * step_ms_ + 1); }
  void IdleLine();
  FidoAddress NewAddress(bool point);
  void Address(const FidoAddress& address);
  void SystemName();
  void Duration(int64_t ms);
  bool Dial(FidoAddress* address);
  void Session(const FidoAddress& address);
  // The connect line and the handshake of a session, whose start goes to *start_ms: its speed.
  int OpenSession(const FidoAddress& address, int64_t* start_ms);
  // The session time line and the session end line of the session that began at `start_ms`.
  void CloseSession(const FidoAddress& address, int64_t start_ms);
  void Handshake(const FidoAddress& address, int speed);
  void Transfer(Direction direction, bool janus, std::string_view name, bool ok, int speed);
  void MailPart(int speed);
  int PickArea(bool with_files);
  FileName PlainRequest();
  void WildcardRequest(FileName* file, FileName* mask);
  void MixCase(FileName* name);
  void RequestLine(const FileName& name, std::string_view found = {});
  void FreqPart(int speed);
  void ModemStatistics(int speed);

  Random random_;
  LogWriter* log_ = nullptr;  // the log of the piece in hand

 private:
  uint64_t log_size_;
  const std::vector<Area>& areas_;
  int areas_with_entries_ = 0;
  int areas_with_files_ = 0;
  int64_t start_ms_ = 0;
  uint32_t step_ms_ = 1000;
};

}  // namespace frq::testdata

#endif  // FRQTALLY_TESTDATA_TRAFFIC_SHAPE_H_
