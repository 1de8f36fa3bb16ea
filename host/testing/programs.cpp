/*
 * Starts child processes for tests through GLib and ties their lives to the test's. spawn() is the
 * common base: it sets up the environment, arranges the signal on the parent's death and reports a
 * failed start. BackgroundProgram keeps such a child until its destructor, while run_program waits
 * for the end and collects output and status. A failed start yields a null process, which both of
 * them check for.
 */
#include "host/testing/programs.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <csignal>
#include <utility>

namespace mirl::test_support {
namespace {

// Children of a test die with it, so a crashed test leaves no bus or player behind.
void die_with_parent(gpointer /*unused*/) {
  // Runs in the child between fork and exec, and the setting survives a normal exec. Linux ties it
  // to the thread that forked, so the child also gets the signal when that thread ends before the
  // process does.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
}

}  // namespace

GObjectPtr<GSubprocess> spawn(const std::vector<std::string>& argv, GSubprocessFlags flags,
                              const std::map<std::string, std::string>& environment) {
  const GObjectPtr<GSubprocessLauncher> launcher(g_subprocess_launcher_new(flags));
  g_subprocess_launcher_set_child_setup(launcher.get(), die_with_parent, nullptr, nullptr);
  for (const auto& [name, value] : environment) {
    if (value.empty()) {
      g_subprocess_launcher_unsetenv(launcher.get(), name.c_str());
    } else {
      g_subprocess_launcher_setenv(launcher.get(), name.c_str(), value.c_str(), TRUE);
    }
  }
  // The pointers borrow from argv, which outlives the call; GLib expects a null pointer at the
  // end.
  std::vector<const gchar*> args;
  args.reserve(argv.size() + 1);
  for (const auto& arg : argv) args.push_back(arg.c_str());
  args.push_back(nullptr);
  ErrorSlot error;
  GObjectPtr<GSubprocess> process(
      g_subprocess_launcher_spawnv(launcher.get(), args.data(), error.out()));
  // ADD_FAILURE marks the test as failed but lets it go on, so callers still have to handle the
  // null process.
  if (!process) ADD_FAILURE() << "cannot start " << argv.front() << ": " << error.get()->message;
  return process;
}

// Reads one line from a child's standard output; nothing at its end.
std::optional<std::string> read_line(GSubprocess* process) {
  std::string line;
  GInputStream* out = g_subprocess_get_stdout_pipe(process);
  char byte = 0;
  // Reading one byte at a time leaves the following lines in the pipe for the next call. Text
  // without a final newline is dropped: "a\nb" gives "a" and then nothing.
  while (g_input_stream_read(out, &byte, 1, nullptr, nullptr) == 1) {
    if (byte == '\n') return line;
    line.push_back(byte);
  }
  return std::nullopt;
}

// Both streams are discarded because nobody reads them; a pipe left unread could fill up and block
// the program.
BackgroundProgram::BackgroundProgram(const std::vector<std::string>& argv)
    : process_(spawn(argv, static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                                         G_SUBPROCESS_FLAGS_STDERR_SILENCE))) {}

BackgroundProgram::~BackgroundProgram() {
  if (!process_) return;
  g_subprocess_send_signal(process_.get(), SIGTERM);
  // Blocks until the program has really gone, so whatever it held is free before the test goes on.
  g_subprocess_wait(process_.get(), nullptr, nullptr);
}

ProgramResult run_program(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& environment) {
  ProgramResult result;
  const auto process = spawn(argv,
                             static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                           G_SUBPROCESS_FLAGS_STDERR_PIPE),
                             environment);
  // The untouched result reads as exited false and status -1, the same as for a program ended by a
  // signal.
  if (!process) return result;
  GBytes* raw_out = nullptr;
  GBytes* raw_err = nullptr;
  // Reads both pipes together while waiting for the end, so a program that writes much to one of
  // them cannot get stuck. The caller owns the two byte buffers it returns.
  g_subprocess_communicate(process.get(), nullptr, nullptr, &raw_out, &raw_err, nullptr);
  const BytesPtr out(raw_out);
  const BytesPtr err(raw_err);
  for (const auto& [bytes, text] :
       {std::pair{out.get(), &result.out}, std::pair{err.get(), &result.err}}) {
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // GLib may answer null data for empty output; the text then stays empty.
    if (data != nullptr) text->assign(data, size);
  }
  result.exited = g_subprocess_get_if_exited(process.get()) != FALSE;
  // An exit status exists only after a normal exit: a program that returns 3 gives 3, one killed
  // by a signal gives -1.
  result.status = result.exited ? g_subprocess_get_exit_status(process.get()) : -1;
  return result;
}

}  // namespace mirl::test_support
