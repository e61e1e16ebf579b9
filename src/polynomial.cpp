#include "polynomial.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <new>
#include <ostream>
#include <string_view>

#include "output.hpp"

namespace {

constexpr char digitpairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the decimal form of `value` at `at` and returns its end; 20
// characters hold any 64-bit value, sign included. The numbers people enter
// are mostly small, and for one or two digits the general conversion costs
// several times what the digits do.
template <typename integer>
char* putnumber(char* at, integer value) {
  if (value <= -100 || value >= 100) return std::to_chars(at, at + 20, value).ptr;
  if (value < 0) {
    *at++ = '-';
    value = -value;
  }
  if (value < 10) {
    *at = static_cast<char>('0' + value);
    return at + 1;
  }
  std::memcpy(at, &digitpairs[2 * value], 2);
  return at + 2;
}

template <std::size_t size>
char* puttext(char* at, const char (&text)[size]) {
  std::memcpy(at, text, size - 1);
  return at + size - 1;
}

}  // namespace

termstore::~termstore() { freepoly(spare_); }

node* termstore::make(std::int64_t coeff, std::int32_t expo) {
  if (spare_ == nullptr) return new (std::nothrow) node{coeff, expo, nullptr};
  node* const term = spare_;
  spare_ = term->next;
  *term = node{coeff, expo, nullptr};
  return term;
}

void termstore::keep(node* head) {
  if (head == nullptr) return;
  node* tail = head;
  while (tail->next != nullptr) tail = tail->next;
  tail->next = spare_;
  spare_ = head;
}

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
  while (at->next != nullptr && at->next->expo > expo) at = at->next;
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
  // Terms are formatted into a block and written a block at a time: listings
  // are a large share of what a scripted session writes.
  constexpr std::size_t longestterm = 1 + 20 + 5 + 11 + 3;  // " c x ^ e + "
  char block[1024];
  char* end = block;
  for (const node* term = head; term != nullptr; term = term->next) {
    if (end + longestterm > std::end(block)) {
      writetext(out, std::string_view(block, static_cast<std::size_t>(end - block)));
      end = block;
    }
    end = puttext(end, " ");
    end = putnumber(end, term->coeff);
    end = puttext(end, " x ^ ");
    end = putnumber(end, term->expo);
    if (term->next != nullptr) {
      end = puttext(end, " + ");
    } else {
      end = puttext(end, "\n");
    }
  }
  writetext(out, std::string_view(block, static_cast<std::size_t>(end - block)));
}

node* polyadd(node* first, node* second, node* result, std::ostream& out, termstore* store) {
  if (first == nullptr) return second;
  if (second == nullptr) return first;
  // The sum's terms come in non-increasing order of exponent, so none of the
  // terms before the place of one insertion can stand behind the next.
  node* from = nullptr;
  const auto add = [&](std::int64_t coeff, std::int32_t expo) {
    result = insertnode(result, coeff, expo, out, store, &from);
  };
  const node* a = first;
  const node* b = second;
  while (a != nullptr && b != nullptr) {
    if (a->expo == b->expo) {
      add(a->coeff + b->coeff, a->expo);
      a = a->next;
      b = b->next;
    } else if (a->expo > b->expo) {
      add(a->coeff, a->expo);
      a = a->next;
    } else {
      add(b->coeff, b->expo);
      b = b->next;
    }
  }
  for (; a != nullptr; a = a->next) add(a->coeff, a->expo);
  for (; b != nullptr; b = b->next) add(b->coeff, b->expo);
  return result;
}

void freepoly(node* head) {
  while (head != nullptr) {
    node* const next = head->next;
    delete head;
    head = next;
  }
}
