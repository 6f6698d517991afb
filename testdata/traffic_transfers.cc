// The transfer part of the busy node's sessions: mail packets sent and received, file
// attaches, and file requests with the files sent for them.
#include <string_view>

#include "testdata/traffic_shape.h"
#include "testdata/traffic_words.h"

namespace frq::testdata {

using namespace traffic;

// A transfer line: tag, name (a mail packet's when `name` is empty), size and result.
void TrafficShape::Transfer(Direction direction, bool janus, std::string_view name, bool ok,
                            int speed) {
  Begin(Step() + step_ms_);
  int size = 0;
  FileName packet;
  if (name.empty()) {
    const auto number = static_cast<uint32_t>(random_.Next());
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = 28; shift >= 0; shift -= 4) packet.AddChar(kDigits[(number >> shift) & 15]);
    packet.Add(random_.Chance(70) ? ".PKT" : ".MO0");
    name = packet.view();
    size = random_.Range(100, 60'000);
  } else {
    size = random_.Range(1'000, 900'000);
  }
  log_->Transfer(janus ? Protocol::kJanus : Protocol::kZmodem, direction, name);
  log_->Char(' ');
  log_->Number(static_cast<uint64_t>(size));
  log_->Char(' ');
  if (ok) {
    const int cps =
        speed / 10 - static_cast<int>(random_.Below(static_cast<uint32_t>(speed / 40 + 1)));
    log_->Ok();
    log_->Number(static_cast<uint64_t>(cps));
    log_->Str(" cps, ");
    log_->Number(static_cast<uint64_t>(size / cps));
    log_->Str(" s");
  } else {
    log_->Str(random_.Pick(kFailures));
  }
  log_->End();
}

void TrafficShape::MailPart(int speed) {
  const bool janus = random_.Chance(20);
  for (int packets = random_.Range(0, 3); packets > 0; --packets) {
    const bool ok = !random_.Chance(5);
    Transfer(Direction::kSend, janus, {}, ok, speed);
  }
  for (int received = random_.Range(0, 2); received > 0; --received) {
    const bool ok = !random_.Chance(5);
    Transfer(Direction::kReceive, janus, {}, ok, speed);
  }
  // Files sent without a request (file attaches) are never counted.
  if (random_.Chance(10) && areas_with_entries_ > 0) {
    const FileName name = PlainRequest();
    Transfer(Direction::kSend, janus, name.view(), true, speed);
  }
}

// An area that lists entries, or one with real files; -1 when there is none.
int TrafficShape::PickArea(bool with_files) {
  const int wanted = with_files ? areas_with_files_ : areas_with_entries_;
  if (wanted == 0) return -1;
  int skip = static_cast<int>(random_.Below(static_cast<uint32_t>(wanted)));
  for (size_t a = 0; a < areas_.size(); ++a) {
    const int count = with_files ? areas_[a].real_files : areas_[a].entries;
    if (count > 0 && skip-- == 0) return static_cast<int>(a);
  }
  return -1;
}

// A listed file; the first entries of a list are asked for far more often than the last.
FileName TrafficShape::PlainRequest() {
  const int area = PickArea(false);
  const double u = random_.Fraction();
  const int entry = static_cast<int>(u * u * u * areas_[static_cast<size_t>(area)].entries);
  return EntryName(area, entry, static_cast<int>(areas_.size()));
}

// A real file and a mask that matches it.
void TrafficShape::WildcardRequest(FileName* file, FileName* mask) {
  const int area = PickArea(true);
  const int entry = static_cast<int>(
      random_.Below(static_cast<uint32_t>(areas_[static_cast<size_t>(area)].real_files)));
  const int areas = static_cast<int>(areas_.size());
  *file = EntryName(area, entry, areas);
  const EntryParts parts = EntryOf(area, entry, areas);
  mask->size = 0;
  mask->Add(parts.prefix);
  switch (random_.Below(4)) {
    case 0:
      mask->Add("*.");
      mask->Add(parts.extension);
      break;
    case 1:
      if (parts.number >= 10) mask->AddNumber(parts.number / 10);
      mask->Add("?.");
      mask->Add(parts.extension);
      break;
    case 2:
      mask->AddNumber(parts.number);
      mask->Add(".*");
      break;
    default:
      mask->Add("*.*");
      break;
  }
}

// Request names come in the case the remote system typed them.
void TrafficShape::MixCase(FileName* name) {
  const uint32_t mode = random_.Below(100);
  if (mode < 55) return;
  for (int i = 0; i < name->size; ++i) {
    char& c = name->text[i];
    const bool lower = mode < 80 || i > 0;
    if (lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

void TrafficShape::RequestLine(const FileName& name, std::string_view found) {
  Begin(Step() / 4);
  log_->Request(name.view(), found);
  log_->End();
}

void TrafficShape::FreqPart(int speed) {
  constexpr int kMaxRequests = 8;
  FileName sends[kMaxRequests];
  int count = 1;
  while (count < kMaxRequests && random_.Chance(count < 3 ? 55 : 30)) ++count;
  int to_send = 0;
  for (int i = 0; i < count; ++i) {
    FileName request;
    std::string_view found;
    const uint32_t kind = random_.Below(100);
    if (kind < 10 && areas_with_files_ > 0) {
      WildcardRequest(&sends[to_send], &request);
      found = sends[to_send++].view();
    } else if (kind < 80 && areas_with_entries_ > 0) {
      request = PlainRequest();
      sends[to_send++] = request;
    } else if (random_.Chance(50)) {
      request.Add(random_.Pick(kMissingNames));
    } else {
      request.Add(random_.Pick(kMissingPrefixes));
      request.AddNumber(static_cast<uint64_t>(random_.Range(1, 99)));
      request.Add(".ZIP");
    }
    MixCase(&request);
    RequestLine(request, found);
  }
  // Now and then a session ends before any transfer line: every file it asked for was missing.
  if (random_.Chance(3)) {
    Begin(Step());
    log_->Str("Nothing to send for the request");
    log_->End();
    return;
  }
  Begin(Step());
  log_->Str(random_.Chance(50) ? "Sending requested files" : "Processing file requests");
  log_->End();
  const bool janus = random_.Chance(20);
  if (random_.Chance(40)) Transfer(Direction::kSend, janus, {}, true, speed);
  for (int i = 0; i < to_send; ++i) {
    FileName& name = sends[i];
    // The mailer mostly reports the name as on disk, now and then in small letters.
    if (random_.Chance(10)) {
      for (int k = 0; k < name.size; ++k) {
        char& c = name.text[k];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      }
    }
    const bool ok = random_.Below(100) < 85;
    Transfer(Direction::kSend, janus, name.view(), ok, speed);
    if (ok && random_.Chance(3)) Transfer(Direction::kSend, janus, name.view(), true, speed);
  }
  // A second round of requests after the first transfers is neither collected nor counted.
  if (random_.Chance(2) && areas_with_entries_ > 0) RequestLine(PlainRequest());
  if (random_.Chance(50)) Transfer(Direction::kReceive, janus, {}, true, speed);
}

}  // namespace frq::testdata
