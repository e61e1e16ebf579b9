// The steps that insertnode, polyadd and traverse report, as the page's
// recorder keeps them (src/stepreport-web.cpp, compiled here natively): the
// comparisons the code makes, lines that hold the statements reported, and
// enough to rebuild the lists as the code leaves them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "failingalloc.hpp"
#include "polynomial.hpp"
#include "stepreport.hpp"
#include "testing.hpp"

namespace {

struct recording {
  std::vector<stepevent> events;
  std::uint32_t total;
  std::vector<stepevent> latest;  // the action's last steps, in order
  std::vector<std::pair<std::uint32_t, std::uintptr_t>> joins;
};

// Runs `action` with the steps recorded from step number `first` on.
recording record(const std::function<void()>& action, std::uint32_t first = 0) {
  if (!polyadd_steps_start(first)) throw std::bad_alloc();
  action();
  const stepevent* const events = polyadd_steps_events();
  recording result{{events, events + polyadd_steps_count()}, polyadd_steps_total(), {}, {}};
  const std::uint32_t capacity = polyadd_steps_capacity();
  const std::uint32_t latest = std::min(result.total, capacity);
  for (std::uint32_t number = result.total - latest; number < result.total; ++number) {
    result.latest.push_back(polyadd_steps_latest()[number % capacity]);
  }
  const stepjoin* const joins = polyadd_steps_joins();
  for (std::uint32_t i = 0; i < polyadd_steps_joincount(); ++i) {
    result.joins.emplace_back(joins[i].number, joins[i].term);
  }
  polyadd_steps_stop();
  return result;
}

// The same statement with the same outcome, in two runs of an action (the
// terms' addresses differ between them).
bool sameevent(const stepevent& a, const stepevent& b) {
  return std::tie(a.kind, a.line, a.holds, a.given, a.coeff, a.expo) ==
         std::tie(b.kind, b.line, b.holds, b.given, b.coeff, b.expo);
}

std::uintptr_t id(const node* term) { return reinterpret_cast<std::uintptr_t>(term); }

step kindof(const stepevent& event) { return static_cast<step>(event.kind); }

// The outcomes of the exponent comparisons, in order: "T" or "F" each.
std::string comparisons(const recording& steps) {
  std::string outcomes;
  for (const stepevent& event : steps.events) {
    if (kindof(event) == step::compared) outcomes += event.holds != 0 ? 'T' : 'F';
  }
  return outcomes;
}

const char* const pointernames[] = {"first", "second", "result", "a",   "b",
                                    "head",  "at",     "term",   "from"};

// The lines of polynomial.cpp as the page will show them.
const std::vector<std::string>& sourcelines() {
  static const std::vector<std::string> lines = [] {
    std::ifstream file(POLYADD_POLYNOMIAL_SOURCE);
    std::vector<std::string> read{""};  // line numbers count from 1
    for (std::string line; std::getline(file, line);) read.push_back(line);
    return read;
  }();
  return lines;
}

// Passes when the line an event names, in polynomial.cpp as the page shows
// it, holds the statement of its kind.
testing::AssertionResult holdsstatement(const stepevent& event) {
  const std::vector<std::string>& lines = sourcelines();
  if (event.line == 0 || event.line >= lines.size()) {
    return testing::AssertionFailure() << "line " << event.line << " is not in polynomial.cpp";
  }
  const std::string& text = lines[event.line];
  static const std::map<step, std::regex> statements = {
      {step::compared, std::regex(R"(->expo (<|>|==) |\b(first|second) == nullptr)")},
      {step::moved, std::regex(R"(\b(at|a|b|term) = )")},
      {step::allocated, std::regex(R"(store->make\(|new \(std::nothrow\))")},
      {step::nomemory, std::regex(R"(if \(term == nullptr\))")},
      {step::linked, std::regex(R"(\b(term|at)->next = )")},
      {step::placed, std::regex(R"(\*from = )")},
      {step::added, std::regex(R"(result = insertnode\()")},
      {step::listed, std::regex(R"(listing\.writeterm\(|if \(head == nullptr\))")},
  };
  if (!std::regex_search(text, statements.at(kindof(event)))) {
    static const char* const kindnames[] = {"compared", "moved",  "allocated", "nomemory",
                                            "linked",   "placed", "added",     "listed"};
    return testing::AssertionFailure()
           << kindnames[event.kind] << " names line " << event.line << ": " << text;
  }
  // A pointer that moved is the one the line assigns.
  if (kindof(event) == step::moved) {
    for (unsigned i = 0; i < 9; ++i) {
      const std::string name = pointernames[i];
      if ((event.given & 1u << i) != 0 &&
          !std::regex_search(text, std::regex("\\b" + name + " = "))) {
        return testing::AssertionFailure()
               << "line " << event.line << " does not move " << name << ": " << text;
      }
    }
  }
  return testing::AssertionSuccess();
}

// The `next` of every term, as it stands.
using links = std::map<std::uintptr_t, std::uintptr_t>;

void addlinks(links& to, const node* head) {
  for (; head != nullptr; head = head->next) to[id(head)] = id(head->next);
}

// The list from `head` as the steps leave it, from the links before them:
// what the page will draw at the last step.
std::vector<std::uintptr_t> replayed(links before, const recording& steps, std::uintptr_t head) {
  for (const stepevent& event : steps.events) {
    if (kindof(event) == step::allocated && event.subject != 0) before[event.subject] = event.next;
    if (kindof(event) == step::linked) before[event.subject] = event.next;
  }
  std::vector<std::uintptr_t> ids;
  for (; head != 0 && ids.size() <= before.size(); head = before.at(head)) ids.push_back(head);
  return ids;
}

std::vector<std::uintptr_t> idsof(const node* head) {
  std::vector<std::uintptr_t> ids;
  for (; head != nullptr; head = head->next) ids.push_back(id(head));
  return ids;
}

class Steps : public ownedlists {};

struct insertcase {
  const char* name;
  terms before;
  term added;
  std::string comparisons;  // as the walk makes them
  bool nomemory;
};

void PrintTo(const insertcase& c, std::ostream* out) { *out << c.name; }

class InsertSteps : public Steps, public testing::WithParamInterface<insertcase> {};

TEST_P(InsertSteps, CompareWalkAndLinkAsTheCodeDoes) {
  const insertcase& c = GetParam();
  node* head = buildlist(c.before);
  links before;
  addlinks(before, head);
  node* from = head;
  std::ostringstream out;
  const recording steps = record([&] {
    if (c.nomemory) failingalloc::failat(1);
    head = own(insertnode(head, c.added.coeff, c.added.expo, out, nullptr, &from));
    failingalloc::reset();
  });
  EXPECT_EQ(comparisons(steps), c.comparisons);
  EXPECT_EQ(steps.total, steps.events.size());
  for (const stepevent& event : steps.events) EXPECT_TRUE(holdsstatement(event));
  EXPECT_EQ(replayed(before, steps, id(head)), idsof(head));

  ASSERT_FALSE(steps.events.empty());
  const stepevent& made = steps.events.front();
  EXPECT_EQ(kindof(made), step::allocated);
  if (c.nomemory) {
    EXPECT_EQ(made.subject, 0u);
    EXPECT_EQ(kindof(steps.events.back()), step::nomemory);
    EXPECT_TRUE(steps.joins.empty());
    return;
  }
  // It joined the list once, at a step that linked it in.
  ASSERT_EQ(steps.joins.size(), 1u);
  EXPECT_EQ(steps.joins[0].second, made.subject);
  EXPECT_EQ(kindof(steps.events.at(steps.joins[0].first)), step::linked);
  // The new term, before it is linked: what the page draws apart.
  EXPECT_EQ(made.coeff, c.added.coeff);
  EXPECT_EQ(made.expo, c.added.expo);
  EXPECT_EQ(made.next, 0u);
  // The last step leaves `from` where the next insertion may start.
  const stepevent& placed = steps.events.back();
  EXPECT_EQ(kindof(placed), step::placed);
  EXPECT_EQ(placed.pointers[8], id(from));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InsertSteps,
    testing::Values(insertcase{"IntoEmpty", {}, {3, 2}, "", false},
                    insertcase{"AboveHead", {{5, 3}, {1, 0}}, {1, 4}, "T", false},
                    // 3 < 3 fails at the head; behind it, 3 > 3 fails at once.
                    insertcase{
                        "AmongEqualExponents", {{5, 3}, {4, 3}, {2, 1}}, {9, 3}, "FF", false},
                    insertcase{"AtEnd", {{5, 3}, {4, 2}, {1, 1}}, {2, 0}, "FTT", false},
                    insertcase{"NoMemory", {{5, 3}}, {2, 0}, "", true}),
    casename<insertcase>);

struct addcase {
  const char* name;
  terms first;
  terms second;
  std::string comparisons;  // polyadd's and its insertions', in order
};

void PrintTo(const addcase& c, std::ostream* out) { *out << c.name; }

class AddSteps : public Steps, public testing::WithParamInterface<addcase> {};

TEST_P(AddSteps, CompareMergeAndBuildTheSumAsTheCodeDoes) {
  const addcase& c = GetParam();
  node* const first = own(buildlist(c.first));
  node* const second = own(buildlist(c.second));
  node* sum = nullptr;
  std::ostringstream out;
  const recording steps = record([&] { sum = polyadd(first, second, nullptr, out); });
  if (sum != first && sum != second) own(sum);
  EXPECT_EQ(comparisons(steps), c.comparisons);
  for (const stepevent& event : steps.events) EXPECT_TRUE(holdsstatement(event));
  // The sum the page rebuilds from the steps is the sum made, term for term.
  links before;
  addlinks(before, first);
  addlinks(before, second);
  std::uintptr_t result = 0;
  for (const stepevent& event : steps.events) {
    if (kindof(event) == step::added) result = event.pointers[2];
  }
  if (first != nullptr && second != nullptr) {
    EXPECT_EQ(replayed(before, steps, result), idsof(sum));
    // Each term of the sum joined it once, at a step that linked it in.
    std::vector<std::uintptr_t> joined;
    for (const auto& [number, term] : steps.joins) {
      ASSERT_LT(number, steps.events.size());
      EXPECT_EQ(kindof(steps.events[number]), step::linked);
      joined.push_back(term);
    }
    std::vector<std::uintptr_t> made = idsof(sum);
    std::sort(made.begin(), made.end());
    std::sort(joined.begin(), joined.end());
    EXPECT_EQ(joined, made);
  } else {
    EXPECT_TRUE(steps.joins.empty());  // the other operand is the sum
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddSteps,
    testing::Values(
        // Neither operand is empty (FF), then 3 vs 2: not equal, greater; 5x^3 goes into the empty
        // sum. 1 vs 2: neither; 4x^2 goes behind the head (3 < 2 fails). 1 vs 1: equal; 5x^1 goes
        // behind 4x^2 (3 < 1 fails, 2 > 1 holds).
        addcase{"Interleaved", {{5, 3}, {2, 1}}, {{4, 2}, {3, 1}}, "FFFTFFFTFT"},
        // Equal twice; 4x^0 goes behind the cancelled 0x^1 (1 < 0 fails).
        addcase{"EqualAndCancelling", {{2, 1}, {1, 0}}, {{-2, 1}, {3, 0}}, "FFTTF"},
        // 2 vs 5: neither; 7x^5 goes first. 2 vs 0: greater; 1x^2 goes behind
        // the head (5 < 2 fails). What is left of `second`, 3x^0, goes in
        // behind 1x^2 (5 < 0 fails, 2 > 0 holds).
        addcase{"LeftoverOfSecond", {{1, 2}}, {{7, 5}, {3, 0}}, "FFFFFTFFT"},
        // The empty operand is tested, and the other is the sum.
        addcase{"EmptyFirst", {}, {{4, 2}, {1, 0}}, "T"},
        addcase{"EmptySecond", {{4, 2}}, {}, "FT"}),
    casename<addcase>);

TEST_F(Steps, ListingReportsEachTermWritten) {
  for (const terms& poly : {terms{}, terms{{5, 3}, {-1, 0}}}) {
    node* const head = own(buildlist(poly));
    std::ostringstream out;
    const recording steps = record([&] { traverse(head, out); });
    std::vector<std::uintptr_t> listed;
    for (const stepevent& event : steps.events) {
      EXPECT_TRUE(holdsstatement(event));
      if (kindof(event) == step::listed) listed.push_back(event.subject);
    }
    EXPECT_EQ(comparisons(steps), "");
    if (head == nullptr) {
      EXPECT_EQ(listed, std::vector<std::uintptr_t>{0});  // the empty listing, once
    } else {
      EXPECT_EQ(listed, idsof(head));
    }
  }
}

// A long walk keeps only what the buffer holds and counts the rest; a later
// stretch is had by recording the same action from a later step.
TEST_F(Steps, LongActionIsRecordedInStretchesOfBoundedSize) {
  terms many;
  for (std::int32_t e = 50000; e > 0; --e) many.push_back({1, e});
  const std::uint32_t capacity = polyadd_steps_capacity();
  const auto insertatend = [&](std::uint32_t first) {
    node* const head = own(buildlist(many));
    std::ostringstream out;
    return record([&] { insertnode(head, 2, 0, out); }, first);
  };
  const recording whole = insertatend(0);
  ASSERT_GT(whole.total, capacity);  // two steps per term passed
  EXPECT_EQ(whole.events.size(), capacity);

  const recording tail = insertatend(whole.total - 3);
  ASSERT_EQ(tail.events.size(), 3u);
  EXPECT_EQ(tail.total, whole.total);
  EXPECT_EQ(kindof(tail.events[0]), step::linked);
  EXPECT_EQ(kindof(tail.events[2]), step::placed);

  // The stretches overlap where they should: step `capacity - 1` twice.
  const recording next = insertatend(capacity - 1);
  const stepevent& a = whole.events.back();
  const stepevent& b = next.events.front();
  EXPECT_EQ(std::tie(a.kind, a.line, a.holds, a.given), std::tie(b.kind, b.line, b.holds, b.given));

  // The last steps come with every recording, whatever stretch was asked for.
  ASSERT_EQ(whole.latest.size(), capacity);
  for (std::size_t i = 0; i < tail.events.size(); ++i) {
    EXPECT_TRUE(sameevent(whole.latest[capacity - 3 + i], tail.events[i])) << i;
  }
  EXPECT_TRUE(sameevent(whole.latest.front(), insertatend(whole.total - capacity).events.front()));
  // The new term joined the list at the one step that linked it behind `at`.
  ASSERT_EQ(whole.joins.size(), 1u);
  EXPECT_EQ(whole.joins[0].first, whole.total - 2);
  EXPECT_EQ(whole.joins[0].second, whole.latest[capacity - 2].next);
}

TEST_F(Steps, NothingIsRecordedUnlessAsked) {
  node* const head = own(buildlist({{5, 3}}));
  std::ostringstream out;
  insertnode(head, 1, 1, out);
  EXPECT_EQ(polyadd_steps_count(), 0u);
  EXPECT_EQ(polyadd_steps_total(), 0u);
}

}  // namespace
