// ForwardingPlatform: a platform that passes every call on to another one. A layer that stands
// in front of a platform (one that keeps what was read, one that makes calls fail) derives from
// it and overrides only the calls it changes.
#ifndef FRQTALLY_PLATFORM_FORWARDING_PLATFORM_H_
#define FRQTALLY_PLATFORM_FORWARDING_PLATFORM_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace frq {

// Hands each call unchanged to the platform it was built with and returns that platform's answer,
// adding no state beyond the reference to it. Derived layers override single calls and reach the
// wrapped platform either through the base version of a method or through inner(). Layers can be
// stacked, as long as each one is destroyed before the platform it wraps.
class ForwardingPlatform : public Platform {
 public:
  // Passes every call on to `inner`, which must outlive this platform.
  explicit ForwardingPlatform(Platform& inner) : inner_(inner) {}
  // Also stops a ForwardingPlatform from being built directly from another one: overload
  // resolution prefers the copy constructor to the one taking Platform&, so it fails to compile
  // instead of copying. To wrap one, pass it as a Platform&.
  ForwardingPlatform(const ForwardingPlatform&) = delete;
  ForwardingPlatform& operator=(const ForwardingPlatform&) = delete;

  // The file handed back is the inner platform's own. A layer that wants to see its reads must
  // override this and wrap the file.
  int OpenRead(const std::string& path, std::unique_ptr<InputFile>* file) override {
    return inner_.OpenRead(path, file);
  }
  int Create(const std::string& path, uint32_t mode, std::unique_ptr<OutputFile>* file) override {
    return inner_.Create(path, mode, file);
  }
  int OpenAppend(const std::string& path, std::unique_ptr<OutputFile>* file) override {
    return inner_.OpenAppend(path, file);
  }
  int Remove(const std::string& path) override { return inner_.Remove(path); }
  int Link(const std::string& from, const std::string& to) override {
    return inner_.Link(from, to);
  }
  int Stat(const std::string& path, FileInfo* info) override { return inner_.Stat(path, info); }
  int StatLink(const std::string& path, FileInfo* info) override {
    return inner_.StatLink(path, info);
  }
  bool IsSuperUser() override { return inner_.IsSuperUser(); }
  int Access(const std::string& path, bool for_writing) override {
    return inner_.Access(path, for_writing);
  }
  std::string CurrentDirectory() override { return inner_.CurrentDirectory(); }
  int ListDirectory(const std::string& path, bool with_details,
                    std::vector<DirEntry>* entries) override {
    return inner_.ListDirectory(path, with_details, entries);
  }
  std::string ReadLink(const std::string& path) override { return inner_.ReadLink(path); }
  std::string ChangeDirectory(const std::string& path) override {
    return inner_.ChangeDirectory(path);
  }
  std::unique_ptr<FileLock> LockFile(const std::string& path, bool wait, bool* busy) override {
    return inner_.LockFile(path, wait, busy);
  }
  // The Directory comes from the inner platform and goes back to it in the calls by directory
  // below. A layer that hands out a Directory of its own must therefore override those calls too.
  int OpenDirectory(const std::string& path, std::unique_ptr<Directory>* dir) override {
    return inner_.OpenDirectory(path, dir);
  }
  int StatAt(Directory& dir, const std::string& name, FileInfo* info) override {
    return inner_.StatAt(dir, name, info);
  }
  std::string ReadLinkAt(Directory& dir, const std::string& name) override {
    return inner_.ReadLinkAt(dir, name);
  }
  int OpenReadAt(Directory& dir, const std::string& name,
                 std::unique_ptr<InputFile>* file) override {
    return inner_.OpenReadAt(dir, name, file);
  }
  int CreateAt(Directory& dir, const std::string& name, uint32_t mode,
               std::unique_ptr<OutputFile>* file) override {
    return inner_.CreateAt(dir, name, mode, file);
  }
  int AppendAt(Directory& dir, const std::string& name,
               std::unique_ptr<OutputFile>* file) override {
    return inner_.AppendAt(dir, name, file);
  }
  int RenameAt(Directory& dir, const std::string& from, const std::string& to) override {
    return inner_.RenameAt(dir, from, to);
  }
  int LinkAt(Directory& dir, const std::string& from, const std::string& to) override {
    return inner_.LinkAt(dir, from, to);
  }
  int UnlinkAt(Directory& dir, const std::string& name) override {
    return inner_.UnlinkAt(dir, name);
  }
  int SyncDirectory(Directory& dir) override { return inner_.SyncDirectory(dir); }
  std::unique_ptr<FileLock> LockDirectory(Directory& dir, bool wait, bool* busy) override {
    return inner_.LockDirectory(dir, wait, busy);
  }

 protected:
  // Calls made through this go past the overrides of the derived class.
  Platform& inner() { return inner_; }
  const Platform& inner() const { return inner_; }

 private:
  // Not owned. Being a reference, it cannot be pointed at another platform later.
  Platform& inner_;
};

}  // namespace frq

#endif  // FRQTALLY_PLATFORM_FORWARDING_PLATFORM_H_
