// MailShape: the log of a node that mostly moves mail, in the proportions other than those of the
// busy node's (TrafficShape): long sessions of many mail packets each way, a file request in few
// of them, and a modem statistics block after most calls. The search meets a statistics block
// every few dozen lines there, and the scan long stretches without a request.
#ifndef FRQTALLY_TESTDATA_MAIL_SHAPE_H_
#define FRQTALLY_TESTDATA_MAIL_SHAPE_H_

#include "testdata/traffic_shape.h"

namespace frq::testdata {

class MailShape : public TrafficShape {
 public:
  using TrafficShape::TrafficShape;

  void WriteNext(LogWriter& log) override;
};

}  // namespace frq::testdata

#endif  // FRQTALLY_TESTDATA_MAIL_SHAPE_H_
