// Tests of the mailer log line rules: event lines and their keys, the order of events, request
// names, collection end lines and the transfer part's line kinds.
#include "maillog/log_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frq {
namespace {

struct EventLineCase {
  std::string line;
  bool is_event;
  bool has_keys;
};

TEST(LogLineTest, EventLinesBeginWithTwoDigitsAndASlash) {
  const std::vector<EventLineCase> cases = {
      {"12/07 14:23:10 Incoming call", true, true},
      {"12/07 14:23:10", true, true},
      {"12/07 14:23:1", true, false},  // too short for its keys
      {"12/", true, false},
      {"12", false, false},
      {"", false, false},
      {"x2/07 14:23:10 Incoming call", false, false},
      {"1x/07 14:23:10 Incoming call", false, false},
      {"12-07 14:23:10 Incoming call", false, false},
      {"1/07 14:23:10 Incoming call", false, false},
      // Only columns 1 to 3 are tested.
      {"00/xx yy:zz:ww", true, true},
      {"Modem statistics:", false, false},
  };
  for (const EventLineCase& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\"");
    EXPECT_EQ(IsEventLine(c.line), c.is_event);
    EXPECT_EQ(HasEventKeys(c.line), c.has_keys);
  }
}

struct KeysCase {
  std::string line;
  EventKeys keys;
};

TEST(LogLineTest, KeysFollowTheColumnRule) {
  const std::vector<KeysCase> cases = {
      {"12/07 14:23:10 Incoming call", {712, 142310}},
      {"01/01 00:00:05", {101, 5}},
      {"31/12 23:59:59", {1231, 235959}},
      {"05/11 09:08:07 ZS A.ZIP", {1105, 90807}},
      // A character that is no digit still adds (its code - 48) times its weight.
      {"12/0x 14:23:10", {12 + 0 * 1000 + ('x' - 48) * 100, 142310}},
      {"12/07 14-23-10", {712, 142310}},        // the separators are never looked at
      {"12/07 14:23:1 x", {712, 142310 - 16}},  // a blank in column 14 adds 32 - 48
  };
  for (const KeysCase& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\"");
    EventKeys keys = KeysOf(c.line);
    EXPECT_EQ(keys.date, c.keys.date);
    EXPECT_EQ(keys.time, c.keys.time);
  }
}

struct LaterCase {
  EventKeys later;
  EventKeys stored;
  bool is_later;
};

TEST(LogLineTest, TheDateDecidesBeforeTheTime) {
  const std::vector<LaterCase> cases = {
      {{712, 142340}, {712, 142310}, true},
      {{712, 142310}, {712, 142310}, false},
      {{712, 142300}, {712, 142310}, false},
      {{713, 0}, {712, 235959}, true},
      {{712, 142341}, {713, 0}, false},
      {{101, 5}, {1231, 235959}, false},
      {{101, 5}, {0, 0}, true},
      // Signed comparisons: keys made of characters that are no digits may be negative.
      {{-5, 0}, {0, 0}, false},
      {{0, 1}, {0, -1}, true},
  };
  for (const LaterCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.later.date) + " " + std::to_string(c.later.time) + " against " +
                 std::to_string(c.stored.date) + " " + std::to_string(c.stored.time));
    EXPECT_EQ(IsLater(c.later, c.stored), c.is_later);
  }
}

struct OpenerCase {
  std::string line;
  bool opens;
};

TEST(LogLineTest, AStatisticsBlockOpensOnlyWhereTheLineTextBegins) {
  const std::vector<OpenerCase> cases = {
      {"12/07 14:23:10 Modem statistics:", true},
      {"12/07 14:23:10   Modem statistics: 28800", true},
      {"Modem statistics:", true},
      {"x y Modem statistics:", true},  // the first two words are not looked at
      {"12/07 14:23:10 Modem statistics", false},
      {"12/07 14:23:10 modem statistics:", false},
      // Text the remote system writes: its request names and its handshake lines.
      {"12/07 14:23:10 Requesting Modem statistics:", false},
      {"Modem statistics: Requesting FILES.ZIP", false},
      {"12/07 14:23:10 System: Modem statistics:", false},
      {"12/07 14:23:10 Sysop Modem statistics:", false},
      {"12/07 Modem statistics:", false},
  };
  for (const OpenerCase& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\"");
    EXPECT_EQ(OpensStatistics(c.line), c.opens);
  }
}

struct NameCase {
  std::string line;
  std::string name;
};

TEST(LogLineTest, RequestedNameStartsElevenCharactersAfterTheR) {
  const std::vector<NameCase> cases = {
      {"12/07 14:23:01 Requesting FILES.ZIP", "FILES.ZIP"},
      {"12/07 14:23:01 Requesting newfiles.txt", "NEWFILES.TXT"},
      {"12/07 14:23:01 Requesting files.zip (password) from 2:5020/1", "FILES.ZIP"},
      // Whatever the separating character is, it is passed over.
      {"12/07 14:23:01 Requesting:files.zip", "FILES.ZIP"},
      {"12/07 14:23:01 Requesting  files.zip", ""},  // a second blank: an empty name
      {"12/07 14:23:01 Requesting ", ""},
      {"12/07 14:23:01 Requesting", ""},
      // Only a to z are raised; a tab does not end the name.
      {"12/07 14:23:01 Requesting \204bc_1.z\t2", "\204BC_1.Z\t2"},
      // The first "Requesting" counts.
      {"Requesting a.zip Requesting b.zip", "A.ZIP"},
      {"12/07 14:23:01 xRequesting c.zip", "C.ZIP"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\"");
    EXPECT_EQ(RequestedName(c.line), c.name);
  }
  // No bound on the name's length.
  std::string long_name(200, 'L');
  EXPECT_EQ(RequestedName("12/07 14:23:01 Requesting " + long_name), long_name);
}

struct CollectionEndCase {
  std::string line;
  bool ends;
};

// "\376" is the byte 0xFE, the mailer's session end mark.
TEST(LogLineTest, CollectionEndsAtASendTagInColumns16And17) {
  const std::vector<CollectionEndCase> cases = {
      {"12/07 14:23:10 ZS FILES.ZIP 123456 OK: 2400 cps", true},
      {"12/07 14:23:10 JS FILES.ZIP 123456 OK: 2400 cps", true},
      {"16/12 02:32:05 HS-16 error.txt 250 OK: 0:01, 250 cps, 4%", true},
      {"16/12 02:32:05 HR-16 inbound.pkt 250 OK: 0:01, 250 cps", false},
      {"12/07 14:23:10 ZR FILES.ZIP 123456 OK: 2400 cps", false},
      {"12/07 14:23:10 ZSX", true},
      {"12/07 14:23:10 ZS", true},
      {"12/07 14:23:10 Z", false},
      {"12/07 14:23:10 zs FILES.ZIP OK:", false},
      {"12/07 14:23:10 Zs FILES.ZIP OK:", false},
      {"12/07 14:23:02 Sending requested files", false},
      {"12/07  14:23:10 ZS FILES.ZIP OK:", false},  // two blanks shift the tag
      {"12/07 14:23:10 \376 End of call", false},
      {"xxxxxxxxxxxxxxxJS", true},  // only the two columns are looked at
  };
  for (const CollectionEndCase& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\"");
    EXPECT_EQ(IsCollectionEnd(c.line), c.ends);
  }
}

struct TransferCase {
  std::string line;
  TransferLine::Kind kind;
  std::string name;
  bool delivered;
};

TEST(LogLineTest, TransferPartLinesAreKnownByTheirThirdWord) {
  using K = TransferLine::Kind;
  const std::vector<TransferCase> cases = {
      {"12/07 14:23:10 ZS FILES.ZIP 123456 OK: 2400 cps", K::kTransfer, "FILES.ZIP", true},
      {"12/07 14:23:40 ZS newfiles.txt 2345 OK: 1900 cps", K::kTransfer, "newfiles.txt", true},
      {"12/07 14:24:05 ZS BIG.ARJ 99999 aborted", K::kTransfer, "BIG.ARJ", false},
      {"12/07 15:02:09 JS FILES.ZIP 123456 OK: 3100 cps", K::kTransfer, "FILES.ZIP", true},
      // Hydra: its tag carries more after HS; a receive (HR, as ZR and JR) is passed over.
      {"16/12 02:32:05 HS-16 error.txt 250 OK: 0:01, 250 cps, 4%", K::kTransfer, "error.txt", true},
      {"16/12 02:32:09 HS-16 daily733.txt 1000 Skipped", K::kTransfer, "daily733.txt", false},
      {"16/12 02:32:05 HR-16 inbound.pkt 250 OK: 0:01, 250 cps", K::kOther, "", false},
      {"12/07 14:23:10 JR FILES.ZIP 1 OK:", K::kOther, "", false},
      {"12/07 14:23:10 hs FILES.ZIP OK:", K::kOther, "", false},
      {"12/07 14:23:10 ZSend FILES.ZIP OK:", K::kTransfer, "FILES.ZIP", true},
      // Two blanks between date and time still leave the tag the third word.
      {"12/07  14:23:10 ZS FILES.ZIP OK:", K::kTransfer, "FILES.ZIP", true},
      {"12/07 14:23:10   ZS    FILES.ZIP   OK:", K::kTransfer, "FILES.ZIP", true},
      // "OK:" anywhere makes a delivery, before the tag or inside a remark too.
      {"12/07 OK: ZS FILES.ZIP 1 sent", K::kTransfer, "FILES.ZIP", true},
      {"12/07 14:23:10 ZS FILES.ZIP 1 (remark OK:x)", K::kTransfer, "FILES.ZIP", true},
      {"12/07 14:23:10 ZS FILES.ZIP 1 ok: sent", K::kTransfer, "FILES.ZIP", false},
      // A tab is part of a word.
      {"12/07 14:23:10 ZS A.ZIP\tOK:", K::kTransfer, "A.ZIP\tOK:", true},
      {"12/07 14:23:10\tZS A.ZIP OK:", K::kOther, "", false},
      // Fewer words than the matching looks for.
      {"12/07 14:23:10 ZS", K::kTransfer, "", false},
      {"12/07 14:23:10 ZS   ", K::kTransfer, "", false},
      {"12/07 14:23:10", K::kOther, "", false},
      {"", K::kOther, "", false},
      {"12/07 14:23:10 zs FILES.ZIP OK:", K::kOther, "", false},
      {"12/07 14:23:10 SZ FILES.ZIP OK:", K::kOther, "", false},
      {"12/07 14:23:10 Z", K::kOther, "", false},
      {"12/07 14:24:10 \376 End of call", K::kSessionEnd, "", false},
      {"12/07 14:24:10 \376End", K::kSessionEnd, "", false},
      // The mark of a log kept as UTF-8: the three bytes E2 96 A0; a part of them is no mark.
      {"16/12 02:33:12 \xE2\x96\xA0 End of call", K::kSessionEnd, "", false},
      {"16/12 02:33:12 \xE2\x96\xA0"
       "Done",
       K::kSessionEnd, "", false},
      {"16/12 02:33:12 \xE2\x96 End of call", K::kOther, "", false},
      {"16/12 02:33:12 x\xE2\x96\xA0 End of call", K::kOther, "", false},
      {"12/07 14:24:10 x\376 End of call", K::kOther, "", false},
      {"12/07 14:24:10 End \376 of call", K::kOther, "", false},
      {"12/07 14:23:10 Requesting FILES.ZIP", K::kOther, "", false},
  };
  for (const TransferCase& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\"");
    TransferLine transfer = ClassifyTransfer(c.line);
    EXPECT_EQ(transfer.kind, c.kind);
    if (c.kind != K::kTransfer) continue;
    EXPECT_EQ(transfer.name, c.name);
    EXPECT_EQ(transfer.delivered, c.delivered);
  }
}

// A line told plain by its columns is, by the word rules, no transfer line, no session end line
// and no collection end line; the usual lines of a transfer part that are none of them are
// told plain, every line whose words may stand elsewhere is not.
TEST(LogLineTest, PlainTransferLinesAreToldByTheirColumns) {
  const struct {
    std::string line;
    bool plain;
  } cases[] = {
      {"12/07 14:23:10 ZR FILES.ZIP 1 OK: 2400 cps", true},
      {"16/12 02:32:05 HR-16 inbound.pkt 250 OK: 0:01, 250 cps", true},
      {"12/07 14:23:10 Session time 00:00:22, sent 1124361 bytes", true},
      {"12/07 14:23:10 Requesting FILES.ZIP", true},  // the request search tells it
      {"12/07 14:23:10 hs FILES.ZIP OK:", true},
      {"12/07 14:23:10 ZSend FILES.ZIP OK:", false},
      {"12/07 14:23:10 ZS FILES.ZIP 1 OK:", false},
      {"12/07 14:23:10 JS FILES.ZIP 1 aborted", false},
      {"16/12 02:32:05 HS-16 error.txt 250 OK: 0:01", false},
      {"12/07 14:24:10 \376 End of call", false},
      {"16/12 02:33:12 \xE2\x96\xA0 End of call", false},
      {"12/07  14:23:10 ZS FILES.ZIP OK:", false},
      {"12/07 14:23:10  ZS FILES.ZIP OK:", false},
      {"12/07 14:2 :10 ZS FILES.ZIP OK:", false},
      {"12 07 14:23:10 ZS FILES.ZIP OK:", false},
      {"12/07 14:23:10\tZS A.ZIP OK:", false},
      {"12/07 14:23:10 Z", false},
      {"12/07 14:23:10 ZR", true},
      {"12/07 14:23:10 ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\"");
    EXPECT_EQ(PlainTransferLine(c.line), c.plain);
    if (!PlainTransferLine(c.line)) continue;
    EXPECT_EQ(ClassifyTransfer(c.line).kind, TransferLine::kOther);
    EXPECT_FALSE(IsCollectionEnd(c.line));
  }
}

}  // namespace
}  // namespace frq
