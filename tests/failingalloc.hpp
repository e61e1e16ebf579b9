// Makes the term allocations fail on purpose. The test binaries put a gate
// before every term made with new (std::nothrow), as the program makes its
// terms (termblocks::setgate), which counts them and fails the ones it is
// told to.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "polynomial.hpp"

namespace failingalloc {

// From now on, allocation number `n` (counting from 1) fails; the others succeed.
void failat(long n);

// From now on, the allocations whose numbers are in `calls` fail.
void failon(std::set<long> calls);

// From now on, allocation number `n` and every later one fail.
void failfrom(long n);

// From now on every allocation succeeds; the count starts again.
void reset();

// The allocations asked for since the last failat, failfrom or reset.
long count();

}  // namespace failingalloc

// A fixture for tests of lists built with or without failing allocations:
// it releases the lists a test owns, whoever made them, and puts the
// allocations back to succeeding.
class ownedlists : public testing::Test {
 protected:
  ~ownedlists() override {
    failingalloc::reset();
    for (node* head : owned) freepoly(head);
  }
  node* own(node* head) {
    owned.push_back(head);
    return head;
  }
  std::vector<node*> owned;
};
