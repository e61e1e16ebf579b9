#include "polynomial.hpp"

#include <new>
#include <ostream>

#include "output.hpp"
#include "stepreport.hpp"
#include "termstore.hpp"

// made(), compared() and the seen() notes tell the web page each step of the
// functions below, for a learner to follow; anywhere else they compile to
// nothing (stepreport.hpp).

node* insertnode(node* head, std::int64_t coeff, std::int32_t expo, std::ostream& out,
                 termstore* store, node** from) {
  // A failed allocation is reported and the program carries on without the term.
  node* const term = made(store != nullptr ? store->make(coeff, expo)
                                           : new (std::nothrow) node{coeff, expo, nullptr});
  if (term == nullptr) {
    seen(step::nomemory, {.head = head});
    writetext(out, "\n OVERFLOW \n");
    return head;
  }
  if (head == nullptr || compared(head->expo < expo)) {
    term->next = head;
    seen(step::linked, term, {.head = head, .term = term});
    if (from != nullptr) *from = term;
    seen(step::placed, {.term = term, .from = from});
    writetext(out, "\n NODE IS ADDED \n");
    return term;
  }
  // A head of equal exponent keeps its place; behind it the new term goes in
  // front of the earlier terms of its exponent. Every term the search passes
  // has a greater exponent, so it may as well start from any of them.
  node* at = from != nullptr && *from != nullptr ? *from : head;
  seen(step::moved, {.at = at});
  while (at->next != nullptr && compared(at->next->expo > expo, {.at = at})) {
    at = at->next;
    seen(step::moved, {.at = at});
  }
  term->next = at->next;
  seen(step::linked, term, {.at = at, .term = term});
  at->next = term;
  seen(step::linked, at, {.at = at, .term = term});
  if (from != nullptr) *from = at;
  seen(step::placed, {.at = at, .from = from});
  writetext(out, "\n NODE is Added \n");
  return head;
}

void traverse(const node* head, std::ostream& out) {
  if (head == nullptr) {
    seen(step::listed, {.head = head});
    writetext(out, "\n EMPTY POLYNOMAIL \n\n");
    return;
  }
  listingwriter listing(out);
  for (const node* term = head; term != nullptr; term = term->next) {
    seen(step::moved, {.term = term});
    listing.writeterm(term->coeff, term->expo);
    seen(step::listed, term, {.term = term});
  }
}

// A sum is one insertnode per term: flatten asks the compiler to build those
// calls into polyadd, which saves a call and its saved registers per term.
[[gnu::flatten]] node* polyadd(node* first, node* second, node* result, std::ostream& out,
                               termstore* store) {
  if (compared(first == nullptr)) return second;
  if (compared(second == nullptr)) return first;
  // The sum's terms come in non-increasing order of exponent, so none of the
  // terms before the place of one insertion can stand behind the next.
  node* from = nullptr;
  const auto add = [&](std::int64_t coeff, std::int32_t expo) {
    result = insertnode(result, coeff, expo, out, store, &from);
    seen(step::added, result, {.result = result, .from = from});
  };
  const node* a = first;
  seen(step::moved, {.a = a});
  const node* b = second;
  seen(step::moved, {.b = b});
  while (a != nullptr && b != nullptr) {
    if (compared(a->expo == b->expo, {.a = a, .b = b})) {
      add(a->coeff + b->coeff, a->expo);
      a = a->next;
      seen(step::moved, {.a = a});
      b = b->next;
      seen(step::moved, {.b = b});
    } else if (compared(a->expo > b->expo, {.a = a, .b = b})) {
      add(a->coeff, a->expo);
      a = a->next;
      seen(step::moved, {.a = a});
    } else {
      add(b->coeff, b->expo);
      b = b->next;
      seen(step::moved, {.b = b});
    }
  }
  // What is left of one operand goes in as it is.
  for (; a != nullptr; a = a->next) {
    seen(step::moved, {.a = a});
    add(a->coeff, a->expo);
  }
  for (; b != nullptr; b = b->next) {
    seen(step::moved, {.b = b});
    add(b->coeff, b->expo);
  }
  return result;
}

void freepoly(node* head) {
  while (head != nullptr) {
    node* const next = head->next;
    delete head;
    head = next;
  }
}
