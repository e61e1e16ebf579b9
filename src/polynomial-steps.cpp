// polynomial.cpp with the steps of the page's "How it works" reported
// (stepreport.hpp), for the web build and tests/steps_test.cpp only. Each
// report stands on the line it reports, so that it names polynomial.cpp's own
// line; taken out, this is polynomial.cpp line for line (tests/stepscopy.cmake).
// Not formatted: clang-format would move the reports onto lines of their own.
// clang-format off
#include "stepreport.hpp"
#line 1
#include "polynomial.hpp"

#include <new>
#include <ostream>

#include "output.hpp"
#include "termstore.hpp"

node* insertnode(node* head, std::int64_t coeff, std::int32_t expo, std::ostream& out,
                 termstore* store, node** from) {
  // A failed allocation is reported and the program carries on without the term.
  node* const term =
      store != nullptr ? store->make(coeff, expo) : new (std::nothrow) node{coeff, expo, nullptr}; seen(step::allocated, term, {});
  if (term == nullptr) { seen(step::nomemory, {.head = head});
    writetext(out, "\n OVERFLOW \n");
    return head;
  }
  if (head == nullptr || compared(head->expo < expo)) {
    term->next = head; seen(step::linked, term, {.head = head, .term = term});
    if (from != nullptr) *from = term; seen(step::placed, {.term = term, .from = from});
    writetext(out, "\n NODE IS ADDED \n");
    return term;
  }
  // A head of equal exponent keeps its place; behind it the new term goes in
  // front of the earlier terms of its exponent. Every term the search passes
  // has a greater exponent, so it may as well start from any of them.
  node* at = from != nullptr && *from != nullptr ? *from : head; seen(step::moved, {.at = at});
  while (at->next != nullptr && compared(at->next->expo > expo, {.at = at})) {
    at = at->next; seen(step::moved, {.at = at});
  }
  term->next = at->next; seen(step::linked, term, {.at = at, .term = term});
  at->next = term; seen(step::linked, at, {.at = at, .term = term});
  if (from != nullptr) *from = at; seen(step::placed, {.at = at, .from = from});
  writetext(out, "\n NODE is Added \n");
  return head;
}

void traverse(const node* head, std::ostream& out) {
  if (head == nullptr) { seen(step::listed, {.head = head});
    writetext(out, "\n EMPTY POLYNOMAIL \n\n");
    return;
  }
  listingwriter listing(out);
  for (const node* term = head; term != nullptr; term = term->next) { seen(step::moved, {.term = term});
    listing.writeterm(term->coeff, term->expo); seen(step::listed, term, {.term = term});
  }
}

node* polyadd(node* first, node* second, node* result, std::ostream& out, termstore* store) {
  if (compared(first == nullptr)) return second;
  if (compared(second == nullptr)) return first;
  // The sum's terms come in non-increasing order of exponent, so none of the
  // terms before the place of one insertion can stand behind the next.
  node* from = nullptr;
  const node* a = first; seen(step::moved, {.a = a});
  const node* b = second; seen(step::moved, {.b = b});
  while (a != nullptr && b != nullptr) {
    if (compared(a->expo == b->expo, {.a = a, .b = b})) {
      result = insertnode(result, a->coeff + b->coeff, a->expo, out, store, &from); seen(step::added, result, {.result = result, .from = from});
      a = a->next; seen(step::moved, {.a = a});
      b = b->next; seen(step::moved, {.b = b});
    } else if (compared(a->expo > b->expo, {.a = a, .b = b})) {
      result = insertnode(result, a->coeff, a->expo, out, store, &from); seen(step::added, result, {.result = result, .from = from});
      a = a->next; seen(step::moved, {.a = a});
    } else {
      result = insertnode(result, b->coeff, b->expo, out, store, &from); seen(step::added, result, {.result = result, .from = from});
      b = b->next; seen(step::moved, {.b = b});
    }
  }
  // What is left of one operand goes in as it is.
  for (; a != nullptr; a = a->next) { seen(step::moved, {.a = a});
    result = insertnode(result, a->coeff, a->expo, out, store, &from); seen(step::added, result, {.result = result, .from = from});
  }
  for (; b != nullptr; b = b->next) { seen(step::moved, {.b = b});
    result = insertnode(result, b->coeff, b->expo, out, store, &from); seen(step::added, result, {.result = result, .from = from});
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
