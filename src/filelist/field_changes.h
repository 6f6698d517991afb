// The report of a dry run, and of a verbose run: the lines of a list whose counter field the
// run would change (or changed), found by reading the list as it is beside the new list the run
// made, line by line, and the files the commit would store (or stored).
#ifndef FRQTALLY_FILELIST_FIELD_CHANGES_H_
#define FRQTALLY_FILELIST_FIELD_CHANGES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "context/run_context.h"
#include "filelist/run_record.h"
#include "platform/platform.h"

namespace frq {

// One line whose counter field changes.
struct FieldChange {
  std::string name;       // the entry's name, as the line has it
  std::string old_field;  // empty when the line had no field
  std::string new_field;

  bool operator==(const FieldChange&) const = default;
};

// The change of counter field from `old_line` to `new_line`; nothing when the lines are equal
// or the new one has no field.
std::optional<FieldChange> FieldChangeOf(std::string_view old_line, std::string_view new_line,
                                         const Settings& settings);

// The report line of one change in the list `list` (as shown, FILES.BBS included): the list,
// the name and "old -> new", two blanks apart; "none" stands for a field that was not there.
std::string FieldChangeText(const std::string& list, const FieldChange& change);

// The changes from the open list `old_file` to the open new list `new_file`, in line order, as
// far as both go. A list that could not be opened (nullptr) counts as empty; a failed read ends
// the run.
std::vector<FieldChange> ListFieldChanges(InputFile* old_file, InputFile* new_file,
                                          const Settings& settings);

// A list that a dry run shows: what the commit would put in place, and the owner the list must
// have (ListPlace).
struct DryRunList {
  ListCommit commit;
  std::optional<uint32_t> owner;
};

// The changes of one list that a commit puts in place.
struct ListChanges {
  std::string list;  // as shown, FILES.BBS included
  std::vector<FieldChange> changes;
};

// The changes from FILES.BBS of `commit` as it stands to its pending list, read before the
// commit puts that in place (ListFieldChanges), both through their directory; `owner` is the
// owner the list must have (ListPlace).
ListChanges ListChangesOf(RunContext& ctx, const ListCommit& commit, std::optional<uint32_t> owner);

// The console lines of a dry run, in place of a commit of `lists` and `files`: every line whose
// counter field the commit would change, and every file it must store, with its content.
void ReportDryRun(RunContext& ctx, const std::vector<DryRunList>& lists,
                  const std::vector<StoredFile>& files);

// The console lines of a verbose run after its commit, in the dry run's form: the changes of
// the lists it put in place, `lists`, and every file it had to store of `files`.
void ReportWritten(RunContext& ctx, const std::vector<ListChanges>& lists,
                   const std::vector<StoredFile>& files);

}  // namespace frq

#endif  // FRQTALLY_FILELIST_FIELD_CHANGES_H_
