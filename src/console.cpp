#include "console.hpp"

#include <istream>
#include <ostream>
#include <string>

namespace {

constexpr int endoffile = std::char_traits<char>::eof();

// The white space that "%d" skips in the C locale.
bool iswhite(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool isdecimal(int c) { return c >= '0' && c <= '9'; }

}  // namespace

sys::transfer systemsource::read(char* to, std::size_t size) {
  return sys::readsome(stream_, to, size);
}

bool systemsource::wouldwait() { return sys::readwouldwait(stream_); }

void systemsource::wait() { sys::waittoread(stream_); }

inputbuffer::inputbuffer(int fd, std::size_t blocksize)
    : own_(std::make_unique<systemsource>(fd)), source_(*own_), block_(blocksize) {
  setg(block_.data(), block_.data(), block_.data());
}

inputbuffer::inputbuffer(bytesource& source, std::size_t blocksize)
    : source_(source), block_(blocksize) {
  setg(block_.data(), block_.data(), block_.data());
}

bool inputbuffer::flushpending() {
  if (pending_ == nullptr) return true;
  pending_->flush();
  return static_cast<bool>(*pending_);
}

inputbuffer::int_type inputbuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (ended_) return endoffile;
  // Once the output can no longer be written, nobody can see a prompt, so
  // waiting for its answer would only keep the program hanging.
  if (pending_ != nullptr && source_.wouldwait() && !flushpending()) return endinput(0);
  for (;;) {
    const sys::transfer got = source_.read(block_.data(), block_.size());
    switch (got.state) {
      case sys::iostate::moved:
        setg(block_.data(), block_.data(), block_.data() + got.count);
        return traits_type::to_int_type(*gptr());
      case sys::iostate::notready:
        if (!flushpending()) return endinput(0);
        source_.wait();
        break;
      case sys::iostate::ended:
        return endinput(0);
      case sys::iostate::failed:
        return endinput(got.error);
    }
  }
}

inputbuffer::int_type inputbuffer::endinput(int error) {
  ended_ = true;
  error_ = error;
  return endoffile;
}

numberread readnumber(std::istream& in) {
  std::streambuf& buffer = *in.rdbuf();
  int c = buffer.sgetc();
  while (iswhite(c)) c = buffer.snextc();
  if (c == endoffile) return {readstatus::endofinput, 0};

  const bool negative = c == '-';
  if (c == '-' || c == '+') c = buffer.snextc();
  if (!isdecimal(c)) return {readstatus::notanumber, 0};

  // The magnitude stops growing once it is out of range, so any number of
  // digits is consumed without overflow.
  const std::int64_t limit = negative ? 2147483648 : 2147483647;
  std::int64_t magnitude = 0;
  bool toolarge = false;
  do {
    if (!toolarge) {
      magnitude = magnitude * 10 + (c - '0');
      toolarge = magnitude > limit;
    }
    c = buffer.snextc();
  } while (isdecimal(c));

  if (toolarge) return {readstatus::notanumber, 0};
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
