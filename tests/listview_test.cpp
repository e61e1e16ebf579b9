#include "listview.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <regex>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "menu.hpp"
#include "testing.hpp"

namespace {

// Input that arrives in pieces, one per read, as a user's lines do; before
// each piece it takes the view the page would ask for then, while the menu
// waits.
class piecewise : public std::streambuf {
 public:
  explicit piecewise(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}
  std::vector<std::string> views;

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    for (; next_ < pieces_.size(); ++next_) {
      // An empty piece still takes its view, as nothing happened since.
      views.push_back(listviewjson(programlists));
      std::string& piece = pieces_[next_];
      if (piece.empty()) continue;
      ++next_;
      setg(piece.data(), piece.data(), piece.data() + piece.size());
      return traits_type::to_int_type(*gptr());
    }
    return traits_type::eof();
  }

 private:
  std::vector<std::string> pieces_;
  std::size_t next_ = 0;
};

struct shown {
  std::size_t index;
  std::string id;
  term value;
};

struct lane {
  std::size_t length = 0;
  std::string shares;
  std::size_t from = 0;
  std::vector<shown> terms;
};

// One list of the view, read with patterns rather than a JSON library.
lane lanein(const std::string& json, const std::string& key) {
  const std::size_t start = json.find("\"" + key + "\":{");
  EXPECT_NE(start, std::string::npos) << json;
  const std::string part = json.substr(start, json.find('}', start) - start);
  lane found;
  std::smatch match;
  if (std::regex_search(part, match, std::regex(R"re("length":(\d+))re"))) {
    found.length = std::stoul(match[1]);
  }
  if (std::regex_search(part, match, std::regex(R"re("shares":"(\w+)","from":(\d+))re"))) {
    found.shares = match[1];
    found.from = std::stoul(match[2]);
  }
  const std::regex pattern(R"re(\[(\d+),(\d+),"(-?\d+)",(-?\d+)\])re");
  for (auto it = std::sregex_iterator(part.begin(), part.end(), pattern);
       it != std::sregex_iterator(); ++it) {
    found.terms.push_back({std::stoul((*it)[1]),
                           (*it)[2],
                           {std::stoll((*it)[3]), static_cast<std::int32_t>(std::stol((*it)[4]))}});
  }
  return found;
}

std::string placedin(const std::string& json) {
  std::smatch match;
  std::regex_search(json, match, std::regex(R"re("placed":(null|\d+)\})re"));
  return match[1];
}

// The terms of the listing under the heading at `at` in `output` (after "2",
// "4" or "5").
terms listingat(const std::string& output, std::size_t at, const std::string& heading) {
  EXPECT_NE(at, std::string::npos);
  std::size_t from = at + heading.size();
  if (heading == text::sumheading) {
    // Past the sum's messages, one per term it placed.
    while (output.compare(from, text::newhead.size(), text::newhead) == 0 ||
           output.compare(from, text::behindhead.size(), text::behindhead) == 0) {
      from += text::newhead.size();
    }
  }
  const std::string line = output.substr(from, output.find('\n', from) - from);
  // " c x ^ e + " ... " c x ^ e", read as words: quicker than a pattern
  // over a listing of many terms.
  terms listed;
  std::istringstream words(line);
  std::int64_t coeff = 0;
  std::int32_t expo = 0;
  std::string x;
  std::string power;
  std::string plus;
  while (words >> coeff >> x >> power >> expo) {
    listed.push_back({coeff, expo});
    words >> plus;
  }
  return listed;
}

// A lane agrees with the listing: its length, each term given at its index,
// and which indexes are given: all of a short list, else the ends and the
// marked terms with their neighbours.
void expectlane(const lane& drawn, const terms& listed, std::vector<std::size_t> marks) {
  ASSERT_EQ(drawn.length, listed.size());
  std::vector<std::size_t> wanted;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    bool want =
        listed.size() <= static_cast<std::size_t>(wholelist) || i == 0 || i + 1 == listed.size();
    for (std::size_t mark : marks) want = want || (i + 1 >= mark && i <= mark + 1);
    if (want) wanted.push_back(i);
  }
  std::vector<std::size_t> given;
  for (const shown& each : drawn.terms) {
    given.push_back(each.index);
    ASSERT_LT(each.index, listed.size());
    EXPECT_EQ(each.value, listed[each.index]) << "at index " << each.index;
  }
  EXPECT_EQ(given, wanted);
}

std::string enter(int choice, int count, int firstexpo, int step) {
  std::string lines;
  for (int i = 0; i < count; ++i) {
    lines += std::to_string(choice) + ' ' + std::to_string(i % 19 - 9) + ' ' +
             std::to_string(firstexpo + i * step) + '\n';
  }
  return lines;
}

struct sizecase {
  std::string name;
  int terms;
};

class ListView : public testing::TestWithParam<sizecase> {};

// Polynomial one of n terms entered highest first, then one more term in its
// middle; polynomial two of n / 2; the sum of the two; listed each time.
TEST_P(ListView, AgreesWithTheListingsAndStaysSmall) {
  const int n = GetParam().terms;
  piecewise input({enter(1, n, 3 * n, -3), "1 77 " + std::to_string(3 * (n / 2) + 1) + "\n", "2\n",
                   enter(3, n / 2, 3 * n + 1, -6), "4\n", "5\n", "6\n"});
  std::istream in(&input);
  std::ostringstream out;
  ASSERT_EQ(menuloop(in, out, &programlists), 0);
  const std::string output = out.str();
  ASSERT_EQ(input.views.size(), 7u);
  const std::string& afterone = input.views[2];  // the middle term just placed
  const std::string& aftertwo = input.views[4];
  const std::string& aftersum = input.views[6];

  const terms one = listingat(output, output.find(text::listheading), text::listheading);
  ASSERT_EQ(one.size(), static_cast<std::size_t>(n) + 1);
  // The new term goes ahead of the first term whose exponent it exceeds.
  const std::size_t placedat = static_cast<std::size_t>(n - n / 2);
  ASSERT_EQ(one[placedat], (term{77, 3 * (n / 2) + 1}));
  const lane drawnone = lanein(afterone, "one");
  expectlane(drawnone, one, {placedat});
  const auto placed = std::find_if(drawnone.terms.begin(), drawnone.terms.end(),
                                   [&](const shown& each) { return each.index == placedat; });
  ASSERT_NE(placed, drawnone.terms.end());
  EXPECT_EQ(placedin(afterone), placed->id);

  const terms two = listingat(output, output.rfind(text::listheading), text::listheading);
  ASSERT_EQ(two.size(), static_cast<std::size_t>(n / 2));
  expectlane(lanein(aftertwo, "two"), two, {two.empty() ? 0 : two.size() - 1});
  expectlane(lanein(aftersum, "one"), one,
             two.empty() ? std::vector<std::size_t>{0} : std::vector<std::size_t>{});

  const lane sum = lanein(aftersum, "sum");
  const terms summed = listingat(output, output.rfind(text::sumheading), text::sumheading);
  if (two.empty()) {
    // The sum is polynomial one's own list.
    EXPECT_EQ(sum.shares, "one");
    EXPECT_EQ(sum.from, 0u);
    EXPECT_EQ(sum.length, one.size());
    EXPECT_TRUE(sum.terms.empty());
  } else {
    EXPECT_EQ(sum.shares, "");
    expectlane(sum, summed, {});
  }
  EXPECT_EQ(placedin(aftersum), "null");
  // However long the lists, the view is a few terms each.
  EXPECT_LT(aftersum.size(), 1200u);
  EXPECT_LT(afterone.size(), 1200u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ListView,
                         testing::Values(sizecase{"none", 0}, sizecase{"one", 1},
                                         sizecase{"six", 6}, sizecase{"seven", 7},
                                         sizecase{"eight", 8}, sizecase{"hundred", 100},
                                         sizecase{"hundredthousand", 100000}),
                         casename<sizecase>);

TEST(ListView, ASharedSumFollowsItsOwnerAndTheSameTermHasTheSameId) {
  // The sum is one's list; two terms then go ahead of it, one at the head.
  piecewise input({enter(1, 12, 40, -2), "5\n", "1 5 99\n", "1 6 50\n", "6\n"});
  std::istream in(&input);
  std::ostringstream out;
  ASSERT_EQ(menuloop(in, out, &programlists), 0);
  ASSERT_EQ(input.views.size(), 5u);
  const lane one = lanein(input.views[4], "one");
  const lane sum = lanein(input.views[4], "sum");
  EXPECT_EQ(one.length, 14u);
  EXPECT_EQ(sum.shares, "one");
  EXPECT_EQ(sum.from, 2u);
  EXPECT_EQ(sum.length, 12u);
  // The term the sum starts at, the old head, is given with its neighbours,
  // one of them the term just placed ahead of it.
  std::vector<std::size_t> given;
  for (const shown& each : one.terms) given.push_back(each.index);
  EXPECT_EQ(given, (std::vector<std::size_t>{0, 1, 2, 3, 13}));
  EXPECT_EQ(placedin(input.views[4]), one.terms[1].id);
  EXPECT_EQ(one.terms[2].value, (term{-9, 40}));
  // Two views of the same lists name each term alike.
  const lane before = lanein(input.views[2], "one");
  EXPECT_EQ(before.terms.front().id, one.terms[2].id);
  // Once the menu has ended its lists are gone, and so is the record.
  EXPECT_EQ(listviewjson(programlists),
            R"({"one":{"length":0,"terms":[]},"two":{"length":0,"terms":[]},)"
            R"("sum":{"length":0,"terms":[]},"placed":null})");
}

TEST(ListView, ASumOfAnEmptyOneIsPolynomialTwosOwnList) {
  piecewise input({enter(3, 9, 20, -1), "5\n", "6\n"});
  std::istream in(&input);
  std::ostringstream out;
  ASSERT_EQ(menuloop(in, out, &programlists), 0);
  const lane two = lanein(input.views[2], "two");
  const lane sum = lanein(input.views[2], "sum");
  EXPECT_EQ(sum.shares, "two");
  EXPECT_EQ(sum.from, 0u);
  EXPECT_EQ(sum.length, 9u);
  EXPECT_TRUE(sum.terms.empty());
  // Its first term, and the one after it, are given in two's lane.
  ASSERT_GE(two.terms.size(), 3u);
  EXPECT_EQ(two.terms[0].index, 0u);
  EXPECT_EQ(two.terms[1].index, 1u);
  EXPECT_EQ(two.terms.back().index, 8u);
}

}  // namespace
