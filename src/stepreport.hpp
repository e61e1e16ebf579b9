// The steps of insertnode, polyadd and traverse, for the web page that shows
// a learner how they work. Only polynomial-steps.cpp reports them: it is
// polynomial.cpp with each report on the line it reports, with the pointer
// variables of its statement:
//
//   at = at->next; seen(step::moved, {.at = at});
//   while (compared(at->next != nullptr, {.at = at, .part = 1}) && ...) {
//   return returned(term, {.term = term});
//
// Each part of a condition is reported as it is tested, so that the page can
// say which part of an `&&` or `||` decided.
//
// Only the page's build and tests/steps_test.cpp compile it, and record the
// steps (stepreport-web.cpp); every other build compiles polynomial.cpp,
// which holds no report (tests/noreports checks its object).
#pragma once

#include <cstdint>

#include "polynomial.hpp"

// What a step did.
enum class step : std::uint8_t {
  compared,   // a condition, or one part of it, tested: exponents, or a pointer for none
  moved,      // a pointer variable set: to another term, or to none
  allocated,  // a term made for the new term, or none when memory ran out
  nomemory,   // the insertion gives up for want of memory
  linked,     // the `next` of a term set
  placed,     // *from set: where the next insertion may start
  added,      // polyadd's result after one more term
  listed,     // a term written to the listing, or the empty listing
  calling,    // polyadd about to call insertnode, with the term it passes
  called,     // a function entered, with its parameters
  returned,   // a function returning: the subject is the value it returns
};

// A pointer variable as a step reports it. `from` in insertnode points at the
// caller's variable, so it is reported as the term that variable points at.
struct stepref {
  stepref() {}
  stepref(const node* to) : to(to), given(true) {}
  stepref(node* const* from) : to(from != nullptr ? *from : nullptr), given(true) {}
  const node* to = nullptr;
  bool given = false;
};

// The pointer variables of the three functions, by their names in the code;
// a step names those of its statement. `part` is the part of a condition
// tested (1 for the left of `&&` or `||`, 2 for the right; 0 for all of it);
// `coeff` and `expo` are the term a call passes, for a step with no subject.
struct steppointers {
  stepref first{}, second{}, result{}, a{}, b{}, head{}, at{}, term{}, from{};
  std::uint8_t part = 0;
  std::int64_t coeff = 0;
  std::int32_t expo = 0;
};

#if !defined(__EMSCRIPTEN__) && !defined(POLYADD_STEPS)
#error "The steps are reported only in the page's build and in the tests of the steps."
#endif

// Recording is off until the page asks for the steps of an action, so an
// ordinary session pays one test per step.
namespace stepreport {
extern bool recording;
void record(step kind, const node* subject, const steppointers& pointers, bool holds,
            unsigned line);
}  // namespace stepreport

// The functions running at a step, below the menu's action that called them
// (bits of stepevent::frames): polyadd, and insertnode above it when polyadd
// calls it; or insertnode alone; or traverse alone.
namespace frame {
constexpr std::uint8_t polyadd = 1, insertnode = 2, traverse = 4;
}

// The variables of those functions, by slot of stepevent::pointers; a
// variable is in scope (stepevent::inscope) from the step that declares it
// until its function returns. `from` is insertnode's (the term the caller's
// variable points at), `sumfrom` polyadd's own; `args` stands for
// insertnode's coeff and expo (stepevent::argcoeff, argexpo).
namespace slot {
constexpr unsigned first = 0, second = 1, result = 2, a = 3, b = 4, head = 5, at = 6, term = 7,
                   from = 8, sumfrom = 9, args = 10;
}

// One step as the page reads it from memory (web/steps.js decodes it: change
// the two together). Addresses are the terms' identities, 0 for none.
struct stepevent {
  std::int64_t coeff;      // the subject's coefficient and exponent, as they stand
  std::uintptr_t subject;  // the term the statement acts on
  std::uintptr_t next;     // the subject's `next`, as it stands
  std::int32_t expo;
  std::uint16_t line;           // in polynomial.cpp
  std::uint8_t kind;            // a step
  std::uint8_t holds;           // a comparison's outcome
  std::uint16_t given;          // bit i: the statement names pointers[i]
  std::uint8_t part;            // of a condition (steppointers)
  std::uint8_t frames;          // the functions running (frame)
  std::uintptr_t pointers[10];  // every variable in scope, by slot, as it stands
  std::uint16_t inscope;        // bit i: slot i is in scope
  std::int64_t argcoeff;        // insertnode's coeff and expo, while it runs
  std::int32_t argexpo;
};

// A term linked into a list, and the step that did it.
struct stepjoin {
  std::uint32_t number;
  std::uintptr_t term;
};

// What the page calls. A session records nothing until the page asks for the
// steps of the next action; the steps are kept in a buffer of fixed size,
// from the step numbered `first` on, and the rest are only counted; the last
// steps of the action are kept besides, in a second buffer of that size.
extern "C" {
// Turns recording on, from step `first` (0 is its first step) of the line's
// action numbered `action` (0 is its first), for a line that answers several.
// False when there is no memory for the buffer.
bool polyadd_steps_start(std::uint32_t first, std::uint32_t action);
const stepevent* polyadd_steps_events();
std::uint32_t polyadd_steps_count();  // steps in the buffer
std::uint32_t polyadd_steps_total();  // steps since the start, kept or not
std::uint32_t polyadd_steps_capacity();
std::uint32_t polyadd_steps_size();  // of a stepevent, which the page checks
// The last min(total, capacity) steps: step n is at n % capacity.
const stepevent* polyadd_steps_latest();
// Each term linked into a list, in order (none yet: count 0, perhaps no
// buffer); lost when there was no memory to keep them all.
const stepjoin* polyadd_steps_joins();
std::uint32_t polyadd_steps_joincount();
bool polyadd_steps_joinslost();
// Turns recording off and empties the buffer.
void polyadd_steps_stop();
}

// `subject` is the term the statement acts on: the term linked, made or listed.
// Each report names the line it stands on.
inline void seen(step kind, const node* subject, const steppointers& pointers,
                 unsigned line = __builtin_LINE()) {
  if (stepreport::recording) stepreport::record(kind, subject, pointers, false, line);
}

inline void seen(step kind, const steppointers& pointers, unsigned line = __builtin_LINE()) {
  if (stepreport::recording) stepreport::record(kind, nullptr, pointers, false, line);
}

inline bool compared(bool holds, const steppointers& pointers, unsigned line = __builtin_LINE()) {
  if (stepreport::recording) stepreport::record(step::compared, nullptr, pointers, holds, line);
  return holds;
}

inline bool compared(bool holds, unsigned line = __builtin_LINE()) {
  if (stepreport::recording) stepreport::record(step::compared, nullptr, {}, holds, line);
  return holds;
}

// A pointer set where no statement follows to report it, as in a `for`.
template <class pointer>
inline pointer moved(pointer to, const steppointers& pointers, unsigned line = __builtin_LINE()) {
  if (stepreport::recording) stepreport::record(step::moved, nullptr, pointers, false, line);
  return to;
}

// The value a function returns, reported before it returns.
inline node* returned(node* value, const steppointers& pointers, unsigned line = __builtin_LINE()) {
  if (stepreport::recording) stepreport::record(step::returned, value, pointers, false, line);
  return value;
}
