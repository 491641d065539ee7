#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace orimo::test {

// orimo-cli as a child process, standard input from /dev/null, its output into files.
struct CliRun {
  int status = -1;  // the exit status; -1 when it did not exit by itself
  std::string out, err;
};

// No change of user.
inline constexpr uid_t kSameUser = static_cast<uid_t>(-1);

// Starts orimo-cli with `args` in `cwd`; `io` names a folder for its output files. With `user`,
// the child runs as that user (and its group of the same number), as only root can arrange.
pid_t StartCli(const std::vector<std::string>& args, const std::string& cwd, const std::string& io,
               uid_t user = kSameUser);
// Waits for a started child; a child still running after `seconds` is killed and fails.
CliRun WaitCli(pid_t child, const std::string& io, int seconds = 120);
// Runs orimo-cli to its end.
CliRun RunCli(const std::vector<std::string>& args, const std::string& cwd = ".", uid_t user = kSameUser);
// Runs orimo-cli on a terminal of its own (a pseudo-terminal for its input and both outputs),
// `input` typed ahead and the end of input after it. `out` holds everything the terminal
// showed, the echo of the input included; `err` stays empty.
CliRun RunCliOnTerminal(const std::vector<std::string>& args, const std::string& cwd, const std::string& input);

// How many kills each kind of interrupted run takes: ORIMO_HARDENING_KILLS, else `fallback`.
int KillCount(int fallback);

}  // namespace orimo::test
