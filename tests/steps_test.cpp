// The steps that insertnode, polyadd and traverse report, as the page's
// recorder keeps them (src/stepreport-web.cpp, compiled here natively): the
// conditions the code tests, part by part, the calls and returns, lines that
// hold the statements reported, and enough to rebuild the lists as the code
// leaves them.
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

// Runs `action` with the steps recorded from step number `first` on, of the
// action numbered `which` of those it makes.
recording record(const std::function<void()>& action, std::uint32_t first = 0,
                 std::uint32_t which = 0) {
  if (!polyadd_steps_start(first, which)) throw std::bad_alloc();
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

// The part of the condition on `line` that a comparison tested: all of it, or
// the left or right of its `&&` or `||`.
std::string conditionpart(const std::string& line, unsigned part) {
  std::smatch found;
  std::regex_search(line, found, std::regex(R"((if|while) \((.*)\) |for \([^;]*; ([^;]*);)"));
  std::string condition = found[2].matched ? found[2].str() : found[3].str();
  if (part == 0) return condition;
  std::smatch split;
  if (!std::regex_match(condition, split, std::regex(R"((.*) (&&|\|\|) (.*))"))) return "?";
  return split[part == 1 ? 1 : 3].str();
}

// The lines of `function` in polynomial.cpp: from its first to its closing brace.
std::pair<unsigned, unsigned> linesof(const std::string& function) {
  const std::vector<std::string>& lines = sourcelines();
  const std::regex start("^\\S.*\\b" + function + "\\(");
  unsigned first = 1;
  while (first < lines.size() && !std::regex_search(lines[first], start)) ++first;
  unsigned last = first;
  while (last < lines.size() && lines[last] != "}") ++last;
  return {first, last};
}

// The conditions tested, in order, each with its outcome: "head == nullptr F";
// those of `function` only, when one is named.
std::vector<std::string> decisions(const recording& steps, const std::string& function = "") {
  const auto [first, last] =
      function.empty() ? std::pair<unsigned, unsigned>{0, ~0u} : linesof(function);
  std::vector<std::string> tested;
  for (const stepevent& event : steps.events) {
    if (kindof(event) != step::compared || event.line < first || event.line > last) continue;
    tested.push_back(conditionpart(sourcelines().at(event.line), event.part) +
                     (event.holds != 0 ? " T" : " F"));
  }
  return tested;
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
      {step::compared, std::regex(R"((if|while) \(|for \()")},
      {step::moved, std::regex(R"(\b(at|a|b|term|from) = )")},
      {step::allocated, std::regex(R"(store->make\(|new \(std::nothrow\))")},
      {step::nomemory, std::regex(R"(OVERFLOW)")},
      {step::linked, std::regex(R"(\b(term|at)->next = )")},
      {step::placed, std::regex(R"(\*from = )")},
      {step::added, std::regex(R"(result = insertnode\()")},
      {step::listed, std::regex(R"(listing\.writeterm\(|EMPTY POLYNOMAIL)")},
      {step::calling, std::regex(R"(result = insertnode\()")},
      {step::called, std::regex(R"(^node\* insertnode\(|^void traverse\(|^node\* polyadd\()")},
      {step::returned, std::regex(R"(\breturn )")},
  };
  static const char* const kindnames[] = {"compared", "moved",  "allocated", "nomemory",
                                          "linked",   "placed", "added",     "listed",
                                          "calling",  "called", "returned"};
  if (!std::regex_search(text, statements.at(kindof(event)))) {
    return testing::AssertionFailure()
           << kindnames[event.kind] << " names line " << event.line << ": " << text;
  }
  // A comparison names a condition of its line, or a part of one.
  if (kindof(event) == step::compared && conditionpart(text, event.part) == "?") {
    return testing::AssertionFailure()
           << "line " << event.line << " has no part " << +event.part << ": " << text;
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

// Passes when every pointer a `moved` step names has really moved: it points
// somewhere other than where the last step that named it said (a declaration
// names it first), so that no step says a cursor moves when it stays.
testing::AssertionResult movesonlywhenmoved(const recording& steps) {
  std::map<unsigned, std::uintptr_t> last;
  for (std::size_t n = 0; n < steps.events.size(); ++n) {
    const stepevent& event = steps.events[n];
    if (kindof(event) == step::called) last.clear();  // another function's variables
    for (unsigned i = 0; i < 9; ++i) {
      if ((event.given & 1u << i) == 0) continue;
      const auto known = last.find(i);
      if (kindof(event) == step::moved && known != last.end() &&
          known->second == event.pointers[i]) {
        return testing::AssertionFailure() << "step " << n << " (line " << event.line << ") moves "
                                           << pointernames[i] << " where it already was";
      }
      last[i] = event.pointers[i];
    }
  }
  return testing::AssertionSuccess();
}

// Passes when each step carries the functions running and exactly the
// variables of theirs in scope at that statement: a function's parameters
// from its call, a variable from the step that declares it (the first to
// name it), none after its function returned (traverse's `term` none after
// its loop ended), and polyadd's own `from` the very variable insertnode's
// points at while it runs below it.
testing::AssertionResult scopeholds(const recording& steps) {
  const auto bit = [](unsigned at) { return static_cast<std::uint16_t>(1u << at); };
  const std::uint16_t insertnodes =
      bit(slot::head) | bit(slot::at) | bit(slot::term) | bit(slot::from) | bit(slot::args);
  const std::uint16_t traverses = bit(slot::head) | bit(slot::term);
  const auto [insertfirst, insertlast] = linesof("insertnode");
  const auto [addfirst, addlast] = linesof("polyadd");
  std::uint16_t polyaddnamed = 0, ownnamed = 0;  // since the function's call
  std::int64_t argcoeff = 0;
  std::int32_t argexpo = 0;
  for (std::size_t n = 0; n < steps.events.size(); ++n) {
    const stepevent& event = steps.events[n];
    const auto fail = [&] {
      return testing::AssertionFailure() << "step " << n << " (line " << event.line << "): ";
    };
    const bool ininsertnode = event.line >= insertfirst && event.line <= insertlast;
    const bool inpolyadd = event.line >= addfirst && event.line <= addlast;
    const std::uint8_t below = event.frames & frame::polyadd;
    const std::uint8_t running = ininsertnode ? frame::insertnode | below
                                 : inpolyadd  ? frame::polyadd
                                              : frame::traverse;
    if (event.frames != running) return fail() << "frames " << int{event.frames};
    if (kindof(event) == step::called) {
      if (ininsertnode) {
        ownnamed = bit(slot::head) | bit(slot::from) | bit(slot::args);
        argcoeff = event.coeff;
        argexpo = event.expo;
      } else if (inpolyadd) {
        polyaddnamed = bit(slot::first) | bit(slot::second) | bit(slot::result);
      } else {
        ownnamed = bit(slot::head);
      }
    }
    for (unsigned i = 0; i < 9; ++i) {
      if ((event.given & bit(i)) == 0) continue;
      if (inpolyadd) {
        polyaddnamed |= bit(i == slot::from ? slot::sumfrom : i);
      } else {
        ownnamed |= bit(i);
      }
    }
    const std::uint16_t own = ininsertnode ? insertnodes : inpolyadd ? 0 : traverses;
    const std::uint16_t expected = static_cast<std::uint16_t>(
        ((event.frames & frame::polyadd) != 0 ? polyaddnamed : 0) | (ownnamed & own));
    if (event.inscope != expected) {
      return fail() << "in scope " << event.inscope << ", expected " << expected;
    }
    if (ininsertnode && (event.argcoeff != argcoeff || event.argexpo != argexpo)) {
      return fail() << "coeff and expo are not the ones insertnode was called with";
    }
    if (ininsertnode && below != 0 && event.pointers[slot::sumfrom] != event.pointers[slot::from]) {
      return fail() << "insertnode's from does not point at polyadd's from";
    }
    if (kindof(event) == step::returned && ininsertnode) ownnamed = 0;
    if (kindof(event) == step::compared && !inpolyadd && !ininsertnode &&
        (event.given & bit(slot::term)) != 0 && event.holds == 0) {
      ownnamed &= static_cast<std::uint16_t>(~bit(slot::term));
    }
  }
  return testing::AssertionSuccess();
}

// The number of the first step of `kind` from step `from` on.
std::size_t findstep(const recording& steps, step kind, std::size_t from = 0) {
  while (from < steps.events.size() && kindof(steps.events[from]) != kind) ++from;
  return from;
}

class Steps : public ownedlists {};

struct insertcase {
  const char* name;
  terms before;
  term added;
  std::vector<std::string> decisions;  // as the code tests them
  bool nomemory;
};

void PrintTo(const insertcase& c, std::ostream* out) { *out << c.name; }

class InsertSteps : public Steps, public testing::WithParamInterface<insertcase> {};

TEST_P(InsertSteps, DecideWalkAndLinkAsTheCodeDoes) {
  const insertcase& c = GetParam();
  node* head = buildlist(c.before);
  node* const oldhead = head;
  links before;
  addlinks(before, head);
  node* from = head;
  std::ostringstream out;
  const recording steps = record([&] {
    if (c.nomemory) failingalloc::failat(1);
    head = own(insertnode(head, c.added.coeff, c.added.expo, out, nullptr, &from));
    failingalloc::reset();
  });
  EXPECT_EQ(decisions(steps), c.decisions);
  EXPECT_EQ(steps.total, steps.events.size());
  for (const stepevent& event : steps.events) EXPECT_TRUE(holdsstatement(event));
  EXPECT_TRUE(movesonlywhenmoved(steps));
  EXPECT_TRUE(scopeholds(steps));
  EXPECT_EQ(replayed(before, steps, id(head)), idsof(head));

  // The call, with the list and the term it is given, then the new node,
  // named `term` from the start.
  ASSERT_GE(steps.events.size(), 3u);
  const stepevent& call = steps.events[0];
  EXPECT_EQ(kindof(call), step::called);
  EXPECT_EQ(call.pointers[5], id(oldhead));
  EXPECT_EQ(std::tie(call.coeff, call.expo), std::tie(c.added.coeff, c.added.expo));
  const stepevent& made = steps.events[1];
  EXPECT_EQ(kindof(made), step::allocated);
  EXPECT_EQ(made.pointers[7], made.subject);
  // The return, with the head the caller gets.
  const stepevent& back = steps.events.back();
  EXPECT_EQ(kindof(back), step::returned);
  EXPECT_EQ(back.subject, id(head));
  if (c.nomemory) {
    EXPECT_EQ(made.subject, 0u);
    EXPECT_EQ(kindof(steps.events[steps.events.size() - 2]), step::nomemory);
    EXPECT_TRUE(steps.joins.empty());
    return;
  }
  // It joined the list once: behind `at` at the step that linked it in; as
  // a new head only when handed back to the caller, which stores it.
  ASSERT_EQ(steps.joins.size(), 1u);
  EXPECT_EQ(steps.joins[0].second, made.subject);
  const step joinedat = kindof(steps.events.at(steps.joins[0].first));
  EXPECT_EQ(joinedat, head != oldhead ? step::returned : step::linked);
  // The new term, before it is linked: what the page draws apart.
  EXPECT_EQ(made.coeff, c.added.coeff);
  EXPECT_EQ(made.expo, c.added.expo);
  EXPECT_EQ(made.next, 0u);
  // `from` is left where the next insertion may start.
  const stepevent& placed = steps.events.at(findstep(steps, step::placed));
  EXPECT_EQ(placed.pointers[8], id(from));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InsertSteps,
    testing::Values(
        // The `||` is decided by its left: the right is never tested.
        insertcase{"IntoEmpty",
                   {},
                   {3, 2},
                   {"term == nullptr F", "head == nullptr T", "from != nullptr T"},
                   false},
        insertcase{
            "AboveHead",
            {{5, 3}, {1, 0}},
            {1, 4},
            {"term == nullptr F", "head == nullptr F", "head->expo < expo T", "from != nullptr T"},
            false},
        // 3 < 3 fails at the head; behind it, 3 > 3 fails at once.
        insertcase{"AmongEqualExponents",
                   {{5, 3}, {4, 3}, {2, 1}},
                   {9, 3},
                   {"term == nullptr F", "head == nullptr F", "head->expo < expo F",
                    "at->next != nullptr T", "at->next->expo > expo F", "from != nullptr T"},
                   false},
        // 4 > 3 moves the walk on once; 1 > 3 stops it in the middle.
        insertcase{"InTheMiddle",
                   {{5, 5}, {4, 4}, {1, 1}},
                   {2, 3},
                   {"term == nullptr F", "head == nullptr F", "head->expo < expo F",
                    "at->next != nullptr T", "at->next->expo > expo T", "at->next != nullptr T",
                    "at->next->expo > expo F", "from != nullptr T"},
                   false},
        // The walk ends where at->next is null: its `&&` decided by its left.
        insertcase{"AtEnd",
                   {{5, 3}, {4, 2}, {1, 1}},
                   {2, 0},
                   {"term == nullptr F", "head == nullptr F", "head->expo < expo F",
                    "at->next != nullptr T", "at->next->expo > expo T", "at->next != nullptr T",
                    "at->next->expo > expo T", "at->next != nullptr F", "from != nullptr T"},
                   false},
        insertcase{"NoMemory", {{5, 3}}, {2, 0}, {"term == nullptr T"}, true}),
    casename<insertcase>);

struct addcase {
  const char* name;
  terms first;
  terms second;
  std::vector<std::string> decisions;  // polyadd's, in order
};

void PrintTo(const addcase& c, std::ostream* out) { *out << c.name; }

class AddSteps : public Steps, public testing::WithParamInterface<addcase> {};

TEST_P(AddSteps, DecideMergeAndBuildTheSumAsTheCodeDoes) {
  const addcase& c = GetParam();
  node* const first = own(buildlist(c.first));
  node* const second = own(buildlist(c.second));
  node* sum = nullptr;
  std::ostringstream out;
  const recording steps = record([&] { sum = polyadd(first, second, nullptr, out); });
  if (sum != first && sum != second) own(sum);
  EXPECT_EQ(decisions(steps, "polyadd"), c.decisions);
  for (const stepevent& event : steps.events) EXPECT_TRUE(holdsstatement(event));
  EXPECT_TRUE(movesonlywhenmoved(steps));
  EXPECT_TRUE(scopeholds(steps));
  ASSERT_FALSE(steps.events.empty());
  EXPECT_EQ(kindof(steps.events.front()), step::called);
  EXPECT_EQ(kindof(steps.events.back()), step::returned);
  EXPECT_EQ(steps.events.back().subject, id(sum));
  // Each call of insertnode: polyadd calls with result and the term, insertnode
  // starts with them as head, coeff and expo, and what it returns is what
  // polyadd stores in result at once.
  std::size_t calls = 0;
  for (std::size_t n = findstep(steps, step::calling); n < steps.events.size();
       n = findstep(steps, step::calling, n + 1), ++calls) {
    const stepevent& calling = steps.events[n];
    ASSERT_LT(n + 1, steps.events.size());
    const stepevent& called = steps.events[n + 1];
    EXPECT_EQ(kindof(called), step::called);
    EXPECT_EQ(called.pointers[5], calling.pointers[2]);
    EXPECT_EQ(std::tie(called.coeff, called.expo), std::tie(calling.coeff, calling.expo));
    const std::size_t back = findstep(steps, step::returned, n);
    ASSERT_LT(back + 1, steps.events.size());
    const stepevent& added = steps.events[back + 1];
    EXPECT_EQ(kindof(added), step::added);
    EXPECT_EQ(added.pointers[2], steps.events[back].subject);
  }
  EXPECT_EQ(calls, first != nullptr && second != nullptr ? idsof(sum).size() : 0u);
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
    // Each term of the sum joined it once: behind `at` at the step that
    // linked it in, or as its new head when polyadd stored it in result.
    std::vector<std::uintptr_t> joined;
    for (const auto& [number, term] : steps.joins) {
      ASSERT_LT(number, steps.events.size());
      const stepevent& event = steps.events[number];
      if (kindof(event) == step::added) {
        EXPECT_EQ(event.subject, term);
      } else {
        EXPECT_EQ(kindof(event), step::linked);
      }
      joined.push_back(term);
    }
    std::vector<std::uintptr_t> made = idsof(sum);
    std::sort(made.begin(), made.end());
    std::sort(joined.begin(), joined.end());
    EXPECT_EQ(joined, made);
    // a and b are last moved to null, when the loops run out of terms.
    for (const unsigned name : {3u, 4u}) {
      std::uintptr_t lastmove = 1;
      for (const stepevent& event : steps.events) {
        if (kindof(event) == step::moved && (event.given & 1u << name) != 0) {
          lastmove = event.pointers[name];
        }
      }
      EXPECT_EQ(lastmove, 0u) << pointernames[name];
    }
  } else {
    EXPECT_TRUE(steps.joins.empty());  // the other operand is the sum
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddSteps,
    testing::Values(
        // 5x^3 (a's), 4x^2 (b's), then 2x^1 and 3x^1 together; then the merge
        // ends where a is null, and neither leftover loop runs.
        addcase{"Interleaved",
                {{5, 3}, {2, 1}},
                {{4, 2}, {3, 1}},
                {"first == nullptr F", "second == nullptr F", "a != nullptr T", "b != nullptr T",
                 "a->expo == b->expo F", "a->expo > b->expo T", "a != nullptr T", "b != nullptr T",
                 "a->expo == b->expo F", "a->expo > b->expo F", "a != nullptr T", "b != nullptr T",
                 "a->expo == b->expo T", "a != nullptr F", "a != nullptr F", "b != nullptr F"}},
        addcase{"EqualAndCancelling",
                {{2, 1}, {1, 0}},
                {{-2, 1}, {3, 0}},
                {"first == nullptr F", "second == nullptr F", "a != nullptr T", "b != nullptr T",
                 "a->expo == b->expo T", "a != nullptr T", "b != nullptr T", "a->expo == b->expo T",
                 "a != nullptr F", "a != nullptr F", "b != nullptr F"}},
        // b's 7x^5, a's 1x^2; a runs out first, and b's 3x^0 is left over.
        addcase{"LeftoverOfSecond",
                {{1, 2}},
                {{7, 5}, {3, 0}},
                {"first == nullptr F", "second == nullptr F", "a != nullptr T", "b != nullptr T",
                 "a->expo == b->expo F", "a->expo > b->expo F", "a != nullptr T", "b != nullptr T",
                 "a->expo == b->expo F", "a->expo > b->expo T", "a != nullptr F", "a != nullptr F",
                 "b != nullptr T", "b != nullptr F"}},
        // b runs out first: the `&&` is decided by its right, and a's 2x^1 is left.
        addcase{"LeftoverOfFirst",
                {{5, 3}, {2, 1}},
                {{4, 2}},
                {"first == nullptr F", "second == nullptr F", "a != nullptr T", "b != nullptr T",
                 "a->expo == b->expo F", "a->expo > b->expo T", "a != nullptr T", "b != nullptr T",
                 "a->expo == b->expo F", "a->expo > b->expo F", "a != nullptr T", "b != nullptr F",
                 "a != nullptr T", "a != nullptr F", "b != nullptr F"}},
        // The empty operand is tested, and the other is the sum.
        addcase{"EmptyFirst", {}, {{4, 2}, {1, 0}}, {"first == nullptr T"}},
        addcase{"EmptySecond", {{4, 2}}, {}, {"first == nullptr F", "second == nullptr T"}}),
    casename<addcase>);

TEST_F(Steps, ListingReportsEachTermWritten) {
  const std::vector<std::string> empty{"head == nullptr T"};
  const std::vector<std::string> two{"head == nullptr F", "term != nullptr T", "term != nullptr T",
                                     "term != nullptr F"};
  for (const terms& poly : {terms{}, terms{{5, 3}, {-1, 0}}}) {
    node* const head = own(buildlist(poly));
    std::ostringstream out;
    const recording steps = record([&] { traverse(head, out); });
    std::vector<std::uintptr_t> listed;
    for (const stepevent& event : steps.events) {
      EXPECT_TRUE(holdsstatement(event));
      if (kindof(event) == step::listed) listed.push_back(event.subject);
    }
    EXPECT_TRUE(movesonlywhenmoved(steps));
    EXPECT_TRUE(scopeholds(steps));
    EXPECT_EQ(decisions(steps), head == nullptr ? empty : two);
    if (head == nullptr) {
      EXPECT_EQ(listed, std::vector<std::uintptr_t>{0});  // the empty listing, once
    } else {
      EXPECT_EQ(listed, idsof(head));
      EXPECT_EQ(steps.events.back().pointers[7], 0u);  // term, moved past the last
    }
  }
}

// A line may answer two actions, such as a term entered and then a listing:
// each is recorded on its own, from its own first step, and a term the other
// links in joins before the first (it was there) or after the last.
TEST_F(Steps, EachActionOfALineIsRecordedOnItsOwn) {
  std::ostringstream out;
  // Each run on a list of its own, 5x^3.
  const auto enterthenlist = [&] {
    node* const head = own(insertnode(buildlist({{5, 3}}), 4, 2, out));
    traverse(head, out);
  };
  const auto listthenenter = [&] {
    node* const head = own(buildlist({{5, 3}}));
    traverse(head, out);
    insertnode(head, 1, 0, out);
  };
  const recording entered = record(enterthenlist, 0, 0);
  ASSERT_FALSE(entered.events.empty());
  EXPECT_EQ(kindof(entered.events.front()), step::called);
  EXPECT_EQ(kindof(entered.events.back()), step::returned);
  ASSERT_EQ(entered.joins.size(), 1u);
  EXPECT_LT(entered.joins[0].first, entered.total);

  const recording listed = record(enterthenlist, 0, 1);
  ASSERT_FALSE(listed.events.empty());
  EXPECT_EQ(decisions(listed),
            (std::vector<std::string>{"head == nullptr F", "term != nullptr T", "term != nullptr T",
                                      "term != nullptr F"}));
  EXPECT_TRUE(listed.joins.empty());  // 4x^2 was in the list before it

  // The other way round, the term entered after the listing joins after it.
  const recording before = record(listthenenter, 0, 0);
  EXPECT_EQ(decisions(before).size(), 3u);
  ASSERT_EQ(before.joins.size(), 1u);
  EXPECT_GE(before.joins[0].first, before.total);

  // A sum and its listing are one action.
  node* const one = own(buildlist({{5, 3}, {4, 2}}));
  node* const two = own(buildlist({{2, 1}}));
  const auto addthenlist = [&] {
    node* const sum = own(polyadd(one, two, nullptr, out));
    traverse(sum, out);
  };
  const recording added = record(addthenlist, 0, 0);
  EXPECT_EQ(std::count_if(added.events.begin(), added.events.end(),
                          [](const stepevent& event) { return kindof(event) == step::listed; }),
            3);
  EXPECT_EQ(record(addthenlist, 0, 1).total, 0u);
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
  ASSERT_GT(whole.total, capacity);  // three steps per term passed
  EXPECT_EQ(whole.events.size(), capacity);

  const recording tail = insertatend(whole.total - 3);
  ASSERT_EQ(tail.events.size(), 3u);
  EXPECT_EQ(tail.total, whole.total);
  EXPECT_EQ(kindof(tail.events[0]), step::compared);  // from != nullptr
  EXPECT_EQ(kindof(tail.events[2]), step::returned);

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
  EXPECT_EQ(whole.joins[0].first, whole.total - 4);
  EXPECT_EQ(whole.joins[0].second, whole.latest[capacity - 4].next);
}

TEST_F(Steps, NothingIsRecordedUnlessAsked) {
  node* const head = own(buildlist({{5, 3}}));
  std::ostringstream out;
  insertnode(head, 1, 1, out);
  EXPECT_EQ(polyadd_steps_count(), 0u);
  EXPECT_EQ(polyadd_steps_total(), 0u);
}

}  // namespace
