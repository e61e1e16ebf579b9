#include "menu.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "failingalloc.hpp"
#include "polynomial.hpp"
#include "testing.hpp"

namespace {

// What the menu showed after one action.
struct snapshot {
  terms one;
  terms two;
  bool placed;
  term placedterm;      // when placed
  std::size_t written;  // bytes of output up to the end of the action
};

// The watcher is a plain function, so what it sees is kept here.
std::vector<snapshot> seen;
const std::ostringstream* watchedoutput = nullptr;

void watch(const menuview& view) {
  const bool placed = view.placed != nullptr;
  seen.push_back({termsof(view.one), termsof(view.two), placed,
                  placed ? term{view.placed->coeff, view.placed->expo} : term{0, 0},
                  watchedoutput->str().size()});
}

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

    std::istringstream in(script);
    std::ostringstream out;
    seen.clear();
    watchedoutput = &out;
    failingalloc::failon(failing);
    EXPECT_EQ(menuloop(in, out, watch), 0);
    failingalloc::reset();
    ASSERT_EQ(seen.size(), entries.size() + 1);  // and the exit

    // The same terms, each placed by a search from the head.
    node* heads[2] = {nullptr, nullptr};
    std::size_t start = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const entry& e = entries[i];
      node*& head = heads[e.polynomial - 1];
      std::ostringstream message;
      if (e.fails) failingalloc::failat(1);
      head = insertnode(head, e.added.coeff, e.added.expo, message);
      failingalloc::reset();

      const snapshot& step = seen[i];
      ASSERT_EQ(step.one, termsof(heads[0])) << "after entry " << i;
      ASSERT_EQ(step.two, termsof(heads[1])) << "after entry " << i;
      const std::string written = out.str().substr(start, step.written - start);
      const std::string expected =
          text::menu + text::coeffprompt + text::expoprompt + message.str();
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

TEST(Menu, WatcherSeesASumThatSharesAnOperandsList) {
  // The lists are gone once the menu returns, so the watcher notes what it saw.
  struct shown {
    bool sumisone;
    bool nothingplaced;
    terms sum;
  };
  static std::vector<shown> views;
  views.clear();
  std::istringstream in("1 4 2\n1 1 0\n5\n6\n");
  std::ostringstream out;
  menuloop(in, out, [](const menuview& view) {
    views.push_back({view.sum == view.one, view.placed == nullptr, termsof(view.sum)});
  });
  ASSERT_EQ(views.size(), 4u);
  EXPECT_FALSE(views[1].nothingplaced);
  EXPECT_TRUE(views[2].sumisone);  // polynomial two is empty
  EXPECT_TRUE(views[2].nothingplaced);
  EXPECT_EQ(views[2].sum, (terms{{4, 2}, {1, 0}}));
}

}  // namespace
