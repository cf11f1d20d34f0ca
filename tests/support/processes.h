#pragma once
// Other processes for tests that cross a process boundary.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace ztest {

// A program started by path with its arguments, in this process's
// environment.
class Process {
 public:
  explicit Process(const std::vector<std::string>& argv);
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  // Ends the program when it still runs (a test that gave up never waits
  // on a peer that only its success path would end).
  ~Process();

  // The next line the program prints, without its end; false when the
  // program closed its output first (it ended). What follows the line
  // stays for output().
  bool read_line(std::string* line);
  // Reads until a line the program prints, finished or not (a tracer
  // writes a call's start when the call begins and its end when it
  // returns), matches the regular expression `pattern`; false when the
  // program closed its output first. The lines stay for read_line().
  bool read_until_printing(const std::string& pattern);
  // Waits for the end; the exit status, or -1 when it did not end normally.
  int wait();
  // What it printed on its standard output (after wait()).
  const std::string& output() const { return output_; }

 private:
  int pid_ = -1;
  int out_fd_ = -1;
  int status_ = -1;
  std::string output_;
  size_t taken_ = 0;  // bytes of output_ handed out by read_line()
};

// Runs a program to its end; its exit status, and its output to *output.
int run_program(const std::vector<std::string>& argv, std::string* output = nullptr);

// Runs a test's body in a process of its own, started afresh from the test
// binary (a death-test child that runs only this test), for what a process
// keeps once it has it: the body's failures fail the test.
template <typename Body>
void in_own_process(Body body) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        body();
        std::exit(testing::Test::HasFailure() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

// The path of the mapping peer program (tests/support/mapping_peer.cpp).
std::string mapping_peer();
// The path of the replacement peer program (tests/support/replacement_peer.cpp).
std::string replacement_peer();

}  // namespace ztest
