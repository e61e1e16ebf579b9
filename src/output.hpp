// The program's standard output. A scripted session writes a great deal, so
// output is gathered into large blocks and handed to the system a block at a
// time; the input buffer flushes it whenever the program is about to wait.
//
// Nearly every text written is a few bytes long, so the common path is kept
// to the copy itself: texts go straight into the put area of the stream's
// buffer, as the buffer's own inline sputc puts a character, and everything
// else (a full buffer, a failed write) is out of line.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <streambuf>
#include <string_view>
#include <vector>

// Keeps a path that is rarely taken out of the code around it, so that the
// common path saves no registers for it.
#if __has_cpp_attribute(gnu::noinline) && __has_cpp_attribute(gnu::cold)
#define POLYADD_RARELY [[gnu::noinline, gnu::cold]]
#else
#define POLYADD_RARELY
#endif

// The put area of any stream buffer: bytes go at next() while room() lasts,
// then advance() hands them to the buffer. std::streambuf keeps these members
// for its derived classes; a pointer to member formed through one of them
// reaches the same members of any buffer.
class putarea : private std::streambuf {
 public:
  putarea() = delete;

  static char* next(std::streambuf& buffer) { return (buffer.*&putarea::pptr)(); }
  static std::size_t room(std::streambuf& buffer) {
    return static_cast<std::size_t>((buffer.*&putarea::epptr)() - next(buffer));
  }
  // `count` is at most room().
  static void advance(std::streambuf& buffer, std::size_t count) {
    // pbump takes an int, and a buffer's room may be larger.
    constexpr std::size_t most = std::numeric_limits<int>::max();
    for (; count > most; count -= most) (buffer.*&putarea::pbump)(static_cast<int>(most));
    (buffer.*&putarea::pbump)(static_cast<int>(count));
  }
};

// Writes `text` to `out` through the buffer's sputn, setting badbit on a
// short write: the path for a text that does not fit in the put area.
void writethrough(std::ostream& out, std::string_view text);

// Writes `text` to `out` as is, ignoring the stream's formatting. A short
// write marks the stream bad, as a stream write would.
inline void writetext(std::ostream& out, std::string_view text) {
  std::streambuf* const buffer = out.rdbuf();
  if (buffer != nullptr && text.size() <= putarea::room(*buffer)) {
    std::copy(text.begin(), text.end(), putarea::next(*buffer));
    putarea::advance(*buffer, text.size());
  } else {
    writethrough(out, text);
  }
}

// The same for a string literal, whose size is known where it is written, so
// that its copy is a few fixed moves. All of the array is written but its
// closing null: for a character array that is not a literal, use the
// overload above.
template <std::size_t size>
inline void writetext(std::ostream& out, const char (&text)[size]) {
  writetext(out, std::string_view(text, size - 1));
}

// Formats text straight into a stream's buffer, a piece at a time, for
// listings of many short pieces: room() tells where the next piece goes, and
// wrote() says where it ends. The pieces reach the stream when the buffer's
// room runs out and when the writer closes, so nothing else may write to the
// stream while a writer is open. Pieces the buffer has no room for are
// gathered aside and written through.
class textwriter {
 public:
  static constexpr std::size_t largestpiece = 64;

  explicit textwriter(std::ostream& out) : out_(out), buffer_(out.rdbuf()) {
    if (buffer_ != nullptr) {
      next_ = putarea::next(*buffer_);
      end_ = next_ + putarea::room(*buffer_);
    }
  }
  textwriter(const textwriter&) = delete;
  textwriter& operator=(const textwriter&) = delete;
  ~textwriter() {
    if (aside_) {
      handover();
    } else if (next_ != nullptr) {
      putarea::advance(*buffer_, static_cast<std::size_t>(next_ - putarea::next(*buffer_)));
    }
  }

  // Where the next piece of at most `size` bytes (and of no more than
  // largestpiece) is to be written.
  char* room(std::size_t size) {
    if (size <= static_cast<std::size_t>(end_ - next_)) return next_;
    return refill(size);
  }

  // The piece written from where room() said ends at `end`.
  void wrote(char* end) { next_ = end; }

 private:
  POLYADD_RARELY char* refill(std::size_t size);
  // Hands the pieces written so far to the stream.
  void handover();

  std::ostream& out_;
  std::streambuf* buffer_;
  char* next_ = nullptr;  // in the buffer's put area, or in spare_ when aside_
  char* end_ = nullptr;
  bool aside_ = false;
  char spare_[largestpiece];
};

// Writes `text`, a string literal without its closing null, at `at` and
// returns its end.
template <std::size_t size>
inline char* puttext(char* at, const char (&text)[size]) {
  std::memcpy(at, text, size - 1);
  return at + size - 1;
}

// The decimal forms of -99 to 99: nearly every number people enter. Each is
// written as its four bytes, padding included, then the end moves past the
// digits alone.
struct smallnumber {
  char text[4];
  std::int32_t size;
};

inline constexpr std::array<smallnumber, 199> smallnumbers = [] {
  std::array<smallnumber, 199> table{};
  for (int value = -99; value <= 99; ++value) {
    smallnumber& entry = table[static_cast<std::size_t>(value + 99)];
    int digits = value < 0 ? -value : value;
    int size = 0;
    if (value < 0) entry.text[size++] = '-';
    if (digits >= 10) entry.text[size++] = static_cast<char>('0' + digits / 10);
    entry.text[size++] = static_cast<char>('0' + digits % 10);
    for (int pad = size; pad < 4; ++pad) entry.text[pad] = ' ';
    entry.size = size;
  }
  return table;
}();

// putnumber for the numbers outside -99 to 99.
char* putlargenumber(char* at, std::int64_t value);

// Writes the decimal form of `value` at `at` and returns its end. A form
// shorter than 4 bytes is written with its padding: `at` needs room for the
// longer of the form and 4 bytes (20 hold any 64-bit value, sign included).
inline char* putnumber(char* at, std::int64_t value) {
  if (value < -99 || value > 99) return putlargenumber(at, value);
  const smallnumber& small = smallnumbers[static_cast<std::size_t>(value + 99)];
  std::memcpy(at, small.text, sizeof small.text);
  return at + small.size;
}

// Writes a stream of the system (a descriptor) in large blocks. A write interrupted by a
// signal is made again, and a descriptor that would block (non-blocking, with
// a reader slower than the program) is waited on, so nothing is lost. Any
// other failed write is final: nothing more is written, and error() tells why.
class outputbuffer : public std::streambuf {
 public:
  explicit outputbuffer(int fd, std::size_t blocksize = 1 << 16);
  ~outputbuffer() override;

  // The error code of the write that failed (for sys::errortext), or 0 when
  // none has.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char_type* text, std::streamsize count) override;
  // Writes out what is gathered; -1 once a write has failed.
  int sync() override;

 private:
  // Writes `count` bytes at `text` whole; false once a write has failed.
  bool writeall(const char* text, std::streamsize count);
  bool drain();
  // xsputn for a text that does not fit in what is left of the block.
  POLYADD_RARELY std::streamsize makeroom(const char_type* text, std::streamsize count);

  int fd_;
  int error_ = 0;
  std::vector<char> block_;
};
