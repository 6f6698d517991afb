// What the libraries that the tests preload (kill_shim.cc, swap_shim.cc) share: the C library's
// own function behind the one a shim stands in for, and the mode argument of an open.
#ifndef FRQTALLY_TESTS_SHIM_CALLS_H_
#define FRQTALLY_TESTS_SHIM_CALLS_H_

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>

#include <cstdarg>

namespace frq::shim {

// The next definition of the function `name` after the shim's own: the C library's.
template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The mode an open passes on: only an open that may create a file has one.
inline mode_t ModeArgument(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace frq::shim

#endif  // FRQTALLY_TESTS_SHIM_CALLS_H_
