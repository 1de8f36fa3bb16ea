/*
 * Drives the catalog client against a fake HTTPS server whose path prefix picks how it behaves,
 * and checks both the result and what the server saw. Most cases build a client from shortened
 * test settings and go through answer_catalog_call with a gate of their own, so argument checks,
 * gate, client and transfer are exercised together. outcome() turns a result into one string,
 * which lets a case compare success and failure alike. The server is shared by the whole suite, so
 * its counts mean something only after a reset; loops that count requests per case reset it
 * themselves.
 */
#include "host/catalog/catalog_client.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/test_overrides.h"
#include "host/testing/https_fake.h"
#include "host/testing/wait_until.h"

namespace mirl::catalog {
namespace {

using std::chrono_literals::operator""ms;
using std::chrono_literals::operator""s;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Spelled out here instead of being read from the settings, so a change to the compiled user agent
// fails a test.
constexpr const char* app_user_agent = "Mirl/0.1.5 (+https://mirl.app)";

// A request that passes the argument checks. Tests change single fields of it, so that the changed
// field alone decides the outcome.
CatalogRequest a_request(std::string source = "lrcmux") {
  return CatalogRequest{.source = std::move(source),
                        .title = "Song",
                        .artist = "Artist",
                        .album = "Album",
                        .duration = 200};
}

// The error text, or a short description of the answer so a wrong success reads clearly.
std::string outcome(const Result<CatalogAnswer>& result) {
  // The error comes back word for word, so tests pin the exact text a caller receives.
  if (!result.ok()) return result.error();
  return "answer " + std::to_string(result.value().status) + " with " +
         std::to_string(result.value().body.size()) + " bytes";
}

// Undoes the form encoding of one key or value: "+" is a blank, %XX a byte.
std::string form_decode(std::string text) {
  // Plus signs are replaced before the %XX sequences are decoded. The other way round, "1%2B1"
  // would first become "1+1" and then wrongly "1 1".
  std::replace(text.begin(), text.end(), '+', ' ');
  int length = 0;
  // libcurl allocates the decoded text, so curl_free has to release it. The length is taken from
  // libcurl, which keeps a decoded NUL byte from cutting the text short.
  const std::unique_ptr<char, decltype(&curl_free)> decoded(
      curl_easy_unescape(nullptr, text.c_str(), static_cast<int>(text.size()), &length),
      &curl_free);
  return {decoded.get(), static_cast<std::size_t>(length)};
}

// Reads an application/x-www-form-urlencoded query back into its pairs, in order.
Pairs decode_form(const std::string& query) {
  Pairs pairs;
  std::size_t start = 0;
  // After the last part, start is one past the size and the loop ends. For "a=1&b=", six bytes
  // long, the parts end at 3 and 6, start goes from 0 to 4 to 7, and the pairs are a with "1" and
  // b with an empty value.
  while (!query.empty() && start <= query.size()) {
    const std::size_t end = std::min(query.find('&', start), query.size());
    const std::string part = query.substr(start, end - start);
    // The first equals sign splits key from value. A part without one becomes a key with an empty
    // value.
    const std::size_t equals = std::min(part.find('='), part.size());
    pairs.emplace_back(form_decode(part.substr(0, equals)),
                       form_decode(equals < part.size() ? part.substr(equals + 1) : ""));
    start = end + 1;
  }
  return pairs;
}

using test_support::wait_until;

// Holds one server for the suite and the helpers that aim a client at it. SetUp puts the server
// back to its starting state, so no test depends on the requests or the body of an earlier one.
class CatalogClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server = std::make_unique<test_support::HttpsFake>(); }
  // This resets the pointer and so destroys the server, unlike the arrow call in SetUp, which asks
  // the living server to clear itself.
  static void TearDownTestSuite() { server.reset(); }
  void SetUp() override { server->reset(); }

  // Both catalogs at the fake, under the path that picks its behaviour; short time-outs keep
  // the slow cases quick.
  static CatalogSettings settings_for(std::string_view behaviour) {
    // Starting from the production settings keeps the real user agent in the requests. The
    // behaviour becomes the front of the path: "/ok" and the client's own "/get" arrive as
    // "/ok/get".
    CatalogSettings settings = production_catalog_settings();
    settings.lrcmux_address = server->address(behaviour);
    settings.betterlyrics_address = server->address(behaviour);
    // Without this file the client would not trust the fake's certificate, and the transfer would
    // fail before any request was sent.
    settings.ca_file = server->ca_file();
    settings.connect_timeout = 2000ms;
    settings.overall_timeout = 2500ms;
    return settings;
  }

  static Result<CatalogAnswer> call_with(const CatalogSettings& settings,
                                         const CatalogRequest& request, CatalogGate& gate) {
    const Result<CatalogClient> client = CatalogClient::create(settings);
    // The return type must be written out. A deduced one would drop the reference and return a
    // copy, leaving the caller with a reference to a dead temporary. The client itself outlives
    // the call as a local of this function.
    return answer_catalog_call(request, gate,
                               [&client]() -> const Result<CatalogClient>& { return client; });
  }

  static Result<CatalogAnswer> call(std::string_view behaviour,
                                    const CatalogRequest& request = a_request()) {
    // A fresh gate has no slots taken, so a call made through this helper cannot be refused as
    // busy.
    CatalogGate gate;
    return call_with(settings_for(behaviour), request, gate);
  }

  static std::unique_ptr<test_support::HttpsFake> server;
};

std::unique_ptr<test_support::HttpsFake> CatalogClientTest::server;

// ---- Settings -----------------------------------------------------------------------------

// Unsets the test variables for the test's length and restores nothing: no test runs with them.
class TestVariablesCleared {
 public:
  // Clearing at the start keeps variables of the calling shell out of the test; clearing in the
  // destructor keeps the test's own values out of later ones, even when an assertion leaves the
  // test early. The environment belongs to the whole process.
  TestVariablesCleared() { clear(); }
  ~TestVariablesCleared() { clear(); }
  TestVariablesCleared(const TestVariablesCleared&) = delete;
  TestVariablesCleared& operator=(const TestVariablesCleared&) = delete;
  TestVariablesCleared(TestVariablesCleared&&) = delete;
  TestVariablesCleared& operator=(TestVariablesCleared&&) = delete;

 private:
  static void clear() {
    unsetenv(test_overrides::name_of(test_overrides::lrcmux_address_variable));
    unsetenv(test_overrides::name_of(test_overrides::betterlyrics_address_variable));
    unsetenv(test_overrides::name_of(test_overrides::ca_file_variable));
  }
};

TEST(CatalogSettingsTest, ProductionSettingsAreCompiledIn) {
  const CatalogSettings settings = production_catalog_settings();
  EXPECT_EQ(settings.lrcmux_address, "https://api.lrcmux.dev");
  EXPECT_EQ(settings.betterlyrics_address, "https://lyrics-api.boidu.dev");
  EXPECT_EQ(settings.user_agent, app_user_agent);
  EXPECT_EQ(settings.connect_timeout, 4s);
  EXPECT_EQ(settings.overall_timeout, 12s);
  EXPECT_EQ(settings.ca_file, "") << "production trusts the system's authorities";
}

TEST(CatalogSettingsTest, OnlyTheTestVariablesChangeAddressesAndTrust) {
  const TestVariablesCleared cleared;
  // Read before any variable is set, to show that the environment reader by itself changes
  // nothing.
  const CatalogSettings untouched = catalog_settings_from_environment();
  const CatalogSettings production = production_catalog_settings();
  EXPECT_EQ(untouched.lrcmux_address, production.lrcmux_address);
  EXPECT_EQ(untouched.betterlyrics_address, production.betterlyrics_address);
  EXPECT_EQ(untouched.ca_file, "");

  setenv(test_overrides::name_of(test_overrides::lrcmux_address_variable), "https://127.0.0.1:1/a",
         1);
  setenv(test_overrides::name_of(test_overrides::betterlyrics_address_variable),
         "https://127.0.0.1:1/b", 1);
  // The file need not exist: this test only reads settings and never builds a client, which is
  // where the path would be checked.
  setenv(test_overrides::name_of(test_overrides::ca_file_variable), "/tmp/test-ca.pem", 1);
  const CatalogSettings overridden = catalog_settings_from_environment();
  EXPECT_EQ(overridden.lrcmux_address, "https://127.0.0.1:1/a");
  EXPECT_EQ(overridden.betterlyrics_address, "https://127.0.0.1:1/b");
  EXPECT_EQ(overridden.ca_file, "/tmp/test-ca.pem");
  // The remaining fields have no variable set for them and must keep their production values.
  EXPECT_EQ(overridden.user_agent, production.user_agent);
  EXPECT_EQ(overridden.connect_timeout, production.connect_timeout);
  EXPECT_EQ(overridden.overall_timeout, production.overall_timeout);
}

TEST(CatalogSettingsTest, AddressVariablesTakeOnlyPlainAddresses) {
  const TestVariablesCleared cleared;
  const CatalogSettings production = production_catalog_settings();
  // The values fail in different ways: another scheme, no scheme, nothing after the scheme, a
  // blank in the host, a semicolon, and no text at all. A refused value has to act like an unset
  // variable and leave the compiled address in place.
  for (const char* value :
       {"ftp://127.0.0.1:1/a", "127.0.0.1:1", "https://", "https://x y/", "https://a.b;c", ""}) {
    setenv(test_overrides::name_of(test_overrides::lrcmux_address_variable), value, 1);
    setenv(test_overrides::name_of(test_overrides::betterlyrics_address_variable), value, 1);
    const CatalogSettings settings = catalog_settings_from_environment();
    EXPECT_EQ(settings.lrcmux_address, production.lrcmux_address) << value;
    EXPECT_EQ(settings.betterlyrics_address, production.betterlyrics_address) << value;
  }
}

// ---- Arguments ----------------------------------------------------------------------------

struct QueryCase {
  const char* name;
  // Applied to a request that is valid beforehand, so the case describes just its difference from
  // that.
  std::function<void(CatalogRequest&)> change;
  bool passes;
};

// Repeats a piece of several bytes, which the string constructor that repeats a single char cannot
// do.
std::string repeated(std::string_view piece, int times) {
  std::string text;
  for (int index = 0; index < times; ++index) text += piece;
  return text;
}

TEST_F(CatalogClientTest, ChecksTheArgumentsBeforeAnyRequest) {
  const std::string note = "\xE2\x99\xAA";  // three bytes, one character
  // The limit counts bytes, not characters: 333 notes of three bytes make 999, so one more letter
  // gives the permitted 1000 and two give 1001. The NUL title needs its explicit length, since a
  // plain literal would stop at the NUL and pass as "a". A duration of 0.3 passes because the
  // check looks at the value before rounding.
  const QueryCase cases[] = {
      {"a plain request", [](CatalogRequest&) {}, true},
      {"a title of one blank", [](CatalogRequest& r) { r.title = " "; }, true},
      {"a title of exactly 1000 bytes",
       [&](CatalogRequest& r) { r.title = repeated(note, 333) + "a"; }, true},
      {"a title of 1001 bytes in 335 characters",
       [&](CatalogRequest& r) { r.title = repeated(note, 333) + "ab"; }, false},
      {"an empty title", [](CatalogRequest& r) { r.title = ""; }, false},
      {"an empty artist", [](CatalogRequest& r) { r.artist = ""; }, false},
      {"an artist of 1001 bytes", [](CatalogRequest& r) { r.artist = std::string(1001, 'x'); },
       false},
      {"an empty album", [](CatalogRequest& r) { r.album = ""; }, true},
      {"an album of 1000 bytes", [](CatalogRequest& r) { r.album = std::string(1000, 'x'); }, true},
      {"an album of 1001 bytes", [](CatalogRequest& r) { r.album = std::string(1001, 'x'); },
       false},
      {"a title with a NUL byte", [](CatalogRequest& r) { r.title = std::string("a\0b", 3); },
       false},
      {"a duration of 36000", [](CatalogRequest& r) { r.duration = 36000; }, true},
      {"a duration of 0.3", [](CatalogRequest& r) { r.duration = 0.3; }, true},
      {"a duration of 36000.5", [](CatalogRequest& r) { r.duration = 36000.5; }, false},
      {"a duration of 0", [](CatalogRequest& r) { r.duration = 0; }, false},
      {"a duration of -1", [](CatalogRequest& r) { r.duration = -1; }, false},
      {"a duration that is not a number", [](CatalogRequest& r) { r.duration = std::nan(""); },
       false},
      {"an infinite duration",
       [](CatalogRequest& r) { r.duration = std::numeric_limits<double>::infinity(); }, false},
  };
  for (const QueryCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    // The count below is for this case alone, so the requests of earlier cases have to go first.
    server->reset();
    CatalogRequest request = a_request();
    test_case.change(request);
    const Result<CatalogAnswer> result = call("/ok", request);
    EXPECT_EQ(outcome(result),
              test_case.passes ? "answer 200 with 37 bytes" : "Invalid lyric query");
    // A count of 0 proves that the refusal came before the network was touched, which the error
    // text alone would not show.
    EXPECT_EQ(server->stats().total, test_case.passes ? 1 : 0);
  }
}

TEST_F(CatalogClientTest, AnUnknownSourceIsRefusedWithoutARequest) {
  // Names are compared byte for byte, so other capitals, a trailing blank, an empty name and the
  // name of a service this client does not serve are all unknown.
  for (const char* source : {"LrcMux", "BetterLyrics", "lrcmux ", "", "lrclib"}) {
    SCOPED_TRACE(source);
    EXPECT_EQ(outcome(call("/ok", a_request(source))), "Unknown lyric catalog");
  }
  // Nothing resets the server inside the loop, so this covers the five calls together.
  EXPECT_EQ(server->stats().total, 0);
}

// ---- The request on the wire --------------------------------------------------------------

struct WireCase {
  // The expected query is a list of pairs and not a map, so the order of the pairs and any
  // repeated key count in the comparison.
  const char* name;
  CatalogRequest request;
  const char* path;
  Pairs query;
};

TEST_F(CatalogClientTest, SendsTheCatalogsPathQueryAndUserAgent) {
  // The texts contain characters that have a meaning in a query, such as & # + and %, so a missing
  // encoding would change the decoded pairs: a bare "1+1" would come back as "1 1". The durations
  // pin rounding to the nearest second with halves going up, where 215.5 becomes 216 and 2.5
  // becomes 3.
  const WireCase cases[] = {
      {"lrcmux with an empty album and a half second",
       {"lrcmux", "Hello World", "AC/DC & Friends", "", 215.5},
       "/ok/get",
       {{"title", "Hello World"},
        {"artist", "AC/DC & Friends"},
        {"album", ""},
        {"duration", "216"},
        {"format", "json"},
        {"level", "word"},
        {"strict", "true"}}},
      {"betterlyrics with the longest duration",
       {"betterlyrics", "1+1=2? 100%", "Sigur R\xC3\xB3s", "\xC3\x81g\xC3\xA6tis #1", 36000},
       "/ok/getLyrics",
       {{"s", "1+1=2? 100%"},
        {"a", "Sigur R\xC3\xB3s"},
        {"al", "\xC3\x81g\xC3\xA6tis #1"},
        {"d", "36000"}}},
      {"half a second rounds up, away from zero",
       {"betterlyrics", "T", "A", "B", 0.5},
       "/ok/getLyrics",
       {{"s", "T"}, {"a", "A"}, {"al", "B"}, {"d", "1"}}},
      {"2.5 rounds to 3, not to the even 2",
       {"betterlyrics", "T", "A", "B", 2.5},
       "/ok/getLyrics",
       {{"s", "T"}, {"a", "A"}, {"al", "B"}, {"d", "3"}}},
      {"under a half rounds down",
       {"betterlyrics", "T", "A", "B", 214.49},
       "/ok/getLyrics",
       {{"s", "T"}, {"a", "A"}, {"al", "B"}, {"d", "214"}}},
      {"a fraction of a second is sent as 0",
       {"betterlyrics", "T", "A", "B", 0.3},
       "/ok/getLyrics",
       {{"s", "T"}, {"a", "A"}, {"al", "B"}, {"d", "0"}}},
  };
  for (const WireCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    server->reset();
    EXPECT_EQ(outcome(call("/ok", test_case.request)), "answer 200 with 37 bytes");
    const test_support::FakeServerStats seen = server->stats();
    EXPECT_EQ(seen.last_path, test_case.path);
    EXPECT_EQ(decode_form(seen.last_query), test_case.query) << seen.last_query;
    // form_decode passes a raw blank through unchanged, so the comparison of pairs alone would not
    // notice one that was never encoded.
    EXPECT_EQ(seen.last_query.find(' '), std::string::npos) << seen.last_query;
    EXPECT_EQ(seen.last_user_agent, app_user_agent);
  }
}

TEST_F(CatalogClientTest, BlanksTravelAsPlusSigns) {
  ASSERT_EQ(outcome(call("/ok", {"lrcmux", "Hello World", "A B", "", 1})),
            "answer 200 with 37 bytes");
  // Looks at the raw text, because decoding gives the same blank for "+" and "%20". The first 38
  // bytes reach two letters into "duration" and also show that an empty album is still sent as
  // "album=".
  EXPECT_EQ(server->stats().last_query.substr(0, 38), "title=Hello+World&artist=A+B&album=&du");
}

TEST_F(CatalogClientTest, AddsNoHeaderOfItsOwnBesidesTheUserAgent) {
  ASSERT_EQ(outcome(call("/ok")), "answer 200 with 37 bytes");
  // A set, so the order in which the headers arrive does not matter.
  std::set<std::string> names;
  for (const auto& [name, value] : server->stats().last_headers) names.insert(name);
  // Host and Accept are libcurl's defaults; asking for no encoding keeps the size limit exact.
  EXPECT_EQ(names, (std::set<std::string>{"Host", "User-Agent", "Accept"}));
}

// ---- Answers ------------------------------------------------------------------------------

struct StatusCase {
  const char* behaviour;
  int status;
};

TEST_F(CatalogClientTest, AnotherStatusIsHandedBackWithoutItsBody) {
  // The fake announces a body for these and then sends nothing: reading it would run into the
  // time-out, so an answer at all shows the body was left unread.
  const StatusCase cases[] = {
      {"/status/404", 404}, {"/status/500", 500}, {"/status/302", 302},
      {"/redirect", 301},   {"/status/203", 203},
  };
  // The 203 shows that 200 alone counts as success and not the whole 2xx range. The two redirect
  // codes show that the client reports them as they are.
  for (const StatusCase& test_case : cases) {
    SCOPED_TRACE(test_case.behaviour);
    server->reset();
    const Result<CatalogAnswer> result = call(test_case.behaviour);
    // A status other than 200 is still an answer and not a failure; the caller has to look at the
    // status itself.
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().status, test_case.status);
    EXPECT_EQ(result.value().body, "");
    EXPECT_EQ(server->stats().total, 1) << "a redirect must not be followed";
  }
}

TEST_F(CatalogClientTest, AnAnswerThatIsTextButNotJsonIsHandedBackUnchanged) {
  // Holds UTF-8 characters of two, three and four bytes. The literal is split before the "e"
  // because that letter is a hex digit and would otherwise be read as part of the escape in front
  // of it.
  const std::string text =
      "not json: Gr\xC3\xBC\xC3\x9F"
      "e \xE2\x99\xAA \xF0\x9F\x8E\xB5\n";
  server->set_ok_body(text);
  const Result<CatalogAnswer> result = call("/ok");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value().status, 200);
  EXPECT_EQ(result.value().body, text);
}

struct SizeCase {
  const char* behaviour;
  std::size_t passing_size;  // 0: refused as too large
};

TEST_F(CatalogClientTest, HoldsNoMoreThanTwoMillionBytes) {
  // The limit is inclusive: 2000000 bytes pass and 2000001 do not. A size announced in the headers
  // is refused when the header block ends; a chunked answer announces none, so the body callback
  // has to stop it once the next piece would take the total past the limit.
  const SizeCase cases[] = {
      // Announced and then never sent: only a refusal before reading ends this quickly.
      {"/announce/2000001", 0},
      {"/size/2000001", 0},
      {"/size/2000000", 2000000},
      {"/chunked/2000000", 2000000},
      {"/chunked/2000001", 0},
      {"/chunked/5000000", 0},
      // A terabyte: a client that reads on past the limit before refusing runs into the time-out.
      {"/chunked/1000000000000", 0},
  };
  for (const SizeCase& test_case : cases) {
    SCOPED_TRACE(test_case.behaviour);
    const Result<CatalogAnswer> result = call(test_case.behaviour);
    if (test_case.passing_size == 0) {
      EXPECT_EQ(outcome(result), "Catalog response too large");
    } else {
      ASSERT_TRUE(result.ok()) << result.error();
      // Compares the whole content, so lost, repeated or reordered pieces show up as well as a
      // wrong length.
      EXPECT_EQ(result.value().body, std::string(test_case.passing_size, 'a'));
    }
  }
}

struct FailureCase {
  const char* behaviour;
  const char* text;
};

TEST_F(CatalogClientTest, NamesWhatWentWrongOnTheWire) {
  // The text depends on how far the answer came. A transfer that breaks after the headers are
  // complete was interrupted, one that ends before that simply failed, and text that is not UTF-8
  // is refused only after it has arrived in full.
  const FailureCase cases[] = {
      {"/trickle", "Catalog response interrupted"},
      {"/break", "Catalog response interrupted"},
      {"/silent", "Catalog request failed or timed out"},
      {"/invalid-utf8", "Invalid catalog text"},
  };
  for (const FailureCase& test_case : cases) {
    SCOPED_TRACE(test_case.behaviour);
    EXPECT_EQ(outcome(call(test_case.behaviour)), test_case.text);
  }
}

struct NoAnswerCase {
  const char* name;
  // Spoils one setting of a client that would otherwise get its answer from "/ok".
  std::function<void(CatalogSettings&)> change;
};

// Whatever keeps an answer from coming, nothing reaches the server and the call names no cause.
TEST_F(CatalogClientTest, NoAnswerIsARequestThatFailed) {
  // An empty CA file leaves libcurl with its default authorities, which did not sign the fake's
  // certificate. The lambdas can use the server without capturing it because it is a static
  // member.
  const NoAnswerCase cases[] = {
      // The plain-HTTP port would answer: only the client's refusal keeps the count at 0.
      {"a plain-HTTP address",
       [](CatalogSettings& s) { s.lrcmux_address = server->plain_address("/ok"); }},
      {"a server no trusted authority vouches for", [](CatalogSettings& s) { s.ca_file = ""; }},
      {"an unreachable server",
       [](CatalogSettings& s) { s.lrcmux_address = "https://127.0.0.1:1"; }},
  };
  for (const NoAnswerCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    server->reset();
    CatalogSettings settings = settings_for("/ok");
    test_case.change(settings);
    CatalogGate gate;
    EXPECT_EQ(outcome(call_with(settings, a_request("lrcmux"), gate)),
              "Catalog request failed or timed out");
    // A connection given up during the TLS handshake carries no HTTP request, so it must not
    // appear in the count.
    EXPECT_EQ(server->stats().total, 0);
  }
}

TEST_F(CatalogClientTest, AnAddressThatIsNoUrlIsAnInvalidDestination) {
  // libcurl's URL parser refuses these: two have no scheme, one has a port above 65535, one a
  // blank in its host, and one a bracket that is never closed. Building the client does not look
  // at addresses, so the error appears only when fetch puts the URL together.
  for (const char* address :
       {"", "not a url", "https://127.0.0.1:99999", "https://exa mple.com", "https://[::1"}) {
    SCOPED_TRACE(address);
    CatalogSettings settings = settings_for("/ok");
    settings.betterlyrics_address = address;
    CatalogGate gate;
    EXPECT_EQ(outcome(call_with(settings, a_request("betterlyrics"), gate)),
              "Invalid catalog destination");
  }
}

TEST_F(CatalogClientTest, AClientThatCouldNotBeBuiltMakesEveryCallUnavailable) {
  CatalogSettings settings = settings_for("/ok");
  // The path names no file, so create fails at its check of the CA file and the result holds an
  // error instead of a client.
  settings.ca_file = "/nonexistent/mirl-test-ca.pem";
  const Result<CatalogClient> client = CatalogClient::create(settings);
  ASSERT_FALSE(client.ok());
  CatalogGate gate;
  int builds_asked = 0;
  // Counts how often a call asks for the client, which tells how far that call got through its
  // checks.
  const CatalogClientSource source = [&]() -> const Result<CatalogClient>& {
    ++builds_asked;
    return client;
  };
  EXPECT_EQ(outcome(answer_catalog_call(a_request(), gate, source)), "Catalog client unavailable");
  // The arguments are checked before the client is even asked for.
  CatalogRequest invalid = a_request();
  invalid.title = "";
  EXPECT_EQ(outcome(answer_catalog_call(invalid, gate, source)), "Invalid lyric query");
  // Two calls were made, but the one with the empty title ended before it reached the source.
  EXPECT_EQ(builds_asked, 1);
  // The first call had taken its slot before it found no client, so the slot must have been given
  // back on that way out.
  EXPECT_EQ(gate.in_flight(), 0);
}

// ---- Which failure wins ---------------------------------------------------------------------

struct OrderCase {
  const char* name;
  CatalogRequest request;
  int slots_taken;     // by other calls before this one
  bool client_builds;  // a client that can be built, with addresses that are no URLs
  const char* text;
  // 0 when the call must end before it reaches the client, 1 when it gets that far.
  int builds_asked;
};

// The checks run in a fixed order and the first failing one names the failure: the arguments,
// the gate, the client, the catalog's name, its address.
TEST_F(CatalogClientTest, TheFirstFailingStepNamesTheFailure) {
  // Wrong in two ways, an empty title and an unknown source, so the reported text shows which
  // check ran first.
  CatalogRequest nameless = a_request("LrcMux");
  nameless.title = "";
  // Most cases combine a failure at one step with failures at later steps, and the earliest must
  // win. Two taken slots fill the gate; with one taken, the call under test gets the last slot and
  // goes on to the client.
  const OrderCase cases[] = {
      {"bad arguments beat a full gate", nameless, 2, false, "Invalid lyric query", 0},
      {"a full gate beats a missing client and an unknown name", a_request("LrcMux"), 2, false,
       "Catalog requests busy", 0},
      {"a missing client beats an unknown name", a_request("LrcMux"), 1, false,
       "Catalog client unavailable", 1},
      {"an unknown name beats an unreadable address", a_request("LrcMux"), 0, true,
       "Unknown lyric catalog", 1},
      {"an unreadable address", a_request("lrcmux"), 1, true, "Invalid catalog destination", 1},
  };
  CatalogSettings unreadable = settings_for("/ok");
  unreadable.lrcmux_address = "not a url";
  unreadable.betterlyrics_address = "not a url";
  // This succeeds despite the addresses, which create does not check; they matter only once fetch
  // builds its URL.
  const Result<CatalogClient> built = CatalogClient::create(unreadable);
  ASSERT_TRUE(built.ok()) << built.error();
  CatalogSettings missing_ca = settings_for("/ok");
  missing_ca.ca_file = "/nonexistent/mirl-test-ca.pem";
  const Result<CatalogClient> failed = CatalogClient::create(missing_ca);
  ASSERT_FALSE(failed.ok());

  for (const OrderCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    CatalogGate gate;
    // Keeps the other calls' slots taken until the iteration ends. Declared after the gate, the
    // vector is destroyed first, so the slots go back while the gate still exists.
    std::vector<CatalogGate::Slot> others;
    others.reserve(test_case.slots_taken);
    // No case takes more than the gate's two slots, so try_take has one to give each time it is
    // dereferenced here.
    for (int index = 0; index < test_case.slots_taken; ++index) others.push_back(*gate.try_take());
    int builds_asked = 0;
    const CatalogClientSource source = [&]() -> const Result<CatalogClient>& {
      ++builds_asked;
      // Both results have the same type and outlive the loop, so the choice yields a reference to
      // one of them and no copy.
      return test_case.client_builds ? built : failed;
    };
    EXPECT_EQ(outcome(answer_catalog_call(test_case.request, gate, source)), test_case.text);
    EXPECT_EQ(builds_asked, test_case.builds_asked);
    // The call must return its own slot and leave the others' alone: with one taken beforehand the
    // count rises to two during the call and falls back to one.
    EXPECT_EQ(gate.in_flight(), test_case.slots_taken);
  }
  EXPECT_EQ(server->stats().total, 0);
}

// ---- The gate -----------------------------------------------------------------------------

TEST_F(CatalogClientTest, EveryWayOutGivesTheSlotBack) {
  const char* behaviours[] = {"/ok",    "/status/404", "/announce/2000001",
                              "/break", "/silent",     "/invalid-utf8"};
  // One gate is shared by all these calls, so a slot lost on an early way out would also weigh on
  // the later ones.
  CatalogGate gate;
  for (const char* behaviour : behaviours) {
    SCOPED_TRACE(behaviour);
    (void)call_with(settings_for(behaviour), a_request(), gate);
    EXPECT_EQ(gate.in_flight(), 0);
  }
  (void)call_with(settings_for("/ok"), a_request("LrcMux"), gate);
  EXPECT_EQ(gate.in_flight(), 0);

  // The client is asked for after the slot is taken, so this exception passes through the call
  // while the slot is held. Giving the slot back then rests on its destructor running as the stack
  // unwinds.
  const CatalogClientSource throwing = []() -> const Result<CatalogClient>& {
    throw std::runtime_error("abandoned");
  };
  EXPECT_THROW((void)answer_catalog_call(a_request(), gate, throwing), std::runtime_error);
  EXPECT_EQ(gate.in_flight(), 0) << "an abandoned call must not keep its slot";
}

TEST_F(CatalogClientTest, AThirdCallAtOnceIsBusyUntilOneEnds) {
  CatalogSettings settings = settings_for("/hold");
  settings.overall_timeout = 10s;  // the held calls wait for the release, not for the clock
  // Both threads use this one client, which works because fetch only reads the settings and makes
  // a new curl handle for each request.
  const Result<CatalogClient> client = CatalogClient::create(settings);
  const CatalogClientSource source = [&client]() -> const Result<CatalogClient>& { return client; };
  CatalogGate gate;
  // The async policy forces a thread of its own. A deferred call would start only at get(), and
  // the wait below would never see two requests. The futures are declared after the gate and the
  // source, so on an early exit they wait for their calls while both still exist.
  auto first = std::async(std::launch::async,
                          [&] { return answer_catalog_call(a_request(), gate, source); });
  auto second = std::async(std::launch::async,
                           [&] { return answer_catalog_call(a_request(), gate, source); });
  // Once the server holds two requests, both slots are certainly taken, so the third call cannot
  // slip in ahead of one of them.
  ASSERT_TRUE(wait_until([] { return server->stats().in_flight == 2; }));

  EXPECT_EQ(outcome(answer_catalog_call(a_request(), gate, source)), "Catalog requests busy");
  // The total still being 2 shows that the busy call was turned away at the gate and did not wait
  // for a slot or reach the server.
  EXPECT_EQ(server->stats().total, 2);

  server->release();
  EXPECT_EQ(outcome(first.get()), "answer 200 with 37 bytes");
  EXPECT_EQ(outcome(second.get()), "answer 200 with 37 bytes");
  // Both earlier calls have returned by now, so their slots are free and a new call passes the
  // gate.
  EXPECT_EQ(outcome(answer_catalog_call(a_request(), gate, source)), "answer 200 with 37 bytes");
  // Measured at the server, this confirms that the limit of two held for the whole test and not
  // just at the moment of the busy call.
  EXPECT_EQ(server->stats().max_in_flight, 2);
}

}  // namespace
}  // namespace mirl::catalog
