// DOS paths on a real temporary directory: names found without regard to case, both
// separators, drive letters from DRIVE lines, file masks and the directory search.
#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/error_table.h"
#include "platform/posix_platform.h"
#include "test_util.h"

namespace frq {
namespace {

struct ResolveCase {
  std::string dos_path;
  std::string linux_path;
};

// A node directory whose names are spelled in mixed case, with names that differ only in case.
class DosPathTest : public ::testing::Test {
 protected:
  DosPathTest() {
    dir_.Write("Node/Files/Area1/FILES.bbs", "");
    dir_.Write("Node/Files/Area1/A.ZIP", "");
    dir_.Write("Node/Files/Area1/b.zip", "");
    dir_.Write("Node/Files/Area1/c.txt", "");
    dir_.Write("Node/Files/Area1/Sub/x", "");
    dir_.Write("same/FOO", "");
    dir_.Write("same/Foo", "");
    dir_.Write("same/foo", "");
    dir_.Write("pair/foo", "");
    dir_.Write("pair/Foo", "");
  }

  void ExpectResolved(const std::vector<ResolveCase>& cases) {
    for (const ResolveCase& c : cases) {
      SCOPED_TRACE(c.dos_path);
      ResolvedPath resolved = resolver_.Resolve(c.dos_path);
      EXPECT_EQ(resolved.error, 0);
      EXPECT_EQ(resolved.path, c.linux_path);
    }
  }

  std::vector<std::string> Names(const std::string& dos_search_path) {
    std::vector<std::string> names;
    for (const DirEntry& entry : resolver_.Search(dos_search_path)) names.push_back(entry.name);
    return names;
  }

  test::TempDir dir_;
  PosixPlatform platform_;
  CachingPlatform cache_{platform_};
  std::map<char, std::string> drives_;
  PathResolver resolver_{cache_, drives_};
};

TEST_F(DosPathTest, AnExactNameWinsElseTheFirstInByteOrderIgnoringCase) {
  ExpectResolved({
      {"same/foo", "same/foo"},
      {"same/Foo", "same/Foo"},
      {"same/FOO", "same/FOO"},
      {"SAME/fOO", "same/FOO"},  // "FOO" < "Foo" < "foo"
      {"same/fOo", "same/FOO"},
  });
  ExpectResolved({{"PAIR\\FOO", "pair/Foo"}, {"Pair\\foo", "pair/foo"}});
}

TEST_F(DosPathTest, ResolvesEveryComponentWhicheverSeparatorIsUsed) {
  ExpectResolved({
      {"NODE\\FILES\\AREA1\\FILES.BBS", "Node/Files/Area1/FILES.bbs"},
      {"node/files\\area1/files.bbs", "Node/Files/Area1/FILES.bbs"},
      {"NODE\\\\FILES//AREA1\\", "Node/Files/Area1"},
      {"NODE\\FILES\\..\\FILES\\AREA1\\SUB\\X", "Node/Files/../Files/Area1/Sub/x"},
      // Where nothing matches, the name keeps the program's spelling, and so does the rest.
      {"FRQTALLY.LOG", "FRQTALLY.LOG"},
      {"NODE\\FILES.BAK", "Node/FILES.BAK"},
      {"NODE\\NEWDIR\\FILES\\X.TXT", "Node/NEWDIR/FILES/X.TXT"},
  });
}

TEST_F(DosPathTest, DriveLettersStandForTheDirectoriesOfTheirDriveLines) {
  // The map is read at every call: drives set after construction count.
  drives_['C'] = UpperCase(dir_.path() + "/node");
  drives_['D'] = "NODE\\FILES";
  ExpectResolved({
      {"C:\\FILES\\AREA1\\FILES.BBS", dir_.path() + "/Node/Files/Area1/FILES.bbs"},
      {"c:/files", dir_.path() + "/Node/Files"},
      {"C:", dir_.path() + "/Node"},
      {"D:AREA1\\A.ZIP", "Node/Files/Area1/A.ZIP"},
      {"d:\\area1", "Node/Files/Area1"},
  });
  for (const char* unmapped : {"E:\\FILES", "e:", "Z:FILE.BBS"}) {
    SCOPED_TRACE(unmapped);
    ResolvedPath resolved = resolver_.Resolve(unmapped);
    EXPECT_EQ(resolved.error, kErrorInvalidDrive);
    EXPECT_EQ(resolved.path, "");
  }
}

// A drive's directory is resolved like any path, so a directory that begins with a drive
// letter goes through the map as well; it must never stand for the root directory.
TEST_F(DosPathTest, ADriveDirectoryWithADriveLetterGoesThroughTheMap) {
  drives_['C'] = UpperCase(dir_.path() + "/node");
  drives_['D'] = "C:\\FILES";
  drives_['E'] = "d:area1";
  ExpectResolved({
      {"D:\\AREA1\\A.ZIP", dir_.path() + "/Node/Files/Area1/A.ZIP"},
      {"E:B.ZIP", dir_.path() + "/Node/Files/Area1/b.zip"},
  });
  // A drive that leads to an unmapped one, or back to itself, is a drive that does not exist.
  drives_['F'] = "Q:\\X";
  drives_['G'] = "H:\\";
  drives_['H'] = "G:\\";
  drives_['I'] = "I:";
  for (const char* broken : {"F:\\X", "G:\\FILES.BBS", "H:", "I:\\X"}) {
    SCOPED_TRACE(broken);
    ResolvedPath resolved = resolver_.Resolve(broken);
    EXPECT_EQ(resolved.error, kErrorInvalidDrive);
    EXPECT_EQ(resolved.path, "");
  }
}

TEST_F(DosPathTest, ResolveInFindsANameInAResolvedDirectory) {
  EXPECT_EQ(resolver_.ResolveIn("Node/Files/Area1", "files.BBS"), "Node/Files/Area1/FILES.bbs");
  EXPECT_EQ(resolver_.ResolveIn("Node/Files/Area1", "FILES.BAK"), "Node/Files/Area1/FILES.BAK");
  dir_.Write("frqtally.ctl", "");
  EXPECT_EQ(resolver_.ResolveIn("", "FRQTALLY.CTL"), "frqtally.ctl");
}

struct MaskCase {
  std::string mask;
  std::string name;
  bool matches;
};

TEST(MatchesMaskTest, StarQuestionMarkAndLettersInAnyCase) {
  const std::vector<MaskCase> cases = {
      {"*.ZIP", "file.zip", true},
      {"*.zip", "FILE.ZIP", true},
      {"*.ZIP", "file.zip.bak", false},
      {"*.BBS", "FILES.BAK", false},
      {"*", "a.b.c", true},
      {"*.*", "a.b", true},
      {"*.*", "README", true},
      {"F*.*", "FOO", true},
      {"F*.*", "BAR", false},
      {"FILE?.ZIP", "file1.zip", true},
      {"FILE?.ZIP", "FILE.ZIP", false},
      {"FILE?.ZIP", "FILE12.ZIP", false},
      {"A*B", "AxxB", true},
      {"A*B", "AxxBc", false},
      {"*X*Y", "aXbXcY", true},
      {"*X*Y", "aXbXcYz", false},
      {"????.*", "ABCD.TXT", true},
      {"????.*", "ABC.TXT", false},
      {"NAME.TXT", "name.txt", true},
      {"NAME.TXT", "name.txt2", false},
      {"f*.*", "FOO", true},
      {"file?.z*", "FILE1.ZIP", true},
      // Masks longer than a name usually is, folded the same.
      {std::string(70, 'a') + "*.?", std::string(70, 'A') + "x.Z", true},
      {std::string(70, 'a') + "*.?", std::string(69, 'A') + "x.Z", false},
      {std::string(70, 'a') + ".*", std::string(70, 'A'), true},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.mask + " on " + c.name);
    EXPECT_EQ(MatchesMask(c.mask, c.name), c.matches);
  }
}

TEST_F(DosPathTest, SearchGivesTheMatchingEntriesInByteOrderDotsFirst) {
  EXPECT_EQ(Names("NODE\\FILES\\AREA1\\*.ZIP"), (std::vector<std::string>{"A.ZIP", "b.zip"}));
  EXPECT_EQ(Names("node/files/area1/*"),
            (std::vector<std::string>{".", "..", "A.ZIP", "FILES.bbs", "Sub", "b.zip", "c.txt"}));
  drives_['C'] = "NODE\\FILES\\AREA1";
  EXPECT_EQ(Names("C:*.BBS"), (std::vector<std::string>{"FILES.bbs"}));
  EXPECT_EQ(Names("c:\\?.zip"), (std::vector<std::string>{"A.ZIP", "b.zip"}));
  // A mask that begins with a plain character, in either case, with and without ".*".
  EXPECT_EQ(Names("C:a*"), (std::vector<std::string>{"A.ZIP"}));
  EXPECT_EQ(Names("C:B?ZIP"), (std::vector<std::string>{"b.zip"}));
  EXPECT_EQ(Names("C:s*.*"), (std::vector<std::string>{"Sub"}));
  EXPECT_EQ(Names("C:.*"), (std::vector<std::string>{".", ".."}));
  EXPECT_TRUE(Names("C:d*.*").empty());
  dir_.Write("top.txt", "");
  EXPECT_EQ(Names("*.TXT"), (std::vector<std::string>{"top.txt"}));
  // Nothing is found in a directory that does not exist, on an unmapped drive, or without a
  // mask.
  EXPECT_TRUE(Names("MISSING\\*.*").empty());
  EXPECT_TRUE(Names("E:\\*.*").empty());
  EXPECT_TRUE(Names("NODE\\").empty());
}

TEST_F(DosPathTest, SearchGivesSizeAndKindOfEachEntry) {
  dir_.Write("Node/Files/Area1/c.txt", "hello");
  std::vector<DirEntry> found = resolver_.Search("NODE\\FILES\\AREA1\\?.TXT");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].size, 5);
  EXPECT_FALSE(found[0].is_directory);
  found = resolver_.Search("NODE\\FILES\\AREA1\\SUB");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0].is_directory);
}

}  // namespace
}  // namespace frq
