// Records the steps of insertnode, polyadd and traverse for the page, which
// reads them from memory after an action (web/steps.js). The page's build
// compiles this file; the tests compile it natively too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <new>

#include "stepreport.hpp"

namespace {

std::uintptr_t address(const node* term) { return reinterpret_cast<std::uintptr_t>(term); }

// Buffers of fixed size rather than ones that grow or a call into the page
// per step: a sum of two 100,000-term polynomials makes almost three million
// steps. The page gets the stretch it asks for and the action's last steps
// from one run of it, and any other stretch from another run of the same
// action, so memory stays the same at any size.
constexpr std::uint32_t capacity = 1 << 16;  // 4 MiB in the page, each

stepevent* events = nullptr;  // from step `first` on
stepevent* latest = nullptr;  // the last `capacity` steps: step n at n % capacity
std::uint32_t kept = 0;
std::uint32_t total = 0;
std::uint32_t first = 0;

// Every term that joined a list, with the step that linked it in: as many as
// the terms the action made, so it grows with the lists, not with the steps.
// It tells which terms stand in the lists at any step, in any stretch.
stepjoin* joins = nullptr;
std::uint32_t joincount = 0;
std::uint32_t joinroom = 0;
bool joinslost = false;

// A new head joins its list when the caller stores what insertnode returned:
// polyadd's `result = insertnode(...)`, or, for the menu, whose store is not
// reported, the return itself.
const node* newhead = nullptr;
bool fromsum = false;  // insertnode was called by polyadd

// The functions running and their variables, as the statements report
// them: each statement that sets a variable reports it, so this is what the
// variables hold at every step; each event carries all of it.
struct framestate {
  std::uint8_t frames = 0;
  std::uint16_t inscope = 0;
  std::uintptr_t values[10] = {};
  std::int64_t argcoeff = 0;
  std::int32_t argexpo = 0;

  void set(unsigned at, std::uintptr_t value) {
    values[at] = value;
    inscope = static_cast<std::uint16_t>(inscope | 1u << at);
  }
  void drop(unsigned at) {
    if (at == slot::args) {
      argcoeff = 0;
      argexpo = 0;
    } else {
      values[at] = 0;
    }
    inscope = static_cast<std::uint16_t>(inscope & ~(1u << at));
  }
};
framestate state;

// The slots a statement names: polyadd's `from` is its own, insertnode's
// the one that points at the caller's variable.
void follow(const steppointers& pointers) {
  const stepref* const named[] = {&pointers.first, &pointers.second, &pointers.result,
                                  &pointers.a,     &pointers.b,      &pointers.head,
                                  &pointers.at,    &pointers.term,   &pointers.from};
  const bool inpolyadd = (state.frames & (frame::polyadd | frame::insertnode)) == frame::polyadd;
  for (unsigned i = 0; i < 9; ++i) {
    if (!named[i]->given) continue;
    state.set(i == slot::from && inpolyadd ? slot::sumfrom : i, address(named[i]->to));
  }
}

// What a step does to the functions running and their variables before it
// is shown: a call starts its function's frame with its parameters.
void enter(step kind, const steppointers& pointers) {
  if (kind == step::called) {
    if (pointers.first.given) {
      state = framestate{};
      state.frames = frame::polyadd;
    } else if (pointers.from.given) {
      // From the menu, or from polyadd, whose frame stays below.
      if ((state.frames & frame::polyadd) == 0) state = framestate{};
      state.frames = static_cast<std::uint8_t>(state.frames | frame::insertnode);
      state.argcoeff = pointers.coeff;
      state.argexpo = pointers.expo;
      state.inscope = static_cast<std::uint16_t>(state.inscope | 1u << slot::args);
    } else {
      state = framestate{};
      state.frames = frame::traverse;
    }
  }
  follow(pointers);
  // insertnode's *from = ... sets polyadd's from too.
  if (kind == step::placed && (state.frames & frame::polyadd) != 0 && pointers.from.given) {
    state.set(slot::sumfrom, address(pointers.from.to));
  }
}

// What a step does after it is shown: a return ends its function's frame,
// and traverse's loop ends its `term`.
void leave(step kind, const steppointers& pointers, bool holds) {
  if (kind == step::returned) {
    if ((state.frames & frame::insertnode) != 0) {
      state.frames = static_cast<std::uint8_t>(state.frames & ~frame::insertnode);
      for (const unsigned at : {slot::head, slot::at, slot::term, slot::from, slot::args}) {
        state.drop(at);
      }
    } else {
      state = framestate{};
    }
  }
  if (kind == step::compared && state.frames == frame::traverse && pointers.term.given && !holds) {
    state.drop(slot::term);
  }
}

// A line may answer several actions (`3 4 2 4`: a term entered, then a
// listing); only the steps of the one asked for are counted and kept. Each
// starts with a call the menu makes, one not announced by polyadd's
// `calling`, but for the listing of a sum, which the menu calls as polyadd
// returns to it. A term a later action links in is kept as joining after
// every step of this one.
std::uint32_t wanted = 0;   // from 0
std::uint32_t started = 0;  // actions the line has started
step previous = step::listed;
bool sumreturned = false;  // the step before was polyadd's return to the menu

// Grown by hand with new (std::nothrow), not a vector: when memory runs out,
// the join log gives up (and says so), not the program.
void keepjoin(std::uint32_t number, const node* term) {
  if (joinslost) return;
  if (joincount == joinroom) {
    const std::uint32_t room = joinroom == 0 ? 1024 : joinroom * 2;
    stepjoin* const grown = new (std::nothrow) stepjoin[room];
    if (grown == nullptr || room < joinroom) {
      joinslost = true;
      delete[] grown;
      return;
    }
    std::copy(joins, joins + joincount, grown);
    delete[] joins;
    joins = grown;
    joinroom = room;
  }
  joins[joincount++] = stepjoin{number, address(term)};
}

}  // namespace

namespace stepreport {

bool recording = false;

void record(step kind, const node* subject, const steppointers& pointers, bool holds,
            unsigned line) {
  if (kind == step::called && previous != step::calling && !sumreturned) ++started;
  sumreturned = kind == step::returned &&
                (pointers.result.given || pointers.first.given || pointers.second.given);
  previous = kind;
  if (started <= wanted) return;  // an earlier action's: there before this one
  const bool counted = started == wanted + 1;
  const std::uint32_t number = counted ? total : std::numeric_limits<std::uint32_t>::max();
  if (counted && total != std::numeric_limits<std::uint32_t>::max()) ++total;
  if (kind == step::linked) {
    // The term this link puts into its list: the term it has just made the
    // next of `at`; a new head only once the caller has it.
    if (pointers.head.given) newhead = subject;
    if (pointers.at.given && subject == pointers.at.to) keepjoin(number, subject->next);
  }
  if (kind == step::calling) fromsum = true;
  if (newhead != nullptr && ((kind == step::returned && !fromsum) || kind == step::added)) {
    keepjoin(number, newhead);
    newhead = nullptr;
  }
  if (kind == step::added) fromsum = false;
  enter(kind, pointers);
  if (!counted) {
    leave(kind, pointers, holds);
    return;
  }
  stepevent& event = latest[number % capacity];
  event = stepevent{};
  event.kind = static_cast<std::uint8_t>(kind);
  event.line = static_cast<std::uint16_t>(line);
  event.holds = holds ? 1 : 0;
  event.part = pointers.part;
  if (subject != nullptr) {
    event.subject = address(subject);
    event.next = address(subject->next);
    event.coeff = subject->coeff;
    event.expo = subject->expo;
  } else {
    event.coeff = pointers.coeff;
    event.expo = pointers.expo;
  }
  const stepref* const named[] = {&pointers.first, &pointers.second, &pointers.result,
                                  &pointers.a,     &pointers.b,      &pointers.head,
                                  &pointers.at,    &pointers.term,   &pointers.from};
  for (unsigned i = 0; i < 9; ++i) {
    if (named[i]->given) event.given = static_cast<std::uint16_t>(event.given | 1u << i);
  }
  event.frames = state.frames;
  event.inscope = state.inscope;
  std::copy(std::begin(state.values), std::end(state.values), event.pointers);
  event.argcoeff = state.argcoeff;
  event.argexpo = state.argexpo;
  leave(kind, pointers, holds);
  if (number >= first && kept < capacity) events[kept++] = event;
}

}  // namespace stepreport

#ifdef __EMSCRIPTEN__
// web/steps.js reads the events at these offsets.
static_assert(sizeof(stepevent) == 88);
static_assert(offsetof(stepevent, subject) == 8 && offsetof(stepevent, next) == 12);
static_assert(offsetof(stepevent, expo) == 16 && offsetof(stepevent, line) == 20);
static_assert(offsetof(stepevent, kind) == 22 && offsetof(stepevent, holds) == 23);
static_assert(offsetof(stepevent, given) == 24 && offsetof(stepevent, part) == 26);
static_assert(offsetof(stepevent, frames) == 27 && offsetof(stepevent, pointers) == 28);
static_assert(offsetof(stepevent, inscope) == 68 && offsetof(stepevent, argcoeff) == 72);
static_assert(offsetof(stepevent, argexpo) == 80);
static_assert(sizeof(stepjoin) == 8 && offsetof(stepjoin, term) == 4);
// The page reads the terms themselves too, by their addresses.
static_assert(sizeof(node) == 16 && offsetof(node, expo) == 8 && offsetof(node, next) == 12);
#endif

extern "C" {

bool polyadd_steps_start(std::uint32_t from, std::uint32_t action) {
  if (events == nullptr) events = new (std::nothrow) stepevent[capacity];
  if (latest == nullptr) latest = new (std::nothrow) stepevent[capacity];
  if (events == nullptr || latest == nullptr) return false;
  kept = 0;
  total = 0;
  first = from;
  joincount = 0;
  joinslost = false;
  newhead = nullptr;
  fromsum = false;
  wanted = action;
  started = 0;
  previous = step::listed;
  sumreturned = false;
  state = framestate{};
  stepreport::recording = true;
  return true;
}

const stepevent* polyadd_steps_events() { return events; }
std::uint32_t polyadd_steps_count() { return kept; }
std::uint32_t polyadd_steps_total() { return total; }
std::uint32_t polyadd_steps_capacity() { return capacity; }
std::uint32_t polyadd_steps_size() { return sizeof(stepevent); }
const stepevent* polyadd_steps_latest() { return latest; }
const stepjoin* polyadd_steps_joins() { return joins; }
std::uint32_t polyadd_steps_joincount() { return joincount; }
bool polyadd_steps_joinslost() { return joinslost; }

void polyadd_steps_stop() {
  stepreport::recording = false;
  kept = 0;
  total = 0;
  first = 0;
  joincount = 0;
  joinslost = false;
}
}
