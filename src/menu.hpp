// The numbered menu through which a user builds two polynomials, lists them
// and adds them.
#pragma once

#include <iosfwd>

#include "system.hpp"

struct node;

// What the menu shows an onlooker after every action: the two polynomials,
// the last sum (which may be the very list of one of them) and the term the
// action linked in, or null when it linked none (a sum links many).
struct menuview {
  const node* one;
  const node* two;
  const node* sum;
  const node* placed;
};

// Runs the menu on `in` and `out` until the user chooses 6 or the input ends,
// either of which writes the line "\n EXIT FROM PROGRAM ". An answer that is
// not a number writes "\n INVALID INPUT TRY AGAIN ", abandons the action, and
// discards the rest of its line. `watch`, when given, is shown the lists after
// every action. Returns the exit status: 0, or 1 when `out` could not be
// written.
int menuloop(std::istream& in, std::ostream& out, sys::listwatcher watch = nullptr);
