// The busy node's calls, handshakes and session ends. The order of the random choices is part of
// the log: a change to it changes every log made from a seed, and with it the benchmarks' inputs.
#include "testdata/traffic_shape.h"

#include <algorithm>
#include <iterator>

#include "testdata/traffic_words.h"

namespace frq::testdata {
namespace {

using namespace traffic;

// The average line length the log aims at, CR LF included; it sets the pace of the clock.
constexpr double kBytesPerLine = 55.0;
// The clock aims to end on 31/12 at midnight and never passes 31/12 23:59:59.
constexpr int64_t kTargetEndMs = (kDaysPerYear - 1) * kMsPerDay;
constexpr int64_t kLastMs = kDaysPerYear * kMsPerDay - kMsPerSecond;

}  // namespace

// The seed is mixed with another constant than in WriteTrafficAreas, so log and lists made from
// one seed do not draw the same sequence.
TrafficShape::TrafficShape(uint64_t seed, uint64_t log_size, const std::vector<Area>& areas)
    : random_(seed ^ 0x6C6F67ULL), log_size_(log_size), areas_(areas) {
  for (const Area& area : areas_) {
    // An area may have a list without entries, such as one of a single header line, so areas are
    // counted by what they really hold.
    if (area.entries > 0) ++areas_with_entries_;
    if (area.real_files > 0) ++areas_with_files_;
  }
  // The first line falls within the first hour of the year.
  start_ms_ = random_.Below(3'600'000);
  // Within a session lines follow each other by seconds, less in a log too big for that.
  const double ms_per_line = static_cast<double>(kTargetEndMs) * kBytesPerLine /
                             static_cast<double>(std::max<uint64_t>(log_size, 1));
  // A log of 100 MB has about 17,300 ms for each line, and 0.4 of that is cut to 2400. At 1,000 MB
  // there are about 1,730 ms, which gives a step of 691. The cap stops mattering at about 288 MB.
  step_ms_ = static_cast<uint32_t>(std::min(2400.0, ms_per_line * 0.4));
}

void TrafficShape::Start(LogWriter& log) {
  // The clock is set on the first call alone, which the still empty log_ tells; hence the test
  // stands before the assignment. Later calls carry on from where the clock is.
  if (log_ == nullptr) log.clock().Set(start_ms_);
  log_ = &log;
}

// Writes up to three idle lines and then one call, dialled out in 15 of 100 cases. The other
// methods write through log_, so Start has to come first.
void TrafficShape::WriteNext(LogWriter& log) {
  Start(log);
  const int idle = static_cast<int>(random_.Below(4));
  for (int i = 0; i < idle; ++i) IdleLine();
  FidoAddress address;
  if (random_.Chance(15)) {
    // A call that fails has already written its lines, and no session follows.
    if (!Dial(&address)) return;
  } else {
    // Three in ten callers are points, while Dial calls nodes alone.
    address = NewAddress(random_.Chance(30));
    Begin(Gap());
    log_->Str(random_.Chance(40) ? "Incoming call" : "Incoming call, answered on ring 2");
    log_->End();
  }
  Session(address);
}

void TrafficShape::Begin(int64_t step_ms) {
  LogClock& clock = log_->clock();
  clock.Advance(step_ms);
  // The cut comes before the line begins, so that no line carries a time in the next year. Once
  // the end is reached, further lines pile up at 23:59:59.
  if (clock.now_ms() > kLastMs) clock.Set(kLastMs);
  log_->Begin();
}

// The pause before a call makes up for what the lines since the last pause fell behind the
// schedule, which spreads the log's bytes evenly over the year.
int64_t TrafficShape::Gap() {
  // The share of the planned size already written; a planned size of 0 counts as 1 to avoid
  // dividing by zero.
  const double done = static_cast<double>(log_->counts().bytes) /
                      static_cast<double>(std::max<uint64_t>(log_size_, 1));
  const int64_t now = log_->clock().now_ms();
  // The time at which that share should be reached: with a start at 0 and half the bytes written,
  // 182 days into the year.
  const int64_t due =
      start_ms_ + static_cast<int64_t>(static_cast<double>(kTargetEndMs - start_ms_) * done);
  // Ahead of schedule the pause is short, from 0 to 4 steps (at most 9.6 seconds), and lets the
  // bytes catch up with the clock.
  if (due <= now) return random_.Below(4 * step_ms_ + 1);
  // The factor runs from 0.5 to 1.5, which is 1 on average: a clock two days behind moves on by
  // one to three days.
  return static_cast<int64_t>(static_cast<double>(due - now) * (0.5 + random_.Fraction()));
}

void TrafficShape::IdleLine() {
  Begin(Gap());
  log_->Str(random_.Pick(kIdleTexts));
  log_->End();
}

TrafficShape::FidoAddress TrafficShape::NewAddress(bool point) {
  // Braces fix the order of the draws from left to right; as function arguments their order would
  // be up to the compiler. Point 0 means that there is no point, so real ones start at 1.
  return {5000 + random_.Below(100), 1 + random_.Below(999), point ? 1 + random_.Below(99) : 0};
}

void TrafficShape::Address(const FidoAddress& address) {
  log_->Str("2:");
  log_->Number(address.net);
  log_->Char('/');
  log_->Number(address.node);
  // A node is written as 2:5020/17 and its point 3 as 2:5020/17.3.
  if (address.point != 0) {
    log_->Char('.');
    log_->Number(address.point);
  }
}

void TrafficShape::SystemName() {
  log_->Str(random_.Pick(kSystemWords1));
  log_->Char(' ');
  log_->Str(random_.Pick(kSystemWords2));
  log_->Str(random_.Chance(50) ? " BBS" : " Node");
}

void TrafficShape::Duration(int64_t ms) {
  // Parts of a second are dropped: 3,725,900 ms is written as 01:02:05. Hours wrap at 100 to stay
  // two digits wide.
  const int64_t seconds = ms / kMsPerSecond;
  log_->Padded(static_cast<uint64_t>(seconds / 3600 % 100), 2);
  log_->Char(':');
  log_->Padded(static_cast<uint64_t>(seconds / 60 % 60), 2);
  log_->Char(':');
  log_->Padded(static_cast<uint64_t>(seconds % 60), 2);
}

// An outgoing call: true when it connects and a session follows.
bool TrafficShape::Dial(FidoAddress* address) {
  *address = NewAddress(false);
  Begin(Gap());
  log_->Str("Calling ");
  Address(*address);
  log_->Str(" (");
  SystemName();
  log_->Str("), try ");
  log_->Number(static_cast<uint64_t>(random_.Range(1, 5)));
  log_->End();
  Begin(Step());
  log_->Str("Dialing 8-0");
  log_->Padded(random_.Below(100), 2);
  log_->Char('-');
  log_->Padded(random_.Below(10'000'000), 7);
  log_->Str(" with ATDP");
  log_->End();
  // Four calls in ten fail, with the reason logged after a pause eight times a step. The address
  // is set in both cases, but the caller needs it just for a call that connects.
  if (random_.Chance(40)) {
    Begin(Step() * 8);
    log_->Str(random_.Pick(kFailedDials));
    log_->End();
    return false;
  }
  return true;
}

void TrafficShape::Session(const FidoAddress& address) {
  int64_t start_ms = 0;
  const int speed = OpenSession(address, &start_ms);
  // 28 sessions in 100 request files, the others move mail. The speed drawn at the start goes to
  // every part, so that their figures fit one connection.
  if (random_.Chance(28)) {
    FreqPart(speed);
  } else {
    MailPart(speed);
  }
  CloseSession(address, start_ms);
  // The block comes after the session's end line, between sessions.
  if (random_.Chance(4)) ModemStatistics(speed);
}

int TrafficShape::OpenSession(const FidoAddress& address, int64_t* start_ms) {
  const int speed = kSpeeds[random_.Below(static_cast<uint32_t>(std::size(kSpeeds)))];
  // Begin moves the clock before the start time is read, so the session is timed from its Connect
  // line.
  Begin(Step() + step_ms_);
  *start_ms = log_->clock().now_ms();
  log_->SessionStart();
  log_->Str("Connect ");
  log_->Number(static_cast<uint64_t>(speed));
  log_->Str(random_.Pick(kModulations));
  log_->End();
  Handshake(address, speed);
  return speed;
}

void TrafficShape::CloseSession(const FidoAddress& address, int64_t start_ms) {
  Begin(Step());
  log_->Str("Session time ");
  // Measured up to this very line; the step to the end mark below is not part of it.
  Duration(log_->clock().now_ms() - start_ms);
  log_->Str(", sent ");
  // These byte counts are drawn on their own and are not the sum of the session's transfers.
  log_->Number(random_.Below(2'000'000));
  log_->Str(" bytes, received ");
  log_->Number(random_.Below(200'000));
  log_->Str(" bytes");
  log_->End();
  Begin(Step());
  log_->SessionMark();
  log_->Str(" End of call with ");
  Address(address);
  log_->End();
}

void TrafficShape::Handshake(const FidoAddress& address, int speed) {
  Begin(Step());
  log_->Str("Remote: ");
  Address(address);
  log_->Str(", EMSI handshake in ");
  log_->Number(static_cast<uint64_t>(random_.Range(1, 9)));
  log_->Str(" s");
  log_->End();
  // A step of 0 gives this line the time of the one before it; the remote's details come as a
  // bunch.
  Begin(0);
  log_->Str("Address ");
  Address(address);
  log_->Str("@fidonet");
  // Some nodes show a second address, node 0 of their net. For a point the chance is not even
  // drawn, so its handshake uses up one random number less here.
  if (address.point == 0 && random_.Chance(40)) {
    log_->Str(" 2:");
    log_->Number(address.net);
    log_->Str("/0@fidonet");
  }
  log_->End();
  Begin(0);
  log_->Str("System: ");
  SystemName();
  log_->Str(random_.Chance(50) ? ", open 24 hours" : ", ZMH only");
  log_->End();
  Begin(0);
  log_->Str("Sysop: ");
  log_->Str(random_.Pick(kFirstNames));
  log_->Char(' ');
  log_->Str(random_.Pick(kLastNames));
  log_->Str(", phone 7-0");
  log_->Padded(random_.Below(100), 2);
  log_->Char('-');
  log_->Padded(random_.Below(10'000'000), 7);
  log_->End();
  Begin(0);
  log_->Str("Location: ");
  log_->Str(random_.Pick(kCities));
  log_->End();
  if (random_.Chance(50)) {
    Begin(0);
    log_->Str("Flags: CM,XA,V34,V42B,ZYX,MO, baud ");
    log_->Number(static_cast<uint64_t>(speed));
    log_->End();
  }
  Begin(Step());
  log_->Str(random_.Chance(60) ? "Password protected EMSI session, ZedZap/Janus"
                               : "Unprotected EMSI session, ZedZap/Janus");
  log_->End();
  Begin(0);
  log_->Str("Traffic prognosis: mail ");
  log_->Number(random_.Below(90'000));
  log_->Str(" bytes, files ");
  log_->Number(random_.Below(3'000'000));
  log_->Str(" bytes");
  log_->End();
}

void TrafficShape::ModemStatistics(int speed) {
  Begin(Step());
  log_->StatisticsHead();
  log_->End();
  // Just the heading carries a date; the lines under it are undated, so a reader must tell them
  // from log lines by their form.
  log_->BeginUndated();
  log_->Str(" Tx rate ");
  log_->Number(static_cast<uint64_t>(speed));
  log_->Str(", Rx rate ");
  // The receive rate is the send rate or one step of 2400 below it: 33600 or 31200. Speeds must
  // not fall below 2400, or the cast would turn a negative rate into a huge number.
  log_->Number(static_cast<uint64_t>(speed - 2400 * static_cast<int>(random_.Below(2))));
  log_->End();
  log_->BeginUndated();
  log_->Str("Carrier loss 0, retrains ");
  log_->Number(random_.Below(4));
  log_->Str(", renegotiations ");
  log_->Number(random_.Below(3));
  log_->End();
  // The two indented lines are drawn separately, so a block has from three to five lines under its
  // heading.
  if (random_.Chance(70)) {
    log_->BeginUndated();
    log_->Str("   Line quality ");
    log_->Padded(random_.Below(60), 3);
    log_->Str(", Rx level ");
    log_->Padded(static_cast<uint64_t>(random_.Range(10, 40)), 3);
    log_->End();
  }
  if (random_.Chance(50)) {
    log_->BeginUndated();
    log_->Str("   Blocks sent ");
    log_->Number(random_.Below(5000));
    log_->Str(", resent ");
    log_->Number(random_.Below(20));
    log_->End();
  }
  log_->BeginUndated();
  log_->Str("OK");
  log_->End();
}

}  // namespace frq::testdata
