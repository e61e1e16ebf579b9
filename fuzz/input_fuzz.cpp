// Runs the menu through the program's own input buffer, fed by a byte source
// that delivers the session in pieces of the fuzzer's choosing, with reads
// that find nothing ready, and perhaps an end or a failure before the session
// is over. Whatever the pieces, the menu must write what it writes when the
// same bytes come in one read, every wait must find the tied output flushed,
// and a session that never waits must not be flushed along the way.
//
// The input is a header, a plan and the session:
//   byte 0     bits 0-3: the input buffer's block size less one (1 to 16);
//              bit 4: the source cannot tell whether a read would wait, so it
//              always says it would; bits 5-7: log2 of the output's buffer
//              (1 to 128 bytes)
//   byte 1     n, the number of plan steps
//   n bytes    the plan, taken in turn, again from the first when all are used
//   the rest   the session, the bytes the menu reads
// A plan step is one byte, by its top two bits:
//   00  a piece of 1 to 64 bytes (the low six bits, plus one), there at once
//   01  such a piece, late: the stream blocks, and the read waits for it
//   10  1 to 4 reads that find nothing ready (bits 0-1, plus one), as on a
//       stream that does not block, then a piece of 1 to 8 bytes (bits 2-4);
//       with bit 5 set, the source first says a read would not wait (another
//       reader of the stream took the bytes that were there)
//   11  the input ends here, late when bit 5 is set: a failed read with error
//       1 to 16 (bits 1-4, plus one) when bit 0 is set, else the end of input
// With no plan, the session comes in one piece.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <limits>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "console.hpp"
#include "menu.hpp"

namespace {

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "check failed: %s\n", why);
  std::abort();
}

[[noreturn]] void mismatch(std::string_view pieced, std::string_view whole) {
  const auto at = std::mismatch(pieced.begin(), pieced.end(), whole.begin(), whole.end()).first;
  const std::size_t from = static_cast<std::size_t>(at - pieced.begin());
  const std::size_t start = from < 40 ? 0 : from - 40;
  const std::string_view a = pieced.substr(start, 80);
  const std::string_view b = whole.substr(start, 80);
  std::fprintf(stderr,
               "check failed: the output read in pieces differs from the output read whole\n"
               "at byte %zu\npieces: \"%.*s\"\nwhole:  \"%.*s\"\n",
               from, static_cast<int>(a.size()), a.data(), static_cast<int>(b.size()), b.data());
  std::abort();
}

// The menu's output, gathered into a buffer of a chosen size. Output pushed
// out by a full buffer is written but not flushed; sync() counts flushes, and
// those made while no read was about to wait.
class recordingbuf : public std::streambuf {
 public:
  explicit recordingbuf(std::size_t capacity) : area_(capacity) {
    setp(area_.data(), area_.data() + area_.size());
  }

  // `waiting` is true while a read is about to wait.
  void watch(const bool& waiting) { waiting_ = &waiting; }

  const std::string& written() const { return written_; }
  // Bytes the menu wrote that are still held in the buffer.
  std::size_t held() const { return static_cast<std::size_t>(pptr() - pbase()); }
  int flushes() const { return flushes_; }
  int unprompted() const { return unprompted_; }

 protected:
  int_type overflow(int_type c) override {
    drain();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }

  int sync() override {
    ++flushes_;
    if (waiting_ == nullptr || !*waiting_) ++unprompted_;
    drain();
    return 0;
  }

 private:
  void drain() {
    written_.append(pbase(), held());
    setp(area_.data(), area_.data() + area_.size());
  }

  std::vector<char> area_;
  std::string written_;
  int flushes_ = 0;
  int unprompted_ = 0;
  const bool* waiting_ = nullptr;
};

// Delivers the session as the plan says, and checks at every wait that the
// output is flushed.
class plannedsource : public bytesource {
 public:
  plannedsource(std::string_view plan, std::string_view session, bool cannottell,
                const recordingbuf& output)
      : plan_(plan), session_(session), cannottell_(cannottell), output_(output) {}

  sys::transfer read(char* to, std::size_t size) override {
    if (finished_) fail("the input was read again after it ended");
    if (mustwait_) fail("a read found nothing ready and the next came without a wait");
    if (size == 0) fail("a read of no bytes");
    if (owed_) {
      // The buffer was told a read would wait, so the prompt must be out.
      checkflushed("before a read that was said to wait");
      owed_ = false;
    }
    waiting_ = false;
    advance();
    if (notready_ > 0) {
      --notready_;
      unforeseen_ = false;
      ++waitmoments_;
      mustwait_ = true;
      waiting_ = true;
      return {sys::iostate::notready, 0, 0};
    }
    if (late_) {
      // This read blocks until the bytes come: nobody sees what is held.
      checkflushed("before a read that waits");
      late_ = false;
    }
    if (endstep_ || at_ == session_.size()) {
      finished_ = true;
      endedearly_ = endstep_;
      if (endstep_ && error_ != 0) return {sys::iostate::failed, 0, error_};
      return {sys::iostate::ended, 0, 0};
    }
    const std::size_t count = std::min({size, piece_, session_.size() - at_});
    std::memcpy(to, session_.data() + at_, count);
    at_ += count;
    piece_ -= count;
    return {sys::iostate::moved, count, 0};
  }

  bool wouldwait() override {
    bool waits = cannottell_;
    if (!finished_) {
      advance();
      waits = waits || (notready_ > 0 && !unforeseen_) || late_;
    }
    if (waits) {
      ++waitmoments_;
      owed_ = true;
      waiting_ = true;
    }
    return waits;
  }

  void wait() override {
    checkflushed("at a wait");
    mustwait_ = false;
    waiting_ = false;
  }

  // The bytes delivered so far.
  std::string_view delivered() const { return session_.substr(0, at_); }
  // True when the plan ended the input before the session was all delivered.
  bool endedearly() const { return endedearly_; }
  // The error of the failed read given, or 0.
  int errorgiven() const { return endedearly_ ? error_ : 0; }
  // The times the buffer was told, one way or the other, that a read would wait.
  int waitmoments() const { return waitmoments_; }
  // True from when a read is said to wait, or finds nothing, to the next
  // read or wait.
  const bool& waiting() const { return waiting_; }

 private:
  void checkflushed(const char* when) const {
    if (output_.held() != 0) {
      std::fprintf(stderr, "check failed: %zu bytes of output not flushed %s\n", output_.held(),
                   when);
      std::abort();
    }
  }

  // Takes the next step once the one before is used up.
  void advance() {
    if (piece_ > 0 || notready_ > 0 || late_ || endstep_) return;
    if (plan_.empty()) {
      piece_ = std::numeric_limits<std::size_t>::max();
      return;
    }
    const auto step =
        static_cast<unsigned>(static_cast<std::uint8_t>(plan_[next_++ % plan_.size()]));
    switch (step >> 6) {
      case 0:
        piece_ = (step & 63) + 1;
        break;
      case 1:
        late_ = true;
        piece_ = (step & 63) + 1;
        break;
      case 2:
        notready_ = static_cast<int>(step & 3) + 1;
        piece_ = ((step >> 2) & 7) + 1;
        unforeseen_ = (step & 32) != 0;
        break;
      default:
        endstep_ = true;
        late_ = (step & 32) != 0;
        error_ = (step & 1) != 0 ? static_cast<int>((step >> 1) & 15) + 1 : 0;
        break;
    }
  }

  std::string_view plan_;
  std::string_view session_;
  bool cannottell_;
  const recordingbuf& output_;
  std::size_t next_ = 0;     // the plan step to take next
  std::size_t at_ = 0;       // bytes of the session delivered
  std::size_t piece_ = 0;    // bytes left of the current piece
  int notready_ = 0;         // reads left to answer with nothing ready
  bool unforeseen_ = false;  // wouldwait() does not foresee the first of those
  bool late_ = false;        // the next read, past those, waits for its bytes
  bool endstep_ = false;     // the plan ends the input at the next read
  int error_ = 0;            // and with this error, unless 0
  bool finished_ = false;    // the input has ended
  bool endedearly_ = false;  // by the plan
  bool mustwait_ = false;    // a read found nothing: wait() comes next
  bool waiting_ = false;     // a read is about to wait: see waiting()
  bool owed_ = false;        // wouldwait() said true: the next read needs the output out
  int waitmoments_ = 0;
};

// What the menu reads of `session`: the input buffer skips a UTF-8
// byte-order mark at its start, and reads nothing after a UTF-16 one.
std::string_view menuinput(std::string_view session) {
  if (session.starts_with("\xEF\xBB\xBF")) return session.substr(3);
  if (session.starts_with("\xFF\xFE") || session.starts_with("\xFE\xFF")) return {};
  return session;
}

std::string wholeread(std::string_view session) {
  std::istringstream in{std::string(menuinput(session))};
  std::ostringstream out;
  if (menuloop(in, out) != 0) fail("the menu over a whole read did not end with status 0");
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t blocksize = (data[0] & 15u) + 1;
  const bool cannottell = (data[0] & 16u) != 0;
  const std::size_t outputsize = std::size_t{1} << (data[0] >> 5);
  const std::string_view plan = bytes.substr(2, data[1]);
  const std::string_view session = bytes.substr(std::min(size, 2 + plan.size()));

  recordingbuf output(outputsize);
  std::ostream out(&output);
  plannedsource source(plan, session, cannottell, output);
  inputbuffer buffer(source, blocksize);
  buffer.tie(&out);
  output.watch(source.waiting());
  std::istream in(&buffer);
  if (menuloop(in, out) != 0) fail("the menu over the pieced input did not end with status 0");

  if (output.held() != 0) fail("output was left in the buffer at the end");
  if (buffer.error() != source.errorgiven()) fail("the input buffer tells another read error");
  // An end the plan brings early must look to the menu like the end of
  // just the bytes delivered before it.
  const std::string whole = wholeread(source.endedearly() ? source.delivered() : session);
  if (output.written() != whole) mismatch(output.written(), whole);
  // Flushes only as a read is about to wait, and once as the menu ends: a
  // script that never waits pays no write per answer.
  if (output.unprompted() > 1) {
    std::fprintf(stderr, "check failed: %d flushes while no read was about to wait\n",
                 output.unprompted());
    std::abort();
  }
  if (output.flushes() > source.waitmoments() + 1) {
    std::fprintf(stderr, "check failed: %d flushes for %d waits\n", output.flushes(),
                 source.waitmoments());
    std::abort();
  }
  return 0;
}
