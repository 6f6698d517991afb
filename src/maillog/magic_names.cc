#include "maillog/magic_names.h"
namespace frq {
void ResolveMagicNames(RunContext&, std::vector<std::string>&) {}
}
