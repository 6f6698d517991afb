// FaultInjectingPlatform: a test double that stands in front of any other platform, passes every
// call through to it and can make any file or directory call fail instead: opens, reads,
// writes, fsyncs, closes, renames, deletes and links, by path or by directory, and the queries
// (Stat, StatLink, StatAt, InfoNow, ListDirectory, ReadLink, ReadLinkAt, LockFile, LockDirectory,
// Seek, OpenDirectory) as well. It can also cut the power at any call: the disk then holds only
// what had been made durable (PowerLoss, power_loss.h). Built for the tests only.
#ifndef FRQTALLY_PLATFORM_FAULT_INJECTING_PLATFORM_H_
#define FRQTALLY_PLATFORM_FAULT_INJECTING_PLATFORM_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forwarding_platform.h"
#include "platform/power_loss.h"

namespace frq {

// The kinds of call that are counted and can be made to fail. kOpen is an open for reading or
// appending, kSync an fsync of a file or a directory, kStat a Stat, StatAt or an InfoNow, and
// kOpenDirectory the opening of a directory.
enum class FakeOp {
  kOpen,
  kCreate,
  kRead,
  kWrite,
  kRename,
  kDelete,
  kClose,
  kSync,
  kLink,
  kStat,
  kList,
  kReadLink,
  kLock,
  kSeek,
  kOpenDirectory,
};

// Whether `op` is one of the queries (a call that changes nothing and reads no file's content).
bool IsQuery(FakeOp op);

class FaultInjectingPlatform : public ForwardingPlatform {
 public:
  // Stands in front of `inner`, which must outlive it. (A pointer, so that wrapping another
  // FaultInjectingPlatform cannot be taken for a copy.)
  explicit FaultInjectingPlatform(Platform* inner) : ForwardingPlatform(*inner) {}
  FaultInjectingPlatform(const FaultInjectingPlatform&) = delete;
  FaultInjectingPlatform& operator=(const FaultInjectingPlatform&) = delete;

  // The `nth` counted call from now on (from 1, all kinds together) fails with the program's
  // error number for `err` (an errno value).
  void FailNth(int nth, int err);
  // Every call of `op` on a path that contains `path_part` fails.
  void FailOn(FakeOp op, std::string path_part, int err);
  // The power goes at the `nth` counted call from now on (from 1): the disk is put in the state
  // that a power loss of `kind` leaves there, and that call and every later one fail with EIO
  // (a file's SetOwner too), so that nothing more reaches the disk, whatever the run does then.
  // The model keeps its second names of files in `keep_dir` (PowerLoss). To be set before the
  // run changes anything.
  void PowerLossAt(int nth, PowerLossKind kind, std::string keep_dir);
  bool power_lost() const { return power_lost_; }
  // What is durable, while a power loss is set (nullptr otherwise): the files this layer opens
  // tell it of their fsyncs.
  PowerLoss* power_loss() { return power_loss_.get(); }
  int operations() const { return operations_; }
  // Called at every counted call, before it is done or made to fail, with its kind and the path
  // it works on (for a rename the new name; for a call by directory, the directory's path and
  // the name joined).
  std::function<void(FakeOp op, const std::string& path)> on_operation;

  // Counts one call and returns the error number it must fail with, or 0.
  int Injected(FakeOp op, const std::string& path);
  // `info` as the run would see it without this layer: the second name the power-loss model
  // keeps of a file is not counted among its names.
  FileInfo WithoutKeptName(FileInfo info) const;

  // IsSuperUser, CurrentDirectory and ChangeDirectory (the command line's -C is no file
  // operation of a run) pass through uncounted. Each call below counts as the kind named, on its
  // path.

  // kOpen; the file counts its reads as kRead, its InfoNow as kStat and its Seek as kSeek, on
  // the path it was opened by.
  int OpenRead(const std::string& path, std::unique_ptr<InputFile>* file) override;
  // kCreate; the file counts its writes as kWrite, its Sync as kSync and its Close as kClose.
  int Create(const std::string& path, uint32_t mode, std::unique_ptr<OutputFile>* file) override;
  // kOpen; the file counts as one made by Create.
  int OpenAppend(const std::string& path, std::unique_ptr<OutputFile>* file) override;
  // kDelete.
  int Remove(const std::string& path) override;
  // kLink, on the new name.
  int Link(const std::string& from, const std::string& to) override;
  // kStat.
  int Stat(const std::string& path, FileInfo* info) override;
  // kStat.
  int StatLink(const std::string& path, FileInfo* info) override;
  // kList.
  int ListDirectory(const std::string& path, bool with_details,
                    std::vector<DirEntry>* entries) override;
  // kReadLink; a failed one tells of no link.
  std::string ReadLink(const std::string& path) override;
  // kLock; a failed one gives no lock, and sets *busy when the failure is EWOULDBLOCK.
  std::unique_ptr<FileLock> LockFile(const std::string& path, bool wait, bool* busy) override;

  // By directory, each on the path of the name in the directory: kOpenDirectory, kStat,
  // kReadLink, kOpen (OpenReadAt and AppendAt, whose files count as above), kCreate, kRename (on
  // the new name), kDelete; and on the directory's path kSync and kLock.
  int OpenDirectory(const std::string& path, std::unique_ptr<Directory>* dir) override;
  int StatAt(Directory& dir, const std::string& name, FileInfo* info) override;
  std::string ReadLinkAt(Directory& dir, const std::string& name) override;
  int OpenReadAt(Directory& dir, const std::string& name,
                 std::unique_ptr<InputFile>* file) override;
  int CreateAt(Directory& dir, const std::string& name, uint32_t mode,
               std::unique_ptr<OutputFile>* file) override;
  int AppendAt(Directory& dir, const std::string& name, std::unique_ptr<OutputFile>* file) override;
  int RenameAt(Directory& dir, const std::string& from, const std::string& to) override;
  int LinkAt(Directory& dir, const std::string& from, const std::string& to) override;
  int UnlinkAt(Directory& dir, const std::string& name) override;
  int SyncDirectory(Directory& dir) override;
  std::unique_ptr<FileLock> LockDirectory(Directory& dir, bool wait, bool* busy) override;

 private:
  // Counts one call and returns the errno value it must fail with, or 0.
  int InjectedErrno(FakeOp op, const std::string& path);
  // Opens `path` for reading through `open`, its file counting its calls.
  int OpenForReading(const std::string& path, std::unique_ptr<InputFile>* file,
                     const std::function<int(std::unique_ptr<InputFile>*)>& open);
  // Opens `path` for writing through `open`, with what it does to the name and the file noted
  // in the power-loss model.
  int OpenForWriting(const std::string& path, std::unique_ptr<OutputFile>* file,
                     const std::function<int(std::unique_ptr<OutputFile>*)>& open);
  // A change of the names `paths` by `change`, noted in the power-loss model.
  int ChangeNames(const std::vector<std::string>& paths, const std::function<int()>& change);

  int operations_ = 0;
  int fail_nth_ = 0;
  int fail_nth_errno_ = 0;
  struct PathFault {
    FakeOp op;
    std::string path_part;
    int err;
  };
  std::vector<PathFault> path_faults_;
  int power_loss_at_ = 0;
  bool power_lost_ = false;
  std::unique_ptr<PowerLoss> power_loss_;
};

}  // namespace frq

#endif  // FRQTALLY_PLATFORM_FAULT_INJECTING_PLATFORM_H_
