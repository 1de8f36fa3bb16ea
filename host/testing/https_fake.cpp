/*
 * Runs a Python HTTPS server as a child process and steers it through requests to its /_control/
 * paths. The constructor makes a temporary directory, spawns the script with pipes on its standard
 * input and output, and blocks until the script prints a READY line with its two ports and its CA
 * file. Every later request depends on those three values. Scripting and statistics calls all go
 * through control(), which throws on anything but a 200 answer. The open input pipe ties the
 * child's life to this object, and stop() undoes whatever part of the start has happened.
 */
#include "host/testing/https_fake.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "host/curl_handles.h"

namespace mirl::test_support {

namespace {

constexpr const char* python = "/usr/bin/python3";
constexpr std::chrono::seconds start_limit{30};
constexpr long control_timeout_ms = 10000;
constexpr std::chrono::seconds stop_grace{10};

struct GFreeDeleter {
  void operator()(gchar* text) const { g_free(text); }
};

std::string make_directory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "mirl-https-fake-XXXXXX");
  // mkdtemp creates the directory and overwrites the six X characters in place, so pattern holds
  // the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// Reads one line from the descriptor, or throws when none arrives in time.
std::string read_line(int fd, std::chrono::seconds limit) {
  // One deadline covers the whole line, so bytes that trickle in cannot stretch the limit: with 30
  // s allowed and 20 s gone, the next poll waits at most 10 s.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string line;
  while (line.empty() || line.back() != '\n') {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd watched{.fd = fd, .events = POLLIN, .revents = 0};
    if (left.count() <= 0 || poll(&watched, 1, static_cast<int>(left.count())) <= 0) {
      throw std::runtime_error("the fake HTTPS server did not start in time");
    }
    char byte = 0;
    // A read of 0 means that the write end is closed, which is how a child that dies during
    // start-up shows itself. Reading single bytes leaves whatever follows the newline in the pipe.
    if (read(fd, &byte, 1) != 1) throw std::runtime_error("the fake HTTPS server ended");
    line += byte;
  }
  return line;
}

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  // libcurl takes any other count than the one it passed in as an error and aborts the transfer.
  return size * count;
}

std::string base64(std::string_view bytes) {
  const std::unique_ptr<gchar, GFreeDeleter> encoded(
      g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()));
  return encoded.get();
}

// One end of a pipe, closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  // The source is left with -1, which reset() skips, so each descriptor is closed by one owner
  // only.
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&&) = delete;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { reset(); }

  [[nodiscard]] int get() const { return fd_; }
  // Hands the descriptor to the caller, who must close it from then on.
  int release() { return std::exchange(fd_, -1); }
  void reset() {
    if (fd_ >= 0) close(std::exchange(fd_, -1));
  }

 private:
  int fd_;
};

// The read end and the write end of a new pipe, neither inherited by other children.
std::pair<Descriptor, Descriptor> make_pipe() {
  std::array<int, 2> ends{-1, -1};
  if (pipe2(ends.data(), O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  return {Descriptor(ends[0]), Descriptor(ends[1])};
}

// The child's standard input and output, wired to the given pipe ends.
class SpawnActions {
 public:
  SpawnActions(int input, int output) {
    posix_spawn_file_actions_init(&actions_);
    // The pipe ends are close-on-exec, but a duplicate made by dup2 is not, so the child keeps
    // just these two copies as its standard input and output.
    posix_spawn_file_actions_adddup2(&actions_, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions_, output, STDOUT_FILENO);
  }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  SpawnActions(SpawnActions&&) = delete;
  SpawnActions& operator=(SpawnActions&&) = delete;
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }

  [[nodiscard]] const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

// True once the child has ended and been reaped.
bool ended_within(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  do {
    int status = 0;
    const pid_t reaped = waitpid(pid, &status, WNOHANG);
    // An error other than EINTR, such as ECHILD when the child was already reaped, also counts as
    // ended, since there is nothing left to wait for. The loop body runs before the deadline is
    // checked, so even a zero limit gets one look.
    if (reaped == pid || (reaped < 0 && errno != EINTR)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

}  // namespace

HttpsFake::HttpsFake() : directory_(make_directory()) {
  try {
    start();
  } catch (...) {
    // A constructor that throws gets no destructor call, so the child, the pipe end and the
    // directory have to be cleaned up here.
    stop();
    throw;
  }
}

void HttpsFake::start() {
  auto [server_input, input] = make_pipe();
  auto [output, server_output] = make_pipe();
  std::vector<std::string> arguments{python, MIRL_HTTPS_FAKE_SCRIPT, "--dir", directory_,
                                     "--exit-on-stdin-eof"};
  // These pointers refer to the strings in arguments, which must stay alive and unchanged until
  // posix_spawn returns; the list has to end in a null pointer.
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  {
    const SpawnActions actions(server_input.get(), server_output.get());
    if (posix_spawn(&pid_, python, actions.get(), nullptr, argv.data(), environ) != 0) {
      // After a failed spawn the value of pid_ is not specified; -1 keeps stop() from signalling
      // an unrelated process.
      pid_ = -1;
      throw std::runtime_error("could not start " + std::string(python));
    }
  }
  // Only the child keeps these ends, so its input closes when this process lets go of its end.
  server_input.reset();
  // With this copy of the write end closed, a child that dies early gives read_line an end of file
  // at once instead of a wait until the limit.
  server_output.reset();
  // Stored before the wait for READY, so that stop() can close it if that wait throws.
  stdin_fd_ = input.release();
  std::istringstream ready(read_line(output.get(), start_limit));
  std::string word;
  // A line such as "READY 8443 8080 /tmp/x/ca.pem" sets https_port_ to 8443, plain_port_ to 8080
  // and ca_file_ to the path.
  ready >> word >> https_port_ >> plain_port_ >> ca_file_;
  if (word != "READY") throw std::runtime_error("unexpected first line from the fake server");
}

HttpsFake::~HttpsFake() {
  stop();
}

// Closing the fake's input is its quiet way out; SIGTERM and then SIGKILL follow only if it does
// not go, so a wedged fake can neither outlive the test nor hang it.
void HttpsFake::stop() {
  if (stdin_fd_ >= 0) {
    close(stdin_fd_);
    stdin_fd_ = -1;
  }
  if (pid_ > 0) {
    // Each stage gets stop_grace, so a child that ignores both the closed input and SIGTERM is
    // killed after about 20 s. SIGKILL cannot be ignored, so the last waitpid needs no limit.
    if (!ended_within(pid_, stop_grace)) {
      kill(pid_, SIGTERM);
      if (!ended_within(pid_, stop_grace)) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
      }
    }
    pid_ = -1;
  }
  std::error_code ignored;
  // The directory goes last, once the child can no longer write to it. The error_code overload
  // reports failures without throwing, as this also runs from the destructor.
  std::filesystem::remove_all(directory_, ignored);
}

std::string HttpsFake::address(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(https_port_) + std::string(path);
}

std::string HttpsFake::plain_address(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(plain_port_) + std::string(path);
}

// A null post_body makes a GET; any other pointer makes a POST, even when the string is empty.
std::string HttpsFake::control(std::string_view path, const std::string* post_body) const {
  if (!curl_ready()) throw std::runtime_error("libcurl could not be initialised");
  const EasyHandle easy(curl_easy_init());
  if (!easy) throw std::runtime_error("curl_easy_init failed");
  const std::string url = address(path);
  std::string answer;
  curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
  // The server's certificate comes from its own authority, so verification succeeds only with that
  // authority's file.
  curl_easy_setopt(easy.get(), CURLOPT_CAINFO, ca_file_.c_str());
  curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS, control_timeout_ms);
  curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &answer);
  if (post_body != nullptr) {
    // libcurl does not copy these bytes, so the string must live until the transfer is over. The
    // explicit size lets a body contain zero bytes.
    curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDS, post_body->data());
    curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(post_body->size()));
  }
  long status = 0;
  if (curl_easy_perform(easy.get()) != CURLE_OK ||
      curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200) {
    throw std::runtime_error("control request " + std::string(path) + " failed");
  }
  return answer;
}

FakeServerStats HttpsFake::stats() const {
  // Parsing and at() throw when the answer is not JSON or lacks a key, so a mismatch with the
  // script surfaces here rather than as zeros.
  const nlohmann::json seen = nlohmann::json::parse(control("/_control/stats", nullptr));
  FakeServerStats stats{
      .total = seen.at("total").get<int>(),
      .in_flight = seen.at("in_flight").get<int>(),
      .max_in_flight = seen.at("max_in_flight").get<int>(),
      .last_path = seen.at("last_path").get<std::string>(),
      .last_query = seen.at("last_query").get<std::string>(),
      .last_user_agent = seen.at("last_user_agent").get<std::string>(),
      .last_headers = {},
  };
  // Headers arrive as pairs in a list, which keeps their order and any repeated names.
  for (const nlohmann::json& header : seen.at("last_headers")) {
    stats.last_headers.emplace_back(header.at(0).get<std::string>(),
                                    header.at(1).get<std::string>());
  }
  return stats;
}

void HttpsFake::reset() const {
  // The empty string, unlike a null pointer, makes control() send a POST.
  const std::string nothing;
  control("/_control/reset", &nothing);
}

void HttpsFake::release() const {
  const std::string nothing;
  control("/_control/release", &nothing);
}

void HttpsFake::set_ok_body(std::string_view body) const {
  const std::string copy(body);
  control("/_control/body", &copy);
}

void HttpsFake::set_route(std::string_view path, int status,
                          const std::vector<std::pair<std::string, std::string>>& headers,
                          std::string_view body) const {
  // Base64 lets the body hold arbitrary bytes; dump() throws on strings that are not valid UTF-8.
  nlohmann::json route{{"path", path}, {"status", status}, {"body_base64", base64(body)}};
  route["headers"] = nlohmann::json::object();
  // The headers form a JSON object, so a name given twice keeps only its last value.
  for (const auto& [name, value] : headers) route["headers"][name] = value;
  const std::string text = route.dump();
  control("/_control/route", &text);
}

}  // namespace mirl::test_support
