// Whole sessions run through the built program, every byte compared.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "commandline.hpp"
#include "posixtesting.hpp"

namespace {

using namespace text;

// The prompts and message of one term entered into a polynomial.
std::string entered(const std::string& message) { return coeffprompt + expoprompt + message; }

// One whole session: the bytes given as standard input from a file, and every byte expected on
// standard output.
struct sessioncase {
  const char* name;
  std::string input;
  std::string output;
};

// Failures name the case, not its bytes.
void PrintTo(const sessioncase& s, std::ostream* out) { *out << s.name; }

class Session : public testing::TestWithParam<sessioncase> {};

// Every session case must also exit with status 0 and write nothing to standard error.
TEST_P(Session, WritesExactTranscript) {
  const programrun run = runprogram(GetParam().input);
  EXPECT_TRUE(sametext(GetParam().output, run.output));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
}

// The menu choices work as these cases show: 1 and 3 enter a term into the first and second
// polynomial, 2 and 4 list them, 5 lists the sum, and 6 exits. Answers are read word by word, so
// "1 5 3" is a choice, a coefficient and an exponent. Each sum is built afresh, so its insert
// messages appear each time, and after (4, 0) is entered the sum includes that term.
INSTANTIATE_TEST_SUITE_P(
    Menu, Session,
    testing::Values(
        sessioncase{"EnterAndList", "1\n3\n2\n2\n6\n",
                    menu + entered(newhead) + menu + listheading + " 3 x ^ 2\n" + menu + exitline},
        sessioncase{"EmptyListingsAndSum", "2\n4\n5\n6\n",
                    menu + listheading + emptylisting + menu + listheading + emptylisting + menu +
                        sumheading + emptylisting + menu + exitline},
        sessioncase{"Addition", "1 5 3\n1 2 1\n3 4 2\n3 3 1\n4\n5\n6\n",
                    menu + entered(newhead) + menu + entered(behindhead) + menu + entered(newhead) +
                        menu + entered(behindhead) + menu + listheading + " 4 x ^ 2 +  3 x ^ 1\n" +
                        menu + sumheading + newhead + behindhead + behindhead +
                        " 5 x ^ 3 +  4 x ^ 2 +  5 x ^ 1\n" + menu + exitline},
        sessioncase{"SumOfEmptyAndOtherIsOther", "3 4 2\n5\n6\n",
                    menu + entered(newhead) + menu + sumheading + " 4 x ^ 2\n" + menu + exitline},
        sessioncase{"InvalidChoices", "0\n-1\n7\n6\n",
                    menu + invalidline + menu + invalidline + menu + invalidline + menu + exitline},
        sessioncase{"SumRepeatedThenUpdated", "1 2 1\n3 3 1\n5\n5\n1 4 0\n5\n6\n",
                    menu + entered(newhead) + menu + entered(newhead) + menu + sumheading +
                        newhead + " 5 x ^ 1\n" + menu + sumheading + newhead + " 5 x ^ 1\n" + menu +
                        entered(behindhead) + menu + sumheading + newhead + behindhead +
                        " 5 x ^ 1 +  4 x ^ 0\n" + menu + exitline},
        sessioncase{"ExactCoefficientSums", "1 2147483647 0\n3 1 0\n5\n6\n",
                    menu + entered(newhead) + menu + entered(newhead) + menu + sumheading +
                        newhead + " 2147483648 x ^ 0\n" + menu + exitline},
        // The first sum is polynomial one's own list; once (9, 7) heads
        // polynomial one, that list must still not be released as a sum.
        sessioncase{"SharedSumOutlivesNewHead", "1 3 2\n5\n1 9 7\n3 1 1\n5\n5\n2\n6\n",
                    menu + entered(newhead) + menu + sumheading + " 3 x ^ 2\n" + menu +
                        entered(newhead) + menu + entered(newhead) + menu + sumheading + newhead +
                        behindhead + behindhead + " 9 x ^ 7 +  3 x ^ 2 +  1 x ^ 1\n" + menu +
                        sumheading + newhead + behindhead + behindhead +
                        " 9 x ^ 7 +  3 x ^ 2 +  1 x ^ 1\n" + menu + listheading +
                        " 9 x ^ 7 +  3 x ^ 2\n" + menu + exitline}),
    casename<sessioncase>);

// A word that is not a number, or a number too large for its field, makes one invalid answer and
// the rest of its line is dropped. For example, "x 1 5 3" is a single invalid answer. A number in
// range but not a menu choice drops nothing, so "9 2" lists the first polynomial after the
// complaint. A bad coefficient or exponent returns to the menu.
INSTANTIATE_TEST_SUITE_P(
    Input, Session,
    testing::Values(
        sessioncase{"LettersAsChoice", "abc\n2\n6\n",
                    menu + invalidline + menu + listheading + emptylisting + menu + exitline},
        sessioncase{"LoneSign", "-\n6\n", menu + invalidline + menu + exitline},
        sessioncase{"RestOfLineDiscarded", "- 5\nx 1 5 3\n2\n6\n",
                    menu + invalidline + menu + invalidline + menu + listheading + emptylisting +
                        menu + exitline},
        sessioncase{
            "BadCoefficient", "1 x 9\n2\n6\n",
            menu + coeffprompt + invalidline + menu + listheading + emptylisting + menu + exitline},
        sessioncase{
            "BadExponent", "1 4 y\n2\n6\n",
            menu + entered(invalidline) + menu + listheading + emptylisting + menu + exitline},
        sessioncase{"DigitsThenLetters", "1abc\n6\n",
                    menu + coeffprompt + invalidline + menu + exitline},
        sessioncase{"ChoiceTooLarge", "2147483648 2\n6\n", menu + invalidline + menu + exitline},
        sessioncase{
            "CoefficientTooLarge", "1 99999999999999999999999 3\n2\n6\n",
            menu + coeffprompt + invalidline + menu + listheading + emptylisting + menu + exitline},
        sessioncase{
            "ExponentTooSmall", "1 5 -2147483649\n2\n6\n",
            menu + entered(invalidline) + menu + listheading + emptylisting + menu + exitline},
        sessioncase{
            "ExtremesAccepted", "1 -2147483648 2147483647\n1 2147483647 -2147483648\n2\n6\n",
            menu + entered(newhead) + menu + entered(behindhead) + menu + listheading +
                " -2147483648 x ^ 2147483647 +  2147483647 x ^ -2147483648\n" + menu + exitline},
        sessioncase{"NulBytes", std::string("\0\0\n2\n6\n", 7),
                    menu + invalidline + menu + listheading + emptylisting + menu + exitline},
        sessioncase{"OutOfRangeChoiceKeepsRestOfLine", "9 2\n007 +4\n6\n",
                    menu + invalidline + menu + listheading + emptylisting + menu + invalidline +
                        menu + listheading + emptylisting + menu + exitline},
        sessioncase{"SeveralAnswersOnOneLine", "1 3 2 1 5 4 2 6",
                    menu + entered(newhead) + menu + entered(newhead) + menu + listheading +
                        " 5 x ^ 4 +  3 x ^ 2\n" + menu + exitline},
        // Notepad starts a file with one; only there is it no answer.
        sessioncase{"Utf8ByteOrderMark",
                    "\xEF\xBB\xBF"
                    "2\n6\n",
                    menu + listheading + emptylisting + menu + exitline},
        sessioncase{"Utf8ByteOrderMarkLater",
                    "2\n\xEF\xBB\xBF"
                    "6\n",
                    menu + listheading + emptylisting + menu + invalidline + menu + exitline},
        sessioncase{"CarriageReturns", "2\r\n6\r\n",
                    menu + listheading + emptylisting + menu + exitline},
        // Ctrl-Z, which ends a text file for Windows's C library, is a byte
        // like any other in a file or pipe.
        sessioncase{"CtrlZIsNoEnd",
                    "\x1a\r\n2\r\n\x1a"
                    "6\r\n6\r\n",
                    menu + invalidline + menu + listheading + emptylisting + menu + invalidline +
                        menu + exitline}),
    casename<sessioncase>);

// The end of the input leaves as choice 6 does, wherever it comes.
INSTANTIATE_TEST_SUITE_P(
    EndOfInput, Session,
    testing::Values(
        sessioncase{"AtChoice", "", menu + exitline},
        sessioncase{"AtChoiceAfterBlanks", " \n\n", menu + exitline},
        sessioncase{"AtCoefficient", "1\n", menu + coeffprompt + exitline},
        sessioncase{"AtExponent", "1 5\n", menu + entered(exitline)},
        sessioncase{"AfterWholeTerm", "1 5 2", menu + entered(newhead) + menu + exitline},
        sessioncase{"InDiscardedLine", "abc", menu + invalidline + menu + exitline},
        sessioncase{"AfterLoneSign", "3 -", menu + coeffprompt + invalidline + menu + exitline}),
    casename<sessioncase>);

// One command line: its arguments, the exit status, and every byte expected on standard output and
// standard error.
struct commandcase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  std::string output;
  std::string errors;
};

void PrintTo(const commandcase& c, std::ostream* out) { *out << c.name; }

class CommandLine : public testing::TestWithParam<commandcase> {};

// Each case is given a session that would list and exit, so a menu shown
// where it should not be shows up in the output.
TEST_P(CommandLine, AnswersOrRunsTheMenu) {
  // The same answers every time, so a menu that should not run shows up as a listing in the
  // output.
  const programrun run = runprogram("2\n6\n", nullptr, GetParam().arguments);
  EXPECT_EQ(run.status, GetParam().status);
  EXPECT_TRUE(sametext(GetParam().output, run.output));
  EXPECT_EQ(run.errors, GetParam().errors);
}

const std::string version = "polyadd " POLYADD_VERSION "\n";
// Which family's help text this build is expected to print.
const sys::family programfamily = windowsprogram ? sys::family::windows : sys::family::posix;
const std::string help(usagetext(programfamily));
const std::string session = menu + listheading + emptylisting + menu + exitline;
// Each misuse goes to standard error as the complaint followed by a hint line, with status 2.
std::string misuse(const std::string& complaint) {
  return "polyadd: " + complaint + "\nTry 'polyadd --help' for more information.\n";
}

// The first option decides: "--help --frobnicate" prints help, while "--frobnicate --help" is a
// misuse. In "-Vh", V comes first. "--" ends the options, so any word after it is an argument, and
// "--" alone runs the menu.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    testing::Values(
        commandcase{"None", {}, 0, session, ""}, commandcase{"Help", {"--help"}, 0, help, ""},
        commandcase{"ShortHelp", {"-h"}, 0, help, ""},
        commandcase{"Version", {"--version"}, 0, version, ""},
        commandcase{"ShortVersion", {"-V"}, 0, version, ""},
        commandcase{"GroupedShortOptions", {"-Vh"}, 0, version, ""},
        commandcase{"FirstOptionDecides", {"--help", "--frobnicate"}, 0, help, ""},
        commandcase{
            "UnknownOption", {"--frobnicate"}, 2, "", misuse("unknown option '--frobnicate'")},
        commandcase{"UnknownBeforeHelp",
                    {"--frobnicate", "--help"},
                    2,
                    "",
                    misuse("unknown option '--frobnicate'")},
        commandcase{"UnknownShortOption", {"-x"}, 2, "", misuse("unknown option '-x'")},
        commandcase{
            "OptionWithValue", {"--help=all"}, 2, "", misuse("unknown option '--help=all'")},
        commandcase{"StrayArgument", {"x"}, 2, "", misuse("unexpected argument 'x'")},
        commandcase{"LoneDash", {"-"}, 2, "", misuse("unexpected argument '-'")},
        // Echoed as UTF-8, whatever code page Windows gives main.
        commandcase{"ArgumentBeyondAscii",
                    {"h\xC3\xA9llo-\xE2\x82\xAC"},
                    2,
                    "",
                    misuse("unexpected argument 'h\xC3\xA9llo-\xE2\x82\xAC'")},
        // An unknown option is named whole, never half of a UTF-8 character.
        commandcase{"UnknownShortOptionBeyondAscii",
                    {"-\xC3\xA9"},
                    2,
                    "",
                    misuse("unknown option '-\xC3\xA9'")},
        commandcase{"GroupedShortOptionsBeyondAscii",
                    {"-\xE2\x82\xACh"},
                    2,
                    "",
                    misuse("unknown option '-\xE2\x82\xAC'")},
        // What Windows users type for help; elsewhere a stray argument.
        commandcase{"SlashQuestionMark",
                    {"/?"},
                    windowsprogram ? 0 : 2,
                    windowsprogram ? help : "",
                    windowsprogram ? "" : misuse("unexpected argument '/?'")},
        commandcase{"SlashQuestionMarkAfterEndOfOptions",
                    {"--", "/?"},
                    2,
                    "",
                    misuse("unexpected argument '/?'")},
        commandcase{"EndOfOptions", {"--"}, 0, session, ""},
        commandcase{"OptionAfterEndOfOptions",
                    {"--", "--help"},
                    2,
                    "",
                    misuse("unexpected argument '--help'")}),
    casename<commandcase>);

// One system's help: texts it must hold and texts it must not.
struct helpcase {
  const char* name;
  sys::family family;
  std::vector<std::string> needed;  // besides the options and statuses
  std::vector<std::string> unwanted;
};

void PrintTo(const helpcase& c, std::ostream* out) { *out << c.name; }

class Help : public testing::TestWithParam<helpcase> {};

// Each option, and each status 0, 1 and 2 at the start of an indented line, must appear. Every
// line ended by a newline must be at most 79 characters; text after the last newline is not
// measured.
TEST_P(Help, FitsATerminalAndCoversTheOptionsAndStatuses) {
  const std::string help(usagetext(GetParam().family));
  EXPECT_TRUE(help.starts_with("Usage: polyadd [OPTION]\n"));
  std::vector<std::string> needed = {"-h, --help", "-V, --version", "\n  0 ", "\n  1 ", "\n  2 "};
  needed.insert(needed.end(), GetParam().needed.begin(), GetParam().needed.end());
  for (const std::string& text : needed) EXPECT_NE(help.find(text), std::string::npos) << text;
  for (const std::string& text : GetParam().unwanted) {
    EXPECT_EQ(help.find(text), std::string::npos) << text;
  }
  std::size_t start = 0;
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Systems, Help,
    testing::Values(helpcase{"Posix",
                             sys::family::posix,
                             {"| polyadd\n", "Ctrl-D", "polyadd(1)"},
                             {"Ctrl-Z", ".exe"}},
                    // Windows has no manual page, and cmd, not PowerShell, has '<'.
                    helpcase{"Windows",
                             sys::family::windows,
                             {"Ctrl-Z, then Enter", "cmd:\n  polyadd.exe < answers.txt\n",
                              "PowerShell", "UTF-8"},
                             {"Ctrl-D", "polyadd(1)", "printf", "| polyadd\n"}}),
    casename<helpcase>);

// The answers of the help's example, the sum of 5x^3 + 2x and 4x^2 + 3x: on
// POSIX a printf line, on Windows the lines of answers.txt.
std::string exampleanswers(sys::family family) {
  const std::string help(usagetext(family));
  std::string answers;
  if (family == sys::family::posix) {
    // 8 is the length of "printf '". Copying stops at the closing "' ", and each "\n" escape
    // becomes a newline.
    const std::size_t from = help.find("printf '") + 8;
    for (std::size_t at = from; help.compare(at, 2, "' ") != 0; ++at) {
      answers += help.compare(at, 2, "\\n") == 0 ? "\n" : help.substr(at, 1);
      // This skips the 'n' of the escape just turned into a newline.
      if (answers.back() == '\n') ++at;
    }
  } else {
    // 13 is the length of "answers.txt,\n". The answers are the following lines indented by two
    // spaces, up to the first line that is not.
    std::istringstream lines(help.substr(help.find("answers.txt,\n") + 13));
    for (std::string line; std::getline(lines, line) && line.starts_with("  ");) {
      answers += line.substr(2) + "\n";
    }
  }
  return answers;
}

// Both families' examples must give the same answers, and this build must print the sum the help
// promises when it runs them.
TEST(CommandLine, HelpExampleRunsAsItSays) {
  for (const sys::family family : {sys::family::posix, sys::family::windows}) {
    const std::string answers = exampleanswers(family);
    EXPECT_EQ(answers, "1 5 3\n1 2 1\n3 4 2\n3 3 1\n5\n6\n");
    const programrun run = runprogram(answers);
    EXPECT_NE(run.output.find(" 5 x ^ 3 +  4 x ^ 2 +  5 x ^ 1\n"), std::string::npos);
  }
}

std::string manyanswers(const std::string& answer, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all += answer;
  return all;
}

// The prefixes the program puts on its read and write failures, before the system's words.
const std::string cannotread = "polyadd: cannot read standard input: ";
const std::string cannotwrite = "polyadd: cannot write standard output: ";

// Passes when `errors` is the one line `what` followed by the system's words:
// `posixwords` on POSIX; a Windows program's system has words of its own.
testing::AssertionResult toldwhy(const std::string& errors, const std::string& what,
                                 const std::string& posixwords) {
  // On POSIX the whole text is compared. For a Windows program, the text must start with the
  // prefix, hold more than one byte after it, and contain a CR or LF only as its last byte, so it
  // is a single line.
  if (!windowsprogram) {
    if (errors == what + posixwords + "\n") return testing::AssertionSuccess();
  } else if (errors.starts_with(what) && errors.size() > what.size() + 1 &&
             errors.find_first_of("\r\n") == errors.size() - 1) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "standard error was: " << errors;
}

// Input that cannot be read ends the session as its end does, then says why.
TEST(Streams, UnreadableInputEndsSessionAndFailsTheRun) {
  // A directory opens but cannot be read, so reads fail with "Is a directory". A stream passed as
  // -1 starts closed, so reads fail with "Bad file descriptor".
  struct unreadable {
    const char* name;
    int input;  // -1: closed
    std::string why;
  };
  const int directory = open("/", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  for (const unreadable& c : {unreadable{"a directory", directory, "Is a directory"},
                              unreadable{"closed", -1, "Bad file descriptor"}}) {
    SCOPED_TRACE(c.name);
    const scratchfile out;
    const scratchfile errors;
    launch how;
    how.input = c.input;
    how.output = open(out.path().c_str(), O_WRONLY | O_CLOEXEC);
    how.errors = open(errors.path().c_str(), O_WRONLY | O_CLOEXEC);
    const pid_t pid = startprogram(how);
    close(how.output);
    close(how.errors);
    // A failed read ends the session as end of input does, with the exit line written, but the run
    // fails with status 1.
    EXPECT_EQ(waitforprogram(pid), 1);
    EXPECT_TRUE(sametext(menu + exitline, out.contents()));
    EXPECT_TRUE(toldwhy(errors.contents(), cannotread, c.why));
  }
  close(directory);
}

// What PowerShell 5.1's '>' writes, in either byte order: refused before
// any answer is taken, with one line that says what to do.
TEST(Streams, Utf16InputIsRefused) {
  // Both inputs would list the first polynomial if read as text. Only the menu and exit line may
  // appear, so no answer is acted on.
  for (const std::string& input : {std::string("\xFF\xFE"
                                               "2\0\n\0"
                                               "6\0\n\0",
                                               10),
                                   std::string("\xFE\xFF\0"
                                               "2\0\n",
                                               6)}) {
    const programrun run = runprogram(input);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(sametext(menu + exitline, run.output));
    EXPECT_EQ(
        run.errors,
        "polyadd: cannot read standard input: it is UTF-16 text; save the answers as UTF-8\n");
  }
}

TEST(Streams, LateAnswersOnNonBlockingInputPipe) {
  if (windowsprogram) GTEST_SKIP() << "Windows programs have no non-blocking descriptors";
  // Answers split inside numbers and lines, each a while after the last.
  const std::vector<std::string> pieces = {"1 5", " 3\n", "3", " 4 2\n5\n", "\n", "2\n6", "\n"};
  std::string whole;
  for (const std::string& piece : pieces) whole += piece;

  pipeends input;
  // With O_NONBLOCK, a read from the empty pipe returns at once instead of waiting, so the program
  // must do its own waiting for the rest of the input.
  ASSERT_EQ(fcntl(input.reader(), F_SETFL, O_NONBLOCK), 0);
  const scratchfile out;
  const scratchfile errors;
  launch how;
  how.input = input.reader();
  how.output = open(out.path().c_str(), O_WRONLY | O_CLOEXEC);
  how.errors = open(errors.path().c_str(), O_WRONLY | O_CLOEXEC);
  const pid_t pid = startprogram(how);
  // The test drops its reading end, so the program alone holds it, and closing the writer later
  // gives the program end of input.
  input.closereader();
  close(how.output);
  close(how.errors);
  const std::string program = "/proc/" + std::to_string(pid);
  for (const std::string& piece : pieces) {
    // Each piece goes only once the program is asleep, which shows it waited for input rather than
    // treating it as missing.
    EXPECT_TRUE(waitasleep(program)) << "the program never slept waiting for the piece " << piece;
    input.put(piece);
  }
  input.closewriter();
  EXPECT_EQ(waitforprogram(pid), 0);
  // The output must match a run of the same answers from a file.
  EXPECT_TRUE(sametext(runprogram(whole).output, out.contents()));
  EXPECT_EQ(errors.contents(), "");
}

TEST(Streams, SlowReaderOfNonBlockingOutputPipeGetsEveryByte) {
  if (windowsprogram) GTEST_SKIP() << "Windows programs have no non-blocking descriptors";
  // About 4 MB of listings, far more than a pipe holds.
  const std::string input = "1 5 3\n1 -2 1\n3 4 2\n" + manyanswers("5\n2\n", 4000) + "6\n";
  const scratchfile in(input);
  pipeends output;
  ASSERT_EQ(fcntl(output.writer(), F_SETFL, O_NONBLOCK), 0);
  const scratchfile errors;
  launch how;
  how.input = open(in.path().c_str(), O_RDONLY | O_CLOEXEC);
  how.output = output.writer();
  how.errors = open(errors.path().c_str(), O_WRONLY | O_CLOEXEC);
  const pid_t pid = startprogram(how);
  close(how.input);
  close(how.errors);
  // Once the program exits, it holds the only writing end, so the reading loop below ends at end
  // of file.
  output.closewriter();
  // The program must fill the pipe and sleep, waiting for room, before the test drains it.
  EXPECT_TRUE(waitasleep("/proc/" + std::to_string(pid)))
      << "the program never slept waiting for room in the full pipe";
  std::string arrived;
  char piece[512];
  for (ssize_t n; (n = read(output.reader(), piece, sizeof piece)) > 0;) {
    arrived.append(piece, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(waitforprogram(pid), 0);
  EXPECT_TRUE(sametext(runprogram(input).output, arrived));
  EXPECT_EQ(errors.contents(), "");
}

TEST(Streams, FullDeviceFailsTheRunWithReason) {
  // A long session stops at the first failed write instead of running on.
  for (const std::string& input : {std::string("2\n6\n"), manyanswers("2\n", 100000)}) {
    const programrun run = runprogram(input, "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(toldwhy(run.errors, cannotwrite, "No space left on device"));
  }
}

// How a run ended whose standard output is a pipe with no reader left.
struct readergone {
  // How the run ended: its status, what it wrote to standard error, and whether it stopped early.
  int status;
  std::string errors;
  bool mostunread;  // most of the answers were never read
};

// Runs the program on `input`, from a file, writing into a pipe whose reader
// has gone; `ignoresigpipe` as a shell may start it.
readergone runwithreadergone(const std::string& input, bool ignoresigpipe) {
  const scratchfile in(input);
  const scratchfile errors;
  pipeends output;
  // The reading end is closed before the program starts, so its first write that reaches the pipe
  // fails.
  output.closereader();
  launch how;
  how.input = open(in.path().c_str(), O_RDONLY | O_CLOEXEC);
  how.output = output.writer();
  how.errors = open(errors.path().c_str(), O_WRONLY | O_CLOEXEC);
  how.ignoresigpipe = ignoresigpipe;
  const pid_t pid = startprogram(how);
  output.closewriter();
  close(how.errors);
  const int status = waitforprogram(pid);
  // The program shares this descriptor's offset.
  const bool mostunread = lseek(how.input, 0, SEEK_CUR) < static_cast<off_t>(input.size() / 2);
  close(how.input);
  return {status, errors.contents(), mostunread};
}

TEST(Streams, ReaderGoneEndsTheRunPromptly) {
  if (windowsprogram) GTEST_SKIP() << "Windows has no SIGPIPE; ReaderGoneIsAFailureOnWindows";
  const std::string input = manyanswers("2\n", 100000);
  for (const bool ignored : {true, false}) {
    SCOPED_TRACE(ignored ? "SIGPIPE ignored" : "SIGPIPE at its default");
    const readergone run = runwithreadergone(input, ignored);
    // With SIGPIPE ignored, the write fails with EPIPE, which gives status 1 and one line. At its
    // default, SIGPIPE kills the program, which prints nothing, and the status is 128 plus the
    // signal number.
    if (ignored) {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.errors, cannotwrite + "Broken pipe\n");
    } else {
      EXPECT_EQ(run.status, 128 + SIGPIPE);
      EXPECT_EQ(run.errors, "");
    }
    EXPECT_TRUE(run.mostunread);
  }
}

// Without SIGPIPE, a reader that has gone makes a write fail, which ends the
// run at once with the system's words and status 1.
TEST(Streams, ReaderGoneIsAFailureOnWindows) {
  if (!windowsprogram) GTEST_SKIP() << "POSIX: ReaderGoneEndsTheRunPromptly";
  const readergone run = runwithreadergone(manyanswers("2\n", 100000), false);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(toldwhy(run.errors, cannotwrite, ""));
  EXPECT_TRUE(run.mostunread);
}

// A reader that goes away while the program waits for an answer, with no
// input to come: the prompt can never be seen, so the program must not wait.
TEST(Streams, ReaderGoneWhileAnAnswerIsAwaitedEndsTheRun) {
  // The test keeps its writing end open and writes nothing, so the program never sees end of
  // input.
  pipeends input;  // held open and silent, as a person who walked away
  pipeends output;
  output.closereader();
  const scratchfile errors;
  launch how;
  how.input = input.reader();
  how.output = output.writer();
  how.errors = open(errors.path().c_str(), O_WRONLY | O_CLOEXEC);
  // SIGPIPE is ignored, so the program can learn of the missing reader only from a failed write.
  how.ignoresigpipe = true;
  const pid_t pid = startprogram(how);
  input.closereader();
  output.closewriter();
  close(how.errors);

  int status = 0;
  pid_t ended = 0;
  const auto deadline = std::chrono::steady_clock::now() + allowing(std::chrono::seconds(5));
  // Checks for the end of the program every 5 ms without blocking, up to the deadline.
  while ((ended = waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // On timeout, the program is killed and reaped so it does not outlive the test.
  if (ended == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    FAIL() << "the program still waits for an answer to a prompt nobody can see";
  }
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(toldwhy(errors.contents(), cannotwrite, "Broken pipe"));
}

// Drives the program through pipes as a person at a console would: each
// answer goes only once the whole prompt before it has arrived.
class Dialogue : public testing::Test {
 protected:
  // The program's standard error is the test's own. The parent closes the program's pipe ends, so
  // each side sees end of file once the other side closes.
  void SetUp() override {
    int toprogram[2];
    int fromprogram[2];
    ASSERT_EQ(pipe2(toprogram, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(fromprogram, O_CLOEXEC), 0);
    launch how;
    how.input = toprogram[0];
    how.output = fromprogram[1];
    how.errors = STDERR_FILENO;
    pid = startprogram(how);
    close(toprogram[0]);
    close(fromprogram[1]);
    input = toprogram[1];
    output = fromprogram[0];
  }

  // Kills and reaps the program only if finish() has not already reaped it, which leaves pid at
  // -1.
  void TearDown() override {
    if (input >= 0) close(input);
    close(output);
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  // Fails unless exactly `expected` arrives within five seconds.
  void expect(const std::string& expected) {
    std::string arrived;
    const auto deadline = std::chrono::steady_clock::now() + allowing(std::chrono::seconds(5));
    while (arrived.size() < expected.size()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd ready{output, POLLIN, 0};
      if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
      char chunk[4096];
      const ssize_t n = read(output, chunk, sizeof chunk);
      if (n <= 0) break;
      arrived.append(chunk, static_cast<std::size_t>(n));
    }
    EXPECT_TRUE(sametext(expected, arrived)) << "the prompt did not arrive in time";
  }

  // The answer must go in one write, whole.
  void answer(const std::string& line) {
    ASSERT_EQ(write(input, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  }

  // Closing the input is end of input, which ends the session as choice 6 does. The status comes
  // from waitforprogram.
  int finish() {
    close(input);
    input = -1;
    const int status = waitforprogram(pid);
    pid = -1;
    return status;
  }

  pid_t pid = -1;
  int input = -1;
  int output = -1;
};

// "3 -1" answers the choice and the coefficient, so both prompts arrive before the exponent 0. The
// sum of 3x² and -1 then places its head and one term behind it.
TEST_F(Dialogue, EveryPromptArrivesBeforeItsAnswer) {
  expect(menu);
  answer("1\n");
  expect(coeffprompt);
  answer("3\n");
  expect(expoprompt);
  answer("2\n");
  expect(newhead + menu);
  answer("what\n");
  expect(invalidline + menu);
  answer("3 -1\n");
  expect(coeffprompt + expoprompt);
  answer("0\n");
  expect(newhead + menu);
  answer("5\n");
  expect(sumheading + newhead + behindhead + " 3 x ^ 2 +  -1 x ^ 0\n" + menu);
  answer("6\n");
  expect(exitline);
  EXPECT_EQ(finish(), 0);
}

// End of input at the coefficient prompt still writes the exit line, which stays in the pipe until
// it is read after the program has ended.
TEST_F(Dialogue, ClosedInputEndsProgram) {
  expect(menu);
  answer("1\n");
  expect(coeffprompt);
  EXPECT_EQ(finish(), 0);
  expect(exitline);
}

}  // namespace
