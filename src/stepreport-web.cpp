// Records the steps of insertnode, polyadd and traverse for the page, which
// reads them from memory after an action (web/steps.js). The page's build
// compiles this file; the tests compile it natively too.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

#include "stepreport.hpp"

namespace {

// A fixed buffer rather than one that grows or a call into the page per
// step: a sum of two 100,000-term polynomials makes about two million steps,
// and the page shows any stretch of them by recording that stretch in
// another run of the same action, so memory stays the same at any size.
constexpr std::uint32_t capacity = 1 << 16;  // 4 MiB in the page

stepevent* events = nullptr;
std::uint32_t kept = 0;
std::uint32_t total = 0;
std::uint32_t first = 0;

std::uintptr_t address(const node* term) { return reinterpret_cast<std::uintptr_t>(term); }

}  // namespace

namespace stepreport {

bool recording = false;

void record(step kind, const node* subject, const steppointers& pointers, bool holds,
            unsigned line) {
  const std::uint32_t number = total;
  if (total != std::numeric_limits<std::uint32_t>::max()) ++total;
  if (number < first || kept == capacity) return;
  stepevent& event = events[kept++];
  event = stepevent{};
  event.kind = static_cast<std::uint8_t>(kind);
  event.line = static_cast<std::uint16_t>(line);
  event.holds = holds ? 1 : 0;
  if (subject != nullptr) {
    event.subject = address(subject);
    event.next = address(subject->next);
    event.coeff = subject->coeff;
    event.expo = subject->expo;
  }
  const stepref* const named[] = {&pointers.first, &pointers.second, &pointers.result,
                                  &pointers.a,     &pointers.b,      &pointers.head,
                                  &pointers.at,    &pointers.term,   &pointers.from};
  for (unsigned i = 0; i < 9; ++i) {
    if (!named[i]->given) continue;
    event.given = static_cast<std::uint16_t>(event.given | 1u << i);
    event.pointers[i] = address(named[i]->to);
  }
}

}  // namespace stepreport

#ifdef __EMSCRIPTEN__
// web/steps.js reads the events at these offsets.
static_assert(sizeof(stepevent) == 64);
static_assert(offsetof(stepevent, subject) == 8 && offsetof(stepevent, next) == 12);
static_assert(offsetof(stepevent, expo) == 16 && offsetof(stepevent, line) == 20);
static_assert(offsetof(stepevent, kind) == 22 && offsetof(stepevent, holds) == 23);
static_assert(offsetof(stepevent, given) == 24 && offsetof(stepevent, pointers) == 28);
#endif

extern "C" {

bool polyadd_steps_start(std::uint32_t from) {
  if (events == nullptr) events = new (std::nothrow) stepevent[capacity];
  if (events == nullptr) return false;
  kept = 0;
  total = 0;
  first = from;
  stepreport::recording = true;
  return true;
}

const stepevent* polyadd_steps_events() { return events; }
std::uint32_t polyadd_steps_count() { return kept; }
std::uint32_t polyadd_steps_total() { return total; }
std::uint32_t polyadd_steps_capacity() { return capacity; }
std::uint32_t polyadd_steps_size() { return sizeof(stepevent); }

void polyadd_steps_stop() {
  stepreport::recording = false;
  kept = 0;
  total = 0;
  first = 0;
}
}
