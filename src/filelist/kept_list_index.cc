// KeptListIndex: the lines of a kept list by the names of its file entries.
#include "filelist/kept_list_index.h"

#include <algorithm>
#include <cstddef>

#include "filelist/counter_field.h"
#include "platform/ascii.h"

namespace frq {
namespace {

// Whether `line`, written with the line end `line_end`, reads back as the same line with that
// end, as FindKeptListEdit reads a text: nothing in it ends a line or the text, and an LF list
// has no CR before the LF (that CR would be read as part of a CR LF).
bool ReadsBackAsWritten(std::string_view line, std::string_view line_end) {
  if (line.find('\n') != std::string_view::npos) return false;
  if (line.find('\x1A') != std::string_view::npos) return false;
  return line_end.size() == 2 || line.empty() || line.back() != '\r';
}

}  // namespace

void KeptListIndex::Clear() {
  ready_ = false;
  begins_.clear();
  names_.clear();
  first_line_.clear();
  next_line_.clear();
  name_end_.clear();
  slots_.clear();
  changed_alone_.clear();
  alone_lines_.clear();
}

size_t KeptListIndex::SlotOf(std::string_view name, uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t slot = static_cast<size_t>(hash) & mask;; slot = (slot + 1) & mask) {
    if (slots_[slot] == 0 || names_[slots_[slot] - 1] == name) return slot;
  }
}

void KeptListIndex::NoteChangedAlone(uint32_t i, std::string_view line, const Settings& settings) {
  // Without FORCEFORMAT a line without a delivery is never written otherwise. With it, what the
  // line's own edit does is asked, not assumed: a counter it writes anew may change again.
  std::string edited;
  changed_alone_[i] =
      settings.force_format && EditEntryField(line, name_end_[i], nullptr, settings, &edited) ? 1
                                                                                              : 0;
}

void KeptListIndex::Build(std::string_view text, const Settings& settings) {
  Clear();
  if (text.find('\x1A') != std::string_view::npos) return;
  if (!text.empty() && text.back() != '\n') return;
  // The first line's end decides the line end of every line, as FindKeptListEdit reads it.
  const size_t first_lf = text.find('\n');
  line_end_ = first_lf != std::string_view::npos && first_lf > 0 && text[first_lf - 1] == '\r'
                  ? std::string_view("\r\n")
                  : std::string_view("\n");
  for (size_t pos = 0; pos < text.size();) {
    const size_t next = text.find('\n', pos) + 1;
    if (next - pos < line_end_.size()) return;  // an LF alone in a CR LF list
    if (text.substr(next - line_end_.size(), line_end_.size()) != line_end_) return;
    if (line_end_.size() == 1 && next - pos >= 2 && text[next - 2] == '\r') return;
    begins_.push_back(pos);
    pos = next;
  }
  begins_.push_back(text.size());
  const auto lines = static_cast<uint32_t>(begins_.size() - 1);
  next_line_.assign(lines, kNone);
  name_end_.assign(lines, 0);
  changed_alone_.assign(lines, 0);
  size_t slots = 16;
  while (slots < size_t{2} * lines) slots *= 2;
  slots_.assign(slots, 0);
  std::vector<uint32_t> last_line;  // of each name, so far
  for (uint32_t i = 0; i < lines; ++i) {
    const std::string_view line = Line(text, i);
    if (!IsFileEntry(line)) continue;
    name_end_[i] = static_cast<uint32_t>(EntryNameEnd(line));
    NoteChangedAlone(i, line, settings);
    if (changed_alone_[i] != 0) alone_lines_.push_back(i);
    const std::string name = UpperCase(line.substr(0, name_end_[i]));
    const size_t slot = SlotOf(name, TallyNameHash(name));
    if (slots_[slot] == 0) {
      names_.push_back(name);
      first_line_.push_back(i);
      last_line.push_back(i);
      slots_[slot] = static_cast<uint32_t>(names_.size());
    } else {
      uint32_t& last = last_line[slots_[slot] - 1];
      next_line_[last] = i;
      last = i;
    }
  }
  ready_ = true;
}

KeptListEdit KeptListIndex::FindEdit(std::string_view text, const FreqTally& tally,
                                     const Settings& settings, std::vector<uint32_t>* lines) {
  visit_.clear();
  for (const uint32_t i : alone_lines_) visit_.emplace_back(i, kNone);
  const std::vector<TallyEntry>& entries = tally.entries();
  for (uint32_t e = 0; e < entries.size(); ++e) {
    const uint32_t name = slots_[SlotOf(entries[e].name, tally.name_hash(e))];
    if (name == 0) continue;
    for (uint32_t i = first_line_[name - 1]; i != kNone; i = next_line_[i]) {
      visit_.emplace_back(i, e);
    }
  }
  // In the order of the text, each line once with the first entry of its name, the one that
  // the tally finds it by (a name it holds twice keeps its first entry).
  std::sort(visit_.begin(), visit_.end());
  visit_.erase(std::unique(visit_.begin(), visit_.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; }),
               visit_.end());
  KeptListEdit found;
  found.size = text.size();
  std::string edited;
  for (const auto& [i, e] : visit_) {
    const TallyEntry* match = e == kNone ? nullptr : &entries[e];
    if (!EditEntryField(Line(text, i), name_end_[i], match, settings, &edited)) continue;
    found.Add(begins_[i], begins_[i + 1], edited, line_end_);
    lines->push_back(i);
  }
  found.changed = !found.splices.empty();
  return found;
}

void KeptListIndex::Spliced(std::string_view text, const KeptListEdit& edit,
                            const std::vector<uint32_t>& lines, const Settings& settings) {
  // The lines behind a splice that grew or shrank its line move by what it did.
  ptrdiff_t moved = 0;
  for (const KeptListEdit::Splice& splice : edit.splices) {
    moved += static_cast<ptrdiff_t>(splice.with_size) -
             static_cast<ptrdiff_t>(splice.end - splice.begin);
  }
  if (moved != 0) {
    moved = 0;
    size_t k = 0;
    for (size_t i = 0; i < begins_.size(); ++i) {
      begins_[i] = static_cast<size_t>(static_cast<ptrdiff_t>(begins_[i]) + moved);
      if (k == lines.size() || i != lines[k]) continue;
      const KeptListEdit::Splice& splice = edit.splices[k++];
      moved += static_cast<ptrdiff_t>(splice.with_size) -
               static_cast<ptrdiff_t>(splice.end - splice.begin);
    }
  }
  // A splice keeps the line's name: it changes only the counter field, which stands behind it.
  bool alone_changed = false;
  for (const uint32_t i : lines) {
    const std::string_view line = Line(text, i);
    if (!ReadsBackAsWritten(line, line_end_)) {
      Clear();
      return;
    }
    const char before = changed_alone_[i];
    NoteChangedAlone(i, line, settings);
    alone_changed = alone_changed || before != changed_alone_[i];
  }
  if (!alone_changed) return;
  alone_lines_.clear();
  for (uint32_t i = 0; i < changed_alone_.size(); ++i) {
    if (changed_alone_[i] != 0) alone_lines_.push_back(i);
  }
}

}  // namespace frq
