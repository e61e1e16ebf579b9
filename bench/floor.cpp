// The least any program could do with a session: read its input to the end
// and write as many bytes as the session's output holds, from one buffer that
// stays in the cache, a block at a time. No formatting, no copy from a file.
// Usage: floor OUTPUT_BYTES < session
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

char block[1 << 16];

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: floor OUTPUT_BYTES < session\n", stderr);
    return 2;
  }
  long long left = std::atoll(argv[1]);
  while (read(0, block, sizeof block) > 0) {
  }
  while (left > 0) {
    const size_t size = left < static_cast<long long>(sizeof block) ? left : sizeof block;
    const ssize_t written = write(1, block, size);
    if (written <= 0) return 1;
    left -= written;
  }
  return 0;
}
