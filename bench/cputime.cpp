// Runs a command with this process's standard streams and prints, on
// standard error, the CPU time it used and the time it took, in microseconds:
// "cpu WALL". Only the command's own process is counted, not the other end
// of the pipe it writes into.
// Usage: cputime COMMAND [ARGUMENT ...]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: cputime COMMAND [ARGUMENT ...]\n", stderr);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  int status = 0;
  rusage used{};
  if (wait4(pid, &status, 0, &used) < 0) return 2;
  const auto wall = std::chrono::steady_clock::now() - start;
  const auto micros = [](const timeval& t) { return t.tv_sec * 1000000L + t.tv_usec; };
  std::fprintf(
      stderr, "%ld %ld\n", micros(used.ru_utime) + micros(used.ru_stime),
      static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(wall).count()));
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
