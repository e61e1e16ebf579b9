// The standard streams on Windows, through the Win32 handles behind the C
// library's descriptors, so the C library's text mode never touches them:
// bytes pass as they are, with no line-end translation and no Ctrl-Z end of
// file, except for a line of Ctrl-Z alone typed at a console. A console is
// written with the wide-character calls, so that UTF-8 text shows as itself
// whatever the console's code page. Error codes are GetLastError's, told in
// FormatMessage's words.
#include "system-win32.hpp"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

namespace {

// No handle: a descriptor that is closed, or (-2, the UCRT's mark) a
// standard stream the program was started without.
HANDLE handleof(int stream) {
  const std::intptr_t handle = _get_osfhandle(stream);
  if (handle == -1 || handle == -2) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(handle);
}

// A single ReadFile or WriteFile takes a DWORD count.
DWORD bounded(std::size_t size) { return static_cast<DWORD>(std::min<std::size_t>(size, 1 << 30)); }

transfer failure(DWORD error) { return {iostate::failed, 0, static_cast<int>(error)}; }

transfer moved(std::size_t count) { return {iostate::moved, count, 0}; }

class systemconsole final : public windows::console {
 public:
  bool owns(int stream) override {
    DWORD mode = 0;
    const HANDLE handle = handleof(stream);
    return GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode) != 0;
  }

  transfer type(int stream, char* to, std::size_t size) override {
    DWORD got = 0;
    if (!ReadFile(handleof(stream), to, bounded(size), &got, nullptr)) {
      return failure(GetLastError());
    }
    if (got == 0) return {iostate::ended, 0, 0};
    return moved(got);
  }

  transfer show(int stream, std::wstring_view text) override {
    DWORD shown = 0;
    if (!WriteConsoleW(handleof(stream), text.data(), bounded(text.size()), &shown, nullptr)) {
      return failure(GetLastError());
    }
    return moved(shown);
  }
};

systemconsole theconsole;
windows::console* standin = nullptr;

windows::console& console() { return standin != nullptr ? *standin : theconsole; }

enum class kind {
  unsettled,
  missing,  // no handle: every transfer fails
  console,
  pipe,    // may be in no-wait mode, set by whoever made it
  disk,    // never waits
  device,  // NUL, a serial port, or what the system cannot name
};

// What a descriptor is, settled at its first use and kept while the same
// handle is behind it; and for a console, the end of a UTF-8 character
// whose other bytes are still to come.
struct stream {
  HANDLE handle = INVALID_HANDLE_VALUE;
  kind what = kind::unsettled;
  DWORD pause = 1;  // milliseconds, for the next wait on a no-wait pipe
  std::array<char, 4> partial{};
  std::size_t partialsize = 0;
};

// The descriptors a program opens first: the standard streams, and what a
// test opens. A fixed table, so that two threads that use two descriptors
// never touch the same entry; any other descriptor is settled at every use.
std::array<stream, 64> streams;

stream& settled(int descriptor) {
  thread_local stream unkept;
  const bool kept = descriptor >= 0 && static_cast<std::size_t>(descriptor) < streams.size();
  stream& s = kept ? streams[static_cast<std::size_t>(descriptor)] : unkept;
  const HANDLE handle = descriptor < 0 ? INVALID_HANDLE_VALUE : handleof(descriptor);
  if (kept && s.what != kind::unsettled && s.handle == handle) return s;
  s = stream{};
  s.handle = handle;
  if (descriptor >= 0 && console().owns(descriptor)) {
    s.what = kind::console;
  } else if (handle == INVALID_HANDLE_VALUE) {
    s.what = kind::missing;
  } else {
    switch (GetFileType(handle)) {
      case FILE_TYPE_PIPE:
        s.what = kind::pipe;
        break;
      case FILE_TYPE_DISK:
        s.what = kind::disk;
        break;
      default:
        s.what = kind::device;
        break;
    }
  }
  return s;
}

// Nothing can wait on a pipe in no-wait mode, so a wait is a sleep; each one
// twice the last, up to a thirtieth of a second, until bytes move again.
void pause(stream& s) {
  Sleep(s.pause);
  s.pause = std::min<DWORD>(s.pause * 2, 32);
}

// How many of the `size` bytes at `text` end with whole UTF-8 characters:
// all of them, unless the last character's lead byte promises more bytes
// than follow it.
std::size_t wholecharacters(const char* text, std::size_t size) {
  for (std::size_t back = 1; back <= std::min<std::size_t>(size, 4); ++back) {
    const auto byte = static_cast<unsigned char>(text[size - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? size - back : size;
  }
  return size;
}

// Shows UTF-8 text on a console in its own characters. A character cut at the
// end of the text waits in `s` for the rest, which the next write brings.
transfer writeconsole(stream& s, int descriptor, const char* from, std::size_t size) {
  // Older consoles refuse a single write of much more than 32 KiB.
  constexpr std::size_t most = 4096;
  const std::size_t take = std::min(size, most);
  std::array<char, most + 4> bytes;
  std::copy_n(s.partial.data(), s.partialsize, bytes.data());
  std::copy_n(from, take, bytes.data() + s.partialsize);
  const std::size_t count = s.partialsize + take;
  const std::size_t whole = wholecharacters(bytes.data(), count);
  s.partialsize = count - whole;
  std::copy_n(bytes.data() + whole, s.partialsize, s.partial.data());
  if (whole == 0) return moved(take);
  // Bytes that are no UTF-8 show as U+FFFD; one UTF-8 byte is at most one
  // UTF-16 unit.
  std::array<wchar_t, most + 4> wide;
  const int units = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(whole),
                                        wide.data(), static_cast<int>(wide.size()));
  if (units <= 0) return failure(GetLastError());
  std::wstring_view left(wide.data(), static_cast<std::size_t>(units));
  while (!left.empty()) {
    const transfer shown = console().show(descriptor, left);
    if (shown.state != iostate::moved) return shown;
    if (shown.count == 0) return failure(ERROR_WRITE_FAULT);
    left.remove_prefix(std::min(shown.count, left.size()));
  }
  return moved(take);
}

std::string utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string converted(static_cast<std::size_t>(std::max(length, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, converted.data(), length, nullptr, nullptr);
  return converted;
}

// The C library must not end the program when a standard stream is closed:
// asked about one, it should only fail.
void carryon(const wchar_t*, const wchar_t*, const wchar_t*, unsigned, uintptr_t) {}

}  // namespace

namespace windows {

console* replaceconsole(console* replacement) {
  console* const previous = standin;
  standin = replacement;
  streams.fill(stream{});
  return previous;
}

bool endsinput(const char* typed, std::size_t count) {
  const std::string_view line(typed, count);
  return line.empty() || line == "\x1a" || line == "\x1a\n" || line == "\x1a\r\n";
}

}  // namespace windows

transfer readsome(int descriptor, char* to, std::size_t size) {
  stream& s = settled(descriptor);
  switch (s.what) {
    case kind::missing:
      return failure(ERROR_INVALID_HANDLE);
    case kind::console: {
      const transfer typed = console().type(descriptor, to, std::min(size, windows::consoleread));
      if (typed.state == iostate::moved && windows::endsinput(to, typed.count)) {
        return {iostate::ended, 0, 0};
      }
      return typed;
    }
    default:
      break;
  }
  DWORD got = 0;
  if (ReadFile(s.handle, to, bounded(size), &got, nullptr)) {
    if (got == 0) return {iostate::ended, 0, 0};
    s.pause = 1;
    return moved(got);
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

transfer writesome(int descriptor, const char* from, std::size_t size) {
  stream& s = settled(descriptor);
  DWORD want = bounded(size);
  switch (s.what) {
    case kind::missing:
      return failure(ERROR_INVALID_HANDLE);
    case kind::console:
      return writeconsole(s, descriptor, from, size);
    case kind::device:
      want = std::min<DWORD>(want, 1 << 15);
      break;
    default:
      break;
  }
  DWORD put = 0;
  // A reader that has gone makes this fail with ERROR_NO_DATA or
  // ERROR_BROKEN_PIPE: Windows has no SIGPIPE, so the failure tells it.
  if (!WriteFile(s.handle, from, want, &put, nullptr)) return failure(GetLastError());
  if (put == 0) {
    // A pipe in no-wait mode takes nothing while it is full.
    if (s.what == kind::pipe) return {iostate::notready, 0, 0};
    return failure(ERROR_DISK_FULL);
  }
  s.pause = 1;
  return moved(put);
}

void waittoread(int descriptor) {
  stream& s = settled(descriptor);
  if (s.what != kind::pipe) return;  // only a no-wait pipe comes back empty-handed
  DWORD held = 0;
  do {
    pause(s);
  } while (PeekNamedPipe(s.handle, nullptr, 0, nullptr, &held, nullptr) && held == 0);
}

void waittowrite(int descriptor) {
  stream& s = settled(descriptor);
  // Nothing tells when a full pipe has room: the next write finds out.
  if (s.what == kind::pipe) pause(s);
}

bool readwouldwait(int descriptor) {
  stream& s = settled(descriptor);
  switch (s.what) {
    case kind::console:
      return true;
    case kind::missing:  // the read fails at once
    case kind::disk:
      return false;
    case kind::pipe: {
      DWORD held = 0;
      if (PeekNamedPipe(s.handle, nullptr, 0, nullptr, &held, nullptr)) return held == 0;
      // A pipe whose writer has gone gives its end at once. Any other
      // failure (wine cannot peek into a pipe it did not make) cannot tell.
      return GetLastError() != ERROR_BROKEN_PIPE;
    }
    default:
      return true;
  }
}

std::string errortext(int error) {
  wchar_t words[512];
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     static_cast<DWORD>(error), 0, words, sizeof words / sizeof *words, nullptr);
  std::string text = utf8({words, length});
  // The message comes with a line end that the caller writes itself.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  if (text.empty()) text = "system error " + std::to_string(error);
  return text;
}

std::vector<std::string> arguments(int argc, char** argv) {
  std::vector<std::string> given;
  if (argc > 1) given.assign(argv + 1, argv + argc);
  // main's arguments are in the ANSI code page, which lacks most characters
  // (what it lacks becomes '?'). The wide command line has them all; it is
  // split by shell32, loaded only for a command line beyond ASCII.
  const std::wstring_view line = GetCommandLineW();
  if (std::all_of(line.begin(), line.end(), [](wchar_t c) { return c < 0x80; })) return given;
  const HMODULE shell = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (shell == nullptr) return given;
  using splitter = LPWSTR*(WINAPI*)(LPCWSTR, int*);
  const auto split = reinterpret_cast<splitter>(
      reinterpret_cast<void*>(GetProcAddress(shell, "CommandLineToArgvW")));
  int count = 0;
  LPWSTR* const words = split != nullptr ? split(line.data(), &count) : nullptr;
  // Split otherwise than the C library did (their rules differ in a corner):
  // main's own are kept.
  if (words != nullptr && count == argc) {
    given.clear();
    for (int i = 1; i < count; ++i) given.push_back(utf8(words[i]));
  }
  if (words != nullptr) LocalFree(words);
  FreeLibrary(shell);
  return given;
}

family conventions() { return family::windows; }

void preparestreams() { _set_invalid_parameter_handler(carryon); }

}  // namespace sys
