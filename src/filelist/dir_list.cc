// DirListEntry: one line of the file-request directory list.
#include "filelist/dir_list.h"

#include "platform/dos_path.h"

namespace frq {

std::optional<std::string> DirListEntry(std::string_view line) {
  if (line.empty() || line[0] == ';') return std::nullopt;
  // A blank or a tab ends the directory name; what follows is a remark.
  std::string directory(line.substr(0, line.find_first_of(" \t")));
  if (directory.empty()) return std::nullopt;
  if (!IsPathSeparator(directory.back())) {
    // A Linux path written with slashes only gets a slash; every other name a backslash.
    bool slashes_only =
        directory.find('/') != std::string::npos && directory.find('\\') == std::string::npos;
    directory += slashes_only ? '/' : '\\';
  }
  return directory;
}

// The list is read from the disk once and then from memory, until the run changes a file.
bool OpenDirList(RunContext& ctx, std::unique_ptr<InputFile>* file) {
  ResolvedPath path = ctx.paths.Resolve(ctx.settings.freq_dirslist);
  return path.error == 0 && ctx.cache.OpenReadKept(path.path, file) == 0;
}

void ReportUnreadableDirList(RunContext& ctx) {
  const std::string& setting = ctx.settings.freq_dirslist;
  ReportFailure(ctx, "Cannot open frequable directories list: " + setting,
                "Cannot open " + setting);
}

}  // namespace frq
