// Runs one program to its end with an argument vector (never a shell): feeds
// standard input while reading standard output and error, all three polled
// together so neither side can block the other, and always reaps the child.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::commands {

struct ChildRequest {
  std::string program;                  // absolute path of the program
  std::vector<std::string> args;        // without the program itself
  std::optional<std::string> cwd;       // working folder; the host's own when empty
  std::optional<std::string> input;     // standard input; the null device when empty
  std::chrono::milliseconds time_limit{std::chrono::minutes(10)};
  std::size_t max_output = 256u * 1024 * 1024;  // standard output beyond this stops the child
  std::size_t max_errors = 256u * 1024;         // standard error beyond this is dropped
};

struct ChildResult {
  bool started = false;     // false: `failure` says why it could not start
  std::string failure;      // system text of a failed start or wait
  std::string write_failure;  // set when standard input could not be written whole
  bool timed_out = false;   // stopped at the time limit
  bool too_much_output = false;
  int status = 0;           // wait status, when started
  std::string out, err;

  bool exited_ok() const;   // ran to its end with exit code 0
};

ChildResult run_child(const ChildRequest& request);

}  // namespace tolvane::commands
