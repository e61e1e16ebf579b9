#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "commandline.hpp"
#include "console.hpp"
#include "menu.hpp"
#include "output.hpp"
#include "system.hpp"

namespace {

// Standard error is written once per message and unbuffered; if even that
// fails there is nowhere left to tell it.
void complain(const std::string& message) {
  sys::writesome(sys::standarderror, message.data(), message.size());
}

// Tells on standard error what failed, in the system's words.
void report(const char* what, int error) {
  complain(std::string("polyadd: ") + what + ": " + sys::errortext(error) + "\n");
}

// Writes an answer to an option; 0, or 1 when standard output failed.
int answer(std::string_view text) {
  outputbuffer standardoutput(sys::standardoutput);
  std::ostream out(&standardoutput);
  writetext(out, text);
  out.flush();
  if (standardoutput.error() == 0) return 0;
  report("cannot write standard output", standardoutput.error());
  return 1;
}

int runmenu() {
  outputbuffer standardoutput(sys::standardoutput);
  std::ostream out(&standardoutput);
  inputbuffer standardinput(sys::standardinput);
  standardinput.tie(&out);
  std::istream in(&standardinput);

  int status = menuloop(in, out, &programlists);
  if (standardinput.utf16()) {
    // What PowerShell 5.1's `>` writes: every other byte a NUL, which would
    // make each answer a wrong one.
    complain("polyadd: cannot read standard input: it is UTF-16 text; save the answers as UTF-8\n");
    status = 1;
  }
  if (standardinput.error() != 0) {
    report("cannot read standard input", standardinput.error());
    status = 1;
  }
  if (standardoutput.error() != 0) {
    report("cannot write standard output", standardoutput.error());
    status = 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  sys::preparestreams();
  const commandline command = parsecommandline(sys::arguments(argc, argv));
  switch (command.action) {
    case commandaction::showhelp:
      return answer(usagetext(sys::conventions()));
    case commandaction::showversion:
      return answer(versionline());
    case commandaction::misuse:
      complain("polyadd: " + command.complaint + "\nTry 'polyadd --help' for more information.\n");
      return 2;
    case commandaction::runmenu:
      break;
  }
  return runmenu();
}
