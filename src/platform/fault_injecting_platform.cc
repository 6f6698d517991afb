// FaultInjectingPlatform: every file and directory call counted, and failed where the test says;
// the power cut.
#include "platform/fault_injecting_platform.h"

#include <cerrno>

#include "platform/error_table.h"
#include "platform/posix_platform.h"

namespace frq {
namespace {

// Puts a count and a possible failure in front of file calls, then hands the ones that may go on
// to the inner platform. InjectedErrno decides on the raw errno value, and Injected turns that
// into the program's error number by way of KindOf. Opened files are wrapped so that their reads,
// writes and syncs come back to the same counter, which means the platform must outlive them.
// While a power loss is set, opens and name changes are also reported to its model, before and
// after the inner call.
FileOp KindOf(FakeOp op) {
  switch (op) {
    case FakeOp::kRead:
    // A seek fails as a read does: EIO becomes kErrorDiskRead for both.
    case FakeOp::kSeek:
      return FileOp::kRead;
    case FakeOp::kWrite:
    case FakeOp::kClose:
    case FakeOp::kSync:
      return FileOp::kWrite;
    case FakeOp::kOpen:
    case FakeOp::kCreate:
    case FakeOp::kStat:
    case FakeOp::kList:
    case FakeOp::kReadLink:
    case FakeOp::kLock:
    case FakeOp::kOpenDirectory:
      return FileOp::kOpen;
    // kRename, kDelete and kLink end here.
    default:
      return FileOp::kOther;
  }
}

// What the open file told of itself when it was opened, as the run would see it without the
// fault layer.
FileInfo InfoAtOpen(const FaultInjectingPlatform& faults, FileInfo info) {
  return faults.WithoutKeptName(info);
}

class FaultyInputFile : public InputFile {
 public:
  FaultyInputFile(FaultInjectingPlatform& faults, std::string path,
                  std::unique_ptr<InputFile> inner)
      : faults_(faults),
        path_(std::move(path)),
        inner_(std::move(inner)),
        info_(InfoAtOpen(faults, inner_->Info())) {}
  long Read(char* buffer, size_t size, int* error) override {
    // The assignment also clears *error when nothing is injected. A failed read returns -1 before
    // the inner file is touched, so its position does not move.
    if ((*error = faults_.Injected(FakeOp::kRead, path_)) != 0) return -1;
    return inner_->Read(buffer, size, error);
  }
  // The answer from the time of opening, uncounted; InfoNow asks the inner file again and counts
  // as kStat.
  FileInfo Info() const override { return info_; }
  int InfoNow(FileInfo* info) override {
    if (int error = faults_.Injected(FakeOp::kStat, path_)) return error;
    int error = inner_->InfoNow(info);
    if (error == 0) *info = faults_.WithoutKeptName(*info);
    return error;
  }
  int Seek(uint64_t offset) override {
    if (int error = faults_.Injected(FakeOp::kSeek, path_)) return error;
    return inner_->Seek(offset);
  }

 private:
  FaultInjectingPlatform& faults_;
  std::string path_;
  std::unique_ptr<InputFile> inner_;
  // Must stay declared after inner_: members are initialised in this order, and the constructor
  // reads inner_->Info() for it once the parameter has been moved from.
  FileInfo info_;
};

class FaultyOutputFile : public OutputFile {
 public:
  FaultyOutputFile(FaultInjectingPlatform& faults, std::string path,
                   std::unique_ptr<OutputFile> inner, const FileInfo& info, PowerLoss::FileId id)
      : faults_(faults), path_(std::move(path)), inner_(std::move(inner)), info_(info), id_(id) {}
  // An injected failure writes nothing at all, not a part of the data.
  int Write(std::string_view data) override {
    int error = faults_.Injected(FakeOp::kWrite, path_);
    return error != 0 ? error : inner_->Write(data);
  }
  int Sync() override {
    int error = faults_.Injected(FakeOp::kSync, path_);
    if (error == 0) error = inner_->Sync();
    // The model hears of the sync only when neither the fault layer nor the inner file failed. If
    // the power goes at this very call, the error is already set and the data does not count as
    // durable.
    if (error == 0 && faults_.power_loss() != nullptr) faults_.power_loss()->Synced(id_);
    return error;
  }
  int Close() override {
    // The descriptor goes all the same, as a failed close(2) leaves it closed.
    int error = faults_.Injected(FakeOp::kClose, path_);
    int inner_error = inner_->Close();
    // The injected error goes first, so that a test gets the number it asked for even if the inner
    // close fails too.
    return error != 0 ? error : inner_error;
  }
  // No FakeOp stands for a change of owner, so it is not counted and the power cut has to be
  // looked up here. kErrorDiskWrite is what EIO becomes for a write.
  int SetOwner(uint32_t owner, uint32_t group) override {
    return faults_.power_lost() ? kErrorDiskWrite : inner_->SetOwner(owner, group);
  }
  FileInfo Info() const override { return info_; }

 private:
  FaultInjectingPlatform& faults_;
  std::string path_;
  std::unique_ptr<OutputFile> inner_;
  FileInfo info_;
  // Given by the model only if a power loss was set when the file was opened; Sync uses it only
  // when there is a model.
  PowerLoss::FileId id_;
};

}  // namespace

// kOpen is not among them, since it covers opening for appending as well as for reading.
bool IsQuery(FakeOp op) {
  return op == FakeOp::kStat || op == FakeOp::kList || op == FakeOp::kReadLink ||
         op == FakeOp::kLock || op == FakeOp::kSeek || op == FakeOp::kOpenDirectory;
}

// Stored as an absolute count: after 1 call, FailNth(2, ...) sets 3. The counter only rises, so
// the failure comes once, and a second FailNth replaces the first.
void FaultInjectingPlatform::FailNth(int nth, int err) {
  fail_nth_ = operations_ + nth;
  fail_nth_errno_ = err;
}

// Faults add up and stay for good. An empty `path_part` is found in every path.
void FaultInjectingPlatform::FailOn(FakeOp op, std::string path_part, int err) {
  path_faults_.push_back(PathFault{op, std::move(path_part), err});
}

void FaultInjectingPlatform::PowerLossAt(int nth, PowerLossKind kind, std::string keep_dir) {
  power_loss_at_ = operations_ + nth;
  // The model gets the inner platform, not this one, so what it does there is neither counted nor
  // made to fail.
  power_loss_ = std::make_unique<PowerLoss>(inner(), kind, std::move(keep_dir));
}

// The order of the checks is the order of precedence: power loss, then the nth call, then the path
// faults.
int FaultInjectingPlatform::InjectedErrno(FakeOp op, const std::string& path) {
  ++operations_;
  // Runs after the count and before the checks, so operations() already includes this call, and a
  // FailOn made in the hook applies to it.
  if (on_operation) on_operation(op, path);
  // Since the counter is at least 1 here, the initial 0 never matches, and a match means that
  // PowerLossAt has made the model. The flag keeps Cut from running twice.
  if (operations_ == power_loss_at_ && !power_lost_) {
    power_loss_->Cut();
    power_lost_ = true;
  }
  if (power_lost_) return EIO;
  if (operations_ == fail_nth_) return fail_nth_errno_;
  // The first fault added that fits wins over later ones.
  for (const PathFault& fault : path_faults_) {
    if (fault.op == op && path.find(fault.path_part) != std::string::npos) return fault.err;
  }
  return 0;
}

FileInfo FaultInjectingPlatform::WithoutKeptName(FileInfo info) const {
  // A file with one name of its own and one kept by the model has 2 links on disk and is reported
  // with 1. The test for more than 1 keeps the count from falling to 0.
  if (power_loss_ != nullptr && info.links > 1 && power_loss_->Keeps(info)) --info.links;
  return info;
}

int FaultInjectingPlatform::Injected(FakeOp op, const std::string& path) {
  int err = InjectedErrno(op, path);
  return err != 0 ? ErrorFromErrno(err, KindOf(op)) : 0;
}

// Counts the open, then leaves the opening itself to `open`. On any failure *file is left
// untouched.
int FaultInjectingPlatform::OpenForReading(
    const std::string& path, std::unique_ptr<InputFile>* file,
    const std::function<int(std::unique_ptr<InputFile>*)>& open) {
  if (int error = Injected(FakeOp::kOpen, path)) return error;
  std::unique_ptr<InputFile> inner;
  if (int error = open(&inner)) return error;
  *file = std::make_unique<FaultyInputFile>(*this, path, std::move(inner));
  return 0;
}

int FaultInjectingPlatform::OpenRead(const std::string& path, std::unique_ptr<InputFile>* file) {
  return OpenForReading(path, file, [&](std::unique_ptr<InputFile>* inner) {
    // The qualified name calls the base directly; a plain OpenRead would come back to this
    // override, count again and never end.
    return ForwardingPlatform::OpenRead(path, inner);
  });
}

// Does no counting: the callers do it first, because Create counts as kCreate and OpenAppend as
// kOpen.
int FaultInjectingPlatform::OpenForWriting(
    const std::string& path, std::unique_ptr<OutputFile>* file,
    const std::function<int(std::unique_ptr<OutputFile>*)>& open) {
  // Has to be asked before the open, which may make the file; afterwards a new name could not be
  // told from an old one.
  bool existed = power_loss_ != nullptr && power_loss_->Changing(path);
  if (power_loss_ != nullptr) power_loss_->Opening(path);
  std::unique_ptr<OutputFile> inner;
  // After a failed open the model hears neither Changed nor Opened.
  if (int error = open(&inner)) return error;
  // Before the model keeps a file it has just made: the open did not see that name.
  const FileInfo info = InfoAtOpen(*this, inner->Info());
  PowerLoss::FileId id;
  if (power_loss_ != nullptr) {
    // Opening a file that was already there changes no name, so only a new one is reported.
    if (!existed) power_loss_->Changed({path});
    id = power_loss_->Opened(path);
  }
  *file = std::make_unique<FaultyOutputFile>(*this, path, std::move(inner), info, id);
  return 0;
}

// The model is told of the names while they still stand as before, and of the change only once it
// has succeeded.
int FaultInjectingPlatform::ChangeNames(const std::vector<std::string>& paths,
                                        const std::function<int()>& change) {
  if (power_loss_ != nullptr) {
    for (const std::string& path : paths) power_loss_->Changing(path);
  }
  int error = change();
  if (error == 0 && power_loss_ != nullptr) power_loss_->Changed(paths);
  return error;
}

int FaultInjectingPlatform::Create(const std::string& path, uint32_t mode,
                                   std::unique_ptr<OutputFile>* file) {
  if (int error = Injected(FakeOp::kCreate, path)) return error;
  return OpenForWriting(path, file, [&](std::unique_ptr<OutputFile>* inner) {
    return ForwardingPlatform::Create(path, mode, inner);
  });
}

int FaultInjectingPlatform::OpenAppend(const std::string& path, std::unique_ptr<OutputFile>* file) {
  if (int error = Injected(FakeOp::kOpen, path)) return error;
  return OpenForWriting(path, file, [&](std::unique_ptr<OutputFile>* inner) {
    return ForwardingPlatform::OpenAppend(path, inner);
  });
}

int FaultInjectingPlatform::Remove(const std::string& path) {
  if (int error = Injected(FakeOp::kDelete, path)) return error;
  return ChangeNames({path}, [&] { return ForwardingPlatform::Remove(path); });
}

int FaultInjectingPlatform::Link(const std::string& from, const std::string& to) {
  if (int error = Injected(FakeOp::kLink, to)) return error;
  // Only the new name is noted, as `from` stays what it was.
  return ChangeNames({to}, [&] { return ForwardingPlatform::Link(from, to); });
}

int FaultInjectingPlatform::Stat(const std::string& path, FileInfo* info) {
  if (int error = Injected(FakeOp::kStat, path)) return error;
  int error = ForwardingPlatform::Stat(path, info);
  if (error == 0) *info = WithoutKeptName(*info);
  return error;
}

int FaultInjectingPlatform::StatLink(const std::string& path, FileInfo* info) {
  if (int error = Injected(FakeOp::kStat, path)) return error;
  int error = ForwardingPlatform::StatLink(path, info);
  if (error == 0) *info = WithoutKeptName(*info);
  return error;
}

int FaultInjectingPlatform::ListDirectory(const std::string& path, bool with_details,
                                          std::vector<DirEntry>* entries) {
  if (int error = Injected(FakeOp::kList, path)) return error;
  return ForwardingPlatform::ListDirectory(path, with_details, entries);
}

std::string FaultInjectingPlatform::ReadLink(const std::string& path) {
  // There is no way to return a number here, so the failure looks like a name that is no link.
  if (Injected(FakeOp::kReadLink, path) != 0) return std::string();
  return ForwardingPlatform::ReadLink(path);
}

std::unique_ptr<FileLock> FaultInjectingPlatform::LockFile(const std::string& path, bool wait,
                                                           bool* busy) {
  // Takes the raw errno value, because EWOULDBLOCK must be told apart before it becomes a program
  // number. An injected one reports busy even when `wait` is true.
  if (int err = InjectedErrno(FakeOp::kLock, path)) {
    *busy = err == EWOULDBLOCK;
    return nullptr;
  }
  return ForwardingPlatform::LockFile(path, wait, busy);
}

}  // namespace frq
