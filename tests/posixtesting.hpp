// Running the built program, with the files and pipes it is given: POSIX
// programs, also where the program under test is a Windows one (started
// under wine).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "testing.hpp"

// How the built program is started: its arguments and the descriptors that
// become its standard streams (-1 leaves that stream closed). Descriptors the
// program must not hold (the test's end of a pipe) are opened close-on-exec.
struct launch {
  std::vector<std::string> arguments;
  int input = -1;
  int output = -1;
  int errors = -1;
  bool ignoresigpipe = false;  // started with SIGPIPE ignored, as a shell can
};

pid_t startprogram(const launch& how);

// Waits for the program to end; its exit status, or 128 plus the number of
// the signal that ended it, as a shell reports it.
int waitforprogram(pid_t pid);

struct programrun {
  std::string output;  // every byte written to standard output
  std::string errors;  // every byte written to standard error
  int status;          // as waitforprogram gives it
};

// Runs the built program with `input` as its standard input, from a file.
// `output` names the file standard output goes to; by default it is captured.
programrun runprogram(std::string_view input, const char* output = nullptr,
                      const std::vector<std::string>& arguments = {});

// A pipe whose ends close with the object. Both ends are close-on-exec, so a
// started program holds only the end it is given.
class pipeends {
 public:
  pipeends();
  ~pipeends();
  pipeends(const pipeends&) = delete;
  pipeends& operator=(const pipeends&) = delete;
  int reader() const { return ends_[0]; }
  int writer() const { return ends_[1]; }
  void closereader();
  void closewriter();
  // Writes all of `text` to the writing end.
  void put(std::string_view text);

 private:
  int ends_[2];
};

// A file holding `contents`, removed when the object goes.
class scratchfile {
 public:
  explicit scratchfile(std::string_view contents = "");
  ~scratchfile();
  scratchfile(const scratchfile&) = delete;
  scratchfile& operator=(const scratchfile&) = delete;
  const std::string& path() const { return path_; }
  std::string contents() const;

 private:
  std::string path_;
};

// Waits until a process (/proc/PID) or a thread of this one
// (/proc/self/task/TID) is asleep, as one blocked in a read, a write or a poll
// is, however busy the machine; false when it is not within `deadline` or
// is gone. What follows it then happens while that task waits.
bool waitasleep(const std::string& task,
                std::chrono::milliseconds deadline = std::chrono::seconds(60));
