#include "output.hpp"

#include <charconv>
#include <cstring>

#include "system.hpp"

void writethrough(std::ostream& out, std::string_view text) {
  std::streambuf* const buffer = out.rdbuf();
  const auto size = static_cast<std::streamsize>(text.size());
  if (buffer == nullptr || buffer->sputn(text.data(), size) != size) {
    out.setstate(std::ios::badbit);
  }
}

char* putnumber(char* at, std::int64_t value) { return std::to_chars(at, at + 20, value).ptr; }

char* listingwriter::putlargecoeff(char* at, std::int64_t coeff) {
  at = puttext(at, " ");
  at = putnumber(at, coeff);
  return puttext(at, " x ^ ");
}

char* listingwriter::putlargeexpo(char* at, std::int32_t expo) {
  at = putnumber(at, expo);
  return puttext(at, " + ");
}

void listingwriter::open() {
  if (buffer_ != nullptr && putarea::room(*buffer_) >= widestterm) {
    first_ = next_ = putarea::next(*buffer_);
    last_ = first_ + (putarea::room(*buffer_) - widestterm);
  } else {
    first_ = next_ = last_ = aside_;
  }
}

void listingwriter::handover() {
  const auto count = static_cast<std::size_t>(next_ - first_);
  if (first_ == aside_) {
    writethrough(out_, std::string_view(aside_, count));
  } else {
    putarea::advance(*buffer_, count);
  }
}

char* listingwriter::makeroom() {
  handover();
  open();
  return next_;
}

outputbuffer::outputbuffer(int fd, std::size_t blocksize)
    : fd_(fd), block_(new char[blocksize]), blocksize_(blocksize) {
  setp(block_.get(), block_.get() + blocksize_);
}

outputbuffer::~outputbuffer() { sync(); }

bool outputbuffer::writeall(const char* text, std::streamsize count) {
  while (error_ == 0 && count > 0) {
    const sys::transfer written = sys::writesome(fd_, text, static_cast<std::size_t>(count));
    switch (written.state) {
      case sys::iostate::moved:
        text += written.count;
        count -= static_cast<std::streamsize>(written.count);
        break;
      case sys::iostate::notready:
        // Whatever the wait reports, the next write tells whether it can go on.
        sys::waittowrite(fd_);
        break;
      case sys::iostate::ended:
      case sys::iostate::failed:
        // Nothing written from now on would reach the reader. A failure
        // that names no error still ends the writing, or this would spin.
        error_ = written.error != 0 ? written.error : -1;
        break;
    }
  }
  return error_ == 0;
}

bool outputbuffer::drain() {
  const bool written = writeall(pbase(), pptr() - pbase());
  setp(block_.get(), block_.get() + blocksize_);
  return written;
}

int outputbuffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize outputbuffer::makeroom(const char_type* text, std::streamsize count) {
  if (!drain()) return 0;
  // Too large for a block: straight through, with nothing left behind it.
  if (count >= epptr() - pptr()) return writeall(text, count) ? count : 0;
  return xsputn(text, count);
}

std::streamsize outputbuffer::xsputn(const char_type* text, std::streamsize count) {
  // The writing is kept out of this path, which nearly every text takes, so
  // that it costs no more than the copy.
  if (count > epptr() - pptr()) return makeroom(text, count);
  char* const to = pptr();
  // Most texts are a message of 8 to 32 bytes: two overlapping fixed-size
  // copies each cost less than a call to copy any size.
  if (count >= 16 && count <= 32) {
    std::memcpy(to, text, 16);
    std::memcpy(to + count - 16, text + count - 16, 16);
  } else if (count >= 8 && count < 16) {
    std::memcpy(to, text, 8);
    std::memcpy(to + count - 8, text + count - 8, 8);
  } else {
    std::memcpy(to, text, static_cast<std::size_t>(count));
  }
  pbump(static_cast<int>(count));
  return count;
}

int outputbuffer::sync() { return drain() ? 0 : -1; }
