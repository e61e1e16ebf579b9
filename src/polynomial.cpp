#include "polynomial.hpp"

#include <new>
#include <ostream>

#include "output.hpp"
#include "termstore.hpp"

node* insertnode(node* head, std::int64_t coeff, std::int32_t expo, std::ostream& out,
                 termstore* store, node** from) {
  // A failed allocation is reported and the program carries on without the term.
  node* const term =
      store != nullptr ? store->make(coeff, expo) : new (std::nothrow) node{coeff, expo, nullptr};
  if (term == nullptr) {
    writetext(out, "\n OVERFLOW \n");
    return head;
  }
  if (head == nullptr || head->expo < expo) {
    term->next = head;
    if (from != nullptr) *from = term;
    writetext(out, "\n NODE IS ADDED \n");
    return term;
  }
  // A head of equal exponent keeps its place; behind it the new term goes in
  // front of the earlier terms of its exponent. Every term the search passes
  // has a greater exponent, so it may as well start from any of them.
  node* at = from != nullptr && *from != nullptr ? *from : head;
  while (at->next != nullptr && at->next->expo > expo) {
    at = at->next;
  }
  term->next = at->next;
  at->next = term;
  if (from != nullptr) *from = at;
  writetext(out, "\n NODE is Added \n");
  return head;
}

void traverse(const node* head, std::ostream& out) {
  if (head == nullptr) {
    writetext(out, "\n EMPTY POLYNOMAIL \n\n");
    return;
  }
  listingwriter listing(out);
  for (const node* term = head; term != nullptr; term = term->next) {
    listing.writeterm(term->coeff, term->expo);
  }
}

node* polyadd(node* first, node* second, node* result, std::ostream& out, termstore* store) {
  if (first == nullptr) return second;
  if (second == nullptr) return first;
  // The sum's terms come in non-increasing order of exponent, so none of the
  // terms before the place of one insertion can stand behind the next.
  node* from = nullptr;
  const node* a = first;
  const node* b = second;
  while (a != nullptr && b != nullptr) {
    if (a->expo == b->expo) {
      result = insertnode(result, a->coeff + b->coeff, a->expo, out, store, &from);
      a = a->next;
      b = b->next;
    } else if (a->expo > b->expo) {
      result = insertnode(result, a->coeff, a->expo, out, store, &from);
      a = a->next;
    } else {
      result = insertnode(result, b->coeff, b->expo, out, store, &from);
      b = b->next;
    }
  }
  // What is left of one operand goes in as it is.
  for (; a != nullptr; a = a->next) {
    result = insertnode(result, a->coeff, a->expo, out, store, &from);
  }
  for (; b != nullptr; b = b->next) {
    result = insertnode(result, b->coeff, b->expo, out, store, &from);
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
