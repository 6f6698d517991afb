// DOS paths on Linux. The program's settings and lists name files the DOS way (drive letters,
// backslashes, names in any letter case); PathResolver turns such a name into a Linux path:
// "\" and "/" both separate components, a drive letter stands for the directory its DRIVE
// setting gives, and each component is found without regard to ASCII letter case (an exact
// name wins, else the first entry in byte order that equals it ignoring case). A component
// that matches nothing keeps the spelling the program gave it, so a new file gets that name.
// Names are looked up in the listings the caching platform keeps, each directory read once per
// run, and each DOS path is worked out once until a name of the run changes.
#ifndef FRQTALLY_PLATFORM_DOS_PATH_H_
#define FRQTALLY_PLATFORM_DOS_PATH_H_

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ascii.h"
#include "platform/caching_platform.h"
#include "platform/platform.h"

namespace frq {

// Whether `a` and `b` are equal in ASCII upper case (ascii.h).
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool IsPathSeparator(char c);

// Whether `name` matches the DOS file mask: "*" any run of characters, dots included, "?" any
// one character, letters without regard to case; a mask ending in ".*" also matches a name
// without a dot.
bool MatchesMask(std::string_view mask, std::string_view name);

struct ResolvedPath {
  std::string path;  // the Linux path; empty when `error` is set
  int error = 0;     // 15 when the path names a drive letter without a mapping, or one whose
                     // DRIVE directory leads to none
};

class PathResolver {
 public:
  // `drives` maps upper-case drive letters to directories (as the settings hold them); it is
  // read at every call, so it may be filled after construction.
  PathResolver(CachingPlatform& platform, const std::map<char, std::string>& drives);

  ResolvedPath Resolve(std::string_view dos_path) const;

  // For a path that Resolve refuses with error 15: the upper-case drive letter without a
  // mapping that it leads to, through the DRIVE directories; nothing when every letter on the
  // way has one, so that they lead round in a circle.
  std::optional<char> UnmappedDrive(std::string_view dos_path) const;

  // The Linux path of `name` in the directory `linux_dir` (already resolved).
  std::string ResolveIn(const std::string& linux_dir, std::string_view name) const;

  // The entries of the directory part of `dos_search_path` whose names match its last part,
  // a mask, ordered by name in byte order with "." and ".." first; sizes and times only
  // `with_details`. Finds nothing when the directory does not exist.
  std::vector<DirEntry> Search(std::string_view dos_search_path, bool with_details = true) const;
  // The same entries without a copy: pointers into the listing that the caching platform keeps,
  // valid until its next call, put into *found (cleared first, its room kept).
  void SearchKept(std::string_view dos_search_path, bool with_details,
                  std::vector<const DirEntry*>* found) const;

 private:
  // Resolve, the path as it is kept: valid until the next call of the resolver.
  const ResolvedPath& ResolveKept(std::string_view dos_path) const;
  // Resolve after `drives_passed` drive letters of a chain of DRIVE directories.
  ResolvedPath Resolve(std::string_view dos_path, size_t drives_passed) const;
  // Appends the component `name` to `base`, found without regard to case when it exists.
  std::string Step(const std::string& base, std::string_view name, bool* found) const;
  // Forgets the paths worked out when a name of the run or a drive mapping has changed since.
  void CheckResolved() const;

  // Finding a path among strings and string views alike.
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };

  CachingPlatform& platform_;
  const std::map<char, std::string>& drives_;
  // The paths worked out so far, with the drive mappings and the count of name changes they
  // were worked out under.
  mutable std::unordered_map<std::string, ResolvedPath, TextHash, std::equal_to<>> resolved_;
  mutable std::map<char, std::string> resolved_drives_;
  mutable uint64_t resolved_at_ = 0;
};

}  // namespace frq

#endif  // FRQTALLY_PLATFORM_DOS_PATH_H_
