#include <unistd.h>

#include <cstring>
#include <istream>
#include <ostream>
#include <string>

#include "console.hpp"
#include "menu.hpp"
#include "output.hpp"

namespace {

// Tells on standard error what failed, in the system's words.
void report(const char* what, int error) {
  const std::string line = std::string("polyadd: ") + what + ": " + std::strerror(error) + "\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace

int main() {
  outputbuffer standardoutput(STDOUT_FILENO);
  std::ostream out(&standardoutput);
  inputbuffer standardinput(STDIN_FILENO);
  standardinput.tie(&out);
  std::istream in(&standardinput);

  int status = menuloop(in, out);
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
