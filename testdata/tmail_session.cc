// A T-Mail session in the log.
#include "testdata/tmail_session.h"

#include <string>

namespace frq::testdata {
namespace {

// Writes a session as a fixed script in which Tick alone moves the clock, so lines with no Tick
// between them share a second. From a start at T the handshake stands at T+1, the address and
// requests at T+2 and the Hydra line at T+3. With two transfers these take T+4 and T+5, the end
// line T+6, and the clock is left at T+7; without an end line it is left at T+6.
void Tick(LogWriter& log) { log.clock().Advance(kMsPerSecond); }

}  // namespace

FileTransfer Hydra(std::string_view name, bool received, bool failed) {
  FileTransfer transfer;
  transfer.protocol = Protocol::kHydra;
  transfer.direction = received ? Direction::kReceive : Direction::kSend;
  transfer.name = name;
  transfer.size = 250;
  transfer.ok = !failed;
  // For a failed transfer the result holds the reason in place of time and speed.
  transfer.result = failed ? "Skipped: remote refused" : "0:01, 250 cps, 4%";
  return transfer;
}

void WriteTmailSession(LogWriter& log, const TmailSession& session) {
  log.SessionStartLine("Incoming call");
  Tick(log);
  log.Line("Connect 33600/ARQ/V34/LAPM/V42BIS");
  log.Line("EMSI handshake");
  Tick(log);
  // The address, the system and the first requests come in one second.
  log.Line("Remote: " + std::string(session.address) + ", " + std::string(session.system));
  for (std::string_view name : session.requests) log.RequestLine(name);
  Tick(log);
  log.Line("Hydra session, 2 channels");
  for (const FileTransfer& transfer : session.transfers) {
    Tick(log);
    log.TransferLine(transfer);
  }
  Tick(log);
  if (session.ends) {
    log.SessionEndLine(" Session with " + std::string(session.address) + " ended, 0:00:14");
    Tick(log);
  }
}

}  // namespace frq::testdata
