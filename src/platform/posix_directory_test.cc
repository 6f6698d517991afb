// The POSIX platform's files by name through an open directory, on a real temporary directory:
// nothing is written into a file the program did not make, no symbolic link of a file's own
// name is followed, and only a file the program made can be given an owner.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/error_table.h"
#include "platform/posix_platform.h"
#include "test_util.h"

namespace frq {
namespace {

namespace fs = std::filesystem;

class PosixDirectoryTest : public ::testing::Test {
 protected:
  PosixDirectoryTest() {
    dir_.Write("file", "content");
    dir_.Write("other/target", "target");
    fs::create_symlink("other/target", dir_.path() + "/link");
    fs::create_symlink("nowhere", dir_.path() + "/dangling");
    EXPECT_EQ(platform_.OpenDirectory(".", &here_), 0);
  }

  test::TempDir dir_;
  PosixPlatform platform_;
  std::unique_ptr<Directory> here_;
};

struct NameCase {
  std::string name;
  int create;  // what CreateAt gives
  int read;    // what OpenReadAt gives
  int append;  // what AppendAt gives
};

TEST_F(PosixDirectoryTest, OpensNeitherFollowLinksNorWriteIntoExistingFiles) {
  const std::vector<NameCase> cases = {
      {"file", kErrorAccessDenied, 0, 0},
      {"link", kErrorAccessDenied, kErrorAccessDenied, kErrorAccessDenied},
      {"dangling", kErrorAccessDenied, kErrorAccessDenied, kErrorAccessDenied},
      {"other", kErrorAccessDenied, kErrorAccessDenied, kErrorAccessDenied},
      {"missing", 0, kErrorFileNotFound, kErrorFileNotFound},
      {"other/target", kErrorAccessDenied, kErrorAccessDenied, kErrorAccessDenied},
      {"..", kErrorAccessDenied, kErrorAccessDenied, kErrorAccessDenied},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<OutputFile> out;
    std::unique_ptr<InputFile> in;
    EXPECT_EQ(platform_.OpenReadAt(*here_, c.name, &in), c.read);
    EXPECT_EQ(platform_.AppendAt(*here_, c.name, &out), c.append);
    EXPECT_EQ(platform_.CreateAt(*here_, c.name, 0640, &out), c.create);
  }
  EXPECT_EQ(dir_.Read("file"), "content");
  EXPECT_EQ(dir_.Read("other/target"), "target");
  EXPECT_FALSE(dir_.Exists("nowhere"));
}

TEST_F(PosixDirectoryTest, OnlyAFileTheOpenMadeCanBeGivenAnOwner) {
  std::unique_ptr<OutputFile> made, appended;
  ASSERT_EQ(platform_.CreateAt(*here_, "new", 0640, &made), 0);
  ASSERT_EQ(platform_.AppendAt(*here_, "file", &appended), 0);
  // Its own user and group are always the program's to give.
  EXPECT_EQ(made->SetOwner(geteuid(), getegid()), 0);
  EXPECT_EQ(appended->SetOwner(geteuid(), getegid()), kErrorAccessDenied);
  // Each tells which file it is, as it was opened.
  FileInfo info;
  ASSERT_EQ(platform_.StatAt(*here_, "new", &info), 0);
  EXPECT_EQ(made->Info().inode, info.inode);
  EXPECT_EQ(made->Info().mode, 0640u);
  EXPECT_EQ(info.links, 1u);
  ASSERT_EQ(platform_.StatAt(*here_, "link", &info), 0);
  EXPECT_TRUE(info.is_link);
  EXPECT_EQ(platform_.ReadLinkAt(*here_, "link"), "other/target");
  EXPECT_EQ(platform_.ReadLinkAt(*here_, "file"), "");
}

TEST_F(PosixDirectoryTest, RenamesAndUnlinksStayInTheDirectory) {
  ASSERT_EQ(platform_.RenameAt(*here_, "file", "renamed"), 0);
  EXPECT_EQ(dir_.Read("renamed"), "content");
  EXPECT_EQ(platform_.RenameAt(*here_, "renamed", "other/moved"), kErrorAccessDenied);
  // A link renamed or removed goes as a link; what it leads to stays.
  ASSERT_EQ(platform_.RenameAt(*here_, "link", "renamed"), 0);
  EXPECT_TRUE(fs::is_symlink(dir_.path() + "/renamed"));
  ASSERT_EQ(platform_.UnlinkAt(*here_, "renamed"), 0);
  EXPECT_EQ(dir_.Read("other/target"), "target");
  EXPECT_EQ(platform_.UnlinkAt(*here_, "renamed"), kErrorFileNotFound);
  EXPECT_EQ(platform_.SyncDirectory(*here_), 0);
  bool busy = true;
  EXPECT_NE(platform_.LockDirectory(*here_, false, &busy), nullptr);
  EXPECT_FALSE(busy);
}

}  // namespace
}  // namespace frq
