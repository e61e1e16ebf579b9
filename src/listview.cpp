#include "listview.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>

#include "polynomial.hpp"

namespace {

template <typename integer>
void appendnumber(std::string& to, integer value) {
  char digits[24];
  to.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void appendid(std::string& to, const node* term) {
  appendnumber(to, reinterpret_cast<std::uintptr_t>(term));
}

// The terms of one list worth drawing, found in one walk: the first, the
// last, and each marked term with the ones on either side. At most
// 2 + 3 * 2 of them, or the whole list when it is short.
struct lanewalk {
  struct kept {
    std::size_t index;
    const node* term;
  };
  std::array<kept, wholelist + 8> terms{};
  std::size_t count = 0;
  std::size_t length = 0;
  std::size_t markedat[2] = {npos, npos};  // where each marked term was found
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  void keep(std::size_t index, const node* term) {
    for (std::size_t i = 0; i < count; ++i) {
      if (terms[i].index == index) return;
    }
    terms[count++] = {index, term};
  }

  lanewalk(const node* head, const node* first, const node* second) {
    const node* previous = nullptr;
    bool keepnext = false;
    for (const node* term = head; term != nullptr; term = term->next, ++length) {
      const bool marked = term == first || term == second;
      if (term == first) markedat[0] = length;
      if (term == second) markedat[1] = length;
      if (length < static_cast<std::size_t>(wholelist) || marked || keepnext) {
        if (marked && previous != nullptr) keep(length - 1, previous);
        keep(length, term);
      }
      keepnext = marked;
      previous = term;
    }
    if (length > static_cast<std::size_t>(wholelist)) {
      // The short list's head start kept too much: only the first term stays
      // of it, unless a mark wants the others.
      std::size_t kepthere = 0;
      for (std::size_t i = 0; i < count; ++i) {
        const std::size_t index = terms[i].index;
        bool wanted = index == 0;
        for (std::size_t mark : markedat) {
          if (mark != npos && index + 1 >= mark && index <= mark + 1) wanted = true;
        }
        if (wanted) terms[kepthere++] = terms[i];
      }
      count = kepthere;
    }
    if (previous != nullptr) keep(length - 1, previous);
    std::sort(terms.begin(), terms.begin() + static_cast<std::ptrdiff_t>(count),
              [](const kept& a, const kept& b) { return a.index < b.index; });
  }
};

void appendlane(std::string& to, const lanewalk& lane) {
  to += "{\"length\":";
  appendnumber(to, lane.length);
  to += ",\"terms\":[";
  for (std::size_t i = 0; i < lane.count; ++i) {
    if (i != 0) to += ',';
    to += '[';
    appendnumber(to, lane.terms[i].index);
    to += ',';
    appendid(to, lane.terms[i].term);
    to += ",\"";
    appendnumber(to, lane.terms[i].term->coeff);
    to += "\",";
    appendnumber(to, lane.terms[i].term->expo);
    to += ']';
  }
  to += "]}";
}

}  // namespace

std::string listviewjson(const menuview& view) {
  // A sum that starts at a term of an operand is that operand's list from
  // there on: it is drawn there, as the operand's own terms.
  const lanewalk one(view.one, view.placed, view.sum);
  const lanewalk two(view.two, view.placed, view.sum);
  std::string json = "{\"one\":";
  appendlane(json, one);
  json += ",\"two\":";
  appendlane(json, two);
  json += ",\"sum\":";
  const char* owner = nullptr;
  const lanewalk* shared = nullptr;
  if (view.sum != nullptr && one.markedat[1] != lanewalk::npos) {
    owner = "one";
    shared = &one;
  } else if (view.sum != nullptr && two.markedat[1] != lanewalk::npos) {
    owner = "two";
    shared = &two;
  }
  if (shared != nullptr) {
    json += "{\"length\":";
    appendnumber(json, shared->length - shared->markedat[1]);
    json += ",\"shares\":\"";
    json += owner;
    json += "\",\"from\":";
    appendnumber(json, shared->markedat[1]);
    json += ",\"terms\":[]}";
  } else {
    appendlane(json, lanewalk(view.sum, nullptr, nullptr));
  }
  json += ",\"placed\":";
  if (view.placed != nullptr) {
    appendid(json, view.placed);
  } else {
    json += "null";
  }
  json += '}';
  return json;
}
