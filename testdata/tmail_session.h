// TmailSession: one session as a T-Mail node's log shows it, for the tests that run the program
// over real-shaped log text: the call and the EMSI handshake, the remote's address and system
// name written in the second of its first request, the requests, the transfers (Hydra by
// default, whose tags are HS-16 and HR-16) and the session end line, a line a second or so.
#ifndef FRQTALLY_TESTDATA_TMAIL_SESSION_H_
#define FRQTALLY_TESTDATA_TMAIL_SESSION_H_

#include <string_view>
#include <vector>

#include "testdata/log_writer.h"

namespace frq::testdata {

struct TmailSession {
  std::string_view address = "2:677/714@fidonet";
  std::string_view system = "Nodelist Hub";  // the remote's name, as it sends it
  std::vector<std::string_view> requests;
  // Each transfer as the defaults of FileTransfer make it, but by Hydra; `result` is left to
  // the session (a time, the speed and the share of the line used).
  std::vector<FileTransfer> transfers;
  bool ends = true;  // false: the mailer is killed before it writes the end line
};

// A Hydra transfer of `name`, sent (received with `received`), delivered unless `failed`.
FileTransfer Hydra(std::string_view name, bool received = false, bool failed = false);

// Writes `session` from the time of the log's clock on; the clock stands a second after its
// last line.
void WriteTmailSession(LogWriter& log, const TmailSession& session);

}  // namespace frq::testdata

#endif  // FRQTALLY_TESTDATA_TMAIL_SESSION_H_
