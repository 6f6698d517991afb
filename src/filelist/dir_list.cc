// DirListEntry: one line of the file-request directory list.
#include "filelist/dir_list.h"

#include <algorithm>

#include "context/path_problem.h"
#include "platform/dos_path.h"

namespace frq {

std::string_view DirListWord(std::string_view line) {
  // A sysop indents or aligns the list with blanks or tabs: they are passed over, and one ends
  // the directory name, since what follows is a remark.
  constexpr std::string_view kGaps = " \t";
  line.remove_prefix(std::min(line.find_first_not_of(kGaps), line.size()));
  if (line.empty() || line[0] == ';') return {};
  return line.substr(0, line.find_first_of(kGaps));
}

std::optional<std::string> DirListEntry(std::string_view line) {
  std::string directory(DirListWord(line));
  if (directory.empty()) return std::nullopt;
  if (!IsPathSeparator(directory.back())) {
    // A Linux path written with slashes only gets a slash; every other name a backslash.
    bool slashes_only =
        directory.find('/') != std::string::npos && directory.find('\\') == std::string::npos;
    directory += slashes_only ? '/' : '\\';
  }
  return directory;
}

int OpenDirList(RunContext& ctx, std::unique_ptr<InputFile>* file, bool look_now) {
  ResolvedPath path = ctx.paths.Resolve(ctx.settings.freq_dirslist);
  if (path.error != 0) return path.error;
  return ctx.cache.OpenReadKept(
      path.path, file,
      look_now ? CachingPlatform::Look::kAlways : CachingPlatform::Look::kAfterChange);
}

void ReportUnreadableDirList(RunContext& ctx, int error) {
  const std::string& setting = ctx.settings.freq_dirslist;
  ReportFailure(ctx, "Cannot open frequable directories list: " + setting,
                "Cannot open " + setting);
  ReportPathProblem(ctx, error, setting, PathKind::kFile, SettingPlace("FREQDIRSLIST"));
}

}  // namespace frq
