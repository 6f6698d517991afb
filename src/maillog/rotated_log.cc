// The rotated remainder, found beside the log.
#include "maillog/rotated_log.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/ascii.h"
#include "platform/atomic_file.h"
#include "platform/dos_path.h"

namespace frq {
namespace {

// The endings of the compressors that logrotate may use.
constexpr std::string_view kCompressed[] = {".GZ",  ".BZ2",  ".XZ", ".ZST", ".LZ",
                                            ".LZ4", ".LZMA", ".Z",  ".ZIP", ".7Z"};

bool IsCompressed(std::string_view name) {
  const std::string upper = UpperCase(name);
  return std::any_of(std::begin(kCompressed), std::end(kCompressed),
                     [&upper](std::string_view end) { return upper.ends_with(end); });
}

// The names beside the log, in the order of their names, that may be its remainder: longer than
// the log's own name and beginning with it, and not compressed.
std::vector<std::string> Candidates(RunContext& ctx, const std::string& directory,
                                    std::string_view log_name) {
  std::vector<DirEntry> entries;
  std::vector<std::string> names;
  if (ctx.platform.ListDirectory(directory, false, &entries) != 0) return names;
  for (const DirEntry& entry : entries) {
    const std::string_view name = entry.name;
    if (!entry.is_directory && name.size() > log_name.size() &&
        EqualsIgnoringCase(name.substr(0, log_name.size()), log_name) && !IsCompressed(name)) {
      names.push_back(entry.name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The regular file `path`, open, when it fits `hint`.
std::unique_ptr<InputFile> OpenFitting(RunContext& ctx, const std::string& path,
                                       const ResumeHint& hint, bool same_file) {
  FileInfo info;
  std::unique_ptr<InputFile> file;
  // Only a regular file is opened: a FIFO would hold the run.
  if (ctx.platform.Stat(path, &info) != 0 || !info.is_regular ||
      (same_file && (info.device != hint.device || info.inode != hint.inode)) ||
      ctx.platform.OpenRead(path, &file) != 0 || !HintFits(hint, *file, same_file)) {
    return nullptr;
  }
  return file;
}

}  // namespace

std::optional<RotatedRemainder> FindRotatedRemainder(RunContext& ctx, const std::string& setting,
                                                     const std::string& log_path,
                                                     const ResumeHint& hint) {
  const std::string directory = DirectoryOf(log_path);
  const size_t slash = log_path.find_last_of('/');
  const std::string log_name = slash == std::string::npos ? log_path : log_path.substr(slash + 1);
  const std::vector<std::string> names = Candidates(ctx, directory, log_name);
  // The file the log was moved to is the very file the hint was made for.
  for (bool same_file : {true, false}) {
    for (const std::string& name : names) {
      std::unique_ptr<InputFile> file = OpenFitting(ctx, directory + "/" + name, hint, same_file);
      if (file)
        return RotatedRemainder{setting + UpperCase(name.substr(log_name.size())), std::move(file)};
    }
  }
  return std::nullopt;
}

}  // namespace frq
