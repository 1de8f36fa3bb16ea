#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mirl::test_support {

// What the fake server saw, counted on its side of the connection.
struct FakeServerStats {
  int total = 0;
  int in_flight = 0;
  int max_in_flight = 0;
  std::string last_path;
  std::string last_query;
  std::string last_user_agent;
  std::vector<std::pair<std::string, std::string>> last_headers;
};

// Runs tests/fakes/https_fake.py for as long as the object lives: a local HTTPS server (and a
// plain-HTTP twin) with a certificate from a throw-away authority. The first path segment of an
// address picks how it misbehaves; the script's opening comment lists them. Throws
// std::runtime_error when the server cannot be started or a control request fails.
class HttpsFake {
 public:
  HttpsFake();
  ~HttpsFake();
  HttpsFake(const HttpsFake&) = delete;
  HttpsFake& operator=(const HttpsFake&) = delete;
  HttpsFake(HttpsFake&&) = delete;
  HttpsFake& operator=(HttpsFake&&) = delete;

  // "https://127.0.0.1:<port>" followed by the path, such as "/status/404".
  [[nodiscard]] std::string address(std::string_view path) const;
  // The same behaviours over plain HTTP.
  [[nodiscard]] std::string plain_address(std::string_view path) const;
  // The authority that signed the server's certificate.
  [[nodiscard]] const std::string& ca_file() const { return ca_file_; }

  [[nodiscard]] FakeServerStats stats() const;
  // Zeroes the counters, forgets the last request and scripted answers, closes the hold.
  void reset() const;
  // Lets every held request (under /hold/) answer, and later ones too until the next reset.
  void release() const;
  // The body that /ok/ answers with.
  void set_ok_body(std::string_view body) const;
  // Scripts the answer to GET <path>, where path starts with "/route/".
  void set_route(std::string_view path, int status,
                 const std::vector<std::pair<std::string, std::string>>& headers,
                 std::string_view body) const;

 private:
  std::string control(std::string_view path, const std::string* post_body) const;
  void start();
  void stop();

  std::string directory_;
  std::string ca_file_;
  int https_port_ = 0;
  int plain_port_ = 0;
  pid_t pid_ = -1;
  int stdin_fd_ = -1;
};

}  // namespace mirl::test_support
