// What a reader counts of the lines the generator writes.
#include "testdata/delivery_count.h"

namespace frq::testdata {
namespace {

std::string Upper(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace

void DeliveryCount::Request(std::string_view name) {
  if (part_ == Part::kTransfers) return;
  if (part_ == Part::kNone) {
    requested_.clear();
    session_start_ = second_;
  }
  part_ = Part::kRequests;
  requested_.insert(Upper(name));
}

void DeliveryCount::Transfer(Protocol protocol, Direction direction, std::string_view name,
                             bool ok) {
  // Only the send tags ZS, JS and HS end a request part and name a delivery.
  const bool send = direction == Direction::kSend &&
                    (protocol == Protocol::kZmodem || protocol == Protocol::kJanus ||
                     protocol == Protocol::kHydra);
  if (!send || part_ == Part::kNone) return;
  part_ = Part::kTransfers;
  if (!ok) return;
  std::string upper = Upper(name);
  if (requested_.count(upper) != 0) pending_.push_back(std::move(upper));
}

void DeliveryCount::Dated(int64_t second) {
  second_ = second;
  if (part_ == Part::kNone) return;
  constexpr int64_t kDay = 86400, kYear = 365 * kDay, kHalfYear = 183 * kDay;
  const int64_t ahead = ((second - session_start_) % kYear + kYear) % kYear;
  if (ahead > kDay && ahead <= kHalfYear) SessionEnd();
}

void DeliveryCount::SessionEnd() {
  // Also a request part ends here: the next request starts the list afresh.
  for (const std::string& name : pending_) ++counted_[name];
  total_ += pending_.size();
  pending_.clear();
  part_ = Part::kNone;
}

}  // namespace frq::testdata
