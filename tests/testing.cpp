/*
 * Builds and reads linked term lists for the tests, and reports text mismatches. sametext locates
 * the first differing byte with std::mismatch and prints a window of both texts around it, escaped
 * by visible. allowing multiplies time limits by ten whenever launcher, which splits
 * POLYADD_LAUNCHER on '|', gives any word.
 */
#include "testing.hpp"

#include <algorithm>
#include <cstdio>

node* buildlist(const terms& from) {
  node* head = nullptr;
  // Walking the table backwards and pushing each term onto the front leaves the first row at the
  // head.
  for (auto t = from.rbegin(); t != from.rend(); ++t) head = new node{t->coeff, t->expo, head};
  return head;
}

terms termsof(const node* head) {
  terms found;
  for (; head != nullptr; head = head->next) found.push_back({head->coeff, head->expo});
  return found;
}

namespace {

std::string visible(std::string_view text) {
  std::string shown;
  for (unsigned char c : text) {
    if (c == '\n') {
      shown += "\\n";
    } else if (c < 0x20 || c >= 0x7f) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", c);
      shown += code;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

}  // namespace

testing::AssertionResult sametext(std::string_view expected, std::string_view actual) {
  if (expected == actual) return testing::AssertionSuccess();
  const auto [e, a] = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const std::size_t at = static_cast<std::size_t>(e - expected.begin());
  // For a difference at byte 100 the window starts at 40 and spans 100 bytes, 60 before and 40
  // after; substr stops at either text's end.
  const std::size_t from = at < 60 ? 0 : at - 60;
  return testing::AssertionFailure()
         << "texts differ at byte " << at << " (expected " << expected.size() << " bytes, got "
         << actual.size() << ")\n  expected: ..." << visible(expected.substr(from, at - from + 40))
         << "\n  actual:   ..." << visible(actual.substr(from, at - from + 40));
}

std::vector<std::string> launcher() {
  std::vector<std::string> words;
  const std::string_view all = POLYADD_LAUNCHER;
  // An empty string yields no words; "a|b" gives "a" and "b", and a trailing '|' adds nothing.
  for (std::size_t from = 0; from < all.size();) {
    const std::size_t to = std::min(all.find('|', from), all.size());
    words.emplace_back(all.substr(from, to - from));
    from = to + 1;
  }
  return words;
}

std::chrono::milliseconds allowing(std::chrono::milliseconds native) {
  // Worked out once, on the first call.
  static const bool emulated = !launcher().empty();
  return emulated ? native * 10 : native;
}
