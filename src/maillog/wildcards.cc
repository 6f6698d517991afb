#include "maillog/wildcards.h"
namespace frq {
void ExpandWildcards(RunContext&, std::vector<std::string>&) {}
}
