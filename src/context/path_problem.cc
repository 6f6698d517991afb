// PathProblem and FailOnPath: what is wrong with a path, said in the sysop's terms.
#include "context/path_problem.h"

#include "platform/run_end.h"

namespace frq {
namespace {

// The console line is covered up to this column, so that a longer text on its row goes.
constexpr int kCoverTo = 79;

// Names the drive at fault, which need not be the one written in `path`: with D: mapped to E:\FIDO
// and E: unmapped, the line asks for a DRIVE E: entry. Callers pass a path that begins with a
// drive letter, since `path[0]` is read unchecked.
std::string DriveProblem(const PathResolver& paths, std::string_view path) {
  std::optional<char> letter = paths.UnmappedDrive(path);
  if (!letter) {
    // No unmapped letter means the mappings form a loop. Clearing bit 0x20 puts an ASCII letter in
    // upper case, so "f:\FILES" is reported as F:.
    std::string drive = std::string(1, static_cast<char>(path[0] & ~0x20)) + ":";
    return "Drive " + drive + " leads back to itself: its DRIVE lines in FRQTALLY.CTL go round";
  }
  std::string drive = std::string(1, *letter) + ":";
  return "Drive " + drive + " is not mapped: add a line \"DRIVE " + drive +
         " <dir>\" to FRQTALLY.CTL";
}

// The Linux path that `path` came to, from `current_dir` when it is relative.
std::string TriedPath(const PathResolver& paths, std::string_view current_dir,
                      std::string_view path) {
  const ResolvedPath resolved = paths.Resolve(path);
  // A view into `resolved`, so each return copies it into a string of its own.
  std::string_view tried = resolved.path;
  while (tried.starts_with("./")) tried.remove_prefix(2);
  if (tried.starts_with('/')) return std::string(tried);
  std::string dir(current_dir);
  // The path names the current directory itself: "." gives "/srv/fido", with no "/." at its end.
  if (tried.empty() || tried == ".") return dir;
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir + std::string(tried);
}

}  // namespace

std::string PathProblem(const PathResolver& paths, std::string_view current_dir, int error,
                        std::string_view path, PathKind kind, std::string_view where) {
  std::string what;
  switch (error) {
    case kErrorFileNotFound:
      what = kind == PathKind::kDirectory ? "Directory not found" : "File not found";
      break;
    case kErrorPathNotFound:
      what = kind == PathKind::kDirectory ? "Directory not found" : "Path not found";
      break;
    case kErrorAccessDenied:
      what = "Access denied";
      break;
    case kErrorWriteProtected:
      what = "Read-only file system";
      break;
    case kErrorInvalidDrive:
      // Returns early because a drive without a usable mapping has no Linux path to show as tried.
      return DriveProblem(paths, path);
    default:
      // The empty string tells ReportPathProblem to write nothing.
      return "";
  }
  return what + ": " + std::string(path) + " (" + std::string(where) + "; tried " +
         TriedPath(paths, current_dir, path) + ")";
}

void ReportPathProblem(RunContext& ctx, int error, std::string_view path, PathKind kind,
                       std::string_view where) {
  std::string text =
      PathProblem(ctx.paths, ctx.platform.CurrentDirectory(), error, path, kind, where);
  if (text.empty()) return;
  ctx.console.MarkFailure();
  ctx.console.WriteText(text);
  // Blanks out what is left of a longer text on the row: after a line of 30 characters, 49 columns
  // remain to cover.
  ctx.console.Cover(kCoverTo - static_cast<int>(text.size()));
  ctx.console.LineEnd();
  // Logged last, since a failed log write can itself end the run, and by then the console shows
  // the text.
  ctx.log.Line(text);
}

void FailOnPath(RunContext& ctx, int error, std::string_view path, PathKind kind,
                std::string_view where) {
  // Lets a caller pass on the result of an operation without testing it first.
  if (error == 0) return;
  ReportPathProblem(ctx, error, path, kind, where);
  // Thrown for every nonzero error, also one that PathProblem has no line for.
  throw RunTimeError{error};
}

}  // namespace frq
