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
#include <cassert>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string_view>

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
// write marks the stream bad, as a stream write would. `out` must have a
// buffer, as every stream the program writes has: a sum writes one text a
// term, and a test for none would be two instructions of each.
inline void writetext(std::ostream& out, std::string_view text) {
  std::streambuf* const buffer = out.rdbuf();
  assert(buffer != nullptr);
  if (text.size() <= putarea::room(*buffer)) {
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

// A text of at most `width - 1` bytes kept with its size in `width` bytes,
// so that it is copied as one block of a fixed size, its padding included,
// and the end then moved past the text alone.
template <std::size_t width>
struct paddedtext {
  char text[width - 1];
  std::uint8_t size;
};

// The decimal form of a number of at most three digits, for the tables below.
struct smalldecimal {
  char text[4] = {};
  std::size_t size = 0;
  constexpr explicit smalldecimal(int value) {
    const int digits = value < 0 ? -value : value;
    if (value < 0) text[size++] = '-';
    if (digits >= 100) text[size++] = static_cast<char>('0' + digits / 100);
    if (digits >= 10) text[size++] = static_cast<char>('0' + digits / 10 % 10);
    text[size++] = static_cast<char>('0' + digits % 10);
  }
  constexpr std::string_view view() const { return {text, size}; }
};

// `pieces` one after the other, padded with spaces.
template <std::size_t width>
constexpr paddedtext<width> compose(std::initializer_list<std::string_view> pieces) {
  paddedtext<width> entry{};
  std::size_t size = 0;
  for (std::string_view piece : pieces) {
    for (char c : piece) entry.text[size++] = c;
  }
  for (std::size_t pad = size; pad < width - 1; ++pad) entry.text[pad] = ' ';
  entry.size = static_cast<std::uint8_t>(size);
  return entry;
}

// The decimal form of `value` at `at`, 20 bytes at most; returns its end.
char* putnumber(char* at, std::int64_t value);

// Writes `text`, a string literal without its closing null, at `at` and
// returns its end.
template <std::size_t size>
inline char* puttext(char* at, const char (&text)[size]) {
  std::memcpy(at, text, size - 1);
  return at + size - 1;
}

// Writes the terms of a listing straight into a stream's buffer: each term as
// " c x ^ e + ", but the last, whose " + " becomes a newline when the listing
// closes. Nothing else may write to the stream while a listing is open: the
// terms reach the stream when the buffer's room runs out and at the close. A
// term the buffer has no room for is gathered aside and written through.
class listingwriter {
 public:
  explicit listingwriter(std::ostream& out) : out_(out), buffer_(out.rdbuf()) { open(); }
  listingwriter(const listingwriter&) = delete;
  listingwriter& operator=(const listingwriter&) = delete;
  ~listingwriter() { close(); }

  void writeterm(std::int64_t coeff, std::int32_t expo) {
    char* at = next_;
    if (at > last_) at = makeroom();
    // Nearly every number people enter is from -99 to 99, and a sum of two
    // of them from -198 to 198: a term of such numbers is two copies from
    // the tables below, and the others are written out of line.
    // Unsigned, so that the numbers below the tables wrap round above them.
    if (const std::uint64_t index =
            static_cast<std::uint64_t>(coeff) - static_cast<std::uint64_t>(smallcoeff);
        index < coeffpieces.size()) {
      const paddedtext<16>& piece = coeffpieces[index];
      std::memcpy(at, &piece, sizeof piece);
      at += piece.size;
    } else {
      at = putlargecoeff(at, coeff);
    }
    if (const std::uint32_t index = static_cast<std::uint32_t>(expo) - smallexpo;
        index < expopieces.size()) {
      const paddedtext<8>& piece = expopieces[index];
      std::memcpy(at, &piece, sizeof piece);
      at += piece.size;
    } else {
      at = putlargeexpo(at, expo);
    }
    next_ = at;
  }

 private:
  // " c x ^ e + ", the widest term: 20 bytes hold any 64-bit value and 11
  // any 32-bit one. A term from the tables writes no further, padding included.
  static constexpr std::size_t widestterm = 1 + 20 + 5 + 11 + 3;

  // " c x ^ " for each coefficient from -199 to 199, in 16 bytes each.
  static constexpr int smallcoeff = -199;
  static constexpr std::array<paddedtext<16>, 399> coeffpieces = [] {
    std::array<paddedtext<16>, 399> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
      const int coeff = smallcoeff + static_cast<int>(i);
      table[i] = compose<16>({" ", smalldecimal(coeff).view(), " x ^ "});
    }
    return table;
  }();
  // "e + " for each exponent from -99 to 99, in 8 bytes each.
  static constexpr std::uint32_t smallexpo = static_cast<std::uint32_t>(-99);
  static constexpr std::array<paddedtext<8>, 199> expopieces = [] {
    std::array<paddedtext<8>, 199> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
      const int expo = -99 + static_cast<int>(i);
      table[i] = compose<8>({smalldecimal(expo).view(), " + "});
    }
    return table;
  }();

  POLYADD_RARELY static char* putlargecoeff(char* at, std::int64_t coeff);
  POLYADD_RARELY static char* putlargeexpo(char* at, std::int32_t expo);

  // Where the terms go from now on: the buffer's put area when it has room
  // for a term, else aside_, which holds one.
  void open();
  // Hands the terms written so far to the stream.
  void handover();
  // Hands over, then opens room for the next term; returns where it goes.
  POLYADD_RARELY char* makeroom();
  void close() {
    // The last term's " + " is still here, whatever was handed over before it.
    if (next_ != first_) {
      next_ -= 3;
      *next_++ = '\n';
    }
    handover();
  }

  std::ostream& out_;
  std::streambuf* buffer_;
  char* first_ = nullptr;  // the first byte not handed over yet
  char* next_ = nullptr;   // where the next term goes
  char* last_ = nullptr;   // the last place a term may start
  char aside_[widestterm];
};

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
  // Not zeroed: only what the program puts there is ever written out.
  std::unique_ptr<char[]> block_;
  std::size_t blocksize_;
};
