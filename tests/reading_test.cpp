// Reading answers: numbers as scanf's "%d" reads them, and the input buffer
// over a byte source that hands its bytes in pieces. Runs on every system.
#include <gtest/gtest.h>

#include <istream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console.hpp"
#include "testing.hpp"

namespace {

using enum readstatus;

// One expected outcome of readnumber: the status, the value (checked only for number), and the
// bytes still unread afterwards, which show how much the read consumed.
struct readcase {
  const char* name;
  std::string input;
  readstatus status;
  int value;
  std::string left;  // what the next read finds
};

// Failures name the case, not its bytes.
void PrintTo(const readcase& c, std::ostream* out) { *out << c.name; }

class ReadNumber : public testing::TestWithParam<readcase> {};

// A fresh stream per case, so the leftover bytes come only from this read.
TEST_P(ReadNumber, ReadsAsScanfDecimal) {
  const readcase& c = GetParam();
  std::istringstream in(c.input);
  const numberread read = readnumber(in);
  EXPECT_EQ(read.status, c.status);
  // The value is compared only for successful reads, so failing cases may carry any value, such as
  // 0.
  if (c.status == readstatus::number) {
    EXPECT_EQ(read.value, c.value);
  }
  // Drains the rest of the stream. For example, "TooLarge" expects " 9", so an overflowing number
  // still consumes all its digits.
  std::string left(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(left, c.left);
}

using enum readstatus;

// Edge cases: white space is skipped before a number, but a NUL or 0xFF byte is not. A lone or
// doubled sign is consumed and gives notanumber, while input holding only white space gives
// endofinput.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadNumber,
    testing::Values(readcase{"Plain", "42\n", number, 42, "\n"},
                    readcase{"SkipsAllWhiteSpace", " \t\r\n\v\f 7 8", number, 7, " 8"},
                    readcase{"Signs", "-13+", number, -13, "+"},
                    readcase{"PlusSign", "+5", number, 5, ""},
                    readcase{"LeadingZeros", "007x", number, 7, "x"},
                    readcase{"ManyLeadingZeros", "0000000000000000000000001 ", number, 1, " "},
                    readcase{"Largest", "2147483647", number, 2147483647, ""},
                    readcase{"Smallest", "-2147483648", number, -2147483647 - 1, ""},
                    readcase{"TooLarge", "2147483648 9", notanumber, 0, " 9"},
                    readcase{"TooSmall", "-2147483649", notanumber, 0, ""},
                    readcase{"FarTooLarge", "123456789012345678901234567890\n", notanumber, 0,
                             "\n"},
                    readcase{"Letters", "  abc\n", notanumber, 0, "abc\n"},
                    readcase{"LoneSign", "-\n5", notanumber, 0, "\n5"},
                    readcase{"SignThenBlank", "- 5", notanumber, 0, " 5"},
                    readcase{"DoubleSign", "--5", notanumber, 0, "-5"},
                    readcase{"NulByte",
                             std::string("\0"
                                         "5",
                                         2),
                             notanumber, 0,
                             std::string("\0"
                                         "5",
                                         2)},
                    readcase{"HighByte",
                             "\xff"
                             "1",
                             notanumber, 0,
                             "\xff"
                             "1"},
                    readcase{"Empty", "", endofinput, 0, ""},
                    readcase{"OnlyWhiteSpace", " \n\n ", endofinput, 0, ""},
                    readcase{"SignAtEnd", "+", notanumber, 0, ""}),
    casename<readcase>);

// After the first skipline, the read finds 6 on the second line. The second call consumes just the
// newline left after 6, and the third consumes "rest" with no newline, reaching the end.
TEST(SkipLine, DiscardsThroughNewlineOrToEnd) {
  std::istringstream in("abc 5\n6\nrest");
  skipline(in);
  EXPECT_EQ(readnumber(in).value, 6);
  skipline(in);  // the newline after 6
  skipline(in);  // "rest", which has no newline
  EXPECT_EQ(readnumber(in).status, endofinput);
}

// Hands out its pieces, one a read (cut to the size asked for, the rest kept
// for the next), then ends, or fails with `error`. Records the sizes asked.
class piecedsource : public bytesource {
 public:
  // With error 0 the source ends after its pieces; otherwise every read after the last piece fails
  // with that error.
  explicit piecedsource(std::vector<std::string> pieces, int error = 0)
      : pieces_(std::move(pieces)), error_(error) {}

  // Records the size asked for before anything else, so even the final ended or failed read is
  // counted in asked.
  sys::transfer read(char* to, std::size_t size) override {
    asked.push_back(size);
    if (next_ == pieces_.size()) {
      // next_ never moves past the end, so the failure or end repeats on every later call.
      if (error_ != 0) return {sys::iostate::failed, 0, error_};
      return {sys::iostate::ended, 0, 0};
    }
    std::string& piece = pieces_[next_];
    // std::string::copy copies at most size bytes. For a piece "abc" asked for 2, "ab" is handed
    // out and "c" stays for the next read.
    const std::size_t count = piece.copy(to, size);
    piece.erase(0, count);
    // The source moves to the next piece only once this one is used up, so a read never spans two
    // pieces.
    if (piece.empty()) ++next_;
    return {sys::iostate::moved, count, 0};
  }
  bool wouldwait() override { return false; }
  void wait() override {}

  // Sizes asked for, in call order; public so tests can count the reads.
  std::vector<std::size_t> asked;

 private:
  std::vector<std::string> pieces_;
  std::size_t next_ = 0;
  int error_;
};

// One input split into pieces, the text expected out of the buffer, whether UTF-16 is reported,
// and the error to see afterwards.
struct markcase {
  const char* name;
  std::vector<std::string> pieces;
  std::string read;  // what the menu gets
  bool utf16;
  int error = 0;  // of the read after the pieces; 0 ends the input
};

void PrintTo(const markcase& c, std::ostream* out) { *out << c.name; }

class ByteOrderMark : public testing::TestWithParam<markcase> {};

TEST_P(ByteOrderMark, SkippedOrRefusedOnlyAtTheStart) {
  const markcase& c = GetParam();
  // Blocks too small for a mark, just big enough, and larger.
  for (const std::size_t blocksize : {1u, 2u, 3u, 5u, 1u << 16}) {
    SCOPED_TRACE(blocksize);
    // A new source and buffer for each block size, since both are consumed and the source's record
    // of reads must start empty.
    piecedsource source(c.pieces, c.error);
    inputbuffer buffer(source, blocksize);
    // Passing &buffer to istreambuf_iterator reads it as a stream buffer until it reports the end.
    const std::string read(std::istreambuf_iterator<char>(&buffer), {});
    EXPECT_TRUE(sametext(c.read, read));
    EXPECT_EQ(buffer.utf16(), c.utf16);
    EXPECT_EQ(buffer.error(), c.error);
    // Refused input is left unread after its mark.
    if (c.utf16) {
      // A UTF-16 mark's two bytes take one read when the first piece holds both, or two when it
      // holds only one. The count is the same whatever the block size, so nothing after the mark
      // is fetched.
      EXPECT_EQ(source.asked.size(), c.pieces[0].size() == 1 ? 2u : 1u);
    }
  }
}

// The UTF-8 byte order mark, which is dropped only as the very first bytes of the input.
const std::string mark = "\xEF\xBB\xBF";

// Cases split the mark across pieces, put it after other input, or cut it short by the end or a
// failure. This shows the bytes are dropped only when all three come first.
INSTANTIATE_TEST_SUITE_P(
    Cases, ByteOrderMark,
    testing::Values(markcase{"NoMark", {"2\n6\n"}, "2\n6\n", false},
                    markcase{"Utf8Mark", {mark + "1 5 3\n"}, "1 5 3\n", false},
                    markcase{"Utf8MarkInPieces",
                             {"\xEF", "\xBB",
                              "\xBF"
                              "2\n"},
                             "2\n",
                             false},
                    markcase{"Utf8MarkAlone", {mark}, "", false},
                    markcase{"Utf8MarkThenLateInput", {mark, "6\n"}, "6\n", false},
                    markcase{"SecondMarkIsInput", {mark + mark + "6"}, mark + "6", false},
                    markcase{
                        "MarkOnlyAtTheStart", {"2\n", mark + "6\n"}, "2\n" + mark + "6\n", false},
                    // The bytes looked at are all kept when they are no mark: the digit
                    // after a lone lead byte must not become an answer of its own.
                    markcase{"LeadByteThenDigit",
                             {"\xEF", "1\n"},
                             "\xEF"
                             "1\n",
                             false},
                    markcase{"TwoBytesOfMarkThenDigit",
                             {"\xEF\xBB", "2\n"},
                             "\xEF\xBB"
                             "2\n",
                             false},
                    markcase{"PartOfMarkThenEnd", {"\xEF\xBB"}, "\xEF\xBB", false},
                    markcase{"PartOfMarkThenFailure", {"\xEF"}, "\xEF", false, 5},
                    markcase{"Utf16LittleEndian",
                             {std::string("\xFF\xFE"
                                          "6\0\n\0",
                                          6)},
                             "",
                             true},
                    markcase{"Utf16BigEndian",
                             {std::string("\xFE\xFF\0"
                                          "6\0\n",
                                          6)},
                             "",
                             true},
                    markcase{"Utf16MarkInPieces",
                             {"\xFF", std::string("\xFE"
                                                  "6\0",
                                                  3)},
                             "",
                             true},
                    markcase{"LoneFFIsInput",
                             {"\xFF", "6\n"},
                             "\xFF"
                             "6\n",
                             false},
                    markcase{"Utf16MarkNotAtStart", {"6", "\xFF\xFE"}, "6\xFF\xFE", false}),
    casename<markcase>);

}  // namespace
