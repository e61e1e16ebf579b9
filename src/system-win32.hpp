// What the Windows side offers beyond the seam, for its tests: no console can
// be driven without a person at it, so the console the program reads can be
// replaced by a stand-in that types lines. Includes no system header.
#pragma once

#include <cstddef>

#include "system.hpp"

namespace sys::windows {

// A console as the program reads it, in its line mode.
class console {
 public:
  virtual ~console() = default;
  // True when reading `stream` reads this console.
  virtual bool reads(int stream) = 0;
  // One read of what was typed, at most `size` bytes into `to`: moved with
  // the bytes (a line and its CR LF), ended once closed, or failed.
  virtual transfer type(int stream, char* to, std::size_t size) = 0;
};

// Makes `standin` the console that readsome and readwouldwait consult; null
// brings back the system's. Returns the stand-in it replaces, or null.
console* replaceconsole(console* standin);

// True when what one console read gave ends the input: nothing, or a line
// holding only Ctrl-Z, which a console user types as a POSIX one types Ctrl-D.
bool endsinput(const char* typed, std::size_t count);

}  // namespace sys::windows
