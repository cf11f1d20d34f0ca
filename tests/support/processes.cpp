/*
 * Runs a child program with its standard output on a pipe and collects what it prints in one
 * growing buffer. Reading a line moves an offset through that buffer, while searching for a
 * pattern leaves the offset alone, so the same lines can still be read afterwards. Waiting takes
 * in the rest of the output, closes the pipe and reaps the child; after that only buffered text is
 * served.
 */
#include "processes.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <regex>
#include <stdexcept>

extern char** environ;

namespace ztest {

Process::Process(const std::vector<std::string>& argv) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  // The child has no use for the read end. The parent closes its own write end after the spawn, or
  // read() would never report the end of the output.
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (rc != 0) {
    ::close(pipe_fds[0]);
    throw std::runtime_error("cannot start " + argv[0]);
  }
  pid_ = pid;
  out_fd_ = pipe_fds[0];
}

Process::~Process() {
  // The kill comes first because wait() reads until the output closes. After an earlier wait()
  // pid_ is -1 and nothing is done.
  if (pid_ > 0) ::kill(pid_, SIGKILL);
  if (pid_ > 0) wait();
}

bool Process::read_line(std::string* line) {
  for (;;) {
    const size_t end = output_.find('\n', taken_);
    if (end != std::string::npos) {
      line->assign(output_, taken_, end - taken_);
      taken_ = end + 1;
      return true;
    }
    if (pid_ <= 0) return false;
    char buffer[4096];
    const ssize_t got = ::read(out_fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    output_.append(buffer, static_cast<size_t>(got));
  }
}

bool Process::read_until_printing(const std::string& pattern) {
  const std::regex wanted(pattern);
  size_t line = taken_;  // the start of the first line not looked at whole
  for (;;) {
    for (size_t end; (end = output_.find('\n', line)) != std::string::npos; line = end + 1) {
      if (std::regex_search(output_.substr(line, end - line), wanted)) return true;
    }
    // The unfinished last line is tried again after each read, since its match may arrive in
    // pieces.
    if (std::regex_search(output_.substr(line), wanted)) return true;
    if (pid_ <= 0) return false;
    char buffer[4096];
    const ssize_t got = ::read(out_fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    output_.append(buffer, static_cast<size_t>(got));
  }
}

int Process::wait() {
  if (pid_ <= 0) return status_;
  // Output is drained before waitpid: a child blocked on a full pipe would never exit.
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(out_fd_, buffer, sizeof buffer)) > 0) output_.append(buffer, static_cast<size_t>(got));
  ::close(out_fd_);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return status_;
}

int run_program(const std::vector<std::string>& argv, std::string* output) {
  Process process(argv);
  int status = process.wait();
  if (output != nullptr) *output = process.output();
  return status;
}

std::string mapping_peer() {
#ifdef ZV_MAPPING_PEER
  return ZV_MAPPING_PEER;
#else
  return "zv_mapping_peer";
#endif
}

std::string replacement_peer() {
#ifdef ZV_REPLACEMENT_PEER
  return ZV_REPLACEMENT_PEER;
#else
  return "zv_replacement_peer";
#endif
}

}  // namespace ztest
