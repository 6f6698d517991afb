// OwedCounts: the counts owed to lists, and their file.
#include "filelist/owed_counts.h"

#include <utility>
#include <vector>

#include "platform/error_table.h"
#include "platform/run_end.h"

namespace frq {
namespace {

// Holds counts in ordered maps, by directory and then by file name, and turns them into lines of
// text and back. Counts enter through Add alone, from a caller's tally or from Parse, so its cap
// holds for both. ReadOwedCounts loads the file and tells a missing one from a damaged one, and
// OwedCountsFile hands the text to a commit.
constexpr std::string_view kOwedMagic = "frqtally-owed 1";

// Compares before adding, so the sum cannot wrap: with b = 5, an a of kMaxCount - 1 gives
// kMaxCount. b must not exceed kMaxCount, or the subtraction itself wraps; Add clamps it first.
uint32_t SumOf(uint32_t a, uint32_t b) { return a >= kMaxCount - b ? kMaxCount : a + b; }

}  // namespace

void OwedCounts::Add(const std::string& shown, const FreqTally& tally) {
  // Indexing the map below creates an entry, which would make empty() false with nothing owed.
  if (tally.empty()) return;
  std::map<std::string, uint32_t>& counts = lists_[shown];
  for (const TallyEntry& entry : tally.entries()) {
    uint32_t& count = counts[entry.name];
    count = SumOf(count, std::min(entry.count, kMaxCount));
  }
}

FreqTally OwedCounts::TallyOf(const std::string& shown) const {
  FreqTally tally;
  auto found = lists_.find(shown);
  if (found == lists_.end()) return tally;
  for (const auto& [name, count] : found->second) tally.Put(name, count);
  return tally;
}

std::string OwedCounts::Format() const {
  // Written even when nothing is owed, so that such a file parses as empty, not as damaged.
  std::string text = std::string(kOwedMagic) + "\n";
  for (const auto& [shown, counts] : lists_) {
    std::vector<std::string> fields = {shown};
    for (const auto& [name, count] : counts) {
      fields.push_back(name);
      fields.push_back(std::to_string(count));
    }
    text += RecordLine(fields);
  }
  return text;
}

std::optional<OwedCounts> OwedCounts::Parse(std::string_view text) {
  OwedCounts owed;
  if (text.substr(0, kOwedMagic.size() + 1) != std::string(kOwedMagic) + "\n") {
    return std::nullopt;
  }
  for (size_t start = kOwedMagic.size() + 1; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) return std::nullopt;  // only whole lines are written
    std::optional<std::vector<std::string>> f = RecordFields(text.substr(start, end - start));
    // A directory and n pairs make 1 + 2n fields, so an even number means a name without its
    // count. A directory alone passes, and Add then leaves it out.
    if (!f || f->size() % 2 == 0 || f->front().empty()) return std::nullopt;
    FreqTally tally;
    for (size_t i = 1; i < f->size(); i += 2) {
      uint32_t count = 0;
      if ((*f)[i].empty() || !RecordNumber((*f)[i + 1], &count)) return std::nullopt;
      tally.Put((*f)[i], count);
    }
    // Two lines for one directory are summed, not refused.
    owed.Add(f->front(), tally);
    start = end + 1;
  }
  return owed;
}

std::optional<OwedCounts> ReadOwedCounts(RunContext& ctx, const NodeFiles& node) {
  std::string text;
  int error = ReadWholeFile(ctx.platform, node.owed_counts, &text);
  // A place that does not work holds nothing, and the run record says so when it is made.
  if (error == kErrorFileNotFound || error == kErrorPathNotFound) return std::nullopt;
  ThrowIfError(error);
  std::optional<OwedCounts> owed = OwedCounts::Parse(text);
  // PayOwedCounts knows damage by this number and explains it to the sysop.
  if (!owed) throw RunTimeError{kErrorBadNumber};
  return owed;
}

std::string OwedCountsDamagedText(const std::string& file) {
  return file + " is damaged: restore it, or remove it to drop the counts it keeps";
}

void ReportCountsKept(RunContext& ctx, size_t lists) {
  // Returning here leaves the exit code as it was.
  if (lists == 0) return;
  const std::string text = std::to_string(lists) + (lists == 1 ? " list" : " lists") +
                           " could not be updated: their counts are kept for the next run";
  ReportFailure(ctx, text, text);
  ctx.exit_code = 1;
}

StoredFile OwedCountsFile(const NodeFiles& node, const OwedCounts& owed, std::string proc_name) {
  return StoredFile{StoredFile::kRequired, std::move(proc_name), node.owed_counts, owed.Format()};
}

}  // namespace frq
