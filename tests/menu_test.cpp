#include "menu.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <istream>
#include <random>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "failingalloc.hpp"
#include "polynomial.hpp"
#include "testing.hpp"

namespace {

// What the menu's record held as it waited for a line.
struct snapshot {
  terms one;
  terms two;
  bool placed;
  term placedterm;      // when placed
  std::size_t written;  // bytes of output up to the end of the action
};

// Input served a line per read, as a user types it; before each line `look`
// is called, while the menu waits and its lists are as the record says.
template <typename onlooker>
class linebyline : public std::streambuf {
 public:
  linebyline(const std::string& script, onlooker look) : look_(look) {
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) lines_.push_back(line + '\n');
  }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (next_ == lines_.size()) return traits_type::eof();
    look_();
    std::string& line = lines_[next_++];
    setg(line.data(), line.data(), line.data() + line.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  onlooker look_;
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

struct entry {
  int polynomial;  // 1 or 2
  term added;
  bool fails;  // its allocation is made to fail
};

// Terms as a script would enter them: runs that climb, runs that fall (the
// order people write polynomials in), runs of one exponent and runs in no
// order, into either polynomial, with negative exponents and failed
// allocations among them.
std::vector<entry> randomentries(std::uint32_t seed, int runs) {
  std::mt19937 random(seed);
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  std::vector<entry> entries;
  for (int run = 0; run < runs; ++run) {
    const int polynomial = pick(1, 2);
    const int kind = pick(0, 3);
    const int length = pick(1, 40);
    int expo = pick(-30, 30);
    for (int i = 0; i < length; ++i) {
      switch (kind) {
        case 0:  // highest exponent first, sometimes repeating one
          expo -= pick(0, 3);
          break;
        case 1:  // lowest exponent first
          expo += pick(0, 3);
          break;
        case 2:  // one exponent throughout
          break;
        default:
          expo = pick(-40, 40);
          break;
      }
      entries.push_back({polynomial, {pick(-9, 9), expo}, pick(0, 19) == 0});
    }
  }
  return entries;
}

TEST(Menu, EntryInEveryOrderPlacesTermsAsASearchFromTheHead) {
  for (std::uint32_t seed : {1u, 2u, 3u, 20261212u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<entry> entries = randomentries(seed, 60);

    std::string script;
    std::set<long> failing;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const entry& e = entries[i];
      script += std::to_string(e.polynomial == 1 ? 1 : 3) + ' ' + std::to_string(e.added.coeff) +
                ' ' + std::to_string(e.added.expo) + '\n';
      // Entering terms makes one allocation each and nothing else does.
      if (e.fails) failing.insert(static_cast<long>(i) + 1);
    }
    script += "6\n";

    std::ostringstream out;
    menuview record;
    std::vector<snapshot> seen;
    linebyline input(script, [&] {
      const bool placed = record.placed != nullptr;
      seen.push_back({termsof(record.one), termsof(record.two), placed,
                      placed ? term{record.placed->coeff, record.placed->expo} : term{0, 0},
                      out.str().size()});
    });
    std::istream in(&input);
    failingalloc::failon(failing);
    EXPECT_EQ(menuloop(in, out, &record), 0);
    failingalloc::reset();
    ASSERT_EQ(seen.size(), entries.size() + 1);  // before each entry and the exit
    EXPECT_EQ(record.one, nullptr);              // emptied as the lists went

    // The same terms, each placed by a search from the head.
    node* heads[2] = {nullptr, nullptr};
    std::size_t start = seen[0].written;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const entry& e = entries[i];
      node*& head = heads[e.polynomial - 1];
      std::ostringstream message;
      if (e.fails) failingalloc::failat(1);
      head = insertnode(head, e.added.coeff, e.added.expo, message);
      failingalloc::reset();

      const snapshot& step = seen[i + 1];
      ASSERT_EQ(step.one, termsof(heads[0])) << "after entry " << i;
      ASSERT_EQ(step.two, termsof(heads[1])) << "after entry " << i;
      const std::string written = out.str().substr(start, step.written - start);
      const std::string expected =
          text::coeffprompt + text::expoprompt + message.str() + text::menu;
      ASSERT_TRUE(sametext(expected, written)) << "entry " << i;
      start = step.written;

      // The term shown as placed is the one just linked in, or none.
      ASSERT_EQ(step.placed, !e.fails) << "entry " << i;
      if (step.placed) {
        EXPECT_EQ(step.placedterm, e.added) << "entry " << i;
      }
    }
    freepoly(heads[0]);
    freepoly(heads[1]);
  }
}

TEST(Menu, RecordShowsASumThatSharesAnOperandsList) {
  // The lists are gone once the menu returns, so what the record said is
  // noted as the menu waits for each line.
  struct shown {
    bool sumisone;
    bool nothingplaced;
    terms sum;
  };
  std::vector<shown> views;
  menuview record;
  linebyline input("1 4 2\n1 1 0\n5\n6\n", [&] {
    views.push_back({record.sum == record.one, record.placed == nullptr, termsof(record.sum)});
  });
  std::istream in(&input);
  std::ostringstream out;
  menuloop(in, out, &record);
  ASSERT_EQ(views.size(), 4u);
  EXPECT_FALSE(views[2].nothingplaced);
  EXPECT_TRUE(views[3].sumisone);  // polynomial two is empty
  EXPECT_TRUE(views[3].nothingplaced);
  EXPECT_EQ(views[3].sum, (terms{{4, 2}, {1, 0}}));
}

}  // namespace
