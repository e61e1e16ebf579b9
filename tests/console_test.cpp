#include "console.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "posixtesting.hpp"

namespace {

using enum readstatus;

// Stands for the program's output: counts its flushes, and on the first one
// answers through the pipe as a person answers a prompt, then hangs up.
class answeringbuf : public std::stringbuf {
 public:
  explicit answeringbuf(pipeends& to, std::string answer) : to_(to), answer_(std::move(answer)) {}
  int flushes = 0;

 protected:
  int sync() override {
    if (++flushes == 1) {
      to_.put(answer_);
      to_.closewriter();
    }
    return 0;
  }

 private:
  pipeends& to_;
  std::string answer_;
};

TEST(InputBuffer, FlushesTiedOutputOnlyBeforeAWait) {
  pipeends channel;
  channel.put("1 22\n333");
  answeringbuf answering(channel, " 4\n");
  std::ostream pending(&answering);
  inputbuffer buffer(channel.reader());
  buffer.tie(&pending);
  std::istream in(&buffer);
  EXPECT_EQ(readnumber(in).value, 1);
  EXPECT_EQ(readnumber(in).value, 22);
  EXPECT_EQ(answering.flushes, 0);  // the input was there: no reason to write
  // After the last digit the pipe is empty and a read would wait, so the
  // output goes first; without that flush no answer would ever come.
  EXPECT_EQ(readnumber(in).value, 333);
  EXPECT_EQ(answering.flushes, 1);
  EXPECT_EQ(readnumber(in).value, 4);
  EXPECT_EQ(readnumber(in).status, endofinput);
  EXPECT_EQ(answering.flushes, 1);  // the hung-up pipe answers at once
  EXPECT_EQ(buffer.error(), 0);
}

// Writes `pieces` into the pipe from another thread, each once the calling
// thread is asleep waiting for it, then hangs up. SIGALRM is blocked in that
// thread, so that it reaches only the reading one.
std::thread answerlater(pipeends& channel, std::vector<std::string> pieces) {
  const std::string reader = "/proc/self/task/" + std::to_string(gettid());
  sigset_t alarm;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &alarm, &previous);
  std::thread writer([&channel, pieces, reader] {
    for (const std::string& piece : pieces) {
      if (!waitasleep(reader)) ADD_FAILURE() << "the reading thread never slept waiting for input";
      channel.put(piece);
    }
    channel.closewriter();
  });
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return writer;
}

std::string readall(inputbuffer& buffer) {
  return {std::istreambuf_iterator<char>(&buffer), std::istreambuf_iterator<char>()};
}

TEST(InputBuffer, WaitsOnNonBlockingDescriptor) {
  pipeends channel;
  ASSERT_EQ(fcntl(channel.reader(), F_SETFL, O_NONBLOCK), 0);
  std::thread writer = answerlater(channel, {"1 5", " 3\n", "2\n", std::string(100000, '7')});
  inputbuffer buffer(channel.reader(), 4096);
  const std::string read = readall(buffer);
  writer.join();
  EXPECT_EQ(read, "1 5 3\n2\n" + std::string(100000, '7'));
  EXPECT_EQ(buffer.error(), 0);
}

// Lock-free, so that the handler may count and the writer watch the count.
std::atomic<int> alarms = 0;

TEST(InputBuffer, RetriesReadsInterruptedBySignals) {
  // A handler without SA_RESTART makes a waiting read fail with EINTR.
  struct sigaction counting {};
  counting.sa_handler = [](int) { ++alarms; };
  ASSERT_EQ(sigaction(SIGALRM, &counting, nullptr), 0);
  alarms = 0;

  // The alarms reach only the reading thread, started last; this one writes
  // with SIGALRM blocked. qemu-i386 keeps every thread's TLS entry in one
  // table, and a thread back from a signal handler takes the entry of the
  // thread started last: only that thread may take signals there.
  sigset_t alarm;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  sigset_t previous;
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &alarm, &previous), 0);
  pipeends channel;
  std::string read;
  int error = -1;
  {
    std::thread reader([&] {
      pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr);
      inputbuffer buffer(channel.reader());
      read = readall(buffer);
      error = buffer.error();
    });
    // However this block is left, the alarms stop, the reader meets the end
    // of its input, and then it is joined (libc++ 14 has no std::jthread).
    struct joining {
      std::thread& thread;
      ~joining() { thread.join(); }
    } join{reader};
    struct ending {
      pipeends& channel;
      ~ending() {
        const itimerval stop{};
        setitimer(ITIMER_REAL, &stop, nullptr);
        channel.closewriter();
      }
    } end{channel};
    const itimerval often{{0, 2000}, {0, 2000}};
    ASSERT_EQ(setitimer(ITIMER_REAL, &often, nullptr), 0);
    // Each piece goes once the waiting read has been interrupted a few times:
    // on a loaded machine that can take far longer than a few alarm periods.
    for (const char* piece : {"12", " 34\n", "56\n"}) {
      const int before = alarms;
      const auto giveup = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (alarms < before + 5 && std::chrono::steady_clock::now() < giveup) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      channel.put(piece);
    }
  }
  // An alarm raised before the timer stopped may still be pending (valgrind
  // delivers signals late): it is taken here, not by a handler in this thread.
  const timespec now{};
  while (sigtimedwait(&alarm, nullptr, &now) == SIGALRM) {
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);

  EXPECT_GT(alarms, 10);  // the reads were interrupted, again and again
  EXPECT_EQ(read, "12 34\n56\n");
  EXPECT_EQ(error, 0);
}

TEST(InputBuffer, ReadErrorEndsInputAndIsKept) {
  const int directory = open("/", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  inputbuffer buffer(directory);
  std::istream in(&buffer);
  EXPECT_EQ(readnumber(in).status, endofinput);
  EXPECT_EQ(buffer.error(), EISDIR);
  close(directory);
}

TEST(InputBuffer, EndedInputIsNotReadAgain) {
  // A terminal can give more after Ctrl-D; a file that grows stands for it.
  char path[] = "/tmp/polyadd-input-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "5", 1), 1);
  const int reading = open(path, O_RDONLY | O_CLOEXEC);
  inputbuffer buffer(reading);
  std::istream in(&buffer);
  EXPECT_EQ(readnumber(in).value, 5);
  ASSERT_EQ(write(fd, " 6", 2), 2);
  EXPECT_EQ(readnumber(in).status, endofinput);
  close(reading);
  close(fd);
  unlink(path);
}

}  // namespace
