// Tests of the run record and the commit record: what is written reads back the same, fields
// with tabs and line ends included, and a record that is not whole is refused or read up to
// its last whole line.
#include "filelist/run_record.h"

#include <gtest/gtest.h>

namespace frq {
namespace {

// Checks the records in memory: text is written, in some tests spoiled, and read back. The commit
// record tests start from SampleRecord, which has one list with every field filled and one without
// passes or owner; the run record tests build their text from FormatOwnedFile, FormatPass and
// RecordLine. No test depends on another.
CommitRecord SampleRecord() {
  CommitRecord record;
  ListCommit list;
  list.shown = "C:\\FILES\\";
  list.list = "files/FILES.BBS";
  list.pending = "files/FRQTY$!$.0A1B2C3D.BBS";
  list.kept = "files/FRQTY$!$.0A1B2C3D.NEW";
  list.backup = "files/FILES.BAK";
  list.keep_backup = true;
  list.base = {2049, 1234567, 5612, 1798100472635443110};
  // Above the largest signed 64-bit number, so the hash only comes back if it is read as unsigned.
  list.base_hash = 12006062160573153596ull;
  list.made = {2049, 7654321, 5700, 1798100472636533853};
  list.passes = {1, 3, 12};
  list.owner = 1000;
  record.lists.push_back(list);
  // The "%20" must come back as these three characters, not as a space. The fields not set again
  // here keep the first list's values.
  list.shown = "odd\tname%20\r\n\\";  // a tab, a percent sign and line ends in a name
  list.keep_backup = false;
  list.passes = {};  // a list of --add-counters
  list.owner.reset();
  record.lists.push_back(list);
  record.files.push_back({StoredFile::kRequired, "ReadLog - Last log event infofile processing",
                          "LOGEVENT.DAT", "712 142310"});
  record.files.push_back({StoredFile::kOptional, "p", "LOGEVENT.DAT.hint", "a\nb\n"});
  return record;
}

TEST(CommitRecordTest, ReadsBackWhatWasWritten) {
  const CommitRecord record = SampleRecord();
  std::optional<CommitRecord> back = ParseCommitRecord(FormatCommitRecord(record));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, record);
  // A record without entries is still whole: its first line and an end line with 0.
  EXPECT_EQ(ParseCommitRecord(FormatCommitRecord(CommitRecord{})), CommitRecord{});
}

TEST(CommitRecordTest, ARecordThatIsNotWholeIsRefused) {
  const std::string text = FormatCommitRecord(SampleRecord());
  struct Case {
    std::string why;
    std::string text;
  };
  std::string edited = text;
  // The new inode is a valid number of the same length, so nothing but the line's seal can give
  // the edit away.
  edited.replace(edited.find("1234567"), 7, "1234568");
  const size_t file_line = text.find("file\t");
  // Drops the first file line whole. The lines left all have good seals, but the end line says 4
  // and only 3 entries are read.
  const std::string without_a_line =
      text.substr(0, file_line) + text.substr(text.find('\n', file_line) + 1);
  // The first cut takes the last four characters, the LF among them, so the end line is no longer
  // a whole line and is not read.
  const std::vector<Case> cases = {
      {"empty", ""},
      {"cut before its end line", text.substr(0, text.size() - 4)},
      {"cut in a line", text.substr(0, text.size() / 2)},
      {"an unsealed record of the first format", "frqtally-commit 1\nend\n"},
      {"an edited number", edited},
      {"a line taken out", without_a_line},
      {"a line after its end", text + FormatOwnedFile("x")},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ParseCommitRecord(c.text).has_value()) << c.why;
  }
}

TEST(RunRecordTest, ReadsOwnedFilesAndTheWantedPassesUpToTheLastWholeLine) {
  FreqTally first, second;
  first.Count("A.ZIP");
  first.Count("A.ZIP");
  first.Count("B\tC.ZIP");
  second.Put("BIG.ZIP", 70000);  // a count past 16 bits comes back whole
  const std::string text = FormatOwnedFile("files/FRQTY$!$.0A1B2C3D.BBS") + FormatPass(1, first) +
                           FormatOwnedFile("odd\nname") + FormatPass(2, second) +
                           FormatOwnedFile("cut off");
  // Takes off only the final LF: the last entry is then passed over, and the record must not count
  // as damaged for it.
  RunRecord record = ParseRunRecord(text.substr(0, text.size() - 1), {1, 2});
  EXPECT_EQ(record.owned, (std::vector<std::string>{"files/FRQTY$!$.0A1B2C3D.BBS", "odd\nname"}));
  ASSERT_EQ(record.passes.size(), 2u);
  ASSERT_EQ(record.passes[1].size(), 2u);
  EXPECT_EQ(record.passes[1].entries()[0].name, "A.ZIP");
  EXPECT_EQ(record.passes[1].entries()[0].count, 2);
  EXPECT_EQ(record.passes[1].entries()[1].name, "B\tC.ZIP");
  ASSERT_EQ(record.passes[2].size(), 1u);
  EXPECT_EQ(record.passes[2].entries()[0].count, 70000u);
  // Only the passes asked for are kept.
  EXPECT_EQ(ParseRunRecord(text, {2}).passes.count(1), 0u);
  EXPECT_FALSE(record.damaged);
}

TEST(RunRecordTest, APassLineIsTheRecordLineOfItsFieldsAndReplacesWhatItsBufferHeld) {
  FreqTally tally;
  tally.Put("A.ZIP", 1);
  // The name starts with what looks like an escape, so unescaping twice, or not escaping "%",
  // would turn it into "A".
  tally.Put("%41\t\r\n%", kMaxCount);  // every character that is escaped, at both ends
  tally.Put("", 0);
  tally.Put("B%.ZIP", 2000000000);
  const std::string expected = RecordLine(
      {"pass", "-3", "A.ZIP", "1", "%41\t\r\n%", "2147483647", "", "0", "B%.ZIP", "2000000000"});
  // Pins the text itself, since a mistake shared by RecordLine and FormatPass would not show when
  // they are compared. The two tabs in a row enclose the empty name.
  EXPECT_NE(expected.find("\t%2541%09%0D%0A%25\t2147483647\t\t0\tB%25.ZIP\t"), std::string::npos);
  EXPECT_EQ(FormatPass(-3, tally), expected);
  // Longer than the new line, so that anything left over from it would show.
  std::string line = "what an earlier pass left" + expected;
  FormatPass(-3, tally, &line);
  EXPECT_EQ(line, expected);
  // An empty tally leaves just the two leading fields, with no tab after the number.
  FormatPass(12, FreqTally(), &line);
  EXPECT_EQ(line, RecordLine({"pass", "12"}));
  RunRecord back = ParseRunRecord(expected, {-3});
  // The entry with an empty name and count 0 must come back too.
  ASSERT_EQ(back.passes[-3].size(), 4u);
  EXPECT_EQ(back.passes[-3].entries()[1].name, "%41\t\r\n%");
  EXPECT_FALSE(back.damaged);
}

TEST(RunRecordTest, AWholeLineThatWasEditedOrNotWrittenByTheProgramIsDamage) {
  const std::string own = FormatOwnedFile("files/FRQTY$!$.0A1B2C3D.BBS");
  std::string edited = own;
  // Only one digit of the name changes; the line still splits into two good fields, so the seal
  // has to catch it.
  edited[edited.find("0A1B")] = '1';
  // Each bad line follows a good one. The lone LF is a whole line as well, an empty one, and is no
  // entry.
  for (const std::string& line : {edited, std::string("own\t/etc/passwd\n"), std::string("\n")}) {
    EXPECT_TRUE(ParseRunRecord(own + line).damaged) << line;
  }
}

}  // namespace
}  // namespace frq
