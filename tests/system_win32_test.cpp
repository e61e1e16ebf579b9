// The Windows side of the system seam, run under wine. No console can be
// typed at here, so the console rule is driven through a stand-in console.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <istream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "console.hpp"
#include "output.hpp"
#include "system-win32.hpp"
#include "system.hpp"
#include "testing.hpp"

namespace {

using sys::iostate;

struct linecase {
  const char* name;
  std::string typed;
  bool ends;
};

void PrintTo(const linecase& c, std::ostream* out) { *out << c.name; }

class ConsoleLine : public testing::TestWithParam<linecase> {};

TEST_P(ConsoleLine, EndsInputOnlyWhenCtrlZStandsAlone) {
  EXPECT_EQ(sys::windows::endsinput(GetParam().typed.data(), GetParam().typed.size()),
            GetParam().ends);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleLine,
                         testing::Values(linecase{"CtrlZLine", "\x1a\r\n", true},
                                         linecase{"CtrlZWithoutLineEnd", "\x1a", true},
                                         linecase{"Nothing", "", true},
                                         linecase{"CtrlZAfterNumber", "5\x1a\r\n", false},
                                         linecase{"NumberAfterCtrlZ",
                                                  "\x1a"
                                                  "5\r\n",
                                                  false},
                                         linecase{"TwoCtrlZ", "\x1a\x1a\r\n", false},
                                         linecase{"BlankBeforeCtrlZ", " \x1a\r\n", false},
                                         linecase{"EmptyLine", "\r\n", false}),
                         casename<linecase>);

// Types its lines, one per read, at the stream it claims; counts the reads.
class standinconsole : public sys::windows::console {
 public:
  standinconsole(int stream, std::vector<std::string> lines)
      : stream_(stream), lines_(std::move(lines)) {
    previous_ = sys::windows::replaceconsole(this);
  }
  ~standinconsole() override { sys::windows::replaceconsole(previous_); }

  bool reads(int stream) override { return stream == stream_; }

  sys::transfer type(int, char* to, std::size_t size) override {
    if (reads_ == lines_.size()) return {iostate::ended, 0, 0};
    const std::string& line = lines_[reads_++];
    if (line.size() > size) return {iostate::failed, 0, ERROR_INSUFFICIENT_BUFFER};
    line.copy(to, line.size());
    return {iostate::moved, line.size(), 0};
  }

  std::size_t reads_ = 0;

 private:
  int stream_;
  std::vector<std::string> lines_;
  sys::windows::console* previous_;
};

// Stands for the program's output: counts the flushes.
class countingbuf : public std::stringbuf {
 public:
  int flushes = 0;

 protected:
  int sync() override {
    ++flushes;
    return 0;
  }
};

constexpr int consolestream = 7;  // no descriptor of the test's own

TEST(Console, CtrlZLineEndsInputAndEveryReadIsPromptedFirst) {
  standinconsole typing(consolestream, {"1 5 3\r\n", "2\x1a\r\n", "\x1a\r\n", "4\r\n"});
  countingbuf output;
  std::ostream pending(&output);
  inputbuffer buffer(consolestream);
  buffer.tie(&pending);
  std::istream in(&buffer);
  for (const int expected : {1, 5, 3, 2}) EXPECT_EQ(readnumber(in).value, expected);
  EXPECT_EQ(readnumber(in).status, readstatus::notanumber);  // the Ctrl-Z after 2
  skipline(in);
  EXPECT_EQ(readnumber(in).status, readstatus::endofinput);
  EXPECT_EQ(readnumber(in).status, readstatus::endofinput);
  EXPECT_EQ(typing.reads_, 3u);  // the line after the end is never read
  // A console read always waits for a person: the output went before each.
  EXPECT_EQ(output.flushes, 3);
  EXPECT_EQ(buffer.error(), 0);
}

TEST(Console, ClosedConsoleEndsInput) {
  standinconsole typing(consolestream, {"6"});
  char bytes[16];
  EXPECT_EQ(sys::readsome(consolestream, bytes, sizeof bytes).state, iostate::moved);
  EXPECT_EQ(sys::readsome(consolestream, bytes, sizeof bytes).state, iostate::ended);
}

// A pipe made by the system, as descriptors; both ends close with it.
class windowspipe {
 public:
  windowspipe() {
    HANDLE reading = nullptr;
    HANDLE writing = nullptr;
    if (!CreatePipe(&reading, &writing, nullptr, 1 << 16)) throw std::runtime_error("no pipe");
    reader = _open_osfhandle(reinterpret_cast<intptr_t>(reading), _O_RDONLY | _O_BINARY);
    writer = _open_osfhandle(reinterpret_cast<intptr_t>(writing), _O_WRONLY | _O_BINARY);
  }
  ~windowspipe() {
    closereader();
    closewriter();
  }
  void closereader() {
    if (reader >= 0) _close(reader);
    reader = -1;
  }
  void closewriter() {
    if (writer >= 0) _close(writer);
    writer = -1;
  }
  void put(const std::string& text) const {
    ASSERT_EQ(sys::writesome(writer, text.data(), text.size()).count, text.size());
  }
  int reader = -1;
  int writer = -1;
};

std::string readall(int stream) {
  inputbuffer buffer(stream, 4);  // blocks smaller than the text
  return {std::istreambuf_iterator<char>(&buffer), std::istreambuf_iterator<char>()};
}

const std::string awkwardbytes(
    "1\x1a\r\n2\n\x1a\r\n\0"
    "3\r\r\n",
    14);

TEST(Pipe, PassesCtrlZAndLineEndsAsTheyAre) {
  windowspipe pipe;
  pipe.put(awkwardbytes);
  pipe.closewriter();
  EXPECT_TRUE(sametext(awkwardbytes, readall(pipe.reader)));
}

TEST(Pipe, WouldWaitOnlyWhileEmptyWithAWriter) {
  windowspipe pipe;
  EXPECT_TRUE(sys::readwouldwait(pipe.reader));
  pipe.put("5");
  EXPECT_FALSE(sys::readwouldwait(pipe.reader));
  char byte;
  EXPECT_EQ(sys::readsome(pipe.reader, &byte, 1).state, iostate::moved);
  pipe.closewriter();
  EXPECT_FALSE(sys::readwouldwait(pipe.reader));  // the end is there at once
  EXPECT_EQ(sys::readsome(pipe.reader, &byte, 1).state, iostate::ended);
}

TEST(Pipe, ReaderGoneFailsTheOutputWithTheSystemsWords) {
  windowspipe pipe;
  pipe.closereader();
  const sys::transfer put = sys::writesome(pipe.writer, "x", 1);
  ASSERT_EQ(put.state, iostate::failed);
  const std::string words = sys::errortext(put.error);
  EXPECT_FALSE(words.empty());
  EXPECT_EQ(words.find_first_of("\r\n"), std::string::npos) << words;

  outputbuffer buffer(pipe.writer);
  std::ostream out(&buffer);
  writetext(out, "\n Enter Your Choice : ");
  out.flush();
  EXPECT_TRUE(out.bad());
  EXPECT_NE(buffer.error(), 0);
}

TEST(DiskFile, NeverWaitsAndReadsAsWritten) {
  const char* path = "polyadd-win32-test.txt";
  {
    std::FILE* file = std::fopen(path, "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(awkwardbytes.data(), 1, awkwardbytes.size(), file);
    std::fclose(file);
  }
  // Opened in text mode: what the C library would translate, the program
  // must still get untouched.
  const int stream = _open(path, _O_RDONLY | _O_TEXT);
  ASSERT_GE(stream, 0);
  EXPECT_FALSE(sys::readwouldwait(stream));
  EXPECT_TRUE(sametext(awkwardbytes, readall(stream)));
  _close(stream);
  std::remove(path);
}

TEST(Errors, ClosedDescriptorFailsWithoutEndingTheProgram) {
  sys::preparestreams();  // the C library only fails, instead of ending us
  char byte;
  const sys::transfer got = sys::readsome(1234, &byte, 1);
  EXPECT_EQ(got.state, iostate::failed);
  EXPECT_EQ(sys::writesome(1234, "x", 1).state, iostate::failed);
  EXPECT_FALSE(sys::errortext(got.error).empty());
}

TEST(Errors, WordsComeWithoutLineEnd) {
  const std::string known = sys::errortext(ERROR_FILE_NOT_FOUND);
  EXPECT_GT(known.size(), 5u);
  EXPECT_EQ(known.find_first_of("\r\n"), std::string::npos) << known;
  // A code the system has no words for is still told, by its number.
  EXPECT_EQ(sys::errortext(0x3fffffff), "system error 1073741823");
}

}  // namespace
