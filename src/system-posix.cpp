// The standard streams on POSIX systems: plain descriptors, read and written
// as they are, waited on with poll.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "system.hpp"

namespace sys {
namespace {

transfer outcome(ssize_t moved) {
  if (moved > 0) return {iostate::moved, static_cast<std::size_t>(moved), 0};
  if (moved == 0) return {iostate::ended, 0, 0};
  if (errno == EAGAIN || errno == EWOULDBLOCK) return {iostate::notready, 0, 0};
  return {iostate::failed, 0, errno};
}

// Waits until `stream` is ready for `events`, or has failed or hung up, which
// the next read or write will tell.
void waitfor(int stream, short events) {
  pollfd ready{stream, events, 0};
  while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
  }
}

}  // namespace

transfer readsome(int stream, char* to, std::size_t size) {
  ssize_t got;
  while ((got = ::read(stream, to, size)) < 0 && errno == EINTR) {
  }
  return outcome(got);
}

transfer writesome(int stream, const char* from, std::size_t size) {
  ssize_t written;
  while ((written = ::write(stream, from, size)) < 0 && errno == EINTR) {
  }
  // A write that takes nothing without an error is a device that is full.
  if (written == 0) return {iostate::failed, 0, ENOSPC};
  return outcome(written);
}

void waittoread(int stream) { waitfor(stream, POLLIN); }

void waittowrite(int stream) { waitfor(stream, POLLOUT); }

bool readwouldwait(int stream) {
  // Hang-ups, errors and a closed descriptor count as ready: the read
  // answers at once.
  pollfd ready{stream, POLLIN, 0};
  int found;
  while ((found = poll(&ready, 1, 0)) < 0 && errno == EINTR) {
  }
  return found == 0;
}

std::string errortext(int error) { return std::strerror(error); }

std::vector<std::string> arguments(int argc, char** argv) {
  if (argc < 2) return {};
  return {argv + 1, argv + argc};
}

family conventions() { return family::posix; }

void preparestreams() {}

}  // namespace sys
