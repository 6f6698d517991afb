// ExpandWildcards: searching the file-request directories for each wildcard request.
#include "maillog/wildcards.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "context/run_step.h"
#include "filelist/dir_list.h"
#include "platform/dos_path.h"
#include "platform/run_end.h"
#include "platform/text_reader.h"

namespace frq {
namespace {

constexpr size_t kListBlockSize = 1 << 14;
constexpr int kUnreadableListPauseMs = 1500;

// The blanks behind the notice and the "Processing" line wipe out longer texts of earlier
// requests on the same rows.
constexpr int kNoticeCover = 17;
constexpr int kSearchPathCover = 33;

// The expansions of one session. Their console rows and activity-log lines come in a moment
// and are written together at the end, or before anything else is written (a report that the
// directory list cannot be opened, the end of the run). The directory list is read once, as
// the first request goes through it: the run writes nothing meanwhile, so every later request
// of the session would read the same lines.
class SessionExpansion {
 public:
  explicit SessionExpansion(RunContext& ctx) : ctx_(ctx) {}

  void Notice(const std::string& mask) {
    shown_.Add(StatusRow::kProgress, {"Wildcards freq found: ", mask, ". Searching files..."},
               kNoticeCover);
    std::string& line = logged_.emplace_back("Wildcards freq found: ");
    line.append(mask);
    line.append(". Searching files...");
  }

  // Searches every listed directory for `mask`, the text of requests[index]. The index, not a
  // reference, names the request, since appending may move the list.
  void Expand(const std::string& mask, size_t index, std::vector<std::string>& requests);

  // Writes out what was gathered, in the wildcard step when it searched (a write that fails
  // ends the run there). It is taken out first: the exit report must not find it again.
  void WriteOut() {
    if (shown_.empty()) return;
    const StatusBlock shown = std::exchange(shown_, {});
    const std::vector<std::string> logged = std::exchange(logged_, {});
    std::optional<RunStep> step;
    if (searched_) step.emplace(ctx_, kWildcardsProcName);
    searched_ = false;
    ctx_.console.ShowStatuses(shown);
    ctx_.log.Lines(logged);
  }

 private:
  // Opens the list for the first request that reads it; false (and the report) when it
  // cannot be opened.
  bool OpenList();
  // The directory of the list at `index`, read from the list when no request came so far;
  // nullptr past its end.
  const std::string* Directory(size_t index);
  void Search(const std::string& directory, const std::string& mask, bool* replaced, size_t index,
              std::vector<std::string>& requests);

  RunContext& ctx_;
  StatusBlock shown_;
  std::vector<std::string> logged_;
  bool searched_ = false;  // what was gathered holds a search
  std::unique_ptr<InputFile> file_;
  std::optional<TextReader> reader_;
  bool list_read_ = false;
  std::vector<std::string> directories_;
  std::string search_path_;
  std::vector<const DirEntry*> found_;
};

bool SessionExpansion::OpenList() {
  if (reader_ || list_read_) return true;
  if (int error = OpenDirList(ctx_, &file_)) {
    // Written where the notice left the cursor, on the row below it. The run goes on: the
    // request only stays unexpanded, and the next one tries the list again.
    WriteOut();
    ReportUnreadableDirList(ctx_, error);
    ctx_.console.Pause(kUnreadableListPauseMs);
    return false;
  }
  // A block no larger than the list.
  const int64_t size = file_->Info().size;
  reader_.emplace(*file_, size >= 0 && static_cast<uint64_t>(size) < kListBlockSize
                              ? static_cast<size_t>(size) + 1
                              : kListBlockSize);
  return true;
}

const std::string* SessionExpansion::Directory(size_t index) {
  while (index >= directories_.size() && reader_) {
    std::string_view line;
    if (!reader_->ReadLine(&line, std::string_view::npos)) {
      reader_.reset();
      file_.reset();
      list_read_ = true;
      break;
    }
    if (std::optional<std::string> directory = DirListEntry(line)) {
      directories_.push_back(std::move(*directory));
    }
  }
  return index < directories_.size() ? &directories_[index] : nullptr;
}

void SessionExpansion::Search(const std::string& directory, const std::string& mask, bool* replaced,
                              size_t index, std::vector<std::string>& requests) {
  searched_ = true;
  search_path_.assign(directory);
  search_path_.append(mask);
  shown_.Add(StatusRow::kDirectory, {"Processing ", search_path_}, kSearchPathCover);
  ctx_.paths.SearchKept(search_path_, false, &found_);
  for (const DirEntry* entry : found_) {
    // Found names are upper-cased: the delivered names they are compared with are.
    std::string* name = nullptr;
    if (*replaced) {
      name = &requests.emplace_back(entry->name);
    } else {
      name = &requests[index];
      name->assign(entry->name);
      *replaced = true;
    }
    UpperCaseInPlace(*name);
  }
}

void SessionExpansion::Expand(const std::string& mask, size_t index,
                              std::vector<std::string>& requests) {
  if (!OpenList()) return;
  bool replaced = false;
  for (size_t i = 0; const std::string* directory = Directory(i); ++i) {
    Search(*directory, mask, &replaced, index, requests);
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
  // Most sessions ask for no wildcard at all: they cost one look at their requests.
  auto first = std::find_if(requests.begin(), requests.end(), IsWildcardRequest);
  if (first == requests.end()) return;
  const size_t examined = requests.size();
  SessionExpansion expansion(ctx);
  try {
    for (size_t i = static_cast<size_t>(first - requests.begin()); i < examined; ++i) {
      if (!IsWildcardRequest(requests[i])) continue;
      const std::string mask = requests[i];  // the request itself changes at the first match
      expansion.Notice(mask);
      // A mask from the remote side that names a path is not searched at all.
      if (!IsBareName(mask)) continue;
      RunStep step(ctx, kWildcardsProcName);
      expansion.Expand(mask, i, requests);
    }
  } catch (const RunTimeError&) {
    // A failed read of the list ends the run (passed on as it came): what came before it is
    // shown and logged first, as it would have been without the gathering.
    expansion.WriteOut();
    throw;
  }
  expansion.WriteOut();
}

}  // namespace frq
