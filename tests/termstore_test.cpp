// The blocks that terms come from, and the store of replaced sums' terms.
// These run with the ordinary allocation path: no gate is installed here.
#include "termstore.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "polynomial.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define POLYADD_ADDRESSSANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POLYADD_ADDRESSSANITIZER 1
#endif
#endif
#ifdef POLYADD_ADDRESSSANITIZER
#include <sanitizer/asan_interface.h>
#endif
#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#define POLYADD_VALGRIND 1
#endif

namespace {

std::vector<node*> maketerms(std::size_t count) {
  std::vector<node*> made;
  for (std::size_t i = 0; i < count; ++i) {
    made.push_back(new node{static_cast<std::int64_t>(i), static_cast<std::int32_t>(i), nullptr});
  }
  return made;
}

TEST(TermBlocks, TermsAreDistinctAlignedAndReturnedWithTheirBlocks) {
  ASSERT_EQ(termblocks::terms(), 0u);
  ASSERT_EQ(termblocks::blocks(), 0u);
  const std::size_t perblock = termblocks::termsperblock();
  // A node is 24 bytes where pointers are 8, and a block is 64 KiB.
  EXPECT_GE(perblock * sizeof(node), termblocks::blockbytes - 2 * sizeof(node));

  const std::vector<node*> made = maketerms(2 * perblock + 1);
  EXPECT_EQ(termblocks::terms(), made.size());
  EXPECT_EQ(termblocks::blocks(), 3u);
  std::set<std::uintptr_t> addresses;
  for (node* term : made) {
    const auto address = reinterpret_cast<std::uintptr_t>(term);
    EXPECT_EQ(address % alignof(node), 0u);
    addresses.insert(address);
  }
  ASSERT_EQ(addresses.size(), made.size());
  // No two terms overlap.
  for (auto at = addresses.begin(); std::next(at) != addresses.end(); ++at) {
    ASSERT_GE(*std::next(at) - *at, sizeof(node));
  }
  for (std::size_t i = 0; i < made.size(); ++i) {
    ASSERT_EQ(made[i]->coeff, static_cast<std::int64_t>(i));  // none written over another
  }

  for (node* term : made) delete term;
  EXPECT_EQ(termblocks::terms(), 0u);
  EXPECT_EQ(termblocks::blocks(), 0u);
}

TEST(TermBlocks, DeletedTermsAreMadeAgainBeforeAnyNewOne) {
  const std::vector<node*> made = maketerms(10);
  const std::size_t blocks = termblocks::blocks();
  delete made[3];
  delete made[7];
  node* const again = new (std::nothrow) node{1, 2, nullptr};
  node* const andagain = new node{3, 4, nullptr};
  EXPECT_EQ(again, made[7]);  // the last deleted first
  EXPECT_EQ(andagain, made[3]);
  EXPECT_EQ(termblocks::blocks(), blocks);
  EXPECT_EQ(termblocks::terms(), 10u);
  delete again;
  delete andagain;
  for (std::size_t i : {0, 1, 2, 4, 5, 6, 8, 9}) delete made[i];
  EXPECT_EQ(termblocks::blocks(), 0u);
  delete static_cast<node*>(nullptr);  // as for any type
}

TEST(TermStore, GivesBackEveryKeptTermOnceThenNewOnes) {
  std::set<node*> kept;
  {
    termstore store;
    // Kept while the store is empty, then while it still holds terms.
    for (const std::vector<node*>& list : {maketerms(2), maketerms(3)}) {
      for (std::size_t i = 0; i + 1 < list.size(); ++i) list[i]->next = list[i + 1];
      kept.insert(list.begin(), list.end());
      store.keep(list.front());
    }
    store.keep(nullptr);
    std::set<node*> given;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      node* const term = store.make(-5, static_cast<std::int32_t>(i));
      ASSERT_NE(term, nullptr);
      EXPECT_EQ(term->coeff, -5);
      EXPECT_EQ(term->expo, static_cast<std::int32_t>(i));
      EXPECT_EQ(term->next, nullptr);
      given.insert(term);
    }
    EXPECT_EQ(given, kept);
    node* const fresh = store.make(1, 1);
    EXPECT_EQ(kept.count(fresh), 0u);
    delete fresh;
    // Half go back to the store, which deletes them as it ends.
    node* half = nullptr;
    for (auto at = kept.begin(); at != kept.end(); ++at) {
      if (std::distance(kept.begin(), at) % 2 == 0) {
        (*at)->next = half;
        half = *at;
      } else {
        delete *at;
      }
    }
    store.keep(half);
  }
  EXPECT_EQ(termblocks::terms(), 0u);
  EXPECT_EQ(termblocks::blocks(), 0u);
}

// A deleted term stays inside a block the program still holds, so only the
// marks the blocks put on it tell the memory tools that it is free. Under
// AddressSanitizer it is poisoned and a read of it ends the program; under
// valgrind's memcheck it is a freed chunk of the pool, no longer addressable
// (tests/freednode has valgrind report a read of one). A term made again
// from it is usable again.
TEST(TermBlocks, DeletedTermIsMarkedForTheMemoryTools) {
  node* const kept = new node{1, 1, nullptr};  // holds the block
  node* const term = new node{2, 2, nullptr};
  delete term;
  bool checked = false;
#ifdef POLYADD_ADDRESSSANITIZER
  EXPECT_TRUE(__asan_address_is_poisoned(&term->coeff));
  EXPECT_TRUE(__asan_address_is_poisoned(&term->next));
  EXPECT_DEATH(
      {
        const volatile std::int64_t* coeff = &term->coeff;
        static_cast<void>(*coeff);
      },
      "use-after-poison");
  checked = true;
#endif
#ifdef POLYADD_VALGRIND
  if (RUNNING_ON_VALGRIND) {
    char bits[sizeof(node)];
    // 3: some of the bytes are not addressable.
    EXPECT_EQ(VALGRIND_GET_VBITS(term, bits, sizeof(node)), 3);
    checked = true;
  }
#endif
  node* const again = new node{3, 3, nullptr};
  ASSERT_EQ(again, term);
  EXPECT_EQ(again->coeff, 3);
#ifdef POLYADD_ADDRESSSANITIZER
  EXPECT_FALSE(__asan_address_is_poisoned(&again->coeff));
#endif
#ifdef POLYADD_VALGRIND
  if (RUNNING_ON_VALGRIND) {
    char bits[sizeof(node)];
    EXPECT_EQ(VALGRIND_GET_VBITS(again, bits, sizeof(node)), 1);  // 1: all addressable
  }
#endif
  delete again;
  delete kept;
  if (!checked) GTEST_SKIP() << "neither AddressSanitizer nor valgrind is watching";
}

}  // namespace
