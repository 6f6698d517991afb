// The session scan on its own: the values it hands on, each whole session's requests and
// deliveries, and at the end of the log the event to store and whether a session is left.
#include "maillog/session_scan.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "test_util.h"

namespace frq {
namespace {

using test::CrLf;

// The single byte that stands before "End of call" in the session end lines here. One case below
// writes the three bytes \xE2\x96\xA0 in its place and expects the session to end just the same.
const std::string kEnd = "\xFE";

// A session as the scan hands it on: its requests, and the delivered names, one for each
// delivery, in order.
struct Session {
  std::vector<std::string> requests;
  std::vector<std::string> delivered;
  // Compares names and order, so that a delivery that is missing, doubled or out of turn fails the
  // comparison of the whole list.
  bool operator==(const Session&) const = default;
};

// A session scan of the log of `lines`, from its start, as a run makes one.
class LogScan {
 public:
  // A constructor cannot use ASSERT_TRUE, which returns from the function, so a failed open is
  // kept in opened_. A test must check opened() before it calls scan(), as scan_ is still null
  // then.
  explicit LogScan(const std::vector<std::string>& lines) {
    dir_.Write("T-MAIL.LOG", CrLf(lines));
    opened_ = run_.ctx.platform.OpenRead("T-MAIL.LOG", &file_) == 0;
    if (!opened_) return;
    log_ = std::make_unique<LogCursor>(*file_);
    // No fresh line is given: nothing is in hand and the line counter starts at 0, so the first
    // NextSession reads from the first line. With a single part, the end of this file is the end
    // of the log.
    scan_ = std::make_unique<SessionScan>(
        run_.ctx, "T-MAIL.LOG", std::vector<LogPart>{{log_.get(), "T-MAIL.LOG"}}, std::nullopt);
  }
  bool opened() const { return opened_; }
  SessionScan& scan() { return *scan_; }

 private:
  // The order of the members matters, since they are destroyed from the last to the first: scan_
  // keeps a reference to the context in run_ and a pointer to the cursor in log_, so both must
  // outlive it.
  test::TempDir dir_;
  test::FakeRun run_;
  bool opened_ = false;
  std::unique_ptr<InputFile> file_;
  std::unique_ptr<LogCursor> log_;
  std::unique_ptr<SessionScan> scan_;
};

// The sessions that `scan` hands on, to the end of the log.
std::vector<Session> SessionsOf(SessionScan& scan) {
  std::vector<Session> sessions;
  // One object serves all the sessions: the scan clears the requests and the runs before it fills
  // them again. What a session left at the end of the log has put here is not looked at, as
  // NextSession then says false.
  SessionDeliveries deliveries;
  while (scan.NextSession(&deliveries)) {
    Session session{deliveries.requests, {}};
    for (const SessionDeliveries::Run& r : deliveries.runs) {
      // Unfolds a run into single names: with the requests A.ZIP and B.ZIP, the runs {0, 2} and
      // {1, 1} become A.ZIP, A.ZIP, B.ZIP.
      session.delivered.insert(session.delivered.end(), r.count, deliveries.requests[r.request]);
    }
    sessions.push_back(session);
  }
  return sessions;
}

// What a log must lead to. The event is given as the text of its line, from which the test works
// out the keys to compare.
struct ScanCase {
  std::string name;
  std::vector<std::string> log;
  std::vector<Session> sessions;
  std::string last_event;  // the line of the event to store ("" for none)
  bool session_left;
};

TEST(SessionScanTest, HandsOnEachWholeSessionAndTheEventToStore) {
  // The limit of a day is tried on both sides. From a start at 01/02 10:00:01, the line at 02/02
  // 10:00:01 is exactly 24 hours on and still counts as a delivery, while the one at 10:00:02 ends
  // the session. In the last case the clock starts at 10:00:02, so the line at 02/02 10:00:02 is
  // not over the day and the session is left.
  const std::vector<ScanCase> cases = {
      {"deliveries in order, a name delivered twice in a row counted twice",
       {"01/02 10:00:00 Incoming call", "01/02 10:00:01 Requesting a.zip",
        "01/02 10:00:01 Requesting B.ZIP", "01/02 10:00:02 ZS A.ZIP 10 OK: 100 cps",
        "01/02 10:00:03 ZS a.zip 10 OK: 100 cps", "01/02 10:00:04 ZS C.ZIP 10 OK: 100 cps",
        "01/02 10:00:05 ZS B.ZIP 10 aborted", "01/02 10:00:06 JS B.ZIP 10 OK: 100 cps",
        "01/02 10:00:07 " + kEnd + " End of call"},
       {{{"A.ZIP", "B.ZIP"}, {"A.ZIP", "A.ZIP", "B.ZIP"}}},
       "01/02 10:00:07 " + kEnd + " End of call",
       false},
      {"a session that ends before any transfer is not handed on",
       {"01/02 10:00:01 Requesting GONE.ZIP", "01/02 10:00:02 " + kEnd + " End of call",
        "01/02 11:00:01 Requesting A.ZIP", "01/02 11:00:02 ZS GONE.ZIP 1 OK: 1 cps",
        "01/02 11:00:03 " + kEnd + " End of call"},
       {{{"A.ZIP"}, {}}},
       "01/02 11:00:03 " + kEnd + " End of call",
       false},
      {"the log ends in the transfer part: the session is left, the event stored is before it",
       {"01/02 09:00:00 Incoming call", "01/02 10:00:00 Incoming call",
        "01/02 10:00:01 Requesting A.ZIP", "01/02 10:00:02 ZS A.ZIP 10 OK: 100 cps"},
       {},
       "01/02 10:00:00 Incoming call",
       true},
      {"the log ends in the request part",
       {"01/02 10:00:00 Incoming call", "01/02 10:00:01 Requesting A.ZIP"},
       {},
       "01/02 10:00:00 Incoming call",
       true},
      {"no event line at all", {"Requesting A.ZIP", "   ZS A.ZIP 10 OK: 1 cps"}, {}, "", true},
      {"a session without its end line is over a day after its first request: handed on as it "
       "stands, and the line after the day read afresh",
       {"01/02 10:00:01 Requesting A.ZIP", "01/02 10:00:02 ZS A.ZIP 10 OK: 1 cps",
        "02/02 10:00:01 ZS A.ZIP 10 OK: 1 cps", "02/02 10:00:02 Requesting B.ZIP",
        "02/02 10:00:03 ZS B.ZIP 10 OK: 1 cps", "02/02 10:00:04 " + kEnd + " End of call"},
       {{{"A.ZIP"}, {"A.ZIP", "A.ZIP"}}, {{"B.ZIP"}, {"B.ZIP"}}},
       "02/02 10:00:04 " + kEnd + " End of call",
       false},
      {"... and in its request part, with nothing to hand on",
       {"01/02 10:00:01 Requesting A.ZIP", "03/02 09:00:00 Incoming call",
        "03/02 09:00:01 Requesting B.ZIP", "03/02 09:00:02 ZS A.ZIP 1 OK: 1 cps",
        "03/02 09:00:03 ZS B.ZIP 1 OK: 1 cps", "03/02 09:00:04 " + kEnd + " End of call"},
       {{{"B.ZIP"}, {"B.ZIP"}}},
       "03/02 09:00:04 " + kEnd + " End of call",
       false},
      {"... at the end of the log too",
       {"01/02 10:00:01 Requesting A.ZIP", "01/02 10:00:02 ZS A.ZIP 10 OK: 1 cps",
        "02/02 11:00:00 Waiting for a call"},
       {{{"A.ZIP"}, {"A.ZIP"}}},
       "02/02 11:00:00 Waiting for a call",
       false},
      {"a day is counted from the first event line when the request line is none",
       {"Requesting A.ZIP", "01/02 10:00:02 ZS A.ZIP 10 OK: 1 cps",
        "02/02 10:00:02 ZS A.ZIP 10 OK: 1 cps"},
       {},
       "",
       true},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    LogScan log(c.log);
    ASSERT_TRUE(log.opened());
    SessionScan& scan = log.scan();
    // The sessions must be read to the end before End() is asked: session_left is set only when
    // NextSession meets the end of the log inside a session.
    EXPECT_EQ(SessionsOf(scan), c.sessions);
    const ScanEnd end = scan.End();
    EXPECT_EQ(end.session_left, c.session_left);
    ASSERT_EQ(end.last_event.has_value(), !c.last_event.empty());
    if (end.last_event) {
      // Only the keys are compared here; the place of the line and its count in the row have a
      // test of their own below.
      EXPECT_EQ(end.last_event->keys, KeysOf(c.last_event));
    }
  }
}

// The transfer part is passed over a block at a time up to the lines that may matter: a
// delivery, a session end line, and a line that may lie more than a day after the session's
// start. Each case hides that line among many that matter not, so that a pass over it shows.
TEST(SessionScanTest, PassesInTheTransferPartStopAtEveryLineThatMatters) {
  // Forty lines of one stamp, told apart by the number at their end. With the receive text below
  // they come to over 1,700 bytes, so a pass has a long stretch to run over before the line that
  // matters.
  auto many = [](const std::string& stamp, const std::string& text) {
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i) lines.push_back(stamp + " " + text + " " + std::to_string(i));
    return lines;
  };
  auto log = [](const std::vector<std::vector<std::string>>& parts) {
    std::vector<std::string> lines;
    for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
  };
  // The second line does two things: it ends the request part and is itself the first delivery, as
  // MatchDeliveries begins with the line in hand. So every session that begins with these two
  // lines has one A.ZIP before anything else is read.
  const std::vector<std::string> start = {"01/02 10:00:01 Requesting A.ZIP",
                                          "01/02 10:00:02 ZS A.ZIP 10 OK: 1 cps"};
  const std::vector<std::string> quiet = many("01/02 10:00:03", "ZR 0000.PKT 10 OK: 1 cps");
  // Put behind the line that ends an overdue session. If the scan missed that line, the delivery
  // here would be counted too and A.ZIP would come out once too often; read properly, it lies
  // between sessions and counts for nothing.
  const std::vector<std::string> after = {"02/02 10:00:03 ZS A.ZIP 10 OK: 1 cps",
                                          "02/02 10:00:04 " + kEnd + " End of call"};
  // Lines with the start's date text may be passed over, so the line to stop at mostly has another
  // date, or an indent that hides it. Over the turn of the year the keys hold day and month but no
  // year: from 31/12 23:50:00, the line at 01/01 00:10:01 is still within the day and 01/01
  // 23:50:01 is a second over it. Where the request line has no stamp, the first receive at
  // 10:00:03 starts the clock, and 02/02 10:00:04 is over.
  const std::vector<ScanCase> cases = {
      {"a delivery among receives and failed sends",
       log({start,
            quiet,
            many("01/02 10:00:04", "ZS A.ZIP 10 aborted"),
            {"01/02 10:00:05 HS a.zip 10 OK: 1 cps", "01/02 10:00:06 " + kEnd + " End"}}),
       {{{"A.ZIP"}, {"A.ZIP", "A.ZIP"}}},
       "01/02 10:00:06 " + kEnd + " End",
       false},
      {"the session end line in UTF-8",
       log({start,
            quiet,
            {"01/02 10:00:05 \xE2\x96\xA0 End of call", "01/02 10:00:06 ZS A.ZIP 10 OK: 1 cps"}}),
       {{{"A.ZIP"}, {"A.ZIP"}}},
       "01/02 10:00:06 ZS A.ZIP 10 OK: 1 cps",
       false},
      {"no end line: a plain line of the next day more than a day after the start",
       log({start, quiet, {"02/02 10:00:02 Waiting for a call"}, after}),
       {{{"A.ZIP"}, {"A.ZIP"}}},
       after.back(),
       false},
      {"... the same line indented",
       log({start, quiet, {"   02/02 10:00:02 Waiting for a call"}, after}),
       {{{"A.ZIP"}, {"A.ZIP"}}},
       after.back(),
       false},
      {"... and within the day: the next day's lines before it are still the session's",
       log({start,
            quiet,
            many("02/02 09:00:00", "ZR 0000.PKT 10 OK: 1 cps"),
            {"02/02 09:59:59 ZS A.ZIP 10 OK: 1 cps", "02/02 10:00:02 Waiting for a call"},
            after}),
       {{{"A.ZIP"}, {"A.ZIP", "A.ZIP"}}},
       after.back(),
       false},
      {"a session across the turn of the year, over a day after its start",
       log({{"31/12 23:50:00 Requesting A.ZIP", "31/12 23:50:01 ZS A.ZIP 10 OK: 1 cps"},
            many("31/12 23:55:00", "ZR 0000.PKT 10 OK: 1 cps"),
            many("01/01 00:10:00", "ZR 0000.PKT 10 OK: 1 cps"),
            {"01/01 00:10:01 ZS A.ZIP 10 OK: 1 cps", "01/01 23:50:01 Waiting for a call",
             "01/01 23:50:02 ZS A.ZIP 10 OK: 1 cps", "01/01 23:50:03 " + kEnd + " End"}}),
       {{{"A.ZIP"}, {"A.ZIP", "A.ZIP"}}},
       "01/01 23:50:03 " + kEnd + " End",
       false},
      {"the session's clock started by its first event line, the request line none",
       log({{"Requesting A.ZIP"},
            quiet,
            {"01/02 10:00:04 ZS A.ZIP 10 OK: 1 cps"},
            many("01/02 10:00:05", "ZR 0000.PKT 10 OK: 1 cps"),
            {"02/02 10:00:04 Waiting for a call"},
            after}),
       {{{"A.ZIP"}, {"A.ZIP"}}},
       after.back(),
       false},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    LogScan scan(c.log);
    ASSERT_TRUE(scan.opened());
    EXPECT_EQ(SessionsOf(scan.scan()), c.sessions);
    const ScanEnd end = scan.scan().End();
    EXPECT_EQ(end.session_left, c.session_left);
    // Each log here has an event to store, so an empty one is a failure and must stop the test
    // before its keys are read.
    ASSERT_TRUE(end.last_event);
    EXPECT_EQ(end.last_event->keys, KeysOf(c.last_event));
  }
}

// The event to store keeps the place of its line and its line in its row, also where the scan
// passed over the lines before it without reading them one by one.
TEST(SessionScanTest, TheEventToStoreKeepsItsLineInItsRow) {
  struct Case {
    std::string name;
    std::vector<std::string> log;
    size_t stored;  // index into log
    uint32_t in_row;
  };
  // Repeated word for word, so its lines have equal keys and only the place and the count in the
  // row tell which of them was stored.
  const std::string idle = "01/02 09:00:00 Waiting for a call";
  // A line without a stamp does not break a row: the first case still counts three. When a session
  // is left, the whole row that shares the request's stamp is skipped, even the lines before the
  // request: in the second case "Incoming call" at 10:00:00 is passed by for the second 09:00:00
  // line. In the last case the end line of the session before shares 10:00:03 with the request, so
  // the row at 10:00:02 is stored.
  const std::vector<Case> cases = {
      {"a row of three at the end",
       {"01/02 08:00:00 Waiting", idle, "no event line", idle, idle},
       4,
       3},
      {"a session left: the row before the request's row, and the line it ends at",
       {"01/02 08:00:00 Waiting", idle, idle, "01/02 10:00:00 Incoming call",
        "01/02 10:00:00 Requesting A.ZIP", "01/02 10:00:01 ZS A.ZIP 10 OK: 100 cps"},
       2,
       2},
      {"a row across a statistics block",
       {idle, "01/02 09:00:00 Modem statistics:", "OK", "OK", idle, idle},
       5,
       3},
      {"a session left: the row before it passed over in the session before",
       {"01/02 10:00:00 Requesting A.ZIP", "01/02 10:00:01 ZS A.ZIP 10 OK: 100 cps",
        "01/02 10:00:02 ZR 1.PKT 10 OK: 100 cps", "01/02 10:00:02 ZR 2.PKT 10 OK: 100 cps",
        "01/02 10:00:03 " + kEnd + " End of call", "01/02 10:00:03 Requesting B.ZIP",
        "01/02 10:00:04 ZS B.ZIP 10 OK: 100 cps"},
       3,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogScan log(c.log);
    ASSERT_TRUE(log.opened());
    SessionScan& scan = log.scan();
    SessionDeliveries deliveries;
    // The sessions themselves do not matter here, but the scan must run to the end of the log for
    // End() to hold its final state.
    while (scan.NextSession(&deliveries)) {
    }
    const std::optional<LinePlace> stored = scan.End().last_event;
    ASSERT_TRUE(stored);
    // The bytes of the lines before the stored one give its offset. In the first case they are 24
    // + 35 + 15 + 35 = 109, line ends included; the stored line has 33 characters, so the place
    // after it is 109 + 33 + 2 = 144.
    const std::string before = CrLf({c.log.begin(), c.log.begin() + static_cast<long>(c.stored)});
    EXPECT_EQ(stored->start, c.stored == 0 ? 0 : before.size());
    EXPECT_EQ(stored->after, before.size() + c.log[c.stored].size() + 2);
    EXPECT_EQ(stored->in_row, c.in_row);
  }
}

}  // namespace
}  // namespace frq
