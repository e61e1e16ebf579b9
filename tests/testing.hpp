// Helpers shared by the tests: term lists from tables, text comparison that
// points at the first differing byte, and what the tests of the built program
// need to know of it. Running it is in posixtesting.hpp.
#pragma once

#include <gtest/gtest.h>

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
