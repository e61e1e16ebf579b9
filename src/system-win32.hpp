// What the Windows side offers beyond the seam, for its tests: no console can
// be driven without a person at it, so the console the program reads and
// writes can be replaced by a stand-in that types lines and keeps what it is
// shown. Includes no system header.
#pragma once

#include <cstddef>
#include <string_view>

#include "system.hpp"

namespace sys::windows {

// A console as the program reads it, in its line mode, and writes it.
class console {
 public:
  virtual ~console() = default;
  // True when `stream` is this console.
  virtual bool owns(int stream) = 0;
  // One read of what was typed, at most `size` bytes into `to`: moved with
  // the bytes (a line and its CR LF), ended once closed, or failed.
  virtual transfer type(int stream, char* to, std::size_t size) = 0;
  // Shows UTF-16 text, as the console's own characters: moved with the
  // number of UTF-16 units taken, or failed.
  virtual transfer show(int stream, std::wstring_view text) = 0;
};

// Makes `standin` the console that the transfers consult; null brings back
// the system's. Returns the stand-in it replaces, or null. What each stream
// is, settled at its first use, is settled anew after.
console* replaceconsole(console* standin);

// True when what one console read gave ends the input: nothing, or a line
// holding only Ctrl-Z, which a console user types as a POSIX one types Ctrl-D.
bool endsinput(const char* typed, std::size_t count);

// The most a read of a console asks for: older consoles fail a large read.
inline constexpr std::size_t consoleread = 8192;

}  // namespace sys::windows
