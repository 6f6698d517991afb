#ifndef FRQTALLY_MAILLOG_MAGIC_NAMES_H_
#define FRQTALLY_MAILLOG_MAGIC_NAMES_H_
#include <string>
#include <vector>
#include "run/run_context.h"
namespace frq {
void ResolveMagicNames(RunContext& ctx, std::vector<std::string>& requests);
}
#endif
