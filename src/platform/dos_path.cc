// PathResolver: drive letters, both separators, and names found without regard to case.
#include "platform/dos_path.h"

#include "platform/run_end.h"

namespace frq {
namespace {

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

std::string Join(const std::string& base, std::string_view name) {
  if (base.empty()) return std::string(name);
  if (base.back() == '/') return base + std::string(name);
  return base + "/" + std::string(name);
}

// `mask` must be in upper case already: only the name's characters are folded.
bool MatchFrom(std::string_view mask, std::string_view name) {
  size_t m = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    // A star is a wildcard even where the name holds a star of its own.
    if (m < mask.size() && mask[m] == '*') {
      star = m++;
      resume = n;
    } else if (m < mask.size() && (mask[m] == '?' || mask[m] == AsciiUpper(name[n]))) {
      ++m, ++n;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

// A mask made ready once for the names of a whole search: upper-cased, and whether it ends in
// ".*" looked at once.
class FoldedMask {
 public:
  explicit FoldedMask(std::string_view mask) {
    if (mask.size() <= sizeof small_) {
      for (size_t i = 0; i < mask.size(); ++i) small_[i] = AsciiUpper(mask[i]);
      mask_ = std::string_view(small_, mask.size());
    } else {
      large_.assign(mask);
      for (char& c : large_) c = AsciiUpper(c);
      mask_ = large_;
    }
    ends_in_dot_star_ = mask_.size() >= 2 && mask_.substr(mask_.size() - 2) == ".*";
  }

  bool Matches(std::string_view name) const {
    if (MatchFrom(mask_, name)) return true;
    return ends_in_dot_star_ && name.find('.') == std::string_view::npos &&
           MatchFrom(mask_.substr(0, mask_.size() - 2), name);
  }

 private:
  char small_[64];
  std::string large_;
  std::string_view mask_;
  bool ends_in_dot_star_ = false;
};

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

bool MatchesMask(std::string_view mask, std::string_view name) {
  return FoldedMask(mask).Matches(name);
}

PathResolver::PathResolver(CachingPlatform& platform, const std::map<char, std::string>& drives)
    : platform_(platform), drives_(drives) {}

std::string PathResolver::Step(const std::string& base, std::string_view name, bool* found) const {
  std::string exact = Join(base, name);
  if (name == "." || name == "..") return exact;
  const std::string dir = base.empty() ? "." : base;
  // A directory whose listing is kept is searched in memory. Otherwise a name spelled as on
  // the disk costs one look, and only another spelling makes the directory be listed.
  const DirListing* listing = platform_.Kept(dir);
  if (listing == nullptr) {
    FileInfo info;
    if (platform_.Stat(exact, &info) == 0 || !platform_.ReadLink(exact).empty()) return exact;
    if (platform_.List(dir, false, &listing) != 0) {
      *found = false;
      return exact;
    }
  }
  const std::string* on_disk = listing->Find(name);
  if (on_disk == nullptr) {
    *found = false;
    return exact;
  }
  return Join(base, *on_disk);
}

void PathResolver::CheckResolved() const {
  if (resolved_at_ == platform_.name_changes() && resolved_drives_ == drives_) return;
  resolved_.clear();
  resolved_at_ = platform_.name_changes();
  resolved_drives_ = drives_;
}

ResolvedPath PathResolver::Resolve(std::string_view dos_path) const {
  return ResolveKept(dos_path);
}

const ResolvedPath& PathResolver::ResolveKept(std::string_view dos_path) const {
  CheckResolved();
  auto known = resolved_.find(dos_path);
  if (known != resolved_.end()) return known->second;
  ResolvedPath path = Resolve(dos_path, 0);
  // Working the path out may have listed directories, but changes no name.
  return resolved_.emplace(std::string(dos_path), std::move(path)).first->second;
}

ResolvedPath PathResolver::Resolve(std::string_view dos_path, size_t drives_passed) const {
  std::string base;
  std::string_view rest = dos_path;
  if (HasDrive(dos_path)) {
    auto drive = drives_.find(AsciiUpper(dos_path[0]));
    // A chain of drives longer than the map leads back to itself and names no directory.
    if (drive == drives_.end() || drives_passed >= drives_.size()) {
      return ResolvedPath{"", kErrorInvalidDrive};
    }
    // A drive's directory is itself resolved like any path, through the map too.
    ResolvedPath root = Resolve(drive->second, drives_passed + 1);
    if (root.error != 0) return root;
    base = root.path.empty() ? "/" : root.path;
    rest.remove_prefix(2);
  } else if (!rest.empty() && IsPathSeparator(rest[0])) {
    base = "/";
  }
  bool found = true;
  while (!rest.empty()) {
    size_t cut = 0;
    while (cut < rest.size() && !IsPathSeparator(rest[cut])) ++cut;
    std::string_view name = rest.substr(0, cut);
    rest.remove_prefix(cut < rest.size() ? cut + 1 : cut);
    if (name.empty()) continue;
    base = found ? Step(base, name, &found) : Join(base, name);
  }
  return ResolvedPath{base, 0};
}

std::optional<char> PathResolver::UnmappedDrive(std::string_view dos_path) const {
  for (size_t passed = 0; HasDrive(dos_path) && passed <= drives_.size(); ++passed) {
    auto drive = drives_.find(AsciiUpper(dos_path[0]));
    if (drive == drives_.end()) return AsciiUpper(dos_path[0]);
    dos_path = drive->second;
  }
  return std::nullopt;
}

std::string PathResolver::ResolveIn(const std::string& linux_dir, std::string_view name) const {
  bool found = true;
  return Step(linux_dir, name, &found);
}

std::vector<DirEntry> PathResolver::Search(std::string_view dos_search_path,
                                           bool with_details) const {
  std::vector<const DirEntry*> kept;
  SearchKept(dos_search_path, with_details, &kept);
  std::vector<DirEntry> found;
  found.reserve(kept.size());
  for (const DirEntry* entry : kept) found.push_back(*entry);
  return found;
}

void PathResolver::SearchKept(std::string_view dos_search_path, bool with_details,
                              std::vector<const DirEntry*>* found) const {
  found->clear();
  size_t cut = dos_search_path.size();
  while (cut > 0 && !IsPathSeparator(dos_search_path[cut - 1]) &&
         !(cut == 2 && HasDrive(dos_search_path))) {
    --cut;
  }
  std::string_view mask = dos_search_path.substr(cut);
  if (mask.empty()) return;
  std::string_view dir_part = dos_search_path.substr(0, cut);
  static const ResolvedPath kCurrent{".", 0};
  const ResolvedPath& dir = dir_part.empty() ? kCurrent : ResolveKept(dir_part);
  const DirListing* listing = nullptr;
  if (dir.error != 0 ||
      platform_.List(dir.path.empty() ? kCurrent.path : dir.path, with_details, &listing) != 0) {
    return;
  }
  // The listing holds the entries in the order of a search. A mask that begins with a plain
  // character matches only names that begin with it, and so does the mask without its ".*"
  // ending that MatchesMask also tries.
  const FoldedMask folded(mask);
  if (mask[0] != '*' && mask[0] != '?') {
    for (const DirEntry* entry : listing->StartingWith(mask[0])) {
      if (folded.Matches(entry->name)) found->push_back(entry);
    }
    return;
  }
  for (const auto& [name, entry] : listing->entries()) {
    if (folded.Matches(name)) found->push_back(&entry);
  }
}

}  // namespace frq
