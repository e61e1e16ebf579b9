// Reads a deleted term, on purpose, for tests/freednode: valgrind must report
// the read, although the term stands in a block the program still holds.
#include <cstdint>

#include "polynomial.hpp"

int main() {
  node* const kept = new node{1, 1, nullptr};  // holds the block
  node* const term = new node{2, 2, nullptr};
  // Through a copy the compiler cannot follow, or it warns of the use.
  node* volatile deleted = term;
  delete term;
  const volatile std::int64_t coeff = deleted->coeff;
  static_cast<void>(coeff);
  delete kept;
  return 0;
}
