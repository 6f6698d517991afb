// Fuzz target: the counter field. The input is cut at the first three LF bytes into the
// settings bytes (left and right bracket, flags, a count of two bytes), the counter template,
// the zero cliche and one FILES.BBS line. UpdateEntryLine must change nothing outside the
// counter field, and under a five-place template the new field must hold the old count plus
// the delivered one, modulo 65536.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "filelist/counter_field.h"
#include "fuzz_node.h"

namespace frq::fuzz {
namespace {

std::string NameOf(std::string_view line) {
  std::string name(line.substr(0, EntryNameEnd(line)));
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

void CheckFrame(std::string_view line, const std::string& updated, const Settings& settings,
                bool may_change) {
  if (!may_change || !IsFileEntry(line)) {
    if (updated != line) Finding("a line that has nothing to change changed");
    return;
  }
  std::optional<CounterField> field = FindCounterField(line, settings);
  if (!field) {
    if (updated != line) Finding("a line without a counter field changed");
    return;
  }
  std::string_view before = line.substr(0, field->begin);
  std::string_view after = line.substr(field->end);
  if (updated.size() < before.size() + after.size() ||
      std::string_view(updated).substr(0, before.size()) != before ||
      std::string_view(updated).substr(updated.size() - after.size()) != after) {
    Finding("text outside the counter field changed");
  }
}

}  // namespace
}  // namespace frq::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace frq;
  using namespace frq::fuzz;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts = Split(input, '\n', 4);
  if (parts.size() < 4) return 0;
  std::string_view head = parts[0];
  auto byte = [&](size_t i, char fallback) { return i < head.size() ? head[i] : fallback; };

  Settings settings;
  settings.left_bracket = byte(0, '[');
  settings.right_bracket = byte(1, ']');
  const auto flags = static_cast<unsigned char>(byte(2, 0));
  settings.force_format = (flags & 1) != 0;
  const bool delivered = (flags & 2) != 0;
  const auto count = static_cast<uint16_t>(static_cast<unsigned char>(byte(3, 1)) |
                                           static_cast<unsigned char>(byte(4, 0)) << 8);
  settings.dl_counter_mask = std::string(parts[1].substr(0, kTemplateMax));
  settings.zero_cliche = std::string(parts[2].substr(0, kTemplateMax));
  std::string_view line = parts[3];

  std::string formatted = FormatCounter(count, settings.dl_counter_mask);
  if (formatted.size() != settings.dl_counter_mask.size()) Finding("template size changed");
  size_t n = settings.dl_counter_mask.find('n');
  if ((n == std::string::npos || n == 0) && formatted != settings.dl_counter_mask) {
    Finding("a template without digit places changed");
  }
  if (ReadOldCount(FormatCounter(count, "[0000n]").substr(1, 5)) != count) {
    Finding("a rendered count reads back differently");
  }
  ReadOldCount(line);

  FreqTally tally;
  if (delivered) {
    for (uint16_t i = 0; i < count % 8 + 1; ++i) tally.Count(NameOf(line));
  }
  std::string updated = UpdateEntryLine(line, tally, settings);
  CheckFrame(line, updated, settings, delivered || settings.force_format);

  // The count itself, under brackets and a template that cannot be mistaken for each other.
  Settings plain;
  plain.dl_counter_mask = "[0000n]";
  if (!delivered || !IsFileEntry(line)) return 0;
  std::optional<CounterField> field = FindCounterField(line, plain);
  std::string raised = UpdateEntryLine(line, tally, plain);
  CheckFrame(line, raised, plain, true);
  if (!field) return 0;
  auto expected = static_cast<uint16_t>(field->count + tally.entries()[0].count);
  if (ReadOldCount(std::string_view(raised).substr(field->begin + 1, 5)) != expected) {
    Finding("the raised count is wrong");
  }
  return 0;
}
