// DirListing: the sorted entries of a directory and their index by case-folded name.
#include "platform/dir_listing.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/dos_path.h"

namespace frq {
namespace {

// Unsigned, because the result indexes the 256 lists of by_first_.
unsigned char Folded(char c) { return static_cast<unsigned char>(AsciiUpper(c)); }

int Rank(const std::string& name) { return name == "." ? 0 : name == ".." ? 1 : 2; }

}  // namespace

bool SearchOrder::operator()(const std::string& a, const std::string& b) const {
  // Without the rank, a name such as "!a" ("!" is 33) would sort before "." (46).
  int rank_a = Rank(a), rank_b = Rank(b);
  if (rank_a != rank_b) return rank_a < rank_b;
  return a < b;
}

size_t DirListing::FoldedHash::operator()(std::string_view name) const {
  // FNV-1a over the upper-cased bytes.
  size_t hash = 14695981039346656037ull;
  // Each byte is folded first, because spellings that FoldedEqual calls equal must get the same
  // hash.
  for (char c : name) hash = (hash ^ Folded(c)) * 1099511628211ull;
  return hash;
}

bool DirListing::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
  return EqualsIgnoringCase(a, b);
}

DirListing::DirListing(const std::vector<DirEntry>& entries, bool with_details)
    : with_details_(with_details) {
  by_folded_name_.reserve(entries.size());
  for (const DirEntry& entry : entries) Put(entry);
}

const std::string* DirListing::Find(std::string_view name) const {
  auto found = by_folded_name_.find(name);
  if (found == by_folded_name_.end()) return nullptr;
  const std::string* first = nullptr;
  // Spellings stand in the order they were added: an exact match ends the scan, otherwise the
  // smallest is kept.
  for (const std::string* spelling : found->second) {
    if (*spelling == name) return spelling;
    if (first == nullptr || *spelling < *first) first = spelling;
  }
  return first;
}

const std::vector<const DirEntry*>& DirListing::StartingWith(char first) const {
  if (!by_first_made_) {
    by_first_.assign(256, {});
    // Walking the entries in search order leaves each list in that order too.
    for (const auto& [name, entry] : entries_) {
      if (!name.empty()) by_first_[Folded(name.front())].push_back(&entry);
    }
    by_first_made_ = true;
  }
  return by_first_[Folded(first)];
}

void DirListing::Put(const DirEntry& entry) {
  auto [at, added] = entries_.insert_or_assign(entry.name, entry);
  // A replaced entry keeps its map node, so the pointers in both indexes stay good.
  if (!added) return;
  by_first_made_ = false;
  // The index must view the map's own key, as the caller's entry may not last.
  const std::string* name = &at->first;
  by_folded_name_[*name].push_back(name);
}

void DirListing::Erase(const std::string& name) {
  auto at = entries_.find(name);
  if (at == entries_.end()) return;
  by_first_made_ = false;
  auto bucket = by_folded_name_.find(name);
  std::vector<const std::string*>& spellings = bucket->second;
  spellings.erase(std::find(spellings.begin(), spellings.end(), &at->first));
  if (spellings.empty()) {
    by_folded_name_.erase(bucket);
  } else if (bucket->first.data() == at->first.data()) {
    // The key views the name that goes: it is keyed anew by one that stays.
    auto node = by_folded_name_.extract(bucket);
    // With "Ab" and "AB" held and the key viewing "Ab", erasing "Ab" makes the key view "AB"; both
    // fold alike, so the hash stays the same.
    node.key() = *node.mapped().front();
    by_folded_name_.insert(std::move(node));
  }
  // Last, because the steps above still read the name in this node.
  entries_.erase(at);
}

}  // namespace frq
