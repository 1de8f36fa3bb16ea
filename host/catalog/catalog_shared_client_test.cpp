#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/catalog/catalog_client.h"
#include "host/test_overrides.h"
#include "host/testing/https_fake.h"
#include "host/testing/wait_until.h"

namespace mirl::catalog {
namespace {

using std::chrono_literals::operator""ms;
using std::chrono_literals::operator""s;

constexpr const char* ok_body =
    "{\"ok\":true,\"text\":\"Gr\xC3\xBC\xC3\x9F"
    "e \xE2\x99\xAA \xF0\x9F\x8E\xB5\"}";

CatalogRequest a_request(const char* source) {
  return CatalogRequest{
      .source = source, .title = "Song", .artist = "Artist", .album = "", .duration = 61.5};
}

std::string outcome(const Result<CatalogAnswer>& result) {
  if (!result.ok()) return result.error();
  return "answer " + std::to_string(result.value().status) + ": " + result.value().body;
}

using test_support::wait_until;

// The app's own lyric_catalog, pointed at the fake the way the end-to-end harness does it: lrcmux
// holds every request until released, Better Lyrics answers at once. The process's client reads
// the environment on its first call, so the variables are set before any test runs.
class SharedCatalogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server = std::make_unique<test_support::HttpsFake>();
    setenv(test_overrides::name_of(test_overrides::lrcmux_address_variable),
           server->address("/hold").c_str(), 1);
    setenv(test_overrides::name_of(test_overrides::betterlyrics_address_variable),
           server->address("/ok").c_str(), 1);
    setenv(test_overrides::name_of(test_overrides::ca_file_variable), server->ca_file().c_str(), 1);
  }
  static void TearDownTestSuite() { server.reset(); }
  void SetUp() override { server->reset(); }

  static std::unique_ptr<test_support::HttpsFake> server;
};

std::unique_ptr<test_support::HttpsFake> SharedCatalogTest::server;

TEST_F(SharedCatalogTest, ReachesTheCatalogWithTheAppsUserAgent) {
  EXPECT_EQ(outcome(lyric_catalog(a_request("betterlyrics"))),
            std::string("answer 200: ") + ok_body);
  const test_support::FakeServerStats seen = server->stats();
  EXPECT_EQ(seen.last_path, "/ok/getLyrics");
  EXPECT_EQ(seen.last_query, "s=Song&a=Artist&al=&d=62");
  EXPECT_EQ(seen.last_user_agent, "Mirl/0.1.5 (+https://mirl.app)");
}

TEST_F(SharedCatalogTest, AThirdCallAtOnceIsBusyUntilOneEnds) {
  auto first = std::async(std::launch::async, [] { return lyric_catalog(a_request("lrcmux")); });
  auto second = std::async(std::launch::async, [] { return lyric_catalog(a_request("lrcmux")); });
  ASSERT_TRUE(wait_until([] { return server->stats().in_flight == 2; }));

  EXPECT_EQ(outcome(lyric_catalog(a_request("betterlyrics"))), "Catalog requests busy");

  server->release();
  EXPECT_EQ(first.get().ok(), true);
  EXPECT_EQ(second.get().ok(), true);
  EXPECT_EQ(outcome(lyric_catalog(a_request("betterlyrics"))),
            std::string("answer 200: ") + ok_body);
  EXPECT_EQ(server->stats().total, 3);
}

TEST_F(SharedCatalogTest, AHundredCallsAtOnceNeverPutMoreThanTwoOnTheServer) {
  constexpr int call_count = 100;
  std::latch start(call_count);
  std::atomic<int> finished{0};
  std::vector<std::future<Result<CatalogAnswer>>> calls;
  calls.reserve(call_count);
  for (int index = 0; index < call_count; ++index) {
    calls.push_back(std::async(std::launch::async, [&] {
      start.arrive_and_wait();
      Result<CatalogAnswer> result = lyric_catalog(a_request("lrcmux"));
      ++finished;
      return result;
    }));
  }
  // Two calls are held on the server; every other one is turned away without waiting for them.
  ASSERT_TRUE(wait_until([&] { return finished == call_count - 2; }));
  server->release();

  int answered = 0;
  int busy = 0;
  for (auto& call : calls) {
    const Result<CatalogAnswer> result = call.get();
    if (result.ok()) {
      ++answered;
    } else if (result.error() == "Catalog requests busy") {
      ++busy;
    } else {
      ADD_FAILURE() << result.error();
    }
  }
  EXPECT_EQ(answered, 2);
  EXPECT_EQ(busy, call_count - 2);
  const test_support::FakeServerStats seen = server->stats();
  EXPECT_EQ(seen.total, 2);
  EXPECT_LE(seen.max_in_flight, 2);
}

}  // namespace
}  // namespace mirl::catalog
