// What a page draws of the menu's lists, as JSON: of each list only its ends,
// the term just placed with its neighbours and the term a shared sum starts
// at with its neighbours, with each term's place in its list, so that the
// view stays small however long the lists grow. Building it walks the lists
// once. These are the terms the page's one rule for drawing a list keeps
// (web/condensed.js), with the term placed and the start of a shared sum as
// its marks: the two change together.
#pragma once

#include <string>

#include "menu.hpp"

// {"one":LANE,"two":LANE,"sum":LANE,"placed":ID}, where LANE is
// {"length":N,"terms":[[INDEX,ID,"COEFF",EXPO],...]} in list order, and for a
// sum that is the tail of an operand's own list
// {"length":N,"shares":"one"|"two","from":INDEX,"terms":[]}. ID is the term's
// address, so the same term has the same ID in every list, and null for
// "placed" when no term was placed. A list of up to `wholelist` terms is given
// whole; the gaps between the indexes given are the terms left out. The
// coefficient is a string because a 64-bit value may not fit a JavaScript
// number exactly.
std::string listviewjson(const menuview& view);

// As many terms as web/condensed.js draws whole.
inline constexpr int wholelist = 7;
