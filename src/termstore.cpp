#include "termstore.hpp"

#include <cstddef>
#include <new>

#include "output.hpp"  // POLYADD_RARELY

// AddressSanitizer's poisoning, where the compiler has it; its macros do
// nothing in a build without AddressSanitizer.
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

// valgrind's client requests, where its headers are installed. They do
// nothing outside valgrind, and are made only when the program runs under it.
#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#else
#define RUNNING_ON_VALGRIND 0
#define VALGRIND_CREATE_MEMPOOL_EXT(pool, redzone, zeroed, flags) ((void)0)
#define VALGRIND_MEMPOOL_EXISTS(pool) 0
#define VALGRIND_DESTROY_MEMPOOL(pool) ((void)0)
#define VALGRIND_MEMPOOL_ALLOC(pool, addr, size) ((void)0)
#define VALGRIND_MEMPOOL_FREE(pool, addr) ((void)0)
#define VALGRIND_MAKE_MEM_NOACCESS(addr, size) ((void)0)
#define VALGRIND_MAKE_MEM_DEFINED(addr, size) ((void)0)
#endif

termstore::~termstore() { freepoly(spare_); }

void termstore::keep(node* head) {
  if (head == nullptr) return;
  // A sum is never shorter than the one it replaces, so the store has
  // usually given out every term it kept by then: the list becomes the store
  // as it is, with no walk to its end.
  if (spare_ != nullptr) {
    node* tail = head;
    while (tail->next != nullptr) tail = tail->next;
    tail->next = spare_;
  }
  spare_ = head;
}

namespace {

// A term not in use: its bytes hold the link to the next one.
struct freeterm {
  freeterm* next;
};
static_assert(sizeof(freeterm) <= sizeof(node) && alignof(freeterm) <= alignof(node));

// A block begins with the link to the block asked for before it; its terms
// follow, each where a node may stand. ::operator new aligns a block for
// any type, a node's alignment included.
struct block {
  block* next;
};
constexpr std::size_t termsat = (sizeof(block) + alignof(node) - 1) / alignof(node) * alignof(node);
constexpr std::size_t perblock = (termblocks::blockbytes - termsat) / sizeof(node);
static_assert(perblock > 0);

std::byte* termsof(block* from) { return reinterpret_cast<std::byte*>(from) + termsat; }

// The one set of blocks (the program runs one thread). Terms are made from
// `freed` first, then from the newest block's terms never made yet, from
// `fresh` to `freshend`, and only then is a block asked for.
freeterm* freed = nullptr;
std::byte* fresh = nullptr;
std::byte* freshend = nullptr;
block* held = nullptr;
std::size_t heldcount = 0;
std::size_t inuse = 0;

// Under a valgrind tool that keeps memory pools (memcheck), or for a test's
// gate, every term made and deleted takes the checked path below, which
// keeps its free terms on a list of its own: `freed` and `fresh` stay empty,
// so the common path costs nothing for it. Which path is settled when the
// blocks start from none. Other tools (callgrind) see the common path.
bool checked = false;
bool watched = false;  // valgrind keeps the pool
freeterm* checkedfree = nullptr;
bool (*gate)() = nullptr;
// valgrind knows the pool by an address: this one.
[[maybe_unused]] const char pool = 0;

// Asks for a block and makes its terms the ones to make next, each
// inaccessible until made; false when the system has no memory for it.
bool addblock() {
  void* const memory = ::operator new(termblocks::blockbytes, std::nothrow);
  if (memory == nullptr) return false;
  block* const added = ::new (memory) block{held};
  held = added;
  ++heldcount;
  std::byte* const terms = termsof(added);
  if (checked) {
    for (std::size_t i = perblock; i-- > 0;) {
      checkedfree = ::new (terms + i * sizeof(node)) freeterm{checkedfree};
    }
    VALGRIND_MAKE_MEM_NOACCESS(terms, perblock * sizeof(node));
  } else {
    fresh = terms;
    freshend = terms + perblock * sizeof(node);
  }
  ASAN_POISON_MEMORY_REGION(terms, perblock * sizeof(node));
  return true;
}

// Hands every block back to the system, once no term is in use.
POLYADD_RARELY void releaseblocks() {
  if (watched) VALGRIND_DESTROY_MEMPOOL(&pool);
  watched = false;
  while (held != nullptr) {
    block* const next = held->next;
    ASAN_UNPOISON_MEMORY_REGION(termsof(held), perblock * sizeof(node));
    held->~block();
    ::operator delete(held);
    held = next;
  }
  heldcount = 0;
  freed = checkedfree = nullptr;
  fresh = freshend = nullptr;
}

POLYADD_RARELY void* takechecked(bool gated) {
  if (gated && gate != nullptr && !gate()) return nullptr;
  if (checkedfree == nullptr && !addblock()) return nullptr;
  freeterm* const term = checkedfree;
  ASAN_UNPOISON_MEMORY_REGION(term, sizeof(node));
  VALGRIND_MAKE_MEM_DEFINED(term, sizeof(freeterm));
  checkedfree = term->next;
  term->~freeterm();
  VALGRIND_MEMPOOL_ALLOC(&pool, term, sizeof(node));
  ++inuse;
  return term;
}

// A term when neither `freed` nor `fresh` has one.
POLYADD_RARELY void* takeslow(bool gated) {
  if (held == nullptr) {
    // The pool's blocks come from ::operator new, which valgrind watches
    // too: its terms are chunks of a metapool, as valgrind names that. A
    // tool that keeps no pools knows none, and the common path is taken.
    if (!watched && RUNNING_ON_VALGRIND) {
      VALGRIND_CREATE_MEMPOOL_EXT(&pool, 0, 0, VALGRIND_MEMPOOL_METAPOOL);
      watched = VALGRIND_MEMPOOL_EXISTS(&pool);
    }
    checked = gate != nullptr || watched;
  }
  if (checked) return takechecked(gated);
  if (!addblock()) return nullptr;
  void* const term = fresh;
  ASAN_UNPOISON_MEMORY_REGION(term, sizeof(node));
  fresh += sizeof(node);
  ++inuse;
  return term;
}

// The storage for a node, or null; `gated` when a test's gate may refuse it.
inline void* take(bool gated) {
  if (freeterm* const term = freed; term != nullptr) {
    ASAN_UNPOISON_MEMORY_REGION(term, sizeof(node));
    freed = term->next;
    term->~freeterm();
    ++inuse;
    return term;
  }
  if (fresh != freshend) {
    void* const term = fresh;
    ASAN_UNPOISON_MEMORY_REGION(term, sizeof(node));
    fresh += sizeof(node);
    ++inuse;
    return term;
  }
  return takeslow(gated);
}

POLYADD_RARELY void givechecked(void* term) {
  checkedfree = ::new (term) freeterm{checkedfree};
  VALGRIND_MEMPOOL_FREE(&pool, term);
  ASAN_POISON_MEMORY_REGION(term, sizeof(node));
  if (--inuse == 0) releaseblocks();
}

}  // namespace

void* node::operator new(std::size_t) {
  void* const term = take(false);
  if (term == nullptr) throw std::bad_alloc();
  return term;
}

void* node::operator new(std::size_t, const std::nothrow_t&) noexcept { return take(true); }

void node::operator delete(void* term) noexcept {
  if (term == nullptr) return;
  if (checked) return givechecked(term);
  freed = ::new (term) freeterm{freed};
  ASAN_POISON_MEMORY_REGION(term, sizeof(node));
  if (--inuse == 0) releaseblocks();
}

namespace termblocks {

std::size_t termsperblock() { return perblock; }
std::size_t terms() { return inuse; }
std::size_t blocks() { return heldcount; }
void setgate(bool (*allow)()) { gate = allow; }

}  // namespace termblocks
