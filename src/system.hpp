// Where the program meets the operating system: reading and writing the
// standard streams, waiting until they are ready, asking whether a read would
// wait, and the system's own words for an error. Each system has its own file
// (system-posix.cpp, system-win32.cpp, system-web.cpp) and the build compiles
// the one that fits; nothing else in the program includes a system header.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sys {

// A stream is a descriptor as the C library numbers them: 0, 1 and 2 are the
// standard streams; tests hand in descriptors of their own.
inline constexpr int standardinput = 0;
inline constexpr int standardoutput = 1;
inline constexpr int standarderror = 2;

enum class iostate {
  moved,     // `count` bytes were read or written, at least one
  ended,     // a read found the end of the input
  notready,  // the stream does not block and has nothing (room) yet: wait, then retry
  failed,    // `error` tells why; the stream is of no more use
};

struct transfer {
  iostate state;
  std::size_t count;  // for moved
  int error;          // for failed: a code errortext() understands
};

// Reads at most `size` bytes into `to`; a read interrupted by a signal is
// made again.
transfer readsome(int stream, char* to, std::size_t size);

// Writes at most `size` bytes from `from`: moved, notready or failed, never
// ended. A write interrupted by a signal is made again, and one that takes
// nothing is a failure (a full device). Text for a Windows console is UTF-8,
// shown in the console's own characters.
transfer writesome(int stream, const char* from, std::size_t size);

// Blocks until the stream is ready to read (or write), or has failed or been
// hung up, which the next read or write then tells.
void waittoread(int stream);
void waittowrite(int stream);

// True when a read now would wait for input that has not arrived yet: the
// moment to show the user what is pending. When the system cannot tell, true.
bool readwouldwait(int stream);

// The system's words for an error code from a failed transfer.
std::string errortext(int error);

// The program's arguments after its name, as UTF-8 (`argc` and `argv` are
// main's): on Windows, main's own are in a code page that may lack some of
// their characters.
std::vector<std::string> arguments(int argc, char** argv);

// Whose habits the help follows: how the input is ended at a console, how a
// program is started on a file of answers, and where more is told.
enum class family { posix, windows };
family conventions();

// Readies the standard streams before the program reads or writes them.
void preparestreams();

}  // namespace sys
