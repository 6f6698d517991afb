// Where a directory's list is found and how it and the run's own files are opened: links
// followed under the owner rule of a run of the superuser, and nothing opened that is not the
// file expected.
#include "filelist/list_file.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/error_table.h"
#include "platform/posix_platform.h"
#include "test_util.h"

namespace frq {
namespace {

namespace fs = std::filesystem;

struct FindCase {
  std::string why;
  std::string list;                  // what FILES.BBS is: "file", or a link's target
  std::optional<std::string> found;  // where FindList finds the list; nothing when refused
};

TEST(ListFileTest, FindListFollowsLinksToARegularFile) {
  test::TempDir dir;
  dir.Write("area/.keep", "");
  dir.Write("shared/AREA.BBS", "list");
  dir.Write("shared/sub/.keep", "");
  fs::create_symlink("../shared/AREA.BBS", dir.path() + "/shared/HOP.BBS");
  fs::create_symlink("LOOP.BBS", dir.path() + "/shared/LOOP.BBS");
  const std::vector<FindCase> cases = {
      {"a file", "file", "area/FILES.BBS"},
      {"a link", "../shared/AREA.BBS", "area/../shared/AREA.BBS"},
      {"a link to a link", "../shared/HOP.BBS", "area/../shared/../shared/AREA.BBS"},
      {"an absolute link", dir.path() + "/shared/AREA.BBS", dir.path() + "/shared/AREA.BBS"},
      {"a link to nothing: its own place", "../shared/NONE.BBS", "area/../shared/NONE.BBS"},
      {"a link into no directory", "../none/AREA.BBS", "area/../none/AREA.BBS"},
      {"a link to a directory", "../shared/sub", std::nullopt},
      {"a link round in a circle", "../shared/LOOP.BBS", std::nullopt},
  };
  PosixPlatform platform;
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove(dir.path() + "/area/FILES.BBS");
    if (c.list == "file") {
      dir.Write("area/FILES.BBS", "list");
    } else {
      fs::create_symlink(c.list, dir.path() + "/area/FILES.BBS");
    }
    std::unique_ptr<Directory> area;
    ASSERT_EQ(platform.OpenDirectory("area", &area), 0);
    std::optional<ListPlace> place = FindList(platform, *area, "FILES.BBS");
    EXPECT_EQ(place ? std::optional(place->path) : std::nullopt, c.found);
    // Only the superuser's run is bound to the links' owner.
    if (place) {
      EXPECT_EQ(place->owner.has_value(), c.list != "file" && platform.IsSuperUser());
    }
  }
}

// Run as root, a link is followed only to a file of its own owner, and the list must still
// have that owner when it is opened.
TEST(ListFileTest, AsRootALinkLeadsOnlyToAFileOfItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "the owner rule binds the superuser only";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user \"nobody\" to own the link";
  test::TempDir dir;
  dir.Write("area/.keep", "");
  dir.Write("roots.BBS", "root's");
  dir.Write("users.BBS", "the user's");
  ASSERT_EQ(chown("users.BBS", nobody->pw_uid, 0), 0);
  PosixPlatform platform;
  std::unique_ptr<Directory> area;
  ASSERT_EQ(platform.OpenDirectory("area", &area), 0);
  for (const char* target : {"roots.BBS", "users.BBS"}) {
    SCOPED_TRACE(target);
    fs::remove("area/FILES.BBS");
    fs::create_symlink(std::string("../") + target, "area/FILES.BBS");
    ASSERT_EQ(lchown("area/FILES.BBS", nobody->pw_uid, 0), 0);
    std::optional<ListPlace> place = FindList(platform, *area, "FILES.BBS");
    ASSERT_EQ(place.has_value(), target == std::string("users.BBS"));
  }
  // The user's list, found; then root's file in its place: it is not read.
  std::optional<ListPlace> place = FindList(platform, *area, "FILES.BBS");
  ASSERT_TRUE(place);
  std::unique_ptr<Directory> home;
  ASSERT_EQ(platform.OpenDirectory(DirectoryOf(place->path), &home), 0);
  std::unique_ptr<InputFile> list;
  EXPECT_EQ(OpenList(platform, *home, *place, &list), 0);
  fs::rename("roots.BBS", "users.BBS");
  EXPECT_EQ(OpenList(platform, *home, *place, &list), kErrorAccessDenied);
  EXPECT_EQ(list, nullptr);
}

TEST(ListFileTest, TheRunsOwnFileIsOpenedOnlyWhileItIsTheFileMade) {
  test::TempDir dir;
  PosixPlatform platform;
  std::unique_ptr<Directory> here;
  ASSERT_EQ(platform.OpenDirectory(".", &here), 0);
  std::unique_ptr<OutputFile> made;
  ASSERT_EQ(platform.CreateAt(*here, "OWN", kDefaultFileMode, &made), 0);
  const FileIdentity identity = IdentityOf(made->Info());
  made.reset();
  std::unique_ptr<InputFile> in;
  std::unique_ptr<OutputFile> out;
  EXPECT_EQ(OpenOwn(platform, *here, "OWN", identity, &in), 0);
  EXPECT_EQ(AppendOwn(platform, *here, "OWN", identity, &out), 0);
  // A second name of it, another file in its place, a link in its place: refused.
  fs::create_hard_link("OWN", "SECOND");
  EXPECT_EQ(OpenOwn(platform, *here, "OWN", identity, &in), kErrorAccessDenied);
  fs::remove("SECOND");
  dir.Write("OTHER", "another file");
  fs::rename("OTHER", "OWN");
  EXPECT_EQ(AppendOwn(platform, *here, "OWN", identity, &out), kErrorAccessDenied);
  EXPECT_EQ(out, nullptr);
  fs::remove("OWN");
  fs::create_symlink("ELSEWHERE", "OWN");
  dir.Write("ELSEWHERE", "");
  EXPECT_EQ(AppendOwn(platform, *here, "OWN", identity, &out), kErrorAccessDenied);
  EXPECT_EQ(dir.Read("ELSEWHERE"), "");
}

}  // namespace
}  // namespace frq
