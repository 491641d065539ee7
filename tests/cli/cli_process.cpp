/*
 * Runs the built orimo-cli as a child process for tests. StartCli forks, reads standard input from
 * /dev/null, writes standard output and standard error into files under an io folder, and can drop
 * to another user; WaitCli waits for the child and reads those files back. RunCli does both with a
 * temporary folder. RunCliOnTerminal instead gives the child a pseudo-terminal, types the input
 * ahead and collects everything the terminal shows. A child still running past its time is killed
 * and reported with status -1.
 */
#include "tests/cli/cli_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/temp_dir.h"

namespace orimo::test {

namespace {

[[noreturn]] void ExecCli(const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(ORIMO_CLI)};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(ORIMO_CLI, argv.data());
  ::_exit(127);
}

// Waits for the child to end; false (after killing it) when it still runs after `seconds`.
bool WaitFor(pid_t child, int seconds, int& status) {
  // Polls every 10 ms, so `seconds` * 100 polls make the limit: 10 s is 1000 polls.
  for (int waited = 0;; ++waited) {
    if (::waitpid(child, &status, WNOHANG) == child) return true;
    if (waited >= seconds * 100) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return false;
    }
    struct timespec tick = {0, 10'000'000};
    ::nanosleep(&tick, nullptr);
  }
}

// A child ended by a signal, such as the SIGKILL in WaitFor, gives -1 rather than an exit code.
int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

pid_t StartCli(const std::vector<std::string>& args, const std::string& cwd, const std::string& io, uid_t user) {
  const std::string out = io + "/out", err = io + "/err";
  pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    int in = ::open("/dev/null", O_RDONLY);
    int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    // Supplementary groups are cleared and the group is set before the user, because once
    // setresuid has dropped root the process may no longer change its groups.
    if (user != kSameUser &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0))
      ::_exit(126);
    ExecCli(args);
  }
  return child;
}

CliRun RunCliOnTerminal(const std::vector<std::string>& args, const std::string& cwd, const std::string& input) {
  int terminal = -1;
  pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child < 0) return {-1, "", "no pseudo-terminal"};
  if (child == 0) {
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    ExecCli(args);
  }
  // Typed ahead: the terminal keeps the lines until the program reads them. Ctrl-D at the start
  // of a line ends the input, so that a question too many cannot wait for ever.
  const std::string typed = input + "\x04";
  if (::write(terminal, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) {
    ::kill(child, SIGKILL);
  }
  std::string shown;
  const int kSeconds = 120;
  // At most 1200 polls of 100 ms each, two minutes in all; a poll that times out only counts
  // toward that limit.
  for (int waited = 0; waited < kSeconds * 10; ++waited) {
    struct pollfd p = {terminal, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    ssize_t n = ::read(terminal, buffer, sizeof buffer);
    if (n <= 0) break;  // the program has closed its side
    shown.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(terminal);
  int status = 0;
  if (!WaitFor(child, 10, status)) return {-1, shown, "still running after its terminal closed"};
  return {ExitStatus(status), shown, ""};
}


CliRun WaitCli(pid_t child, const std::string& io, int seconds) {
  int status = 0;
  if (!WaitFor(child, seconds, status))
    return {-1, ReadFile(io + "/out"), "still running after " + std::to_string(seconds) + " s"};
  return {ExitStatus(status), ReadFile(io + "/out"), ReadFile(io + "/err")};
}

CliRun RunCli(const std::vector<std::string>& args, const std::string& cwd, uid_t user) {
  TempDir io;
  // io lives until WaitCli has read the output files, which it deletes afterwards.
  return WaitCli(StartCli(args, cwd, io.path(), user), io.path());
}

int KillCount(int fallback) {
  const char* text = std::getenv("ORIMO_HARDENING_KILLS");
  // A missing, non-numeric, zero or negative value gives the fallback, since atoi returns 0 for
  // text that is no number.
  int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : fallback;
}

}  // namespace orimo::test
