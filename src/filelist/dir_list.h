// The file-request directory list (the file FreqDirslist names): one directory per line, its
// first word; comments begin with ";". Blanks and tabs before a directory are passed over.
// UpdateFilesBBS walks it, and the wildcard expansion searches its directories.
#ifndef FRQTALLY_FILELIST_DIR_LIST_H_
#define FRQTALLY_FILELIST_DIR_LIST_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "context/run_context.h"
#include "platform/platform.h"

namespace frq {

// The directory of a line of the list (the line without its line end) as it is written: its
// first word, after any blanks and tabs, up to the next blank or tab. Empty for a line that
// holds nothing else, and for a comment (its first word begins with ";").
std::string_view DirListWord(std::string_view line);

// The directory that a line of the list names, DirListWord with exactly one final separator:
// C:\FILES and C:\FILES\ both give C:\FILES\, /srv/files gives /srv/files/. Nothing for a line
// without a directory. The line is examined whole: a path is never cut, since a cut one could
// name a parent directory.
std::optional<std::string> DirListEntry(std::string_view line);

// Opens the list the settings name; returns the error number when it cannot, else 0. It is read
// from the disk once and then from memory while it is the same file, as large and as old as it
// was (another program may change it during a run): it is looked at after each change the run
// makes, or, with `look_now`, at once.
int OpenDirList(RunContext& ctx, std::unique_ptr<InputFile>* file, bool look_now = false);

// Reports that the list cannot be opened, for error `error`, with the line that names the path.
void ReportUnreadableDirList(RunContext& ctx, int error);

}  // namespace frq

#endif  // FRQTALLY_FILELIST_DIR_LIST_H_
