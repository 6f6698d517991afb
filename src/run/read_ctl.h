// ReadCtl and SettingsReport: the steps of the run sequence that read the control file and
// report the settings in force.
#ifndef FRQTALLY_RUN_READ_CTL_H_
#define FRQTALLY_RUN_READ_CTL_H_

#include "config/control_file.h"
#include "context/run_context.h"

namespace frq {

// Reads FRQTALLY.CTL from the current directory into ctx.settings. Ends the run with exit code
// 5 when the file cannot be opened and 4 when LOGFILE or FREQDIRSLIST has no value.
void ReadCtl(RunContext& ctx);

// Writes the settings report to the activity log.
void SettingsReport(RunContext& ctx);

}  // namespace frq

#endif  // FRQTALLY_RUN_READ_CTL_H_
