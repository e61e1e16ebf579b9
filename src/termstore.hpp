// Where terms live. Every node comes from blocks of many nodes, not from a
// heap allocation of its own (node's operator new and delete, in
// termstore.cpp), so that a term costs its 24 bytes and no more; and the menu
// keeps the terms of each replaced sum in a termstore for the next insertions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "polynomial.hpp"

// Terms let go of, kept for later insertions: a session that adds again and
// again reuses the terms of each replaced sum instead of handing them back
// one by one and asking for them anew.
class termstore {
 public:
  termstore() = default;
  termstore(const termstore&) = delete;
  termstore& operator=(const termstore&) = delete;
  ~termstore();  // deletes every kept term

  // A term holding `coeff` and `expo`: a kept one if there is one, otherwise
  // a new one from `new (std::nothrow)`. Null when that fails.
  node* make(std::int64_t coeff, std::int32_t expo) {
    node* const term = spare_;
    if (term == nullptr) return new (std::nothrow) node{coeff, expo, nullptr};
    spare_ = term->next;
    *term = node{coeff, expo, nullptr};
    return term;
  }

  // Keeps every term of the list at `head`, which nothing may use any more.
  void keep(node* head);

 private:
  node* spare_ = nullptr;
};

// The blocks that nodes come from, as their operator new and delete use
// them. A block is asked of the system (::operator new) when every term of
// the blocks is in use, and all of them are handed back as soon as no term
// is left in use: when the menu has deleted its lists, at the end of a
// session. A deleted term goes on a list of free terms and is the next one
// made. Under AddressSanitizer a free term is poisoned, and under valgrind it
// is a freed chunk of a memory pool, so that a use of it is reported as a use
// of freed memory is.
namespace termblocks {

// The bytes asked of the system for one block, and the terms it holds.
inline constexpr std::size_t blockbytes = std::size_t{1} << 16;
std::size_t termsperblock();

// Terms in use, and blocks held.
std::size_t terms();
std::size_t blocks();

// For tests that make allocations fail: from now on, each term asked for
// with new (std::nothrow) is made only when `allow` returns true, or, when
// `allow` is null, always. Only while no term is in use.
void setgate(bool (*allow)());

}  // namespace termblocks
