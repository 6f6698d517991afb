// The seal of a record line: its hash, in hexadecimal, after a tab.
#include "filelist/record_seal.h"

#include <cstdint>

#include "filelist/content_hash.h"

namespace frq {
namespace {

// Seals a line with its 64-bit hash in lowercase hexadecimal, and checks a seal by computing it
// again from the text before the tab. SealLine works on a copy and SealLineIn in the caller's
// buffer, with the same result.
constexpr size_t kSealDigits = 16;
constexpr char kHexDigits[] = "0123456789abcdef";

void WriteSeal(std::string_view line, char* seal) {
  uint64_t hash = HashOf(line);
  // Fills from the right, lowest four bits first: a hash ending in 2f puts f last and 2 before it.
  for (size_t i = kSealDigits; i-- > 0; hash >>= 4) seal[i] = kHexDigits[hash & 15];
}

std::string SealOf(std::string_view line) {
  std::string seal(kSealDigits, '0');
  WriteSeal(line, seal.data());
  return seal;
}

}  // namespace

std::string SealLine(std::string_view line) {
  std::string sealed(line);
  sealed += '\t';
  sealed += SealOf(line);
  return sealed;
}

void SealLineIn(std::string* text, size_t start) {
  const size_t end = text->size();
  text->resize(end + 1 + kSealDigits);
  (*text)[end] = '\t';
  // The view is taken after the resize, which may move the text.
  WriteSeal(std::string_view(*text).substr(start, end - start), text->data() + end + 1);
}

std::optional<std::string_view> UnsealLine(std::string_view sealed) {
  if (sealed.size() < kSealDigits + 1) return std::nullopt;
  // Counted from the end, so tabs between fields do not matter.
  const size_t tab = sealed.size() - kSealDigits - 1;
  if (sealed[tab] != '\t') return std::nullopt;
  std::string_view line = sealed.substr(0, tab);
  if (sealed.substr(tab + 1) != SealOf(line)) return std::nullopt;
  return line;
}

}  // namespace frq
