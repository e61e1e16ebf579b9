#include "failingalloc.hpp"

#include <cstddef>
#include <limits>
#include <set>
#include <utility>

#include "termstore.hpp"

namespace {

constexpr long never = std::numeric_limits<long>::max();

long made = 0;
long firstfailing = never;
long lastfailing = never;
std::set<long> failing;

}  // namespace

namespace failingalloc {

void failat(long n) {
  made = 0;
  failing.clear();
  firstfailing = lastfailing = n;
}

void failon(std::set<long> calls) {
  failat(never);
  failing = std::move(calls);
}

void failfrom(long n) {
  made = 0;
  failing.clear();
  firstfailing = n;
  lastfailing = never;
}

void reset() { failfrom(never); }

long count() { return made; }

}  // namespace failingalloc

// Every term the program makes with new (std::nothrow) passes this gate
// first, from the start of the tests on.
namespace {

bool allowed() {
  ++made;
  return !((made >= firstfailing && made <= lastfailing) || failing.contains(made));
}

const bool installed = (termblocks::setgate(&allowed), true);

}  // namespace
