// DirListEntry: one line of the file-request directory list.
#include "filelist/dir_list.h"

#include "platform/dos_path.h"

namespace frq {

std::optional<std::string> DirListEntry(std::string_view line) {
  if (line.empty() || line[0] == ';') return std::nullopt;
  std::string directory(line.substr(0, line.find(' ')));
  if (directory.empty()) return std::nullopt;
  if (!IsPathSeparator(directory.back())) {
    // A Linux path written with slashes only gets a slash; every other name a backslash.
    bool slashes_only = directory.find('/') != std::string::npos &&
                        directory.find('\\') == std::string::npos;
    directory += slashes_only ? '/' : '\\';
  }
  return directory;
}

}  // namespace frq
