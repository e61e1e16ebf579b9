#include "output.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "polynomial.hpp"
#include "posixtesting.hpp"
#include "testing.hpp"

namespace {

// A stream buffer whose put area holds `room` bytes (none at all for 0) and
// is emptied into `written` when full: every text meets the end of the room
// somewhere, as texts meet the end of the program's output block.
class smallroom : public std::streambuf {
 public:
  explicit smallroom(std::size_t room) : area_(room) { reset(); }
  std::string written;

 protected:
  int_type overflow(int_type c) override {
    sync();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (area_.empty()) {
      written += traits_type::to_char_type(c);
    } else {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return c;
  }
  int sync() override {
    written.append(pbase(), pptr());
    reset();
    return 0;
  }

 private:
  void reset() { setp(area_.data(), area_.data() + area_.size()); }
  std::vector<char> area_;
};

TEST(OutputBuffer, PassesEveryByteThroughWhateverTheWriteSizes) {
  char path[] = "/tmp/polyadd-output-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  std::string expected;
  {
    outputbuffer buffer(fd, 16);
    std::ostream out(&buffer);
    // Pieces smaller than, equal to, straddling and larger than a block.
    for (std::size_t size : {1, 5, 16, 15, 17, 3, 40, 16, 2, 100}) {
      const std::string piece(size, static_cast<char>('a' + size % 26));
      writetext(out, piece);
      expected += piece;
    }
    out.put('!');
    expected += '!';
    out.flush();
    EXPECT_TRUE(out.good());
  }
  close(fd);
  std::ifstream written(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), expected);
  std::remove(path);
}

TEST(OutputBuffer, FailedWriteMarksStreamBad) {
  const int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  outputbuffer buffer(fd, 16);
  std::ostream out(&buffer);
  writetext(out, "short");
  EXPECT_TRUE(out.good());  // still gathered, not yet written
  out.flush();
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(buffer.error(), ENOSPC);
  std::ostream again(&buffer);
  writetext(again, std::string(100, 'x'));
  EXPECT_TRUE(again.bad());
  close(fd);
}

TEST(OutputBuffer, WaitsForSlowReaderOfNonBlockingPipe) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
  std::string expected;
  for (int i = 0; expected.size() < (1 << 20); ++i) expected += std::to_string(i) + ' ';
  std::string arrived;
  const std::string writer = "/proc/self/task/" + std::to_string(gettid());
  std::thread reader([&] {
    // Once the pipe is full and the writer waits, then in small pieces.
    if (!waitasleep(writer)) ADD_FAILURE() << "the writer never slept waiting for room in the pipe";
    char piece[1000];
    for (ssize_t n; (n = read(ends[0], piece, sizeof piece)) > 0;) arrived.append(piece, n);
  });
  {
    outputbuffer buffer(ends[1]);
    std::ostream out(&buffer);
    writetext(out, expected);
    out.flush();
    EXPECT_TRUE(out.good());
    EXPECT_EQ(buffer.error(), 0);
  }
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_EQ(arrived.size(), expected.size());
  EXPECT_TRUE(arrived == expected);
}

// What every way of writing puts out, through buffers of every room from
// none to more than a piece, where the fast paths and the fallbacks meet.
TEST(WriteText, SameBytesWhateverTheRoomLeft) {
  for (std::size_t room : {0, 1, 2, 3, 5, 16, 17, 40, 41, 63, 64, 65, 100, 1 << 12}) {
    SCOPED_TRACE("room " + std::to_string(room));
    smallroom buffer(room);
    std::ostream out(&buffer);
    std::string expected;
    for (int round = 0; round < 40; ++round) {
      writetext(out, "\n NODE is Added \n");
      expected += "\n NODE is Added \n";
      const std::string line(static_cast<std::size_t>(round * 7 % 90),
                             static_cast<char>('a' + round % 26));
      writetext(out, std::string_view(line));
      expected += line;
      {
        listingwriter listing(out);
        for (int piece = 0; piece <= round % 5; ++piece) {
          const std::int64_t coeff = (round - 20) * (piece % 2 == 0 ? 1 : 123456789012LL);
          const std::int32_t expo = (round - 20) * (piece % 2 == 0 ? 5 : 99999);
          listing.writeterm(coeff, expo);
          if (piece != 0) expected += " + ";
          expected.append(" ").append(std::to_string(coeff));
          expected.append(" x ^ ").append(std::to_string(expo));
        }
        expected += '\n';
      }
      out.put('|');
      expected += '|';
    }
    out.flush();
    EXPECT_TRUE(out.good());
    EXPECT_TRUE(sametext(expected, buffer.written));
  }
}

TEST(WriteText, ListingThatCannotBeWrittenMarksStreamBad) {
  const int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  outputbuffer buffer(fd, 16);
  std::ostream out(&buffer);
  {
    // Each term is wider than the block could hold, so it goes aside and is
    // written through.
    listingwriter listing(out);
    for (int i = 0; i < 3; ++i) listing.writeterm(1234567890123, -2000000000);
  }
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(buffer.error(), ENOSPC);
  close(fd);
}

// Every term as std::to_string writes its numbers, those from the tables
// and those out of line alike, and nothing written beyond the widest term.
TEST(Listing, WritesEachTermAsItsDecimalFormsSay) {
  constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
  constexpr std::int32_t leastexpo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t mostexpo = std::numeric_limits<std::int32_t>::max();
  std::vector<std::int64_t> coeffs = {least, least + 1, most, -4294967296, 4294967294, 2147483648};
  for (std::int64_t coeff = -1010; coeff <= 1010; ++coeff) coeffs.push_back(coeff);
  std::vector<std::int32_t> expos = {leastexpo, leastexpo + 1, mostexpo};
  for (std::int32_t expo = -1010; expo <= 1010; ++expo) expos.push_back(expo);
  constexpr std::size_t widest = 1 + 20 + 5 + 11 + 3;
  const auto check = [&](std::int64_t coeff, std::int32_t expo) {
    // A put area of exactly the widest term, so that a byte written past it
    // would land in what the area leaves out.
    std::string area(widest + 8, '#');
    struct exactroom : std::streambuf {
      exactroom(std::string& area) { setp(area.data(), area.data() + widest); }
      std::size_t used() const { return static_cast<std::size_t>(pptr() - pbase()); }
    } room(area);
    {
      std::ostream out(&room);
      listingwriter listing(out);
      listing.writeterm(coeff, expo);
    }
    std::string form = " ";
    form.append(std::to_string(coeff)).append(" x ^ ").append(std::to_string(expo)).append("\n");
    ASSERT_EQ(area.substr(0, room.used()), form) << coeff << " " << expo;
    ASSERT_EQ(area.substr(widest), std::string(8, '#')) << coeff << " " << expo;
  };
  for (std::int64_t coeff : coeffs) check(coeff, 3);
  for (std::int32_t expo : expos) check(-7, expo);
  for (std::int64_t coeff : {least, most, std::int64_t{-199}, std::int64_t{200}}) {
    for (std::int32_t expo : {leastexpo, mostexpo, -99, 100}) check(coeff, expo);
  }
}

TEST(PutNumber, WritesDecimalForm) {
  for (std::int64_t value : {std::numeric_limits<std::int64_t>::min(), std::int64_t{-1},
                             std::int64_t{0}, std::numeric_limits<std::int64_t>::max()}) {
    char room[20];
    EXPECT_EQ(std::string(room, putnumber(room, value)), std::to_string(value));
  }
}

// The listing and the sum's messages, written straight into the buffer, are
// the bytes they are through a string stream, whatever room the buffer has.
TEST(WriteText, ListingsAndSumsWhateverTheRoomLeft) {
  terms first;
  terms second;
  for (std::int32_t e = 40; e >= -3; --e) {
    first.push_back({(e * 37) % 250 - 125, e * 1000 % 70001});
    second.push_back({e % 2 == 0 ? 4294967294 : -7, e * 3});
  }
  node* const a = buildlist(first);
  node* const b = buildlist(second);
  const auto session = [&](std::ostream& out) {
    traverse(a, out);
    node* const sum = polyadd(a, b, nullptr, out);
    traverse(sum, out);
    traverse(nullptr, out);
    freepoly(sum);
  };
  std::ostringstream reference;
  session(reference);
  for (std::size_t room = 0; room <= 130; ++room) {
    smallroom buffer(room);
    std::ostream out(&buffer);
    session(out);
    out.flush();
    ASSERT_TRUE(sametext(reference.str(), buffer.written)) << "room " << room;
  }
  freepoly(a);
  freepoly(b);
}

}  // namespace
