/*
 * Starts the built program with chosen descriptors as its standard streams, waits for it, and
 * captures its output through temporary files. It also provides an owner for pipe ends and a check
 * that reads a task's state from /proc. runprogram ties these together: it makes scratchfiles for
 * input, output and errors, opens them close-on-exec, and passes them through a launch to
 * startprogram. It then closes its own copies, waits with waitforprogram, and reads the files
 * back. Only the descriptors that startprogram copies onto 0, 1 and 2 survive into the program.
 */
#include "posixtesting.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

// The environment that posix_spawn hands on to the program.
extern char** environ;

// mkstemp fills in the template and opens the file. The loop goes on because write may take only
// part of the bytes, and any failure throws.
scratchfile::scratchfile(std::string_view contents) {
  char path[] = "/tmp/polyadd-test-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  path_ = path;
  for (std::size_t done = 0; done < contents.size();) {
    const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
    if (n <= 0) throw std::runtime_error("writing a temporary file failed");
    done += static_cast<std::size_t>(n);
  }
  close(fd);
}

scratchfile::~scratchfile() { unlink(path_.c_str()); }

std::string scratchfile::contents() const {
  std::ifstream file(path_, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

pipeends::pipeends() {
  if (pipe2(ends_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

pipeends::~pipeends() {
  closereader();
  closewriter();
}

// Setting the end to -1 makes a second close, or the destructor, do nothing.
void pipeends::closereader() {
  if (ends_[0] >= 0) close(ends_[0]);
  ends_[0] = -1;
}

void pipeends::closewriter() {
  if (ends_[1] >= 0) close(ends_[1]);
  ends_[1] = -1;
}

// The loop goes on until the whole text is written, since a pipe may take only part of it at a
// time.
void pipeends::put(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(ends_[1], text.data(), text.size());
    if (n <= 0) throw std::runtime_error("writing into a pipe failed");
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

pid_t startprogram(const launch& how) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Each stream is first parked far above the three, so that no dup2 can
  // clobber a descriptor that a later one still needs.
  constexpr int parked = 200;
  const int streams[3] = {how.input, how.output, how.errors};
  for (int fd = 0; fd < 3; ++fd) {
    if (streams[fd] >= 0) posix_spawn_file_actions_adddup2(&actions, streams[fd], parked + fd);
  }
  // A stream given as -1 is closed in the program, so the program starts without it.
  for (int fd = 0; fd < 3; ++fd) {
    if (streams[fd] >= 0) {
      posix_spawn_file_actions_adddup2(&actions, parked + fd, fd);
      posix_spawn_file_actions_addclose(&actions, parked + fd);
    } else {
      posix_spawn_file_actions_addclose(&actions, fd);
    }
  }
  // SIGPIPE is ignored in the program only if it is ignored when it starts.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  // POSIX_SPAWN_SETSIGDEF resets only the listed signals to their default action. SIGPIPE is
  // listed unless it is meant to stay ignored.
  if (!how.ignoresigpipe) sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  // An ignored signal stays ignored across exec, so the parent's own disposition is set for the
  // spawn and restored right after it.
  const auto previous = std::signal(SIGPIPE, how.ignoresigpipe ? SIG_IGN : SIG_DFL);

  // Any words from launcher() come before the program's path, and posix_spawn runs argv[0], the
  // first word.
  std::vector<std::string> words = launcher();
  words.emplace_back(POLYADD_BINARY);
  words.insert(words.end(), how.arguments.begin(), how.arguments.end());
  std::vector<char*> argv;
  // These pointers stay valid because words does not change again before the spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  std::signal(SIGPIPE, previous);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " POLYADD_BINARY);
  return pid;
}

// The wait is retried when a signal interrupts it; any other failure gives -1.
int waitforprogram(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // For example, a program ended by SIGPIPE (13 on Linux) gives 141.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

programrun runprogram(std::string_view input, const char* output,
                      const std::vector<std::string>& arguments) {
  const scratchfile in(input);
  const scratchfile out;
  const scratchfile errors;
  launch how{arguments};
  how.input = open(in.path().c_str(), O_RDONLY | O_CLOEXEC);
  // A file named by the caller is opened without O_CREAT, so it must already exist, as /dev/full
  // does.
  how.output = open(output ? output : out.path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  how.errors = open(errors.path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  const pid_t pid = startprogram(how);
  // The parent closes its copies, so the program alone holds its streams.
  for (int fd : {how.input, how.output, how.errors}) close(fd);
  programrun run;
  run.status = waitforprogram(pid);
  if (!output) run.output = out.contents();
  run.errors = errors.contents();
  return run;
}

// Checks once every millisecond until the deadline. The do-while makes at least one check even
// with a zero deadline. A stat file that cannot be read means the task is gone, and gives false.
bool waitasleep(const std::string& task, std::chrono::milliseconds deadline) {
  const auto giveup = std::chrono::steady_clock::now() + deadline;
  do {
    // The state follows the name in parentheses, which may hold anything.
    std::ifstream stat(task + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t end = line.rfind(')');
    // 'S' is the state of a task sleeping in a wait that can be interrupted, as a blocked read,
    // write or poll is.
    if (end != std::string::npos && line.compare(end, 3, ") S") == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (std::chrono::steady_clock::now() < giveup);
  return false;
}
