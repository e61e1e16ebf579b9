// The program inside a web page: standard input is the lines the user submits
// in the page, and standard output and standard error go to the page's
// console. The page (web/program.js) supplies the functions on Module that
// these call.
#include <emscripten.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "system.hpp"

namespace {

// Copies at most `size` bytes of the input the page has queued to `to`, at
// once: 0 means the user ended the input, -1 that nothing is queued yet.
EM_JS(int, pagetake, (char* to, int size), {
  const bytes = Module.polyaddTake(size);
  if (!bytes) return -1;
  HEAPU8.set(bytes, to);
  return bytes.length;
});

// Suspends the program (through Asyncify) until the page has input, then
// copies at most `size` bytes of it to `to`; 0 means the user ended the input.
EM_ASYNC_JS(int, pageread, (char* to, int size), {
  const bytes = await Module.polyaddRead(size);
  HEAPU8.set(bytes, to);
  return bytes.length;
});

// The page gets a view of the program's memory, valid only during the call:
// it copies what it keeps. 1 when the page has a piece of output to hand on
// (to a file, as it is written) before the program goes on.
EM_JS(int, pagewrite, (int stream, const char* from, int size),
      { return Module.polyaddWrite(stream, HEAPU8.subarray(from, from + size)) ? 1 : 0; });

// Suspends the program (through Asyncify) while the page hands on its output.
EM_ASYNC_JS(void, pagehandon, (), { await Module.polyaddHandOn(); });

EM_JS(int, pagehasinput, (), { return Module.polyaddHasInput() ? 1 : 0; });

// At most what an int can count, as the page's functions take ints.
int clamp(std::size_t size) { return size > (1u << 30) ? 1 << 30 : static_cast<int>(size); }

bool ispage(int stream) {
  return stream == sys::standardinput || stream == sys::standardoutput ||
         stream == sys::standarderror;
}

}  // namespace

namespace sys {

transfer readsome(int stream, char* to, std::size_t size) {
  if (stream != standardinput) return {iostate::failed, 0, EBADF};
  // Suspending costs more than the line it waits for: only when the page has
  // nothing queued does the program wait.
  int got = pagetake(to, clamp(size));
  if (got < 0) got = pageread(to, clamp(size));
  if (got == 0) return {iostate::ended, 0, 0};
  return {iostate::moved, static_cast<std::size_t>(got), 0};
}

transfer writesome(int stream, const char* from, std::size_t size) {
  if (!ispage(stream) || stream == standardinput) return {iostate::failed, 0, EBADF};
  const int count = clamp(size);
  if (pagewrite(stream, from, count) != 0) pagehandon();
  return {iostate::moved, static_cast<std::size_t>(count), 0};
}

// A read waits inside readsome, and a write inside writesome.
void waittoread(int) {}
void waittowrite(int) {}

bool readwouldwait(int stream) { return stream != standardinput || pagehasinput() == 0; }

std::string errortext(int error) { return std::strerror(error); }

std::vector<std::string> arguments(int argc, char** argv) {
  if (argc < 2) return {};
  return {argv + 1, argv + argc};
}

family conventions() { return family::posix; }

void preparestreams() {}

}  // namespace sys
