// The file-request directory list (the file FreqDirslist names): one directory per line, its
// first word; comments begin with ";". UpdateFilesBBS walks it, and the wildcard expansion
// searches its directories.
#ifndef FRQTALLY_FILELIST_DIR_LIST_H_
#define FRQTALLY_FILELIST_DIR_LIST_H_

#include <optional>
#include <string>
#include <string_view>

namespace frq {

// The directory that a line of the list names (the line without its line end), with exactly
// one final separator: C:\FILES and C:\FILES\ both give C:\FILES\, /srv/files gives
// /srv/files/. Gives nothing for an empty line, a comment, and a line that begins with a blank
// (its first word is empty). The line is examined whole: a path is never cut, since a cut
// one could name a parent directory.
std::optional<std::string> DirListEntry(std::string_view line);

}  // namespace frq

#endif  // FRQTALLY_FILELIST_DIR_LIST_H_
