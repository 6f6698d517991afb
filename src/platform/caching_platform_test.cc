// CachingPlatform and DirListing on a real temporary directory: names found by their folded
// spelling, every kind of change of the run seen in the kept listings, spellings that lead
// through a changed name, and small files kept whole until the run changes something.
#include "platform/caching_platform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "platform/run_end.h"
#include "test_util.h"

namespace frq {
namespace {

// Keeps the order in which the listing holds its entries, so a comparison with the result checks
// the order as well as the names.
std::vector<std::string> NamesOf(const DirListing& listing) {
  std::vector<std::string> names;
  for (const auto& [name, entry] : listing.entries()) names.push_back(name);
  return names;
}

// The names on the disk, in the order of a search.
std::vector<std::string> OnDisk(const std::string& path) {
  // A platform of its own reads the disk here, past both the cache and the recording platform, so
  // this check neither profits from kept listings nor adds to the count of recorded ones.
  PosixPlatform disk;
  std::vector<DirEntry> entries;
  disk.ListDirectory(path, false, &entries);
  std::vector<std::string> names;
  for (const DirEntry& entry : entries) names.push_back(entry.name);
  // The same order as in a DirListing, so that the result can be compared element by element with
  // NamesOf.
  std::sort(names.begin(), names.end(), SearchOrder());
  return names;
}

std::string Found(const DirListing& listing, std::string_view name) {
  const std::string* found = listing.Find(name);
  return found != nullptr ? *found : "<none>";
}

TEST(DirListingTest, FindsTheExactNameElseTheFirstInByteOrderIgnoringCase) {
  // The names go in unsorted. In plain byte order "-x" would come before "." (0x2D against 0x2E),
  // so the expected list also shows that the two dot entries are placed first.
  DirListing listing({{"."}, {".."}, {"foo"}, {"Foo"}, {"FOO"}, {"bar.ZIP"}, {"-x"}}, false);
  EXPECT_EQ(NamesOf(listing),
            (std::vector<std::string>{".", "..", "-x", "FOO", "Foo", "bar.ZIP", "foo"}));
  // "fOO" has no exact match, and of FOO, Foo and foo the first in byte order is FOO, since
  // capitals sort before small letters. "fo" shows that the beginning of a name is not enough.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"foo", "foo"}, {"Foo", "Foo"}, {"fOO", "FOO"},        {"BAR.zip", "bar.ZIP"},
      {"-X", "-x"},   {"..", ".."},   {"nothing", "<none>"}, {"fo", "<none>"}};
  for (const auto& [name, expected] : cases) EXPECT_EQ(Found(listing, name), expected) << name;
  // The spelling that keys the folded name goes; the others are still found by it.
  listing.Erase("FOO");
  EXPECT_EQ(Found(listing, "fOO"), "Foo");
  listing.Erase("Foo");
  // Erasing a name that is not there must leave the rest alone: foo is still found on the next
  // line.
  listing.Erase("missing");
  EXPECT_EQ(Found(listing, "FOO"), "foo");
  listing.Erase("foo");
  EXPECT_EQ(Found(listing, "FOO"), "<none>");
  // All three spellings are gone by now, so this entry has to make the folded name findable again
  // from nothing.
  listing.Put({"Foo", false, true, 7, 0});
  EXPECT_EQ(Found(listing, "foo"), "Foo");
  EXPECT_EQ(listing.entries().at("Foo").size, 7);
}

// Runs a list of changes through the cache and after each one compares the kept listings of two
// directories with the disk. The changes build on each other: the file created first is written
// next and later renamed, so their order matters.
TEST(CachingPlatformTest, EveryChangeOfTheRunIsSeenInTheKeptListing) {
  test::TempDir dir;
  dir.Write("area/FILES.BBS", "list");
  dir.Write("area/FILES.BAK", "old backup");
  dir.Write("other/x", "");
  dir.Write("area/SUB/y", "");
  // The link dangles until the append through it creates its target. That one change then adds a
  // name to "other" although the path given lies in "area".
  ASSERT_EQ(symlink("../other/made-by-append", "area/LOG"), 0);
  test::RecordingPlatform fake;
  CachingPlatform cache(fake);
  // Shared by the lambdas: the file opened by one change is still open when the listings are
  // compared, and the next change writes and closes it.
  std::unique_ptr<OutputFile> file;
  std::unique_ptr<Directory> area;
  ASSERT_EQ(cache.OpenDirectory("area", &area), 0);
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"create", [&] { ASSERT_EQ(cache.Create("area/FRQTY$!$.TMP", 0644, &file), 0); }},
      {"write and close",
       [&] {
         ASSERT_EQ(file->Write("new list"), 0);
         ASSERT_EQ(file->Close(), 0);
       }},
      {"remove", [&] { ASSERT_EQ(cache.Remove("area/FILES.BAK"), 0); }},
      {"link", [&] { ASSERT_EQ(cache.Link("area/FILES.BBS", "area/FILES.BAK"), 0); }},
      {"rename over", [&] { ASSERT_EQ(cache.RenameAt(*area, "FRQTY$!$.TMP", "FILES.BBS"), 0); }},
      {"failed rename", [&] { EXPECT_NE(cache.RenameAt(*area, "NONE", "ALSO.NOT"), 0); }},
      {"create in the directory",
       [&] {
         ASSERT_EQ(cache.CreateAt(*area, "FRQTY$!$.NEW", 0644, &file), 0);
         ASSERT_EQ(file->Write("newer"), 0);
         ASSERT_EQ(file->Close(), 0);
       }},
      {"unlink in the directory", [&] { ASSERT_EQ(cache.UnlinkAt(*area, "FILES.BAK"), 0); }},
      {"unlink of a name that is not there",
       [&] { EXPECT_EQ(cache.UnlinkAt(*area, "FILES.BAK"), kErrorFileNotFound); }},
      {"remove of a name that is not there",
       [&] { EXPECT_EQ(cache.Remove("area/NONE"), kErrorFileNotFound); }},
      {"failed unlink of a directory", [&] { EXPECT_NE(cache.UnlinkAt(*area, "SUB"), 0); }},
      {"append in the directory",
       [&] {
         // FILES.BBS holds the 8 bytes of "new list" since the rename, so this one byte makes it
         // 9, the size checked at the end.
         ASSERT_EQ(cache.AppendAt(*area, "FILES.BBS", &file), 0);
         ASSERT_EQ(file->Write("+"), 0);
         ASSERT_EQ(file->Close(), 0);
       }},
      {"append through a link that leads to another directory",
       [&] { ASSERT_EQ(cache.OpenAppend("area/LOG", &file), 0); }},
      {"create refused over a link", [&] { EXPECT_NE(cache.Create("area/LOG", 0644, &file), 0); }},
  };
  const DirListing* listing = nullptr;
  // Both listings must be kept before the first change. Otherwise the first look after it would
  // read the disk afresh and agree without any update having taken place.
  ASSERT_EQ(cache.List("other", false, &listing), 0);
  ASSERT_EQ(cache.List("area", false, &listing), 0);
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    // A failed ASSERT inside a lambda leaves only the lambda, so the comparison below still runs
    // for that change.
    change();
    for (const std::string directory : {"area", "other"}) {
      // Asked for without details, this has to come from the kept listing as the change updated
      // it; the count at the end leaves no room for another reading of the disk here.
      ASSERT_EQ(cache.List(directory, false, &listing), 0);
      EXPECT_EQ(NamesOf(*listing), OnDisk(directory)) << directory;
      // With details the listing is taken again: a write changed sizes and times.
      ASSERT_EQ(cache.List(directory, true, &listing), 0);
      EXPECT_EQ(listing->entries().at(".").is_directory, true);
      EXPECT_EQ(NamesOf(*listing), OnDisk(directory)) << directory;
    }
  }
  // Nothing has changed since the last round took the details, so this call is served from memory.
  // With 14 changes and two directories the total stays at 2 + 2 * 14 = 30 listings, and changes
  // that failed count like the others.
  EXPECT_EQ(cache.List("area", true, &listing), 0);
  EXPECT_EQ(listing->entries().at("FILES.BBS").size, 9);
  // Two listings of each directory at the start, and one with details after every change.
  EXPECT_EQ(fake.listed.size(), 2 + 2 * changes.size());
}

TEST(CachingPlatformTest, OneListingPerDirectoryWhateverTheSpelling) {
  test::TempDir dir;
  dir.Write("area/a", "");
  test::RecordingPlatform fake;
  CachingPlatform cache(fake);
  const DirListing* listing = nullptr;
  // The four spellings share one device and inode, which is what listings are kept under, so only
  // the first of them may reach the disk.
  for (const std::string& path :
       std::vector<std::string>{"area", "./area", dir.path() + "/area", "area/../area"}) {
    ASSERT_EQ(cache.List(path, false, &listing), 0) << path;
    EXPECT_EQ(NamesOf(*listing), (std::vector<std::string>{".", "..", "a"}));
  }
  EXPECT_EQ(fake.listed.size(), 1u);
  // The path exists but names a file, which gives the same error as a path that leads nowhere.
  EXPECT_EQ(cache.List("area/a", false, &listing), kErrorPathNotFound);
  EXPECT_NE(cache.List("nowhere", false, &listing), 0);
  // Asked a second time because a spelling that led nowhere is remembered too: the repeated answer
  // must still be an error. None of these failures adds a listing to the count below.
  EXPECT_NE(cache.List("nowhere", false, &listing), 0);
  EXPECT_EQ(fake.listed.size(), 1u);
}

TEST(CachingPlatformTest, ASpellingThroughANameThatChangedIsLookedUpAgain) {
  test::TempDir dir;
  dir.Write("one/from-one", "");
  dir.Write("two/from-two", "");
  ASSERT_EQ(symlink("one", "current"), 0);
  FakePlatform fake;
  CachingPlatform cache(fake);
  const DirListing* listing = nullptr;
  ASSERT_EQ(cache.List("current", false, &listing), 0);
  EXPECT_EQ(Found(*listing, "FROM-ONE"), "from-one");
  // This goes through the cache, which must forget where "current" led. The new link is made
  // behind its back, so the removal is its only hint to look the spelling up again; the listing of
  // "one" would otherwise be found under it.
  ASSERT_EQ(cache.Remove("current"), 0);
  ASSERT_EQ(symlink("two", "current"), 0);  // another program puts a new link in its place
  ASSERT_EQ(cache.List("current", false, &listing), 0);
  EXPECT_EQ(Found(*listing, "FROM-TWO"), "from-two");
}

TEST(CachingPlatformTest, AnotherCurrentDirectoryGivesRelativeSpellingsTheirNewMeaning) {
  test::TempDir dir;
  dir.Write("one/area/from-one", "");
  dir.Write("two/area/from-two", "");
  dir.Write("one/DIRS.LST", "ONE\r\n");
  dir.Write("two/DIRS.LST", "TWO\r\n");
  FakePlatform fake;
  CachingPlatform cache(fake);
  ASSERT_EQ(cache.ChangeDirectory("one"), "");
  const DirListing* listing = nullptr;
  ASSERT_EQ(cache.List("area", false, &listing), 0);
  EXPECT_EQ(Found(*listing, "FROM-ONE"), "from-one");
  std::unique_ptr<InputFile> file;
  ASSERT_EQ(cache.OpenReadKept("DIRS.LST", &file), 0);
  char content[8] = {};
  int error = 0;
  // A file is kept only once it has been read to its end, so the loop runs until a read returns
  // nothing. Stopping earlier would leave no copy of the first DIRS.LST for the later check to
  // catch.
  while (file->Read(content, sizeof content, &error) > 0) {
  }
  const uint64_t names = cache.name_changes();
  ASSERT_EQ(cache.ChangeDirectory("../two"), "");
  // Whoever holds results worked out from names compares this counter, so a change of directory
  // has to move it even though no name on the disk changed.
  EXPECT_NE(cache.name_changes(), names);
  ASSERT_EQ(cache.List("area", false, &listing), 0);
  EXPECT_EQ(Found(*listing, "FROM-TWO"), "from-two");
  ASSERT_EQ(cache.OpenReadKept("DIRS.LST", &file), 0);
  std::string read(8, '\0');
  read.resize(static_cast<size_t>(file->Read(read.data(), read.size(), &error)));
  EXPECT_EQ(read, "TWO\r\n");
  // The working directory belongs to the whole process, so the test puts back the one it started
  // in.
  ASSERT_EQ(cache.ChangeDirectory(dir.path()), "");
}

TEST(CachingPlatformTest, SmallFilesAreReadOnceUntilTheRunChangesSomething) {
  test::TempDir dir;
  dir.Write("DIRS.LST", "AREA\r\n");
  test::RecordingPlatform fake;
  CachingPlatform cache(fake);
  // Reads to the end in blocks of 4 bytes, so that the 6 bytes of "AREA\r\n" take more than one
  // read both from the disk and from the kept copy. A read error comes back as text, to be
  // compared like content.
  auto read = [&](const std::string& path) {
    std::unique_ptr<InputFile> file;
    EXPECT_EQ(cache.OpenReadKept(path, &file), 0);
    std::string content, block(4, '\0');
    int error = 0;
    for (long n; (n = file->Read(block.data(), block.size(), &error)) != 0;) {
      if (n < 0) return "error " + std::to_string(error);
      content.append(block, 0, static_cast<size_t>(n));
    }
    return content;
  };
  EXPECT_EQ(read("DIRS.LST"), "AREA\r\n");
  EXPECT_EQ(read("DIRS.LST"), "AREA\r\n");
  EXPECT_EQ(fake.opened.size(), 1u);
  // The run writes a file (any file): what was read whole is read again.
  std::unique_ptr<OutputFile> out;
  ASSERT_EQ(cache.Create("DIRS.LST", kDefaultFileMode, &out), 0);
  out->Write("OTHER\r\n");
  out->Close();
  EXPECT_EQ(read("DIRS.LST"), "OTHER\r\n");
  EXPECT_EQ(fake.opened.size(), 2u);
  // A file whose read fails is not kept.
  fake.faults().FailOn(FakeOp::kRead, "DIRS.LST", EIO);
  // The remove fails, but it still counts as a change of the run and so drops the kept copy.
  // Without it the next read would come from memory and never meet the injected fault.
  EXPECT_EQ(cache.Remove("NONE"), kErrorFileNotFound);
  EXPECT_EQ(read("DIRS.LST"), "error " + std::to_string(kErrorDiskRead));
  EXPECT_EQ(read("DIRS.LST"), "error " + std::to_string(kErrorDiskRead));
  // Two opens before the fault and one for each failed read: had the first failure been kept, the
  // second would not have opened the file again.
  EXPECT_EQ(fake.opened.size(), 4u);
  std::unique_ptr<InputFile> file;
  EXPECT_EQ(cache.OpenReadKept("MISSING", &file), kErrorFileNotFound);
}

TEST(CachingPlatformTest, WithALookASmallFileIsReadAgainOnlyWhenItWasWrittenSince) {
  using Look = CachingPlatform::Look;
  test::TempDir dir;
  dir.Write("DIRS.LST", "AREA\r\n");
  test::RecordingPlatform fake;
  CachingPlatform cache(fake);
  auto read = [&](Look look) {
    std::unique_ptr<InputFile> file;
    EXPECT_EQ(cache.OpenReadKept("DIRS.LST", &file, look), 0);
    std::string content, block(4, '\0');
    int error = 0;
    for (long n; (n = file->Read(block.data(), block.size(), &error)) > 0;) {
      content.append(block, 0, static_cast<size_t>(n));
    }
    return content;
  };
  // Leaves DIRS.LST alone and only moves the cache's count of changes, which is what makes a look
  // necessary under kAfterChange.
  auto change = [&] {  // the run writes a file of its own
    std::unique_ptr<OutputFile> out;
    ASSERT_EQ(cache.Create("OTHER.TXT", kDefaultFileMode, &out), 0);
    out->Write("x");
    out->Close();
  };
  EXPECT_EQ(read(Look::kAlways), "AREA\r\n");
  change();
  // The same file, as large and as old as it was.
  EXPECT_EQ(read(Look::kAfterChange), "AREA\r\n");
  // Under kNever alone the change above would force a new read. The look just before found the
  // file the same and renewed the copy, so there is still only one open.
  EXPECT_EQ(read(Look::kNever), "AREA\r\n");  // looked at since the run's change
  EXPECT_EQ(fake.opened.size(), 1u);
  // Another program puts a list of the same size in its place, then adds a line to it.
  dir.Write("NEW.LST", "AREB\r\n");
  // Renamed without the cache's knowledge and again 6 bytes long, so neither the run's changes nor
  // the size gives it away; the look has to notice that another file bears the name.
  ASSERT_EQ(std::rename("NEW.LST", "DIRS.LST"), 0);
  EXPECT_EQ(read(Look::kAlways), "AREB\r\n");
  EXPECT_EQ(fake.opened.size(), 2u);
  { std::ofstream("DIRS.LST", std::ios::app | std::ios::binary) << "C\r\n"; }
  // The append from outside goes unnoticed under kAfterChange until the run itself changes
  // something, so the helper is called to bring about the look, which finds 9 bytes instead of 6.
  change();
  EXPECT_EQ(read(Look::kAfterChange), "AREB\r\nC\r\n");
  EXPECT_EQ(fake.opened.size(), 3u);
  // ... and writes it again in place, as large as it was, a second later.
  const auto written = std::filesystem::last_write_time("DIRS.LST");
  { std::ofstream("DIRS.LST", std::ios::in | std::ios::out | std::ios::binary) << "AREC"; }
  // The file is the same and still 9 bytes long, as only its first four were overwritten. Just the
  // time can tell, and it is set a full second ahead because two quick writes might get the same
  // one.
  std::filesystem::last_write_time("DIRS.LST", written + std::chrono::seconds(1));
  EXPECT_EQ(read(Look::kAlways), "AREC\r\nC\r\n");
  EXPECT_EQ(fake.opened.size(), 4u);
}

}  // namespace
}  // namespace frq
