#include "console.hpp"

#include <algorithm>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "output.hpp"  // POLYADD_RARELY

namespace {

constexpr int endoffile = std::char_traits<char>::eof();

// The white space that "%d" skips in the C locale.
bool iswhite(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool isdecimal(int c) { return c >= '0' && c <= '9'; }

constexpr std::string_view utf8mark = "\xEF\xBB\xBF";

bool isutf16mark(std::string_view start) {
  return start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF");
}

// True while the bytes so far could still grow into a byte-order mark.
bool couldbemark(std::string_view start) {
  return (start.size() < utf8mark.size() && utf8mark.starts_with(start)) || start == "\xFF" ||
         start == "\xFE";
}

// Room for the longest mark, so that it can be gathered in one block.
std::size_t atleastamark(std::size_t blocksize) { return std::max(blocksize, utf8mark.size()); }

}  // namespace

sys::transfer systemsource::read(char* to, std::size_t size) {
  return sys::readsome(stream_, to, size);
}

bool systemsource::wouldwait() { return sys::readwouldwait(stream_); }

void systemsource::wait() { sys::waittoread(stream_); }

inputbuffer::inputbuffer(int fd, std::size_t blocksize)
    : own_(std::make_unique<systemsource>(fd)),
      source_(*own_),
      blocksize_(atleastamark(blocksize)),
      block_(new char[blocksize_]) {
  setg(block_.get(), block_.get(), block_.get());
}

inputbuffer::inputbuffer(bytesource& source, std::size_t blocksize)
    : source_(source), blocksize_(atleastamark(blocksize)), block_(new char[blocksize_]) {
  setg(block_.get(), block_.get(), block_.get());
}

bool inputbuffer::flushpending() {
  if (pending_ == nullptr) return true;
  pending_->flush();
  return static_cast<bool>(*pending_);
}

sys::transfer inputbuffer::readmore(char* to, std::size_t size) {
  // Once the output can no longer be written, nobody can see a prompt, so
  // waiting for its answer would only keep the program hanging.
  if (pending_ != nullptr && source_.wouldwait() && !flushpending()) {
    return {sys::iostate::ended, 0, 0};
  }
  for (;;) {
    const sys::transfer got = source_.read(to, size);
    if (got.state != sys::iostate::notready) return got;
    if (!flushpending()) return {sys::iostate::ended, 0, 0};
    source_.wait();
  }
}

std::size_t inputbuffer::skipmark(std::size_t& count) {
  atstart_ = false;
  // A mark may come split over reads: its bytes are gathered first. An end
  // among them is kept for after the bytes that came.
  while (count < blocksize_ && couldbemark({block_.get(), count})) {
    const sys::transfer more = readmore(block_.get() + count, blocksize_ - count);
    if (more.state != sys::iostate::moved) {
      ended_ = true;
      error_ = more.error;
      break;
    }
    count += more.count;
  }
  const std::string_view start(block_.get(), count);
  if (isutf16mark(start)) utf16_ = true;
  return start.starts_with(utf8mark) ? utf8mark.size() : 0;
}

inputbuffer::int_type inputbuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (ended_) return endoffile;
  const sys::transfer got = readmore(block_.get(), blocksize_);
  if (got.state != sys::iostate::moved) return endinput(got.error);
  std::size_t count = got.count;
  const std::size_t from = atstart_ ? skipmark(count) : 0;
  if (utf16_) return endinput(0);
  setg(block_.get(), block_.get() + from, block_.get() + count);
  // Input that was a mark alone goes on, or ends, with the next read.
  if (from == count) return underflow();
  return traits_type::to_int_type(*gptr());
}

inputbuffer::int_type inputbuffer::endinput(int error) {
  ended_ = true;
  error_ = error;
  return endoffile;
}

namespace {

// The get area of any stream buffer, as putarea (output.hpp) reaches the put
// area: std::streambuf keeps these members for its derived classes.
class getarea : private std::streambuf {
 public:
  getarea() = delete;

  static const char* next(std::streambuf& buffer) { return (buffer.*&getarea::gptr)(); }
  static const char* end(std::streambuf& buffer) { return (buffer.*&getarea::egptr)(); }
  // Moves the position to `at`, from next() to end().
  static void moveto(std::streambuf& buffer, const char* at) {
    (buffer.*&getarea::setg)((buffer.*&getarea::eback)(), const_cast<char*>(at),
                             (buffer.*&getarea::egptr)());
  }
};

// readnumber through the buffer's public members, a character at a time: for
// a number that the get area does not hold whole, up to the character after it.
POLYADD_RARELY numberread readbycharacter(std::streambuf& buffer) {
  int c = buffer.sgetc();
  while (iswhite(c)) c = buffer.snextc();
  if (c == endoffile) return {readstatus::endofinput, 0};

  const bool negative = c == '-';
  if (c == '-' || c == '+') c = buffer.snextc();
  if (!isdecimal(c)) return {readstatus::notanumber, 0};

  const std::int64_t limit = negative ? 2147483648 : 2147483647;
  std::int64_t magnitude = 0;
  do {
    if (magnitude <= limit) magnitude = magnitude * 10 + (c - '0');
    c = buffer.snextc();
  } while (isdecimal(c));

  if (magnitude > limit) return {readstatus::notanumber, 0};
  return {readstatus::number, static_cast<std::int32_t>(negative ? -magnitude : magnitude)};
}

}  // namespace

// Nearly every number stands whole in the input block, followed by the
// character that ends it: it is read there, through local copies of the get
// area's pointers, which the compiler keeps in registers, and the buffer is
// told once how far the number went. A number that runs into the end of the
// get area is read again from its start through the buffer's own members,
// which read more.
numberread readnumber(std::istream& in) {
  std::streambuf& buffer = *in.rdbuf();
  const char* at = getarea::next(buffer);
  const char* const end = getarea::end(buffer);
  const auto character = [&]() -> int {
    return at != end ? static_cast<unsigned char>(*at) : endoffile;
  };

  int c = character();
  while (iswhite(c)) {
    ++at;
    c = character();
  }
  if (c == endoffile) return readbycharacter(buffer);

  const bool negative = c == '-';
  if (c == '-' || c == '+') {
    ++at;
    c = character();
  }
  if (!isdecimal(c)) {
    if (c == endoffile) return readbycharacter(buffer);
    getarea::moveto(buffer, at);
    return {readstatus::notanumber, 0};
  }

  // The magnitude stops growing once it is out of range, so any number of
  // digits is consumed without overflow.
  const std::int64_t limit = negative ? 2147483648 : 2147483647;
  std::int64_t magnitude = 0;
  do {
    if (magnitude <= limit) magnitude = magnitude * 10 + (c - '0');
    ++at;
    c = character();
  } while (isdecimal(c));
  if (c == endoffile) return readbycharacter(buffer);
  getarea::moveto(buffer, at);

  if (magnitude > limit) return {readstatus::notanumber, 0};
  return {readstatus::number, static_cast<std::int32_t>(negative ? -magnitude : magnitude)};
}

void skipline(std::istream& in) {
  std::streambuf& buffer = *in.rdbuf();
  for (int c = buffer.sgetc(); c != endoffile; c = buffer.snextc()) {
    if (c == '\n') {
      buffer.sbumpc();
      return;
    }
  }
}
