// Helpers shared by the tests: term lists from tables, text comparison that
// points at the first differing byte, and running the built program.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "polynomial.hpp"

struct term {
  std::int64_t coeff;
  std::int32_t expo;
  friend bool operator==(const term&, const term&) = default;
  friend std::ostream& operator<<(std::ostream& out, const term& t) {
    return out << '(' << t.coeff << ", " << t.expo << ')';
  }
};

using terms = std::vector<term>;

// Tables of cases are rows with a `name`: gtest names each case by it.
template <typename row>
std::string casename(const testing::TestParamInfo<row>& info) {
  return info.param.name;
}

// Links the terms in the order given, without going through insertnode.
node* buildlist(const terms& from);

// The terms of a list from its head.
terms termsof(const node* head);

// Passes when the texts are equal; otherwise names the first differing byte
// and shows both texts around it, with control characters made visible.
testing::AssertionResult sametext(std::string_view expected, std::string_view actual);

// The texts the program writes, spelt out here on their own so that a changed
// byte in the program shows up as a failure.
namespace text {
inline const std::string menu =
    "\n Press 1 For Add New Element in Polynomial One "
    "\n Press 2 For View Polynomial One "
    "\n Press 3 For Add New Element in Polynomial Two "
    "\n Press 4 For View Polynomial Two "
    "\n Press 5 For Add These Two Polynomail And Display "
    "\n Press 6 For Exit "
    "\n Enter Your Choice : ";
inline const std::string coeffprompt = "\n Enter New Co-efficient : ";
inline const std::string expoprompt = "\n Enter New Exponent : ";
inline const std::string newhead = "\n NODE IS ADDED \n";
inline const std::string behindhead = "\n NODE is Added \n";
inline const std::string overflow = "\n OVERFLOW \n";
inline const std::string listheading = "\n ELEMENTS OF POLYNOMAIL \n\n";
inline const std::string sumheading = "\n The Resultant Polymail After Addition \n\n";
inline const std::string emptylisting = "\n EMPTY POLYNOMAIL \n\n";
inline const std::string invalidline = "\n INVALID INPUT TRY AGAIN \n";
inline const std::string exitline = "\n EXIT FROM PROGRAM \n";
}  // namespace text

// The command that starts the program under test before its own path (an
// emulator and its options, for another machine's program), or nothing.
std::vector<std::string> launcher();

// True when the program under test is a Windows program, which has no
// non-blocking descriptors nor SIGPIPE and tells errors in Windows's words.
inline constexpr bool windowsprogram = POLYADD_WINDOWS_PROGRAM;

// How long to allow for what a native program does within `native`: an
// emulated one is many times slower, and wine takes a while to start.
std::chrono::milliseconds allowing(std::chrono::milliseconds native);

// How the built program is started: its arguments and the descriptors that
// become its standard streams (-1 leaves that stream closed). Descriptors the
// program must not hold (the test's end of a pipe) are opened close-on-exec.
struct launch {
  std::vector<std::string> arguments;
  int input = -1;
  int output = -1;
  int errors = -1;
  bool ignoresigpipe = false;  // started with SIGPIPE ignored, as a shell can
};

pid_t startprogram(const launch& how);

// Waits for the program to end; its exit status, or 128 plus the number of
// the signal that ended it, as a shell reports it.
int waitforprogram(pid_t pid);

struct programrun {
  std::string output;  // every byte written to standard output
  std::string errors;  // every byte written to standard error
  int status;          // as waitforprogram gives it
};

// Runs the built program with `input` as its standard input, from a file.
// `output` names the file standard output goes to; by default it is captured.
programrun runprogram(std::string_view input, const char* output = nullptr,
                      const std::vector<std::string>& arguments = {});

// A pipe whose ends close with the object. Both ends are close-on-exec, so a
// started program holds only the end it is given.
class pipeends {
 public:
  pipeends();
  ~pipeends();
  pipeends(const pipeends&) = delete;
  pipeends& operator=(const pipeends&) = delete;
  int reader() const { return ends_[0]; }
  int writer() const { return ends_[1]; }
  void closereader();
  void closewriter();
  // Writes all of `text` to the writing end.
  void put(std::string_view text);

 private:
  int ends_[2];
};

// A file holding `contents`, removed when the object goes.
class scratchfile {
 public:
  explicit scratchfile(std::string_view contents = "");
  ~scratchfile();
  scratchfile(const scratchfile&) = delete;
  scratchfile& operator=(const scratchfile&) = delete;
  const std::string& path() const { return path_; }
  std::string contents() const;

 private:
  std::string path_;
};
