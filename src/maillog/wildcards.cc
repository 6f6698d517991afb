// ExpandWildcards: searching the file-request directories for each wildcard request.
#include "maillog/wildcards.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "context/run_step.h"
#include "filelist/dir_list.h"
#include "platform/dos_path.h"
#include "platform/text_reader.h"

namespace frq {
namespace {

constexpr size_t kListBlockSize = 1 << 14;
constexpr int kUnreadableListPauseMs = 1500;

// The blanks behind the notice and the "Processing" line wipe out longer texts of earlier
// requests on the same rows.
constexpr int kNoticeCover = 17;
constexpr int kSearchPathCover = 33;

void ShowNotice(RunContext& ctx, const std::string& mask) {
  std::string notice = "Wildcards freq found: " + mask + ". Searching files...";
  ctx.console.ShowStatus(StatusRow::kProgress, notice, kNoticeCover);
  ctx.log.Line(notice);
}

void ShowSearchPath(RunContext& ctx, const std::string& search_path) {
  ctx.console.ShowStatus(StatusRow::kDirectory, "Processing " + search_path, kSearchPathCover);
}

// Searches every listed directory for `mask`, the text of requests[index]. The index, not a
// reference, names the request, since appending may move the list.
void ExpandRequest(RunContext& ctx, const std::string& mask, size_t index,
                   std::vector<std::string>& requests) {
  std::unique_ptr<InputFile> file;
  if (int error = OpenDirList(ctx, &file)) {
    // Written where the notice left the cursor, on the row below it. The run goes on: the
    // request only stays unexpanded.
    ReportUnreadableDirList(ctx, error);
    ctx.console.Pause(kUnreadableListPauseMs);
    return;
  }
  // A block no larger than the list: every wildcard request makes a reader of its own.
  const int64_t size = file->Info().size;
  TextReader reader(*file, size >= 0 && static_cast<uint64_t>(size) < kListBlockSize
                               ? static_cast<size_t>(size) + 1
                               : kListBlockSize);
  bool replaced = false;
  std::string_view line;
  while (reader.ReadLine(&line, std::string_view::npos)) {
    std::optional<std::string> directory = DirListEntry(line);
    if (!directory) continue;
    std::string search_path = *directory + mask;
    ShowSearchPath(ctx, search_path);
    for (const DirEntry& entry : ctx.paths.Search(search_path, false)) {
      // Found names are upper-cased: the delivered names they are compared with are.
      std::string name = UpperCase(entry.name);
      if (replaced) {
        requests.push_back(std::move(name));
      } else {
        requests[index] = std::move(name);
        replaced = true;
      }
    }
  }
}

}  // namespace

// Each request is looked at once a character: a loop, not a search of the set of characters
// for every character of the request (which find_first_of makes).
bool IsWildcardRequest(std::string_view request) {
  return std::any_of(request.begin(), request.end(), [](char c) { return c == '?' || c == '*'; });
}

bool IsBareName(std::string_view request) {
  return std::none_of(request.begin(), request.end(),
                      [](char c) { return c == '\\' || c == '/' || c == ':'; }) &&
         request != "." && request != "..";
}

void ExpandWildcards(RunContext& ctx, std::vector<std::string>& requests) {
  const size_t examined = requests.size();
  for (size_t i = 0; i < examined; ++i) {
    if (!IsWildcardRequest(requests[i])) continue;
    const std::string mask = requests[i];  // the request itself changes at the first match
    ShowNotice(ctx, mask);
    // A mask from the remote side that names a path is not searched at all.
    if (!IsBareName(mask)) continue;
    RunStep step(ctx, kWildcardsProcName);
    ExpandRequest(ctx, mask, i, requests);
  }
}

}  // namespace frq
