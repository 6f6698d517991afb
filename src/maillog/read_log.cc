#include "maillog/read_log.h"
namespace frq {
void ReadLog(RunContext& ctx) { ctx.SetProcName("Main"); }
}
