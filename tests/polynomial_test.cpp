/*
 * Tests the polynomial list routines insertnode, traverse and polyadd, and the term store, on
 * lists built from term vectors. Each routine writes to a string stream, and the test compares
 * both the resulting terms, read back with termsof, and every message byte, checked with sametext.
 * Lists a test keeps are handed to own(), which comes from the ownedlists base of the Polynomial
 * fixture. failingalloc makes a chosen allocation fail, so the tests can check the overflow
 * message and see which terms survive. The Insert, Traverse and Add suites are parameterized, and
 * PrintTo prints only each case's name.
 */
#include "polynomial.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "failingalloc.hpp"
#include "termstore.hpp"
#include "testing.hpp"

namespace {

// The 32-bit extremes, used as exponents at both ends of the list and as coefficients whose sums
// need more than 32 bits.
constexpr std::int32_t minint = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t maxint = std::numeric_limits<std::int32_t>::max();

// The fixture for every list test; the parameterized suites derive from it so that their lists are
// handed to own() as well.
class Polynomial : public ownedlists {};

// One insertion: the list before it, the term added, the whole list expected after it, and the one
// message insertnode must write.
struct insertcase {
  const char* name;
  terms before;
  term added;
  terms after;
  std::string message;
};

// Failures name the case, not its bytes.
void PrintTo(const insertcase& c, std::ostream* out) { *out << c.name; }

class Insert : public Polynomial, public testing::WithParamInterface<insertcase> {};

TEST_P(Insert, PlacesTermAndReportsWhere) {
  const insertcase& c = GetParam();
  node* const head = buildlist(c.before);
  std::ostringstream out;
  // insertnode returns the head of the list, which is new only when the term went in front.
  node* const result = own(insertnode(head, c.added.coeff, c.added.expo, out));
  EXPECT_EQ(termsof(result), c.after);
  EXPECT_TRUE(sametext(c.message, out.str()));
  // The head changes only when the new term takes its place.
  if (c.message == text::newhead) {
    // A new head must be the added term linked in front of the old head, not a copy of the old
    // list.
    EXPECT_EQ(result->next, head);
  } else {
    EXPECT_EQ(result, head);
  }
}

// These cases pin down where equal exponents go. A term whose exponent equals the head's stays
// behind the head, but goes in front of any later terms with that exponent. For example, adding
// (9, 3) to (5, 3), (4, 3) gives (5, 3), (9, 3), (4, 3). Exponents compare as signed numbers, so
// -1 goes in front of -5.
INSTANTIATE_TEST_SUITE_P(
    Cases, Insert,
    testing::Values(
        insertcase{"IntoEmpty", {}, {3, 2}, {{3, 2}}, text::newhead},
        insertcase{"AboveHead", {{5, 3}}, {1, 4}, {{1, 4}, {5, 3}}, text::newhead},
        insertcase{"EqualHeadNotDisplaced", {{5, 3}}, {2, 3}, {{5, 3}, {2, 3}}, text::behindhead},
        insertcase{"InFrontOfOlderEqual",
                   {{5, 3}, {4, 1}},
                   {7, 1},
                   {{5, 3}, {7, 1}, {4, 1}},
                   text::behindhead},
        insertcase{"BehindEqualHeadInFrontOfEqual",
                   {{5, 3}, {4, 3}},
                   {9, 3},
                   {{5, 3}, {9, 3}, {4, 3}},
                   text::behindhead},
        insertcase{"Middle",
                   {{1, 9}, {2, 5}, {3, 1}},
                   {4, 3},
                   {{1, 9}, {2, 5}, {4, 3}, {3, 1}},
                   text::behindhead},
        insertcase{"AtEnd", {{5, 3}, {4, 1}}, {2, 0}, {{5, 3}, {4, 1}, {2, 0}}, text::behindhead},
        insertcase{"NegativeBelowZero", {{2, 0}}, {1, -1}, {{2, 0}, {1, -1}}, text::behindhead},
        insertcase{"NegativeComparedSigned", {{2, -5}}, {1, -1}, {{1, -1}, {2, -5}}, text::newhead},
        insertcase{"ZeroCoefficientKept", {}, {0, 2}, {{0, 2}}, text::newhead},
        insertcase{"ExtremeExponents",
                   {{1, maxint}, {1, 0}},
                   {2, minint},
                   {{1, maxint}, {1, 0}, {2, minint}},
                   text::behindhead}),
    casename<insertcase>);

// Tracing the five terms: (5, 3) starts the list. (2, 1) goes behind it. (1, 1) goes in front of
// the equal (2, 1). (6, 3) goes behind the equal head. (8, 4) becomes the new head.
TEST_F(Polynomial, InsertsInEntryOrderWithOneMessageEach) {
  std::ostringstream out;
  node* head = nullptr;
  for (term t : terms{{5, 3}, {2, 1}, {1, 1}, {6, 3}, {8, 4}}) {
    head = insertnode(head, t.coeff, t.expo, out);
  }
  own(head);
  EXPECT_EQ(termsof(head), (terms{{8, 4}, {5, 3}, {6, 3}, {1, 1}, {2, 1}}));
  EXPECT_TRUE(sametext(
      text::newhead + text::behindhead + text::behindhead + text::behindhead + text::newhead,
      out.str()));
}

// failat(1) makes the next allocation fail. insertnode must then return the same head, write only
// the overflow message, and leave every term in place, whether the list is empty or not.
TEST_F(Polynomial, FailedAllocationLeavesListAsItWas) {
  for (const terms& before : {terms{}, terms{{5, 3}}, terms{{5, 3}, {1, 1}}}) {
    node* const head = own(buildlist(before));
    for (term added : {term{9, 9}, term{2, 1}}) {
      std::ostringstream out;
      failingalloc::failat(1);
      EXPECT_EQ(insertnode(head, added.coeff, added.expo, out), head);
      failingalloc::reset();
      EXPECT_TRUE(sametext(text::overflow, out.str()));
      EXPECT_EQ(termsof(head), before);
    }
  }
}

// A search for a term's place may start where the term before it went, when
// the terms come in non-increasing order of exponent, as a sum's terms do.
// It must place every term exactly where a search from the head does.
TEST_F(Polynomial, SearchFromPreviousPlaceMatchesSearchFromHead) {
  // A fixed seed, so every run draws the same 500 trials.
  std::mt19937 random(20261211);
  const auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int trial = 0; trial < 500; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    // A list to start from, then terms in non-increasing order of exponent,
    // often equal and often negative. Coefficients tell the terms apart.
    terms before;
    // The starting list has between zero and five terms, with exponents that drop by 0 to 2 at
    // each step. Its coefficients are -1, -2 and so on, so no starting term looks like an added
    // one.
    for (int e = pick(-2, 4), n = pick(0, 5); n > 0; --n, e -= pick(0, 2)) {
      before.push_back({-static_cast<int>(before.size()) - 1, e});
    }
    terms added;
    // The added terms have exponents that drop by 0, 1 or 2 at each step, which gives many equal
    // runs. Their coefficients are 1, 2 and so on.
    for (int e = pick(-3, 6), n = pick(1, 25); n > 0; --n, e -= pick(0, 1) * pick(1, 2)) {
      added.push_back({static_cast<int>(added.size()) + 1, e});
    }
    // The same failing index is set before each of the two runs, so both runs lose the same term
    // to a failed allocation.
    const long failing = pick(0, static_cast<int>(added.size()));  // 0: none fails

    node* fromhead = buildlist(before);
    std::ostringstream fromheadout;
    failingalloc::failat(failing);
    for (term t : added) fromhead = insertnode(fromhead, t.coeff, t.expo, fromheadout);

    node* fromplace = buildlist(before);
    std::ostringstream fromplaceout;
    // The place starts out null and is carried from call to call, so each search may begin where
    // the last term went.
    node* place = nullptr;
    failingalloc::failat(failing);
    for (term t : added) {
      fromplace = insertnode(fromplace, t.coeff, t.expo, fromplaceout, nullptr, &place);
    }
    failingalloc::reset();
    own(fromhead);
    own(fromplace);

    ASSERT_EQ(termsof(fromplace), termsof(fromhead));
    ASSERT_TRUE(sametext(fromheadout.str(), fromplaceout.str()));
  }
}

// The store is given a two-term list to keep. After failfrom(1), every allocation fails.
TEST_F(Polynomial, StoreReusesKeptTermsBeforeAskingTheSystem) {
  termstore store;
  node* const kept = buildlist({{1, 3}, {2, 2}});
  const node* const second = kept->next;
  store.keep(kept);
  // Kept terms come back, each refilled, without an allocation that could fail.
  failingalloc::failfrom(1);
  // a and b come back from the kept terms with new values. c can only come from the system, which
  // refuses, so count() sees exactly that one request.
  node* const a = store.make(7, 9);
  node* const b = store.make(8, -1);
  node* const c = store.make(9, 0);
  EXPECT_EQ(failingalloc::count(), 1);
  failingalloc::reset();
  EXPECT_EQ(termsof(a), (terms{{7, 9}}));
  EXPECT_EQ(termsof(b), (terms{{8, -1}}));
  // The order in which kept terms are handed back is left open, so either pairing passes.
  EXPECT_TRUE((a == kept && b == second) || (a == second && b == kept));
  EXPECT_EQ(c, nullptr);  // none left, and the system said no
  own(a);
  own(b);
}

// One listing case: the terms of the polynomial and every byte traverse writes for them.
struct listingcase {
  const char* name;
  terms poly;
  std::string listing;
};

// Failures name the case, not its bytes.
void PrintTo(const listingcase& c, std::ostream* out) { *out << c.name; }

class Traverse : public Polynomial, public testing::WithParamInterface<listingcase> {};

// The listing must match its case byte for byte.
TEST_P(Traverse, ListsTermsVerbatim) {
  node* const head = own(buildlist(GetParam().poly));
  std::ostringstream out;
  traverse(head, out);
  EXPECT_TRUE(sametext(GetParam().listing, out.str()));
}

// Each term is written as a space, the coefficient, " x ^ " and the exponent, with " + " between
// terms. A negative term therefore follows two spaces, and an empty list writes its own line,
// spelled as the program spells it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Traverse,
    testing::Values(listingcase{"Empty", {}, "\n EMPTY POLYNOMAIL \n\n"},
                    listingcase{"OneTerm", {{3, 2}}, " 3 x ^ 2\n"},
                    listingcase{"NegativeAfterPlus", {{3, 2}, {-1, 0}}, " 3 x ^ 2 +  -1 x ^ 0\n"},
                    listingcase{"OnesZerosAndEqualExponents",
                                {{1, 1}, {0, 1}, {1, 0}},
                                " 1 x ^ 1 +  0 x ^ 1 +  1 x ^ 0\n"},
                    // Where short numbers stop being written digit by digit.
                    listingcase{"TwoDigitBoundaries",
                                {{-100, 100},
                                 {-99, 99},
                                 {-10, 10},
                                 {-9, 9},
                                 {100, -9},
                                 {99, -10},
                                 {10, -99},
                                 {9, -100}},
                                " -100 x ^ 100 +  -99 x ^ 99 +  -10 x ^ 10 +  -9 x ^ 9 +  "
                                "100 x ^ -9 +  99 x ^ -10 +  10 x ^ -99 +  9 x ^ -100\n"},
                    listingcase{"Extremes",
                                {{-4294967296, maxint}, {4294967294, minint}},
                                " -4294967296 x ^ 2147483647 +  4294967294 x ^ -2147483648\n"}),
    casename<listingcase>);

// 500 terms alternating between the two widest coefficients, with exponents falling from maxint,
// then one term at minint. That is far more text than fits in one output block.
TEST_F(Polynomial, LongListingIsWhole) {
  // Long enough to be written in several pieces, with the widest terms.
  terms many;
  std::string expected;
  for (std::int32_t i = 0; i < 500; ++i) {
    const std::int64_t coeff = i % 2 == 0 ? -4294967296 : 4294967294;
    many.push_back({coeff, maxint - i});
    expected.append(" ").append(std::to_string(coeff)).append(" x ^ ");
    expected.append(std::to_string(maxint - i)).append(" + ");
  }
  many.push_back({7, minint});
  expected += " 7 x ^ -2147483648\n";
  node* const head = own(buildlist(many));
  std::ostringstream out;
  traverse(head, out);
  EXPECT_TRUE(sametext(expected, out.str()));
}

// Hex, showpos and a field width set on the stream must leave the numbers in plain decimal, with
// no padding.
TEST_F(Polynomial, ListingIgnoresStreamFormatting) {
  node* const head = own(buildlist({{10, 2}, {-3, 0}}));
  std::ostringstream out;
  out << std::hex << std::showpos;
  out.width(12);
  traverse(head, out);
  EXPECT_TRUE(sametext(" 10 x ^ 2 +  -3 x ^ 0\n", out.str()));
}

// One addition: both operands, the sum expected, and the messages its inserts write.
struct addcase {
  const char* name;
  terms first;
  terms second;
  terms sum;
  std::string messages;
};

// Failures name the case, not its bytes.
void PrintTo(const addcase& c, std::ostream* out) { *out << c.name; }

class Add : public Polynomial, public testing::WithParamInterface<addcase> {};

// With a null result, polyadd builds a fresh list of sums, and both operands must come out
// unchanged.
TEST_P(Add, MergesIntoNewList) {
  const addcase& c = GetParam();
  node* const first = own(buildlist(c.first));
  node* const second = own(buildlist(c.second));
  std::ostringstream out;
  node* const sum = own(polyadd(first, second, nullptr, out));
  EXPECT_EQ(termsof(sum), c.sum);
  EXPECT_TRUE(sametext(c.messages, out.str()));
  EXPECT_EQ(termsof(first), c.first);
  EXPECT_EQ(termsof(second), c.second);
}

// The messages for a sum of three terms: the first insert into an empty sum makes the head, and
// the next two go behind it.
const std::string threeterms = text::newhead + text::behindhead + text::behindhead;

// Terms are paired by exponent one at a time. For example, (1, 2), (2, 2), (3, 2) plus (10, 2)
// first gives (11, 2). The leftover (2, 2) then goes behind that head, and (3, 2) goes in front of
// (2, 2). The last case shows the sum is exact: 2147483647 + 1 = 2147483648, and minint + minint =
// -4294967296.
INSTANTIATE_TEST_SUITE_P(
    Cases, Add,
    testing::Values(
        addcase{"Interleaved",
                {{5, 3}, {2, 1}},
                {{4, 2}, {3, 1}},
                {{5, 3}, {4, 2}, {5, 1}},
                threeterms},
        addcase{"CancellingTermKept", {{2, 1}}, {{-2, 1}}, {{0, 1}}, text::newhead},
        addcase{"LeftoverEqualGoesInFront",
                {{5, 3}, {1, 1}, {2, 1}},
                {{4, 1}},
                {{5, 3}, {2, 1}, {5, 1}},
                threeterms},
        addcase{
            "SecondRunsLonger", {{1, 0}}, {{7, 5}, {3, 4}}, {{7, 5}, {3, 4}, {1, 0}}, threeterms},
        addcase{"EqualExponentsPairedOneByOne",
                {{1, 2}, {2, 2}, {3, 2}},
                {{10, 2}},
                {{11, 2}, {3, 2}, {2, 2}},
                threeterms},
        addcase{"NegativeExponents",
                {{1, -1}, {1, -3}},
                {{2, -2}, {2, -3}},
                {{1, -1}, {2, -2}, {3, -3}},
                threeterms},
        addcase{"SumsBeyond32Bits",
                {{maxint, 1}, {minint, 0}},
                {{1, 1}, {minint, 0}},
                {{2147483648, 1}, {-4294967296, 0}},
                text::newhead + text::behindhead}),
    casename<addcase>);

// When one operand is empty, polyadd returns the other list itself and writes nothing. Two empty
// operands give null.
TEST_F(Polynomial, AddingEmptyOperandSharesOtherListSilently) {
  node* const poly = own(buildlist({{4, 2}, {1, 0}}));
  std::ostringstream out;
  EXPECT_EQ(polyadd(nullptr, poly, nullptr, out), poly);
  EXPECT_EQ(polyadd(poly, nullptr, nullptr, out), poly);
  EXPECT_EQ(polyadd(nullptr, nullptr, nullptr, out), nullptr);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(termsof(poly), (terms{{4, 2}, {1, 0}}));
}

// Adding the same operands twice must give two separate lists with equal terms and equal messages.
TEST_F(Polynomial, AddingTwiceGivesEqualSums) {
  node* const first = own(buildlist({{5, 3}, {1, 1}, {2, 1}}));
  node* const second = own(buildlist({{4, 1}, {-6, 0}}));
  std::ostringstream once;
  std::ostringstream twice;
  node* const a = own(polyadd(first, second, nullptr, once));
  node* const b = own(polyadd(first, second, nullptr, twice));
  EXPECT_NE(a, b);
  EXPECT_EQ(termsof(a), termsof(b));
  EXPECT_EQ(once.str(), twice.str());
}

// A non-empty result list keeps its head (9, 5), and each new term is placed behind it.
TEST_F(Polynomial, AddingIntoNonEmptyResultKeepsItsTerms) {
  node* const first = own(buildlist({{1, 1}}));
  node* const second = own(buildlist({{2, 0}}));
  std::ostringstream out;
  node* const sum = own(polyadd(first, second, buildlist({{9, 5}}), out));
  EXPECT_EQ(termsof(sum), (terms{{9, 5}, {1, 1}, {2, 0}}));
  EXPECT_TRUE(sametext(text::behindhead + text::behindhead, out.str()));
}

// The sum needs three allocations, for (7, 5), (3, 4) and (1, 0). With failat(1), (7, 5) is lost
// and reported, and (3, 4) becomes the head. With failat(3), only (1, 0) is lost, after two good
// inserts.
TEST_F(Polynomial, FailedAllocationDropsOnlyThatTermOfSum) {
  node* const first = own(buildlist({{1, 0}}));
  node* const second = own(buildlist({{7, 5}, {3, 4}}));
  std::ostringstream out;
  failingalloc::failat(1);
  node* const sum = own(polyadd(first, second, nullptr, out));
  failingalloc::reset();
  EXPECT_EQ(termsof(sum), (terms{{3, 4}, {1, 0}}));
  EXPECT_TRUE(sametext(text::overflow + text::newhead + text::behindhead, out.str()));

  std::ostringstream again;
  failingalloc::failat(3);
  node* const partial = own(polyadd(first, second, nullptr, again));
  failingalloc::reset();
  EXPECT_EQ(termsof(partial), (terms{{7, 5}, {3, 4}}));
  EXPECT_TRUE(sametext(text::newhead + text::behindhead + text::overflow, again.str()));
}

}  // namespace
