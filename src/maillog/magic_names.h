// Magic names: the operator's list (the file MagicNamesList names) of request names that stand
// for real files, either a fixed path or the newest, oldest, smallest or biggest entry of a file
// mask. ResolveMagicNames turns the requests of a session that are magic names into the names
// of the files they stand for, so that the deliveries of those files are counted.
//
// A line of the list is a magic name and then either a path or a keyword in parentheses and a
// mask; words after those are a remark. Lines that begin with ";" are comments.
#ifndef FRQTALLY_MAILLOG_MAGIC_NAMES_H_
#define FRQTALLY_MAILLOG_MAGIC_NAMES_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/run_context.h"
#include "platform/dos_path.h"
#include "platform/platform.h"

namespace frq {

// The four ways of picking one entry out of the entries a mask finds.
enum class Selection { kNewest, kOldest, kSmallest, kBiggest };

// The words of a list line, upper-cased: runs of characters other than the blank and the tab,
// which both separate words.
std::vector<std::string> MagicLineWords(std::string_view line);

// The file-name part of a magic name's path: what follows its last "\", "/" or ":", whole (no
// 8.3 cut); the whole path when it has none of them, and an empty text when it ends in one.
std::string FileNamePart(std::string_view path);

// The selection a keyword word stands for: "(NEWEST)", "(OLDEST)", "(SMALLEST)" or
// "(BIGGEST)", compared as they are (the words come upper-cased). Nothing for any other word.
std::optional<Selection> SelectionKeyword(std::string_view word);

// The entry that `selection` picks out of `entries`, taken in their order: the latest or
// earliest modification time, the smallest or biggest size. A later entry replaces the one in
// hand only when it is strictly better, so of equal entries the first one wins. Only regular
// files compete: subdirectories, "." and ".." and other kinds of entries are passed over.
// Returns nullptr when `entries` holds no regular file.
const DirEntry* SelectEntry(Selection selection, const std::vector<DirEntry>& entries);

// What a request for the magic name words[0] becomes under the rest of its line's words: the
// file-name part of a path (not looked up on disk), or the upper-cased name of the entry that
// the keyword selects among the entries that `paths` finds for the mask. An empty text when the
// line has no second word, the keyword is unknown, or the mask finds no regular file.
std::string ResolveMagicName(const PathResolver& paths, const std::vector<std::string>& words);

// Rewrites every request (the session's upper-cased request names) that equals a magic name of
// the list, line by line in the order of the file, so that a result which equals the magic name
// of a later line is resolved again. Never adds or removes a request. Does nothing when the
// MagicNamesList setting is empty. When the list cannot be opened, the requests stay as they
// are: a console line at the cursor, a pause of 1200 ms and an activity-log line report it, and
// the run goes on. A failed read of the opened list ends the run with a run-time error.
void ResolveMagicNames(RunContext& ctx, std::vector<std::string>& requests);

}  // namespace frq

#endif  // FRQTALLY_MAILLOG_MAGIC_NAMES_H_
