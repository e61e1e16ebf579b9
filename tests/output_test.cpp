#include "output.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>

namespace {

TEST(OutputBuffer, PassesEveryByteThroughWhateverTheWriteSizes) {
  char path[] = "/tmp/polyadd-output-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  std::string expected;
  {
    outputbuffer buffer(fd, 16);
    std::ostream out(&buffer);
    // Pieces smaller than, equal to, straddling and larger than a block.
    for (std::size_t size : {1, 5, 16, 15, 17, 3, 40, 16, 2, 100}) {
      const std::string piece(size, static_cast<char>('a' + size % 26));
      writetext(out, piece);
      expected += piece;
    }
    out.put('!');
    expected += '!';
    out.flush();
    EXPECT_TRUE(out.good());
  }
  close(fd);
  std::ifstream written(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), expected);
  std::remove(path);
}

TEST(OutputBuffer, FailedWriteMarksStreamBad) {
  const int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  outputbuffer buffer(fd, 16);
  std::ostream out(&buffer);
  writetext(out, "short");
  EXPECT_TRUE(out.good());  // still gathered, not yet written
  out.flush();
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(buffer.error(), ENOSPC);
  std::ostream again(&buffer);
  writetext(again, std::string(100, 'x'));
  EXPECT_TRUE(again.bad());
  close(fd);
}

TEST(OutputBuffer, WaitsForSlowReaderOfNonBlockingPipe) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
  std::string expected;
  for (int i = 0; expected.size() < (1 << 20); ++i) expected += std::to_string(i) + ' ';
  std::string arrived;
  std::thread reader([&] {
    // Late and in small pieces, so the pipe fills and writes would block.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    char piece[1000];
    for (ssize_t n; (n = read(ends[0], piece, sizeof piece)) > 0;) arrived.append(piece, n);
  });
  {
    outputbuffer buffer(ends[1]);
    std::ostream out(&buffer);
    writetext(out, expected);
    out.flush();
    EXPECT_TRUE(out.good());
    EXPECT_EQ(buffer.error(), 0);
  }
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_EQ(arrived.size(), expected.size());
  EXPECT_TRUE(arrived == expected);
}

}  // namespace
