#include "menu.hpp"

#include <cstdint>
#include <istream>
#include <ostream>
#include <string_view>

#include "console.hpp"
#include "output.hpp"
#include "polynomial.hpp"
#include "termstore.hpp"

namespace {

constexpr std::string_view menutext =
    "\n Press 1 For Add New Element in Polynomial One "
    "\n Press 2 For View Polynomial One "
    "\n Press 3 For Add New Element in Polynomial Two "
    "\n Press 4 For View Polynomial Two "
    "\n Press 5 For Add These Two Polynomail And Display "
    "\n Press 6 For Exit "
    "\n Enter Your Choice : ";

constexpr std::string_view listheading = "\n ELEMENTS OF POLYNOMAIL \n\n";
constexpr std::string_view sumheading = "\n The Resultant Polymail After Addition \n\n";
constexpr std::string_view invalidline = "\n INVALID INPUT TRY AGAIN \n";
constexpr std::string_view exitline = "\n EXIT FROM PROGRAM \n";

// How an action that reads input ended.
enum class outcome { done, badinput, endofinput };

outcome outcomeof(readstatus status) {
  return status == readstatus::endofinput ? outcome::endofinput : outcome::badinput;
}

// One polynomial the user enters terms into, and where its last term went.
// Terms usually come in the order people write them, highest exponent first
// (or lowest first), so the next term's place is at or just behind the last
// one's: searching from there keeps a long entry linear.
struct entered {
  node* head = nullptr;
  node* last = nullptr;  // the term the last one went behind, or the head it became

  // Inserts a term as insertnode places it from the head and returns the term
  // linked in, or null when none could be.
  const node* insert(std::int64_t coeff, std::int32_t expo, termstore& store, std::ostream& out) {
    // insertnode may start from a term only when it is the head or has a
    // greater exponent than the new term; otherwise the search starts afresh.
    node* start = last != nullptr && (last == head || last->expo > expo) ? last : head;
    node* const oldhead = head;
    node* const startnext = start != nullptr ? start->next : nullptr;
    last = start;
    head = insertnode(head, coeff, expo, out, &store, &last);
    if (head != oldhead) return head;
    if (last != start) return last->next;
    if (start != nullptr && start->next != startnext) return start->next;
    return nullptr;  // no memory: nothing was linked
  }
};

// Asks for a coefficient and an exponent and inserts the term into `poly`.
// Nothing is inserted unless both were read.
outcome enterterm(entered& poly, termstore& store, std::istream& in, std::ostream& out,
                  const node*& placed) {
  writetext(out, "\n Enter New Co-efficient : ");
  const numberread coeff = readnumber(in);
  if (coeff.status != readstatus::number) return outcomeof(coeff.status);
  writetext(out, "\n Enter New Exponent : ");
  const numberread expo = readnumber(in);
  if (expo.status != readstatus::number) return outcomeof(expo.status);
  placed = poly.insert(coeff.value, expo.value, store, out);
  return outcome::done;
}

}  // namespace

menuview programlists;

int menuloop(std::istream& in, std::ostream& out, menuview* record) {
  entered one;
  entered two;
  // A sum with an empty operand is the other operand's own list, so the sum
  // is released only when it was built for itself. That is settled as the
  // sum is made: once a new term heads an operand, comparing heads could no
  // longer tell.
  node* sum = nullptr;
  bool sumisown = false;
  // The terms of each replaced sum, ready for the next insertions.
  termstore store;
  if (record != nullptr) *record = menuview{};

  bool running = true;
  while (running && out) {
    writetext(out, menutext);
    const numberread choice = readnumber(in);
    outcome result = outcome::done;
    const node* placed = nullptr;
    if (choice.status != readstatus::number) {
      result = outcomeof(choice.status);
    } else {
      switch (choice.value) {
        case 1:
          result = enterterm(one, store, in, out, placed);
          break;
        case 2:
          writetext(out, listheading);
          traverse(one.head, out);
          break;
        case 3:
          result = enterterm(two, store, in, out, placed);
          break;
        case 4:
          writetext(out, listheading);
          traverse(two.head, out);
          break;
        case 5:
          writetext(out, sumheading);
          if (sumisown) store.keep(sum);
          sum = polyadd(one.head, two.head, nullptr, out, &store);
          sumisown = sum != one.head && sum != two.head;
          traverse(sum, out);
          break;
        case 6:
          writetext(out, exitline);
          running = false;
          break;
        default:
          writetext(out, invalidline);
          break;
      }
    }
    if (result == outcome::badinput) {
      writetext(out, invalidline);
      skipline(in);
    } else if (result == outcome::endofinput) {
      // The end of the input leaves as choice 6 does.
      writetext(out, exitline);
      running = false;
    }
    if (record != nullptr) *record = menuview{one.head, two.head, sum, placed};
  }

  if (record != nullptr) *record = menuview{};
  freepoly(one.head);
  freepoly(two.head);
  if (sumisown) freepoly(sum);
  out.flush();
  return out ? 0 : 1;
}
