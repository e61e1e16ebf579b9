// The Windows side of the system seam, run under wine. No console can be
// typed at here, so the console rule is driven through a stand-in console.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <istream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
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

// Types its lines, one per read, at the stream it claims, and keeps what it
// is shown; counts the reads, and the times it is asked which stream it is.
class standinconsole : public sys::windows::console {
 public:
  standinconsole(int stream, std::vector<std::string> lines)
      : stream_(stream), lines_(std::move(lines)) {
    sys::preparestreams();  // as the program does: asking about `stream` must not end the test
    previous_ = sys::windows::replaceconsole(this);
  }
  ~standinconsole() override { sys::windows::replaceconsole(previous_); }

  bool owns(int stream) override {
    ++asked_;
    return stream == stream_;
  }

  sys::transfer type(int, char* to, std::size_t size) override {
    largestread_ = std::max(largestread_, size);
    if (reads_ == lines_.size()) return {iostate::ended, 0, 0};
    const std::string& line = lines_[reads_++];
    if (line.size() > size) return {iostate::failed, 0, ERROR_INSUFFICIENT_BUFFER};
    line.copy(to, line.size());
    return {iostate::moved, line.size(), 0};
  }

  // Takes at most `showable` units at a time, as a console may.
  sys::transfer show(int, std::wstring_view text) override {
    largestshow_ = std::max(largestshow_, text.size());
    const std::size_t taken = std::min(text.size(), showable_);
    shown_.append(text.substr(0, taken));
    return {iostate::moved, taken, 0};
  }

  std::size_t reads_ = 0;
  std::size_t asked_ = 0;
  std::size_t largestread_ = 0;
  std::size_t largestshow_ = 0;
  std::size_t showable_ = 1 << 20;
  std::wstring shown_;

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

TEST(Console, ReadsAtMost8KiBAtATimeAndIsSettledOnce) {
  const std::string line(20000, '7');
  standinconsole typing(consolestream, {"1 ", line.substr(0, 8192), line.substr(8192, 8192),
                                        line.substr(16384) + "\r\n"});
  inputbuffer buffer(consolestream);  // blocks far larger than a console read
  std::istream in(&buffer);
  EXPECT_EQ(readnumber(in).value, 1);
  EXPECT_EQ(readnumber(in).status, readstatus::notanumber);  // 20000 digits
  EXPECT_EQ(readnumber(in).status, readstatus::endofinput);
  EXPECT_EQ(typing.largestread_, sys::windows::consoleread);
  // Four lines, the end, and as many questions whether a read would wait.
  EXPECT_EQ(typing.reads_, 4u);
  EXPECT_EQ(typing.asked_, 1u);
}

// Writes `pieces` one after another, each whole, as the output buffer does.
void writeall(int stream, const std::vector<std::string>& pieces) {
  for (const std::string& piece : pieces) {
    for (std::size_t done = 0; done < piece.size();) {
      const sys::transfer put = sys::writesome(stream, piece.data() + done, piece.size() - done);
      ASSERT_EQ(put.state, iostate::moved);
      ASSERT_GT(put.count, 0u);
      done += put.count;
    }
  }
}

struct showcase {
  const char* name;
  std::vector<std::string> pieces;  // UTF-8, in the writes that carry it
  std::wstring shown;
};

void PrintTo(const showcase& c, std::ostream* out) { *out << c.name; }

class ConsoleText : public testing::TestWithParam<showcase> {};

TEST_P(ConsoleText, ShowsAsTheCharactersItHolds) {
  // A console that takes all it is given, and one that takes a little at a time.
  for (const std::size_t showable : {std::size_t{1} << 20, std::size_t{3}}) {
    standinconsole console(consolestream, {});
    console.showable_ = showable;
    writeall(consolestream, GetParam().pieces);
    EXPECT_TRUE(console.shown_ == GetParam().shown) << showable;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleText,
    testing::Values(showcase{"Ascii", {"\n Enter Your Choice : "}, L"\n Enter Your Choice : "},
                    showcase{"Accents", {"h\xC3\xA9llo-\xE2\x82\xAC"}, L"h\u00e9llo-\u20ac"},
                    // A character cut between two writes waits for the rest of it.
                    showcase{"CutInTwoWrites", {"-\xE2", "\x82\xAC-"}, L"-\u20ac-"},
                    showcase{"CutInThreeWrites", {"\xF0\x9F", "\x98", "\x80!"}, L"\U0001F600!"},
                    showcase{"NoUtf8",
                             {"a\xFF"
                              "b"},
                             L"a\uFFFD"
                             "b"}),
    casename<showcase>);

TEST(Console, LongTextGoesInPiecesAConsoleTakes) {
  standinconsole console(consolestream, {});
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "x\xE2\x82\xAC";  // 12000 bytes, 6000 characters
  writeall(consolestream, {text});
  EXPECT_EQ(console.shown_.size(), 6000u);
  EXPECT_LE(console.largestshow_, 4096u);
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

// A pipe in no-wait mode, as whoever hands it to the program may set it.
void nowait(int stream) {
  DWORD mode = PIPE_NOWAIT;
  ASSERT_TRUE(SetNamedPipeHandleState(reinterpret_cast<HANDLE>(_get_osfhandle(stream)), &mode,
                                      nullptr, nullptr));
}

TEST(NoWaitPipe, FullIsNotReadyAndEveryByteArrives) {
  windowspipe pipe;
  nowait(pipe.writer);
  const std::string block(4096, 'x');
  sys::transfer put{};
  for (int i = 0;
       i < 1000 &&
       (put = sys::writesome(pipe.writer, block.data(), block.size())).state == iostate::moved;
       ++i) {
  }
  EXPECT_EQ(put.state, iostate::notready) << "error " << put.error;

  // A reader that comes late and takes little at a time gets everything.
  std::string arrived;
  std::thread reader([&] {
    char piece[1000];
    DWORD got = 0;
    Sleep(100);
    while (ReadFile(reinterpret_cast<HANDLE>(_get_osfhandle(pipe.reader)), piece, sizeof piece,
                    &got, nullptr) &&
           got > 0) {
      arrived.append(piece, got);
    }
  });
  std::string text;
  for (int i = 0; i < 50000; ++i) text += std::to_string(i) + "\n";
  {
    outputbuffer buffer(pipe.writer);
    std::ostream out(&buffer);
    writetext(out, text);
    out.flush();
    EXPECT_EQ(buffer.error(), 0);
  }
  pipe.closewriter();
  reader.join();
  ASSERT_GE(arrived.size(), text.size());
  EXPECT_TRUE(sametext(text, arrived.substr(arrived.size() - text.size())));
}

TEST(NoWaitPipe, LateAnswersAreWaitedFor) {
  windowspipe pipe;
  nowait(pipe.reader);
  std::thread writer([&] {
    for (const char* piece : {"1 5", " 3\n", "2\n", "6"}) {
      Sleep(30);
      pipe.put(piece);
    }
    pipe.closewriter();
  });
  EXPECT_EQ(readall(pipe.reader), "1 5 3\n2\n6");
  writer.join();
}

// What is behind a descriptor is settled once, but anew when another handle
// takes its place.
TEST(Descriptor, KindFollowsTheHandleBehindIt) {
  windowspipe pipe;
  EXPECT_TRUE(sys::readwouldwait(pipe.reader));  // an empty pipe
  const char* path = "polyadd-win32-kind.txt";
  {
    std::FILE* file = std::fopen(path, "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("6\n", file);
    std::fclose(file);
  }
  const int file = _open(path, _O_RDONLY | _O_BINARY);
  ASSERT_GE(file, 0);
  ASSERT_EQ(_dup2(file, pipe.reader), 0);
  _close(file);
  EXPECT_FALSE(sys::readwouldwait(pipe.reader));  // a file never waits
  EXPECT_EQ(readall(pipe.reader), "6\n");
  pipe.closereader();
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
