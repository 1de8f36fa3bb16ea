/*
 * Checks that the fake HTTPS server ends quietly however it is stopped, and that the HttpsFake
 * wrapper leaves neither a process nor a directory behind. The first test uses FakeProcess, which
 * starts the script directly and reports its exit status together with its error output. The
 * second test uses the real wrapper and probes its address before and after its lifetime. Both
 * talk to the server through plain_get, over the plain HTTP port, so no certificate is involved.
 */
#include "host/testing/https_fake.h"

#include <curl/curl.h>
#include <gio/gio.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "host/curl_handles.h"
#include "host/testing/wait_until.h"

namespace mirl::test_support {
namespace {

using std::chrono_literals::operator""ms;
using std::chrono_literals::operator""s;

struct GFreeDeleter {
  void operator()(void* memory) const { g_free(memory); }
};
struct GObjectDeleter {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter>;

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// A GET over plain HTTP: the body, or nothing when no answer came in time.
std::optional<std::string> plain_get(const std::string& url, long timeout_ms) {
  if (!curl_ready()) return std::nullopt;
  const EasyHandle easy(curl_easy_init());
  if (!easy) return std::nullopt;
  std::string body;
  curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
  // Keeps libcurl from using signals for its timeouts, which matters because a test also calls
  // this from a second thread.
  curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS, timeout_ms);
  curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &body);
  // Only a failed transfer answers nothing. The HTTP status is not looked at, so the body of an
  // error page is returned as well.
  if (curl_easy_perform(easy.get()) != CURLE_OK) return std::nullopt;
  return body;
}

using test_support::wait_until;

// The script run directly with its input, output and errors in pipes, so a test sees how it
// ends on its own, without the C++ wrapper's way of stopping it.
class FakeProcess {
 public:
  FakeProcess() {
    const std::unique_ptr<gchar, GFreeDeleter> made(
        g_dir_make_tmp("mirl-fake-stop-XXXXXX", nullptr));
    if (!made) throw std::runtime_error("g_dir_make_tmp failed");
    directory_ = made.get();
    const std::array<const gchar*, 6> argv = {"/usr/bin/python3", MIRL_HTTPS_FAKE_SCRIPT, "--dir",
                                              directory_.c_str(), "--exit-on-stdin-eof",  nullptr};
    process_.reset(g_subprocess_newv(argv.data(),
                                     static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE |
                                                                   G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                                   G_SUBPROCESS_FLAGS_STDERR_PIPE),
                                     nullptr));
    if (!process_) throw std::runtime_error("the fake could not be started");
    const GObjectPtr<GDataInputStream> output(
        g_data_input_stream_new(g_subprocess_get_stdout_pipe(process_.get())));
    const std::unique_ptr<char, GFreeDeleter> line(
        g_data_input_stream_read_line(output.get(), nullptr, nullptr, nullptr));
    // At the end of the output the line is null; the empty text then leaves word empty, and the
    // check below reports the failed start.
    std::istringstream ready(line ? line.get() : "");
    std::string word;
    int https_port = 0;
    ready >> word >> https_port >> plain_port_;
    if (word != "READY") {
      // The destructor does not run when the constructor throws, so the child and its directory
      // are removed here first.
      stop_anyway();
      throw std::runtime_error("the fake did not start");
    }
  }
  ~FakeProcess() { stop_anyway(); }
  FakeProcess(const FakeProcess&) = delete;
  FakeProcess& operator=(const FakeProcess&) = delete;
  FakeProcess(FakeProcess&&) = delete;
  FakeProcess& operator=(FakeProcess&&) = delete;

  [[nodiscard]] std::string plain_address(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(plain_port_) + std::string(path);
  }
  void send_sigterm() const { g_subprocess_send_signal(process_.get(), SIGTERM); }
  // Sends the script an end of file on its input, which --exit-on-stdin-eof turns into a request
  // to end. The process object still owns the stream.
  void close_input() const {
    g_output_stream_close(g_subprocess_get_stdin_pipe(process_.get()), nullptr, nullptr);
  }

  // Waits for the end; "exit 0" for a clean one, and whatever it wrote to its error stream.
  [[nodiscard]] std::string wait_for_end() const {
    // The exit status and the signal number can be asked for only once the process has ended, and
    // each only for its own kind of ending.
    g_subprocess_wait(process_.get(), nullptr, nullptr);
    std::string how = g_subprocess_get_if_exited(process_.get())
                          ? "exit " + std::to_string(g_subprocess_get_exit_status(process_.get()))
                          : "signal " + std::to_string(g_subprocess_get_term_sig(process_.get()));
    std::array<char, 4096> buffer{};
    gsize got = 0;
    std::string errors;
    GInputStream* stream = g_subprocess_get_stderr_pipe(process_.get());
    // At the end of the stream the read succeeds with got at 0, so both conditions are needed to
    // leave the loop.
    while (g_input_stream_read_all(stream, buffer.data(), buffer.size(), &got, nullptr, nullptr) &&
           got > 0) {
      errors.append(buffer.data(), got);
    }
    // Error output is added to the result, so a comparison with "exit 0" also demands silence: a
    // script that exits with 0 after writing "oops" gives "exit 0; oops".
    return errors.empty() ? how : how + "; " + errors;
  }

 private:
  // Also correct after wait_for_end(), since forcing the exit of an ended process does nothing.
  // The directory is removed after the wait, when the child can no longer write there.
  void stop_anyway() {
    if (process_) {
      g_subprocess_force_exit(process_.get());
      g_subprocess_wait(process_.get(), nullptr, nullptr);
      process_.reset();
    }
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  std::string directory_;
  GObjectPtr<GSubprocess> process_;
  int plain_port_ = 0;
};

struct StopCase {
  const char* name;
  // When true, a GET to /hold/ is left waiting on the server before stop runs.
  bool request_held;
  std::function<void(const FakeProcess&)> stop;
};

// A harness may end the fake by closing its input or by SIGTERM, while requests still wait on it;
// either way it must end quietly, or a test run reports a crash that is not the product's.
TEST(HttpsFakeTest, EndsCleanlyHoweverItIsStopped) {
  const StopCase cases[] = {
      {"SIGTERM with its input open", false, [](const FakeProcess& f) { f.send_sigterm(); }},
      {"SIGTERM while a request is held", true, [](const FakeProcess& f) { f.send_sigterm(); }},
      {"its input closed", false, [](const FakeProcess& f) { f.close_input(); }},
      {"its input closed while a request is held", true,
       [](const FakeProcess& f) { f.close_input(); }},
  };
  for (const StopCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    // Declared before held, so it is destroyed after it. If an assertion leaves the loop early,
    // the future's destructor first waits for the request thread, which still uses this object.
    const FakeProcess fake;
    std::future<std::optional<std::string>> held;
    if (test_case.request_held) {
      // The GET blocks until the server answers or goes away, so it needs a thread of its own.
      held = std::async(std::launch::async,
                        [&fake] { return plain_get(fake.plain_address("/hold/"), 30000); });
      // Waits until the server itself counts the request; otherwise the stop could come before the
      // request had arrived. The quote before in_flight in the search text keeps "max_in_flight"
      // from matching.
      ASSERT_TRUE(wait_until([&fake] {
        const auto stats = plain_get(fake.plain_address("/_control/stats"), 5000);
        return stats && stats->find("\"in_flight\": 1") != std::string::npos;
      }));
    }
    test_case.stop(fake);
    EXPECT_EQ(fake.wait_for_end(), "exit 0");
    // A future that was never assigned is not valid and must not be waited on. Whether the held
    // request got an answer does not matter here.
    if (held.valid()) held.wait();
  }
}

TEST(HttpsFakeTest, StopsWithTheObjectThatStartedIt) {
  std::string stats_address;
  std::string directory;
  {
    const HttpsFake fake;
    stats_address = fake.plain_address("/_control/stats");
    // Noted while the object lives, because the path is needed after it is gone; the CA file lies
    // directly in the fake's directory.
    directory = std::filesystem::path(fake.ca_file()).parent_path();
    // Proves that the address works while the fake runs, so that silence after the block means it
    // has stopped.
    ASSERT_TRUE(plain_get(stats_address, 5000));
  }
  EXPECT_FALSE(plain_get(stats_address, 2000)) << "the fake still answers";
  EXPECT_FALSE(std::filesystem::exists(directory));
}

}  // namespace
}  // namespace mirl::test_support
