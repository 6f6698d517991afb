// ExpandWildcards: searching the file-request directories for each wildcard request.
#include "maillog/wildcards.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "context/run_step.h"
#include "filelist/dir_list.h"
#include "platform/dos_path.h"
#include "platform/run_end.h"
#include "platform/text_reader.h"

namespace frq {

// The directories of the list as an expansion read them, with the content of the list that the
// run kept then: a later session that finds the same content kept takes them from here instead
// of reading the list again. Only what the content alone decides is kept, so that it can never
// be out of date; and the room of the buffers that every expansion fills.
struct KeptExpansions::Kept {
  std::shared_ptr<const std::string> content;
  std::vector<std::string> directories;
  StatusBlock shown;
  std::vector<std::string> logged;  // the first `logged_lines` are this session's; the rest
  size_t logged_lines = 0;          // are kept for their room
  std::string search_path;
  std::vector<const DirEntry*> found;
};

KeptExpansions::KeptExpansions() : kept_(std::make_unique<Kept>()) {}
KeptExpansions::~KeptExpansions() = default;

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
  SessionExpansion(RunContext& ctx, KeptExpansions::Kept& kept) : ctx_(ctx), kept_(kept) {
    kept_.shown.clear();
    kept_.logged_lines = 0;
  }

  void Notice(const std::string& mask) {
    kept_.shown.Add(StatusRow::kProgress, {"Wildcards freq found: ", mask, ". Searching files..."},
                    kNoticeCover);
    if (kept_.logged_lines == kept_.logged.size()) kept_.logged.emplace_back();
    std::string& line = kept_.logged[kept_.logged_lines++];
    line.assign("Wildcards freq found: ");
    line.append(mask);
    line.append(". Searching files...");
  }

  // Searches every listed directory for `mask`, the text of requests[index]. The index, not a
  // reference, names the request, since appending may move the list.
  void Expand(const std::string& mask, size_t index, std::vector<std::string>& requests);

  // Writes out what was gathered, in the wildcard step when it searched (a write that fails
  // ends the run there). It is cleared however the writing ends: the exit report must not find
  // it again.
  void WriteOut() {
    if (kept_.shown.empty()) return;
    struct Cleared {
      KeptExpansions::Kept& kept;
      ~Cleared() {
        kept.shown.clear();
        kept.logged_lines = 0;
      }
    } cleared{kept_};
    std::optional<RunStep> step;
    if (searched_) step.emplace(ctx_, kWildcardsProcName);
    searched_ = false;
    ctx_.console.ShowStatuses(kept_.shown);
    ctx_.log.Lines(std::span<const std::string>(kept_.logged).first(kept_.logged_lines));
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
  KeptExpansions::Kept& kept_;
  bool searched_ = false;  // what was gathered holds a search
  std::string list_path_;  // the list, as read from the disk or from what the run keeps
  std::unique_ptr<InputFile> file_;
  std::optional<TextReader> reader_;
  const std::vector<std::string>* directories_ = nullptr;  // once the list is read
  std::vector<std::string> reading_;                       // the directories read so far
};

bool SessionExpansion::OpenList() {
  if (reader_ || directories_ != nullptr) return true;
  ResolvedPath path = ctx_.paths.Resolve(ctx_.settings.freq_dirslist);
  if (path.error == 0) {
    std::shared_ptr<const std::string> content = ctx_.cache.KeptContent(path.path);
    if (content != nullptr && content == kept_.content) {
      directories_ = &kept_.directories;
      return true;
    }
  }
  if (int error = OpenDirList(ctx_, &file_)) {
    // Written where the notice left the cursor, on the row below it. The run goes on: the
    // request only stays unexpanded, and the next one tries the list again.
    WriteOut();
    ReportUnreadableDirList(ctx_, error);
    ctx_.console.Pause(kUnreadableListPauseMs);
    return false;
  }
  list_path_ = std::move(path.path);
  // A block no larger than the list.
  const int64_t size = file_->Info().size;
  reader_.emplace(*file_, size >= 0 && static_cast<uint64_t>(size) < kListBlockSize
                              ? static_cast<size_t>(size) + 1
                              : kListBlockSize);
  return true;
}

const std::string* SessionExpansion::Directory(size_t index) {
  while (directories_ == nullptr && index >= reading_.size()) {
    std::string_view line;
    if (reader_->ReadLine(&line, std::string_view::npos)) {
      if (std::optional<std::string> directory = DirListEntry(line)) {
        reading_.push_back(std::move(*directory));
      }
      continue;
    }
    reader_.reset();
    file_.reset();
    // Read to its end, the list is kept now (unless it is too large to be): the directories
    // go with its content.
    kept_.content = ctx_.cache.KeptContent(list_path_);
    kept_.directories = std::move(reading_);
    directories_ = &kept_.directories;
  }
  const std::vector<std::string>& directories = directories_ != nullptr ? *directories_ : reading_;
  return index < directories.size() ? &directories[index] : nullptr;
}

void SessionExpansion::Search(const std::string& directory, const std::string& mask, bool* replaced,
                              size_t index, std::vector<std::string>& requests) {
  searched_ = true;
  std::string& search_path = kept_.search_path;
  search_path.assign(directory);
  search_path.append(mask);
  kept_.shown.Add(StatusRow::kDirectory, {"Processing ", search_path}, kSearchPathCover);
  ctx_.paths.SearchKept(search_path, false, &kept_.found);
  for (const DirEntry* entry : kept_.found) {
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
  KeptExpansions kept;
  ExpandWildcards(ctx, requests, kept);
}

void ExpandWildcards(RunContext& ctx, std::vector<std::string>& requests, KeptExpansions& kept) {
  // Most sessions ask for no wildcard at all: they cost one look at their requests.
  auto first = std::find_if(requests.begin(), requests.end(), IsWildcardRequest);
  if (first == requests.end()) return;
  const size_t examined = requests.size();
  SessionExpansion expansion(ctx, kept.kept());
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
