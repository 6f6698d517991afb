#ifndef FRQTALLY_MAILLOG_WILDCARDS_H_
#define FRQTALLY_MAILLOG_WILDCARDS_H_
#include <string>
#include <vector>
#include "run/run_context.h"
namespace frq {
void ExpandWildcards(RunContext& ctx, std::vector<std::string>& requests);
}
#endif
