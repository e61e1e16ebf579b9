// The numbered menu through which a user builds two polynomials, lists them
// and adds them.
#pragma once

#include <iosfwd>

struct node;

// Where the menu's lists are after an action: the two polynomials, the last
// sum (which may be the very list of one of them) and the term the action
// linked in, or null when it linked none (a sum links many).
struct menuview {
  const node* one = nullptr;
  const node* two = nullptr;
  const node* sum = nullptr;
  const node* placed = nullptr;
};

// The record of the menu the program runs. It lives outside the menu's frame
// because a page looks at it while the menu is suspended in a read.
extern menuview programlists;

// Runs the menu on `in` and `out` until the user chooses 6 or the input ends,
// either of which writes the line "\n EXIT FROM PROGRAM ". An answer that is
// not a number writes "\n INVALID INPUT TRY AGAIN ", abandons the action, and
// discards the rest of its line. `record`, when given, is set to where the
// lists are after every action (a constant-time step) and emptied before they
// are released. Returns the exit status: 0, or 1 when `out` could not be
// written.
int menuloop(std::istream& in, std::ostream& out, menuview* record = nullptr);
