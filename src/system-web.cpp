// The program inside a web page: standard input is the lines the user submits
// in the page, standard output and standard error go to the page's console,
// and after every action the menu's lists are handed to the page to draw.
// The page (web/console.js) supplies the functions on Module that these call.
#include <emscripten.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

#include "menu.hpp"
#include "polynomial.hpp"
#include "system.hpp"

namespace {

// Suspends the program (through Asyncify) until the page has input, then
// copies at most `size` bytes of it to `to`; 0 means the user ended the input.
EM_ASYNC_JS(int, pageread, (char* to, int size), {
  const bytes = await Module.polyaddRead(size);
  HEAPU8.set(bytes, to);
  return bytes.length;
});

EM_JS(void, pagewrite, (int stream, const char* from, int size),
      { Module.polyaddWrite(stream, HEAPU8.slice(from, from + size)); });

EM_JS(int, pagehasinput, (), { return Module.polyaddHasInput() ? 1 : 0; });

EM_JS(void, pageshow, (const char* json, int size),
      { Module.polyaddShow(UTF8ToString(json, size)); });

// At most what an int can count, as the page's functions take ints.
int clamp(std::size_t size) { return size > (1u << 30) ? 1 << 30 : static_cast<int>(size); }

template <typename integer>
void appendnumber(std::string& to, integer value) {
  char digits[24];
  to.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Each term as [id, "coefficient", exponent]: the id is the term's address,
// so a list that shares another's terms shows the same ids, and the
// coefficient is a string because a 64-bit value may not fit a JavaScript
// number exactly.
void appendlist(std::string& to, const node* head) {
  to += '[';
  for (const node* term = head; term != nullptr; term = term->next) {
    if (term != head) to += ',';
    to += '[';
    appendnumber(to, reinterpret_cast<std::uintptr_t>(term));
    to += ",\"";
    appendnumber(to, term->coeff);
    to += "\",";
    appendnumber(to, term->expo);
    to += ']';
  }
  to += ']';
}

void showlists(const menuview& view) {
  std::string json = "{\"one\":";
  appendlist(json, view.one);
  json += ",\"two\":";
  appendlist(json, view.two);
  json += ",\"sum\":";
  appendlist(json, view.sum);
  json += ",\"placed\":";
  if (view.placed != nullptr) {
    appendnumber(json, reinterpret_cast<std::uintptr_t>(view.placed));
  } else {
    json += "null";
  }
  json += '}';
  pageshow(json.data(), clamp(json.size()));
}

bool ispage(int stream) {
  return stream == sys::standardinput || stream == sys::standardoutput ||
         stream == sys::standarderror;
}

}  // namespace

namespace sys {

transfer readsome(int stream, char* to, std::size_t size) {
  if (stream != standardinput) return {iostate::failed, 0, EBADF};
  const int got = pageread(to, clamp(size));
  if (got == 0) return {iostate::ended, 0, 0};
  return {iostate::moved, static_cast<std::size_t>(got), 0};
}

transfer writesome(int stream, const char* from, std::size_t size) {
  if (!ispage(stream) || stream == standardinput) return {iostate::failed, 0, EBADF};
  const int count = clamp(size);
  pagewrite(stream, from, count);
  return {iostate::moved, static_cast<std::size_t>(count), 0};
}

// A read waits inside readsome and a write never waits.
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

listwatcher menuwatcher() { return showlists; }

}  // namespace sys
