// NodeFiles: the tag of a node and the places of its records.
#include "filelist/node_files.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "config/control_file.h"
#include "filelist/content_hash.h"
#include "filelist/list_file.h"
#include "filelist/run_record.h"
#include "platform/atomic_file.h"
#include "platform/run_end.h"

namespace frq {

namespace {

// Eight hexadecimal digits of the hash of `text`.
std::string HexTag(std::string_view text) {
  uint64_t hash = HashOf(text);
  char tag[16];
  std::snprintf(tag, sizeof tag, "%08X", static_cast<unsigned>((hash ^ (hash >> 32)) & 0xFFFFFFFF));
  return tag;
}

}  // namespace

std::string NodeFiles::OwnName(const std::string& dir, const std::string& kind) const {
  return (dir == "." ? std::string() : dir + "/") + "FRQTY$!$." + tag + "." + kind;
}

std::string NodeFiles::OwnNameFor(const std::string& list, const std::string& kind) const {
  const std::string name = NameOf(list);
  return OwnName(DirectoryOf(list), name == "FILES.BBS" ? kind : HexTag(name) + "." + kind);
}

bool NodeFiles::IsOwnFile(const std::string& path) const {
  const std::string prefix = "FRQTY$!$." + tag + ".";
  const std::string name = NameOf(path);
  std::string_view kind = name;
  if (!kind.starts_with(prefix)) return false;
  kind.remove_prefix(prefix.size());
  const auto hex = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
  };
  // A list of another name than FILES.BBS has eight digits of its name before the kind.
  if (kind.size() == 12 && kind[8] == '.' && hex(kind.substr(0, 8))) kind.remove_prefix(9);
  if (kind == "BBS" || kind == "NEW" || kind == "CMT") return true;
  return kind.size() > 1 && kind[0] == 'S' &&
         kind.find_first_not_of("0123456789", 1) == std::string_view::npos;
}

NodeFiles NodeFilesFor(RunContext& ctx) {
  std::string control = ctx.paths.ResolveIn("", kControlFileName);
  if (control.empty() || control[0] != '/') {
    control = ctx.platform.CurrentDirectory() + "/" + control;
  }
  NodeFiles node;
  node.tag = HexTag(control);
  ResolvedPath info = ctx.paths.Resolve(ctx.settings.event_info_file);
  std::string base = info.error == 0 ? info.path : control;
  node.run_record = base + ".run";
  node.commit_record = base + ".commit";
  node.owed_counts = base + ".owed";
  return node;
}

void RemoveOwnedFiles(Platform& platform, const NodeFiles& node,
                      const std::vector<std::string>& owned) {
  std::vector<std::string> left;  // in a directory that cannot be opened now
  OpenedDirectory dir;
  std::string dir_path;
  bool dir_open = false;
  for (const std::string& path : owned) {
    if (!dir_open || DirectoryOf(path) != dir_path) {
      dir_path = DirectoryOf(path);
      dir_open = dir.Open(platform, dir_path) == 0;
    }
    if (dir_open) {
      platform.UnlinkAt(*dir, NameOf(path));
    } else if (std::find(left.begin(), left.end(), path) == left.end()) {
      left.push_back(path);
    }
  }
  if (left.empty()) {
    platform.Remove(node.run_record);
    return;
  }
  // The record then holds those files alone, in whole lines: the next run appends its own
  // lines and numbers its passes from 1 again, which must meet neither a line cut short nor a
  // pass of this run.
  std::string text;
  for (const std::string& path : left) text += FormatOwnedFile(path);
  try {
    AtomicFile file;
    if (file.Create(platform, node.run_record, node.OwnName(DirectoryOf(node.run_record), "CMT"),
                    kDefaultFileMode) == 0) {
      file.writer().Write(text);
      file.Commit();
    }
  } catch (const RunTimeError&) {
    // The record stays as it was; the next run that finds it tries again.
  }
}

}  // namespace frq
