// The standard streams on Windows, through the Win32 handles behind the C
// library's descriptors. Bytes pass as they are: no line-end translation and
// no Ctrl-Z end of file, except for a line of Ctrl-Z alone typed at a console.
// Error codes are GetLastError's, told in FormatMessage's words.
#include "system-win32.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace sys {

namespace {

HANDLE handleof(int stream) { return reinterpret_cast<HANDLE>(_get_osfhandle(stream)); }

bool isconsole(HANDLE handle) {
  DWORD mode = 0;
  return GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode) != 0;
}

// A single ReadFile or WriteFile takes a DWORD count.
DWORD bounded(std::size_t size) { return static_cast<DWORD>(std::min<std::size_t>(size, 1 << 30)); }

transfer failure(DWORD error) { return {iostate::failed, 0, static_cast<int>(error)}; }

class systemconsole final : public windows::console {
 public:
  bool reads(int stream) override { return isconsole(handleof(stream)); }

  transfer type(int stream, char* to, std::size_t size) override {
    DWORD got = 0;
    if (!ReadFile(handleof(stream), to, bounded(size), &got, nullptr))
      return failure(GetLastError());
    if (got == 0) return {iostate::ended, 0, 0};
    return {iostate::moved, got, 0};
  }
};

systemconsole theconsole;
windows::console* standin = nullptr;

windows::console& console() { return standin != nullptr ? *standin : theconsole; }

// The C library must not end the program when a standard stream is closed:
// asked about one, it should only fail.
void carryon(const wchar_t*, const wchar_t*, const wchar_t*, unsigned, uintptr_t) {}

}  // namespace

namespace windows {

console* replaceconsole(console* replacement) {
  console* const previous = standin;
  standin = replacement;
  return previous;
}

bool endsinput(const char* typed, std::size_t count) {
  const std::string_view line(typed, count);
  return line.empty() || line == "\x1a" || line == "\x1a\n" || line == "\x1a\r\n";
}

}  // namespace windows

transfer readsome(int stream, char* to, std::size_t size) {
  if (console().reads(stream)) {
    const transfer typed = console().type(stream, to, size);
    if (typed.state == iostate::moved && windows::endsinput(to, typed.count)) {
      return {iostate::ended, 0, 0};
    }
    return typed;
  }
  const HANDLE handle = handleof(stream);
  if (handle == INVALID_HANDLE_VALUE) return failure(ERROR_INVALID_HANDLE);
  DWORD got = 0;
  if (ReadFile(handle, to, bounded(size), &got, nullptr)) {
    if (got == 0) return {iostate::ended, 0, 0};
    return {iostate::moved, got, 0};
  }
  switch (const DWORD error = GetLastError()) {
    case ERROR_BROKEN_PIPE:  // the writing end has been closed
    case ERROR_HANDLE_EOF:
      return {iostate::ended, 0, 0};
    case ERROR_NO_DATA:  // an empty pipe in no-wait mode
      return {iostate::notready, 0, 0};
    default:
      return failure(error);
  }
}

transfer writesome(int stream, const char* from, std::size_t size) {
  const HANDLE handle = handleof(stream);
  if (handle == INVALID_HANDLE_VALUE) return failure(ERROR_INVALID_HANDLE);
  DWORD want = bounded(size);
  // Older consoles refuse a single write of much more than this.
  if (GetFileType(handle) == FILE_TYPE_CHAR) want = std::min<DWORD>(want, 1 << 15);
  DWORD put = 0;
  // A reader that has gone makes this fail with ERROR_NO_DATA or
  // ERROR_BROKEN_PIPE: Windows has no SIGPIPE, so the failure tells it.
  if (!WriteFile(handle, from, want, &put, nullptr)) return failure(GetLastError());
  if (put == 0) return failure(ERROR_DISK_FULL);
  return {iostate::moved, put, 0};
}

void waittoread(int stream) {
  // Only a pipe in no-wait mode makes a read come back empty-handed, and
  // nothing can wait on one: look again until it holds something or fails.
  DWORD held = 0;
  while (PeekNamedPipe(handleof(stream), nullptr, 0, nullptr, &held, nullptr) && held == 0) {
    Sleep(1);
  }
}

void waittowrite(int) {
  // Writes block until they are taken; none comes back asking to wait.
  Sleep(1);
}

bool readwouldwait(int stream) {
  if (console().reads(stream)) return true;
  const HANDLE handle = handleof(stream);
  if (handle == INVALID_HANDLE_VALUE) return false;  // the read fails at once
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
      return false;
    case FILE_TYPE_PIPE: {
      DWORD held = 0;
      if (PeekNamedPipe(handle, nullptr, 0, nullptr, &held, nullptr)) return held == 0;
      // A pipe whose writer has gone gives its end at once. Any other
      // failure (wine cannot peek into a pipe it did not make) cannot tell.
      return GetLastError() != ERROR_BROKEN_PIPE;
    }
    default:
      return true;
  }
}

std::string errortext(int error) {
  char words[512];
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     static_cast<DWORD>(error), 0, words, sizeof words, nullptr);
  std::string text(words, length);
  // The message comes with a line end that the caller writes itself.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  if (text.empty()) text = "system error " + std::to_string(error);
  return text;
}

void preparestreams() {
  _set_invalid_parameter_handler(carryon);
  for (const int stream : {standardinput, standardoutput, standarderror}) {
    _setmode(stream, _O_BINARY);
  }
}

}  // namespace sys
