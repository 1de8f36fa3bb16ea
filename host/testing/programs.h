#pragma once

// Test support: other programs run beside a test or to their end, never outliving it.

#include <gio/gio.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/glib_handles.h"

namespace mirl::test_support {

// Starts a program with the test's environment plus `environment` (an empty value unsets the
// variable). It gets SIGTERM when the test process dies, even by a crash. A failure to start is a
// test failure and answers null.
GObjectPtr<GSubprocess> spawn(const std::vector<std::string>& argv, GSubprocessFlags flags,
                              const std::map<std::string, std::string>& environment = {});

// Reads one line from a child's standard output; nothing at its end.
std::optional<std::string> read_line(GSubprocess* process);

// Any program running beside a test, stopped when this goes out of scope.
class BackgroundProgram {
 public:
  explicit BackgroundProgram(const std::vector<std::string>& argv);
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;
  BackgroundProgram(BackgroundProgram&&) = delete;
  BackgroundProgram& operator=(BackgroundProgram&&) = delete;
  ~BackgroundProgram();

 private:
  GObjectPtr<GSubprocess> process_;
};

struct ProgramResult {
  bool exited = false;  // false when a signal ended it
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a program to its end with the test's environment plus `environment` (an empty value
// unsets the variable).
ProgramResult run_program(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& environment = {});

}  // namespace mirl::test_support
