// The mail node's calls: the busy node's pieces in other proportions.
#include "testdata/mail_shape.h"

namespace frq::testdata {

void MailShape::WriteNext(LogWriter& log) {
  Start(log);
  if (random_.Chance(30)) IdleLine();
  const FidoAddress address = NewAddress(random_.Chance(10));
  Begin(Gap());
  log_->Str("Incoming call");
  log_->End();
  int64_t start_ms = 0;
  const int speed = OpenSession(address, &start_ms);
  // Mail both ways, round after round: a session of some fifty lines.
  for (int round = random_.Range(8, 24); round > 0; --round) MailPart(speed);
  if (random_.Chance(6)) FreqPart(speed);
  CloseSession(address, start_ms);
  if (random_.Chance(85)) ModemStatistics(speed);
}

}  // namespace frq::testdata
