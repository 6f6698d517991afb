// The file-request directory list (the file FreqDirslist names): one directory per line, its
// first word; comments begin with ";". UpdateFilesBBS walks it, and the wildcard expansion
// searches its directories.
#ifndef FRQTALLY_FILELIST_DIR_LIST_H_
#define FRQTALLY_FILELIST_DIR_LIST_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "context/run_context.h"
#include "platform/platform.h"

namespace frq {

// The directory that a line of the list names (the line without its line end), with exactly
// one final separator: C:\FILES and C:\FILES\ both give C:\FILES\, /srv/files gives
// /srv/files/. The name ends at the first blank or tab. Gives nothing for an empty line, a
// comment, and a line that begins with a blank or a tab (its first word is empty). The line is
// examined whole: a path is never cut, since a cut one could name a parent directory.
std::optional<std::string> DirListEntry(std::string_view line);

// Opens the list the settings name; false when it cannot be.
bool OpenDirList(RunContext& ctx, std::unique_ptr<InputFile>* file);

// Reports that the list cannot be opened.
void ReportUnreadableDirList(RunContext& ctx);

}  // namespace frq

#endif  // FRQTALLY_FILELIST_DIR_LIST_H_
