#include "console.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <istream>
#include <ostream>
#include <string>

namespace {

constexpr int endoffile = std::char_traits<char>::eof();

// Waits until `fd` is ready for `events`, or has failed or hung up, which the
// next read or write will tell.
void waitfor(int fd, short events) {
  pollfd ready{fd, events, 0};
  while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
  }
}

// The white space that "%d" skips in the C locale.
bool iswhite(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool isdecimal(int c) { return c >= '0' && c <= '9'; }

}  // namespace

inputbuffer::inputbuffer(int fd, std::size_t blocksize) : fd_(fd), block_(blocksize) {
  setg(block_.data(), block_.data(), block_.data());
}

bool inputbuffer::wouldwait() const {
  // Hang-ups, errors and a closed descriptor count as ready: the read
  // answers at once.
  pollfd ready{fd_, POLLIN, 0};
  int found;
  while ((found = poll(&ready, 1, 0)) < 0 && errno == EINTR) {
  }
  return found == 0;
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
  if (pending_ != nullptr && wouldwait() && !flushpending()) return endinput(0);
  for (;;) {
    const ssize_t got = ::read(fd_, block_.data(), block_.size());
    if (got > 0) {
      setg(block_.data(), block_.data(), block_.data() + got);
      return traits_type::to_int_type(*gptr());
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!flushpending()) return endinput(0);
      waitfor(fd_, POLLIN);
      continue;
    }
    return endinput(got < 0 ? errno : 0);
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
