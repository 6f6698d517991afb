// NodeFiles: the names of a node's own files. Every file the program makes in a file area or
// beside the event info file carries a tag made from the control file's path, so that two nodes
// that share a file area never meet in it; the run record and the commit record stand beside
// the event info file (run_record.h).
#ifndef FRQTALLY_FILELIST_NODE_FILES_H_
#define FRQTALLY_FILELIST_NODE_FILES_H_

#include <string>
#include <vector>

#include "context/run_context.h"

namespace frq {

// Where the sysop gives the place of the event info file, and so of the records, for the
// messages about a path that does not work.
inline constexpr char kEventInfoSetting[] = "EVENTINFOFILE in FRQTALLY.CTL";

struct NodeFiles {
  std::string tag;  // eight hexadecimal digits
  std::string run_record;
  std::string commit_record;
  std::string owed_counts;  // the counts lists could not take (owed_counts.h)
  // The program's file named `kind` in the directory `dir` (a Linux path): FRQTY$!$.<tag>.<kind>.
  std::string OwnName(const std::string& dir, const std::string& kind) const;
  // The program's file named `kind` for the list `list` (a Linux path) beside it: OwnName's, for
  // a list named FILES.BBS; for one of another name (a link's target, which may share its
  // directory with others), with eight hexadecimal digits of its name before `kind`.
  std::string OwnNameFor(const std::string& list, const std::string& kind) const;
  // Whether `path` names a file of the node's own as a run makes them (OwnName, OwnNameFor, of
  // the kinds BBS, NEW, CMT and S0 on), in whatever directory: a list reached through a link
  // has its new list beside the link's target, wherever that is.
  bool IsOwnFile(const std::string& path) const;
};

// The names for the node of the run: its control file in the current directory, its event info
// file as the settings name it (the records go beside the control file when that name cannot
// be resolved).
NodeFiles NodeFilesFor(RunContext& ctx);

// Removes the files `owned` of the node, each through its directory, and the node's run record
// unless one of them stands in a directory that cannot be opened now (renamed away, say): then
// the record is written anew with those files alone, so that a later run removes them once the
// directory is back. Never fails.
void RemoveOwnedFiles(Platform& platform, const NodeFiles& node,
                      const std::vector<std::string>& owned);

}  // namespace frq

#endif  // FRQTALLY_FILELIST_NODE_FILES_H_
