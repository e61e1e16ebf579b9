// Reading the numbers a user answers with, from standard input. A prompt
// written before a read must be on the console before the program waits, yet
// a scripted session should not cost one write per answer: the input buffer
// flushes the output only when a read is about to wait for input that has
// not arrived yet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <streambuf>

#include "system.hpp"

// Where an input buffer gets its bytes: a stream of the system, or a stand-in
// that tests and the fuzzer feed in pieces of their choosing.
class bytesource {
 public:
  virtual ~bytesource() = default;
  // Reads at most `size` bytes, as sys::readsome does.
  virtual sys::transfer read(char* to, std::size_t size) = 0;
  // True when a read now would wait for bytes that have not arrived.
  virtual bool wouldwait() = 0;
  // Blocks until a read that found nothing ready can be made again.
  virtual void wait() = 0;
};

// A stream of the system as a byte source.
class systemsource : public bytesource {
 public:
  explicit systemsource(int stream) : stream_(stream) {}
  sys::transfer read(char* to, std::size_t size) override;
  bool wouldwait() override;
  void wait() override;

 private:
  int stream_;
};

// Reads a stream in large blocks. A read interrupted by a signal is made
// again, and a stream that would block (non-blocking, with nothing to read
// yet) is waited on, so the bytes read are those a blocking stream gives. Any
// other read error ends the input as its end does; error() then tells why.
// Once the input has ended, it is not read again. A UTF-8 byte-order mark at
// the very start (Notepad writes one) is skipped; input that starts with a
// UTF-16 one ends there, unread, and utf16() tells so.
class inputbuffer : public std::streambuf {
 public:
  // Reads the system's stream `fd` (a descriptor). A block holds at least
  // the three bytes of a byte-order mark.
  explicit inputbuffer(int fd, std::size_t blocksize = 1 << 16);
  // Reads `source`, which must outlive the buffer.
  explicit inputbuffer(bytesource& source, std::size_t blocksize = 1 << 16);

  // `pending` is flushed before a read that would wait, as a stream tie is,
  // but only then. Null flushes nothing. When `pending` cannot be written,
  // the input ends there instead of waiting for an answer nobody was asked.
  void tie(std::ostream* pending) { pending_ = pending; }

  // The error code of the read that failed (for sys::errortext), or 0 when
  // none has.
  int error() const { return error_; }

  // True when the input began with a UTF-16 byte-order mark, and so ended.
  bool utf16() const { return utf16_; }

 protected:
  int_type underflow() override;

 private:
  // False when the output could not be written.
  bool flushpending();
  // One read into `to`, waiting as the stream needs: moved, ended or failed.
  // Ended as well when the prompt before a wait cannot be written.
  sys::transfer readmore(char* to, std::size_t size);
  // Looks at the first bytes read, `count` of them in the block, for a
  // byte-order mark, reading on while they could still be one (`count`
  // grows); returns where the input proper starts.
  std::size_t skipmark(std::size_t& count);
  // Ends the input for good; `error` is the errno of a failed read, or 0.
  int_type endinput(int error);

  std::unique_ptr<bytesource> own_;  // the system's stream, when reading one
  bytesource& source_;
  std::ostream* pending_ = nullptr;
  bool ended_ = false;
  bool atstart_ = true;
  bool utf16_ = false;
  int error_ = 0;
  std::size_t blocksize_;
  // Not zeroed: only what a read put there is ever read from it.
  std::unique_ptr<char[]> block_;
};

enum class readstatus {
  number,      // a decimal integer that fits in 32 bits
  endofinput,  // nothing but white space before the end of the input
  notanumber,  // no digit after the optional sign, or a value too large
};

struct numberread {
  readstatus status;
  std::int32_t value;  // set only for readstatus::number
};

// Reads one decimal integer from `in` as scanf's "%d" does: white space
// (newlines included) is skipped, then an optional sign and one or more
// digits. The character after the digits is left for the next read. A number
// out of range is read to its last digit; any other input that is not a
// number is left where it stands.
numberread readnumber(std::istream& in);

// Discards the input up to and including the next newline, or to its end.
void skipline(std::istream& in);
