// NodeFiles: the tag of a node and the places of its records.
#include "filelist/node_files.h"

#include <cstdio>

#include "config/control_file.h"
#include "filelist/content_hash.h"
#include "filelist/list_file.h"
#include "platform/atomic_file.h"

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
  bool directory_gone = false;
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
    } else {
      directory_gone = true;
    }
  }
  if (!directory_gone) platform.Remove(node.run_record);
}

}  // namespace frq
