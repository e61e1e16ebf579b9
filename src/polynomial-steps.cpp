// polynomial.cpp with the steps of the page's "How it works" reported
// (stepreport.hpp), for the web build and tests/steps_test.cpp only. Each
// report stands on the line it reports, so that it names polynomial.cpp's own
// line; taken out, this is polynomial.cpp line for line (tests/stepscopy.cmake).
// A report that must come before its statement (a call, which a report after
// it would follow) stands in front of it, with the statement one space on.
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
                 termstore* store, node** from) { seen(step::called, {.head = head, .from = from, .coeff = coeff, .expo = expo}, __LINE__ - 1);
  // A failed allocation is reported and the program carries on without the term.
  node* const term =
      store != nullptr ? store->make(coeff, expo) : new (std::nothrow) node{coeff, expo, nullptr}; seen(step::allocated, term, {.term = term});
  if (compared(term == nullptr, {.term = term})) {
    writetext(out, "\n OVERFLOW \n"); seen(step::nomemory, {.head = head});
    return returned(head, {.head = head});
  }
  if (compared(head == nullptr, {.head = head, .part = 1}) || compared(head->expo < expo, {.head = head, .part = 2})) {
    term->next = head; seen(step::linked, term, {.head = head, .term = term});
    if (compared(from != nullptr, {.from = from})) *from = term; seen(step::placed, {.term = term, .from = from});
    writetext(out, "\n NODE IS ADDED \n");
    return returned(term, {.term = term});
  }
  // A head of equal exponent keeps its place; behind it the new term goes in
  // front of the earlier terms of its exponent. Every term the search passes
  // has a greater exponent, so it may as well start from any of them.
  node* at = from != nullptr && *from != nullptr ? *from : head; seen(step::moved, {.at = at});
  while (compared(at->next != nullptr, {.at = at, .part = 1}) && compared(at->next->expo > expo, {.at = at, .part = 2})) {
    at = at->next; seen(step::moved, {.at = at});
  }
  term->next = at->next; seen(step::linked, term, {.at = at, .term = term});
  at->next = term; seen(step::linked, at, {.at = at, .term = term});
  if (compared(from != nullptr, {.from = from})) *from = at; seen(step::placed, {.at = at, .from = from});
  writetext(out, "\n NODE is Added \n");
  return returned(head, {.head = head});
}

void traverse(const node* head, std::ostream& out) { seen(step::called, {.head = head});
  if (compared(head == nullptr, {.head = head})) {
    writetext(out, "\n EMPTY POLYNOMAIL \n\n"); seen(step::listed, {.head = head});
    return;
  }
  listingwriter listing(out);
  for (const node* term = moved(head, {.term = head}); compared(term != nullptr, {.term = term}); term = moved(term->next, {.term = term->next})) {
    listing.writeterm(term->coeff, term->expo); seen(step::listed, term, {.term = term});
  }
}

node* polyadd(node* first, node* second, node* result, std::ostream& out, termstore* store) { seen(step::called, {.first = first, .second = second, .result = result});
  if (compared(first == nullptr, {.first = first})) return returned(second, {.second = second});
  if (compared(second == nullptr, {.second = second})) return returned(first, {.first = first});
  // The sum's terms come in non-increasing order of exponent, so none of the
  // terms before the place of one insertion can stand behind the next.
  node* from = nullptr; seen(step::moved, {.from = from});
  const node* a = first; seen(step::moved, {.a = a});
  const node* b = second; seen(step::moved, {.b = b});
  while (compared(a != nullptr, {.a = a, .part = 1}) && compared(b != nullptr, {.b = b, .part = 2})) {
    if (compared(a->expo == b->expo, {.a = a, .b = b})) {
      seen(step::calling, {.result = result, .a = a, .b = b, .coeff = a->coeff + b->coeff, .expo = a->expo}); result = insertnode(result, a->coeff + b->coeff, a->expo, out, store, &from); seen(step::added, result, {.result = result, .from = from});
      a = a->next; seen(step::moved, {.a = a});
      b = b->next; seen(step::moved, {.b = b});
    } else if (compared(a->expo > b->expo, {.a = a, .b = b})) {
      seen(step::calling, {.result = result, .a = a, .coeff = a->coeff, .expo = a->expo}); result = insertnode(result, a->coeff, a->expo, out, store, &from); seen(step::added, result, {.result = result, .from = from});
      a = a->next; seen(step::moved, {.a = a});
    } else {
      seen(step::calling, {.result = result, .b = b, .coeff = b->coeff, .expo = b->expo}); result = insertnode(result, b->coeff, b->expo, out, store, &from); seen(step::added, result, {.result = result, .from = from});
      b = b->next; seen(step::moved, {.b = b});
    }
  }
  // What is left of one operand goes in as it is.
  for (; compared(a != nullptr, {.a = a}); a = moved(a->next, {.a = a->next})) {
    seen(step::calling, {.result = result, .a = a, .coeff = a->coeff, .expo = a->expo}); result = insertnode(result, a->coeff, a->expo, out, store, &from); seen(step::added, result, {.result = result, .from = from});
  }
  for (; compared(b != nullptr, {.b = b}); b = moved(b->next, {.b = b->next})) {
    seen(step::calling, {.result = result, .b = b, .coeff = b->coeff, .expo = b->expo}); result = insertnode(result, b->coeff, b->expo, out, store, &from); seen(step::added, result, {.result = result, .from = from});
  }
  return returned(result, {.result = result});
}

void freepoly(node* head) {
  while (head != nullptr) {
    node* const next = head->next;
    delete head;
    head = next;
  }
}
