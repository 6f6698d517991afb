// The small files a commit stores: where each goes, its new file written beside it, and the
// rename.
#include "filelist/stored_file.h"

#include "context/run_step.h"
#include "platform/run_end.h"

namespace frq {

std::string StoreTemp(const NodeFiles& node, const std::string& target, size_t index) {
  std::string kind = std::to_string(index);
  kind.insert(kind.begin(), 'S');
  return node.OwnName(DirectoryOf(target), kind);
}

std::string RequiredTarget(RunContext& ctx, const StoredFile& file) {
  std::optional<std::string> target = ReplaceableTarget(ctx.platform, file.path);
  if (!target) throw RunTimeError{kErrorAccessDenied};
  return *target;
}

std::unique_ptr<AtomicFile> PrepareStored(RunContext& ctx, const std::string& target,
                                          const std::string& temp, const StoredFile& file) {
  FileInfo old;
  bool exists = ctx.platform.Stat(target, &old) == 0;
  auto prepared = std::make_unique<AtomicFile>();
  ThrowIfError(prepared->Create(ctx.platform, target, temp, exists ? old.mode : kDefaultFileMode,
                                exists ? &old : nullptr));
  prepared->writer().Write(file.content);
  prepared->Prepare();
  return prepared;
}

void StoreFile(RunContext& ctx, const NodeFiles& node, const StoredFile& file, size_t index,
               AtomicFile* prepared) {
  RunStep step(ctx, file.proc_name);
  switch (file.kind) {
    case StoredFile::kOptional:
      // Such a file only saves time: one that cannot be written is removed, and nothing waits
      // for it to reach the disk.
      try {
        AtomicFile optional;
        optional.set_durable(false);
        ThrowIfError(optional.Create(ctx.platform, file.path, StoreTemp(node, file.path, index),
                                     kDefaultFileMode));
        optional.writer().Write(file.content);
        optional.Commit();
      } catch (const RunTimeError&) {
        ctx.platform.Remove(file.path);
      }
      return;
    case StoredFile::kRequired:
      if (prepared != nullptr) {
        prepared->Commit();
        return;
      }
      std::string target = RequiredTarget(ctx, file);
      PrepareStored(ctx, target, StoreTemp(node, target, index), file)->Commit();
      return;
  }
}

}  // namespace frq
