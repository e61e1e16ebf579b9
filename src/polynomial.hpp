// A polynomial in x is a singly linked list of terms, highest exponent first.
// Terms are never combined: a list may hold several terms of one exponent and
// terms whose coefficient is 0. An empty polynomial is a null head.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <new>

// One term. The coefficient is 64 bits wide while entered coefficients are
// 32-bit, so the sum of two entered coefficients is always exact.
struct node {
  std::int64_t coeff;
  std::int32_t expo;
  node* next;

  // Nodes are made by new and released by delete, as anything else is; they
  // come from blocks of many nodes (termstore.hpp), not one heap allocation
  // each, so that a term costs its own bytes and no more.
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* term) noexcept;
};

// Terms let go of, kept for later insertions (termstore.hpp).
class termstore;

// Links a new term into the list at `head`, keeping exponents non-increasing,
// and returns the list's head. The new term becomes the head only when its
// exponent is greater than the head's; otherwise it goes in front of the first
// term after the head whose exponent is not greater, or at the end.
// Writes one line to `out`: "\n NODE IS ADDED " for a new head, "\n NODE is
// Added " behind the head, or "\n OVERFLOW " when no memory could be had, in
// which case the list is left as it was.
// The term comes from `store` when one is given, else from the system.
// `from`, when given and not null, is where the search for the new term's
// place starts instead of the head: the caller guarantees that it points at
// the head or at a term of the list whose exponent is greater than `expo`.
// On return it points at the term the new one went behind, or at the new
// head, which is a valid start for a next term of no greater exponent.
node* insertnode(node* head, std::int64_t coeff, std::int32_t expo, std::ostream& out,
                 termstore* store = nullptr, node** from = nullptr);

// Writes the terms of the list as " c x ^ e + " ... " c x ^ e" and a newline,
// or the line "\n EMPTY POLYNOMAIL " and an empty line for an empty list.
void traverse(const node* head, std::ostream& out);

// Returns the sum of `first` and `second` (only read), merged from the highest
// exponents down and inserted term by term into `result` with `insertnode`,
// which writes a message per term. Terms of equal exponent are paired one by
// one; a zero sum is kept. When one operand is empty the other operand's own
// list is returned, shared and not copied, and nothing is written. Each term
// is placed by a search from where the term before it went, so a sum takes
// time in proportion to its terms. Terms come from `store` when one is given.
// flatten builds its calls of insertnode into it, which saves a call and its
// saved registers per term.
[[gnu::flatten]] node* polyadd(node* first, node* second, node* result, std::ostream& out,
                               termstore* store = nullptr);

// Releases every term of the list at `head`.
void freepoly(node* head);
