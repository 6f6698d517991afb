// ReadCtl and SettingsReport: the steps of the run sequence that read the control file and
// report the settings in force.
#ifndef FRQTALLY_RUN_READ_CTL_H_
#define FRQTALLY_RUN_READ_CTL_H_

#include <string>
#include <string_view>

#include "config/control_file.h"
#include "context/run_context.h"

namespace frq {

// Reads FRQTALLY.CTL from the current directory into ctx.settings. Ends the run with exit code
// 5 when the file cannot be opened and 4 when LOGFILE or FREQDIRSLIST has no value.
void ReadCtl(RunContext& ctx);

// The line that says that the directory `dir`, where the program looks for its control file,
// has none: No FRQTALLY.CTL in DIR: start frqtally in the node directory, or name it with -C DIR.
std::string NoControlFileProblem(std::string_view dir);

// Writes the settings report to the activity log.
void SettingsReport(RunContext& ctx);

}  // namespace frq

#endif  // FRQTALLY_RUN_READ_CTL_H_
