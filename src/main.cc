// The frqtally program: raises the download counters in the FILES.BBS lists of a FidoNet node
// from the file requests that the T-Mail mailer's log shows as sent.
#include <string>
#include <vector>

#include "platform/posix_console.h"
#include "platform/posix_platform.h"
#include "run/run.h"

int main(int argc, char** argv) {
  frq::PosixConsole::InstallSignalHandlers();
  // A commit holds a lock on the directory of every list it changes at once.
  frq::PosixPlatform::RaiseOpenFileLimit();
  frq::PosixPlatform files;
  frq::PosixConsole console;
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return frq::Main(files, console, args);
}
