/*
 * Checks the command dispatcher against recording fakes, with no real player, catalog, disk or
 * window behind it. A test hands a command name and JSON arguments to prepare_command,
 * prepare_call or run_shell_command, looks at the decoded job or Failure, runs the job on the
 * test's own thread, and compares the JSON reply or error text as a whole string. FakeHost stands
 * behind the worker commands and FakeWindow behind the window operations; both keep what their
 * handlers were given, so a test can show that decoding alone reached nothing and that a refused
 * argument stopped the call. The handlers point back into their fake, so the fake has to stay
 * alive until the last job has run.
 */
#include "host/command_bridge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace mirl::bridge {
namespace {

using nlohmann::json;
using testing::HasSubstr;

// Records what each handler was asked, and answers what the test set.
struct FakeHost {
  // One entry for each handler call, in order of arrival, with the arguments joined into text. The
  // lyric_catalog handler is the exception: it adds no entry here and leaves its request in
  // catalog_request instead.
  std::vector<std::string> calls;
  catalog::CatalogRequest catalog_request;

  // The lambdas capture `this`, so the FakeHost must outlive the returned handlers and any job
  // made from them. Tests often pass the result as a temporary that is gone before the job runs,
  // which works only because a job owns a copy of the handler it calls.
  CommandHandlers handlers() {
    return {
        .media_sessions = [this]() -> Result<std::vector<media::MediaSession>> {
          calls.emplace_back("media_sessions");
          // The two sessions differ in every field. The second has empty texts and zero times, so
          // its JSON shows that empty values are still written out and not left away.
          return std::vector<media::MediaSession>{
              {"demo", "Song", "A, B", "Album", true, 12.5, 240, 1},
              {"other", "", "", "", false, 0, 0, 0.5},
          };
        },
        .media_control = [this](std::string_view id, std::string_view action,
                                const media::Deadline&) -> Result<bool> {
          calls.push_back(std::string(id) + " " + std::string(action));
          // Only "next" is accepted, so another action such as "toggle" gives a successful call
          // whose answer is false.
          return action == "next";
        },
        .media_seek = [this](std::string_view id, double position,
                             const media::Deadline&) -> Result<bool> {
          // The stream prints a double with its default six significant digits, and that is the
          // form tests must expect: 42.5 stays "42.5", while 18446744073709551615 is seen as
          // "1.84467e+19".
          std::ostringstream call;
          call << "seek " << id << " " << position;
          calls.push_back(call.str());
          // The id chooses the outcome: "broken" fails with a text, "declines" succeeds with
          // false, and other ids succeed with true.
          if (id == "broken") {
            return Failure{"The name is not activatable (0x00000002)"};
          }
          return id != "declines";
        },
        .media_artwork = [this](std::string_view id, std::string_view title,
                                std::string_view artist, std::string_view album,
                                const media::Deadline&) -> Result<std::optional<std::string>> {
          // The separator keeps the four texts apart, so swapped or missing fields show up in the
          // recorded call: title T, artist A and album L for the player demo give "demo|T|A|L".
          calls.push_back(std::string(id) + "|" + std::string(title) + "|" + std::string(artist) +
                          "|" + std::string(album));
          // An empty optional inside a successful Result means that there is no artwork. It is not
          // a Failure, and the reply becomes null.
          if (id == "none") {
            return std::optional<std::string>{};
          }
          return std::optional<std::string>{"data:image/png;base64,AAAA"};
        },
        .lyric_catalog =
            [this](const catalog::CatalogRequest& request) -> Result<catalog::CatalogAnswer> {
          // Keeps the whole request so that a test can compare it field by field. The 404 comes
          // back as a successful Result, because the status is part of the answer and not an error
          // of the command.
          catalog_request = request;
          return catalog::CatalogAnswer{404, ""};
        },
        .local_lyrics =
            [this](std::string_view id) -> Result<std::optional<lyric_files::LocalLyrics>> {
          // The call is recorded before the id is looked at, so failed and empty lookups appear in
          // the list as well. The lyrics text ends in the lone byte 0xff, which is not valid
          // UTF-8, to make the reply repair it.
          calls.push_back("local " + std::string(id));
          if (id == "gone") return Failure{"This player is no longer available."};
          if (id == "none") return std::optional<lyric_files::LocalLyrics>{};
          return std::optional<lyric_files::LocalLyrics>{
              lyric_files::LocalLyrics{"tags", "Song.flac", "lrc", "[00:01.00]Hi \xff\n"}};
        },
    };
  }
};

// Decodes and runs a worker command in one step on the calling thread, folding the three outcomes
// of Dispatch into one Result. A decoding Failure and a failure of the run look alike to the
// caller, so a test that must tell them apart also checks the fake's calls. The job's lane and
// deadline play no part here.
Result<std::string> call(const CommandHandlers& handlers, std::string_view name, const json& args) {
  auto dispatch = prepare_command(handlers, name, args);
  if (auto* failure = std::get_if<Failure>(&dispatch)) {
    return *failure;
  }
  if (std::holds_alternative<NotACommand>(dispatch)) {
    // This text belongs to the helper alone, so a name that was not found cannot be mistaken for
    // an error of the dispatcher.
    return Failure{"<not a command>"};
  }
  // The two checks above leave CommandJob as the only alternative, so std::get finds it.
  return std::get<CommandJob>(dispatch).run();
}

TEST(CommandBridge, SessionsAnswerEveryKeyInOrder) {
  FakeHost host;
  const auto answer = call(host.handlers(), "media_sessions", json::object());
  ASSERT_TRUE(answer.ok()) << answer.error();
  // The whole text is compared, which fixes the key order as well as the values. Times and rates
  // are doubles, so the whole number 240 is written as 240.0 and 1 as 1.0.
  EXPECT_EQ(answer.value(),
            R"([{"id":"demo","title":"Song","artist":"A, B","album":"Album","playing":true,)"
            R"("position":12.5,"duration":240.0,"rate":1.0},)"
            R"({"id":"other","title":"","artist":"","album":"","playing":false,)"
            R"("position":0.0,"duration":0.0,"rate":0.5}])");
}

TEST(CommandBridge, NoSessionIsAnEmptyList) {
  // The other handlers stay empty std::functions, which would throw if called, so media_sessions
  // has to get by without them. Its arguments are JSON null here, which a command without
  // arguments accepts.
  CommandHandlers handlers;
  handlers.media_sessions = [] {
    return Result<std::vector<media::MediaSession>>(std::vector<media::MediaSession>{});
  };
  const auto answer = call(handlers, "media_sessions", json());
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(answer.value(), "[]");
}

// The page may pass a session record on as it got it. The keys that artwork does not use are
// ignored, not refused, and the recorded call shows that only id, title, artist and album got
// through.
TEST(CommandBridge, ArtworkReadsOnlyItsFourKeysFromAWholeSession) {
  FakeHost host;
  const auto session = json::parse(
      R"({"id":"demo","title":"T","artist":"A","album":"L","playing":true,"position":1,)"
      R"("duration":2,"rate":1})");
  const auto answer = call(host.handlers(), "media_artwork", session);
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value(), R"("data:image/png;base64,AAAA")");
  EXPECT_EQ(host.calls, std::vector<std::string>{"demo|T|A|L"});
}

TEST(CommandBridge, NoArtworkIsNull) {
  FakeHost host;
  const auto answer = call(host.handlers(), "media_artwork",
                           {{"id", "none"}, {"title", ""}, {"artist", ""}, {"album", ""}});
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(answer.value(), "null");
}

TEST(CommandBridge, ControlRunsOnTheControlLaneAndAnswersABoolean) {
  FakeHost host;
  auto dispatch =
      prepare_command(host.handlers(), "media_control", {{"id", "demo"}, {"action", "next"}});
  auto* job = std::get_if<CommandJob>(&dispatch);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->lane, Lane::control);
  // The list has to be checked before run(): after it, an entry could no longer tell whether
  // decoding or running had called the handler.
  EXPECT_TRUE(host.calls.empty()) << "decoding must not run the command";
  EXPECT_EQ(job->run().value(), "true");
  EXPECT_EQ(host.calls, std::vector<std::string>{"demo next"});
}

// A player that declines and a player that fails are different answers: the first is a successful
// "false", the second a Failure whose text passes through unchanged.
TEST(CommandBridge, SeekRunsOnTheControlLaneAndAnswersABooleanOrTheText) {
  struct Case {
    const char* id;
    Result<std::string> answer;
  };
  for (const auto& [id, expected] :
       {Case{"demo", std::string("true")}, Case{"declines", std::string("false")},
        Case{"broken", Failure{"The name is not activatable (0x00000002)"}}}) {
    FakeHost host;
    auto dispatch =
        prepare_command(host.handlers(), "media_seek", {{"id", id}, {"position", 42.5}});
    auto* job = std::get_if<CommandJob>(&dispatch);
    ASSERT_NE(job, nullptr) << id;
    EXPECT_EQ(job->lane, Lane::control) << id;
    EXPECT_TRUE(host.calls.empty()) << "decoding must not run the command";
    const auto answer = job->run();
    // Both results must be on the same side before the next check, which then compares value with
    // value or error with error.
    ASSERT_EQ(answer.ok(), expected.ok()) << id;
    EXPECT_EQ(answer.ok() ? answer.value() : answer.error(),
              expected.ok() ? expected.value() : expected.error());
    EXPECT_EQ(host.calls, std::vector<std::string>{"seek " + std::string(id) + " 42.5"});
  }
}

// Holds the lower bound and the number types together. Negative zero passes because -0.0 is not
// less than 0, and it reaches the handler with its sign. 18446744073709551615 fits only an
// unsigned 64-bit integer in JSON, and as a double it rounds to 2 to the power of 64, printed as
// 1.84467e+19.
TEST(CommandBridge, SeekTakesEveryFiniteNumberFromZeroOn) {
  // Integers, unsigned integers and floating numbers are all numbers to the page.
  for (const auto& [position, seen] :
       {std::pair{json(0), "0"}, std::pair{json(-0.0), "-0"}, std::pair{json(30), "30"},
        std::pair{json(0.1), "0.1"}, std::pair{json(18446744073709551615ULL), "1.84467e+19"},
        std::pair{json(1e300), "1e+300"}}) {
    FakeHost host;
    const auto answer =
        call(host.handlers(), "media_seek", {{"id", "demo"}, {"position", position}});
    ASSERT_TRUE(answer.ok()) << position << ": " << answer.error();
    EXPECT_EQ(answer.value(), "true");
    EXPECT_EQ(host.calls, std::vector<std::string>{std::string("seek demo ") + seen});
  }
}

TEST(CommandBridge, SeekRefusesPositionsThatAreNotFinite) {
  // JSON has no such numbers, but a record built another way can hold them.
  constexpr auto infinity = std::numeric_limits<double>::infinity();
  // The JSON library writes a number that is not finite as null, so the message has to format the
  // value in another way to name inf, -inf or nan. NaN also needs a check of its own kind, since
  // comparing it with 0 is false in both directions.
  for (const auto& [position, found] :
       {std::pair{infinity, "inf"}, std::pair{-infinity, "-inf"},
        std::pair{std::numeric_limits<double>::quiet_NaN(), "nan"}}) {
    FakeHost host;
    const auto answer =
        call(host.handlers(), "media_seek", {{"id", "demo"}, {"position", position}});
    ASSERT_FALSE(answer.ok()) << found;
    EXPECT_EQ(answer.error(),
              std::string("invalid args `position` for command `media_seek`: expected a finite "
                          "number of seconds, 0 or more, found ") +
                  found);
    EXPECT_TRUE(host.calls.empty());
  }
}

// A lane keeps one player's calls in order by the job's key, and the command's time runs from its
// arrival, so each media command has its player as key and its budget as deadline.
TEST(CommandBridge, MediaCommandsAreKeyedByTheirPlayerAndCarryTheirDeadline) {
  std::vector<std::chrono::milliseconds> left;
  const auto record = [&left](const media::Deadline& deadline) {
    // Reads the time that is left at the moment the handler runs, so the value shows that the
    // handler got a running deadline and not just a constant.
    left.push_back(deadline.left(std::chrono::hours(1)));
  };
  CommandHandlers handlers;
  handlers.media_control = [&](std::string_view, std::string_view,
                               const media::Deadline& deadline) -> Result<bool> {
    record(deadline);
    return true;
  };
  handlers.media_seek = [&](std::string_view, double,
                            const media::Deadline& deadline) -> Result<bool> {
    record(deadline);
    return true;
  };
  handlers.media_artwork =
      [&](std::string_view, std::string_view, std::string_view, std::string_view,
          const media::Deadline& deadline) -> Result<std::optional<std::string>> {
    record(deadline);
    return std::optional<std::string>{};
  };
  struct Case {
    const char* name;
    json args;
    std::chrono::milliseconds budget;
  };
  for (const auto& [name, args, budget] :
       {Case{"media_control", {{"id", "demo"}, {"action", "toggle"}}, media::control_deadline},
        Case{"media_seek", {{"id", "demo"}, {"position", 1}}, media::control_deadline},
        Case{"media_artwork",
             {{"id", "demo"}, {"title", "t"}, {"artist", "a"}, {"album", "l"}},
             media::artwork_deadline}}) {
    // Emptied for each case, so that the size of 1 checked below means that this job called its
    // handler exactly once.
    left.clear();
    auto dispatch = prepare_command(handlers, name, args);
    auto* job = std::get_if<CommandJob>(&dispatch);
    ASSERT_NE(job, nullptr) << name;
    EXPECT_EQ(job->key, "demo") << name;
    ASSERT_TRUE(job->run().ok()) << name;
    ASSERT_EQ(left.size(), 1U) << name;
    // The budget is an upper bound and not an exact value, because time passes between decoding,
    // where the deadline starts, and this run.
    EXPECT_LE(left.front(), budget) << name;
    EXPECT_GT(left.front(), std::chrono::milliseconds::zero()) << name;
  }
}

TEST(CommandBridge, EveryOtherCommandRunsOnALaneOfItsOwn) {
  FakeHost host;
  // Both records must be complete: a missing key would give a Failure in place of a job, and there
  // would be no lane to compare. The jobs are not run here.
  const json catalog_args = {
      {"source", "s"}, {"title", "t"}, {"artist", "a"}, {"album", "l"}, {"duration", 1}};
  const json artwork_args = {{"id", "i"}, {"title", "t"}, {"artist", "a"}, {"album", "l"}};
  struct Case {
    const char* name;
    json args;
    Lane lane;
  };
  for (const auto& [name, args, lane] : {Case{"media_sessions", json::object(), Lane::sessions},
                                         Case{"media_artwork", artwork_args, Lane::artwork},
                                         Case{"lyric_catalog", catalog_args, Lane::catalog}}) {
    auto dispatch = prepare_command(host.handlers(), name, args);
    ASSERT_TRUE(std::holds_alternative<CommandJob>(dispatch)) << name;
    EXPECT_EQ(std::get<CommandJob>(dispatch).lane, lane) << name;
  }
}

// The fields all have different values, so two of them swapped on the way would fail. 201.5 is
// exact in binary, which allows a plain comparison of the duration.
TEST(CommandBridge, CatalogPassesEveryFieldAndAnswersStatusThenBody) {
  FakeHost host;
  const auto answer = call(host.handlers(), "lyric_catalog",
                           {{"source", "lrcmux"},
                            {"title", "Song"},
                            {"artist", "Band"},
                            {"album", "Record"},
                            {"duration", 201.5}});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value(), R"({"status":404,"body":""})");
  EXPECT_EQ(host.catalog_request.source, "lrcmux");
  EXPECT_EQ(host.catalog_request.title, "Song");
  EXPECT_EQ(host.catalog_request.artist, "Band");
  EXPECT_EQ(host.catalog_request.album, "Record");
  EXPECT_EQ(host.catalog_request.duration, 201.5);
}

// The record comes in its four keys in order, its text made valid UTF-8; nothing found is null,
// and a gone player's text is passed on unchanged. Only local_lyrics has a deadline: a slow disk
// answers null as nothing found does.
TEST(CommandBridge, LocalLyricsAnswersTheRecordOrNullOnItsOwnLaneByADeadline) {
  FakeHost host;
  // The extra url key is ignored, as the reply and the recorded id below show.
  auto dispatch = prepare_command(host.handlers(), "local_lyrics", {{"id", "demo"}, {"url", "x"}});
  auto* job = std::get_if<CommandJob>(&dispatch);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->lane, Lane::lyric_files);
  ASSERT_TRUE(job->deadline.has_value());
  // The deadline travels beside the job as data. run() does not apply it: the run below still
  // answers the full record, and the "null" is there for the side that waits for the job.
  EXPECT_EQ(job->deadline->after, std::chrono::seconds(3));
  EXPECT_EQ(job->deadline->answer, "null");
  EXPECT_TRUE(host.calls.empty()) << "decoding must not run the command";
  // The bytes ef bf bd are U+FFFD, the replacement character, in the place of the single byte
  // 0xff. The newline of the lyrics appears as the two characters of its JSON escape.
  EXPECT_EQ(job->run().value(),
            "{\"origin\":\"tags\",\"name\":\"Song.flac\",\"format\":\"lrc\","
            "\"text\":\"[00:01.00]Hi \xef\xbf\xbd\\n\"}");
  EXPECT_EQ(call(host.handlers(), "local_lyrics", {{"id", "none"}}).value(), "null");
  EXPECT_EQ(call(host.handlers(), "local_lyrics", {{"id", "gone"}}).error(),
            "This player is no longer available.");
  EXPECT_EQ(host.calls, (std::vector<std::string>{"local demo", "local none", "local gone"}));
  // One record carries the keys of all four commands, so that each decodes to a job; the keys a
  // command does not know are ignored.
  for (const auto* name : {"media_sessions", "media_control", "media_artwork", "lyric_catalog"}) {
    const auto other = prepare_command(host.handlers(), name,
                                       {{"id", "i"},
                                        {"action", "next"},
                                        {"source", "s"},
                                        {"title", "t"},
                                        {"artist", "a"},
                                        {"album", "l"},
                                        {"duration", 1}});
    ASSERT_TRUE(std::holds_alternative<CommandJob>(other)) << name;
    EXPECT_FALSE(std::get<CommandJob>(other).deadline.has_value()) << name;
  }
}

// One refused call: the command, its arguments as JSON text and the exact error. The pointers
// refer to string literals, which live as long as the program, so cases can be copied freely.
struct ArgumentCase {
  const char* command;
  const char* args;
  const char* error;
};

// GoogleTest looks this printer up by its name.
void PrintTo(const ArgumentCase& test_case,
             std::ostream* out) {  // NOLINT(readability-identifier-naming)
  *out << test_case.command << ' ' << test_case.args;
}

class ArgumentErrors : public testing::TestWithParam<ArgumentCase> {};

// The arguments are checked in the order the command table lists them, whatever order the JSON
// has, and decoding stops at the first bad one. The page therefore gets one stable message for a
// call with several mistakes.
TEST_P(ArgumentErrors, RejectTheFirstBadArgumentInTableOrder) {
  FakeHost host;
  const auto& [command, args, error] = GetParam();
  const auto answer = call(host.handlers(), command, json::parse(args));
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), error);
  EXPECT_TRUE(host.calls.empty()) << "a rejected call must not reach the command";
}

// Several cases hold two mistakes to fix which one is named. With id 7 and action 3 the error is
// about id; with position -1 and no id it is the missing id, not the negative number. An absent
// key and a key holding null differ: the first is "missing required key", the second "found null".
// Arguments that are null as a whole count as a record without keys. For position the type is
// checked before the range, so the text "42.5" is "expected a number".
INSTANTIATE_TEST_SUITE_P(
    CommandBridge, ArgumentErrors,
    testing::Values(
        ArgumentCase{"media_control", R"({"id":"demo"})",
                     "invalid args `action` for command `media_control`: command media_control "
                     "missing required key action"},
        ArgumentCase{"media_control", R"({})",
                     "invalid args `id` for command `media_control`: command media_control "
                     "missing required key id"},
        ArgumentCase{"media_control", R"({"id":7,"action":3})",
                     "invalid args `id` for command `media_control`: expected a string, found "
                     "number"},
        ArgumentCase{"media_control", "null",
                     "invalid args `id` for command `media_control`: command media_control "
                     "missing required key id"},
        ArgumentCase{"media_seek", R"({"id":"demo"})",
                     "invalid args `position` for command `media_seek`: command media_seek "
                     "missing required key position"},
        ArgumentCase{"media_seek", R"({"position":-1})",
                     "invalid args `id` for command `media_seek`: command media_seek missing "
                     "required key id"},
        ArgumentCase{"media_seek", R"({"id":null,"position":1})",
                     "invalid args `id` for command `media_seek`: expected a string, found null"},
        ArgumentCase{"media_seek", R"({"id":"demo","position":"42.5"})",
                     "invalid args `position` for command `media_seek`: expected a number, found "
                     "string"},
        // What the page's JSON makes of NaN and Infinity.
        ArgumentCase{"media_seek", R"({"id":"demo","position":null})",
                     "invalid args `position` for command `media_seek`: expected a number, found "
                     "null"},
        ArgumentCase{"media_seek", R"({"id":"demo","position":-1})",
                     "invalid args `position` for command `media_seek`: expected a finite number "
                     "of seconds, 0 or more, found -1"},
        ArgumentCase{"media_seek", R"({"id":"demo","position":-0.001})",
                     "invalid args `position` for command `media_seek`: expected a finite number "
                     "of seconds, 0 or more, found -0.001"},
        ArgumentCase{"media_artwork", R"({"id":"a","title":"t","album":null})",
                     "invalid args `artist` for command `media_artwork`: command media_artwork "
                     "missing required key artist"},
        ArgumentCase{"media_artwork", R"({"id":"a","title":"t","artist":"x","album":null})",
                     "invalid args `album` for command `media_artwork`: expected a string, found "
                     "null"},
        ArgumentCase{"lyric_catalog",
                     R"({"source":"s","title":"t","artist":"a","album":"l","duration":"200"})",
                     "invalid args `duration` for command `lyric_catalog`: expected a number, "
                     "found string"},
        ArgumentCase{"local_lyrics", R"({})",
                     "invalid args `id` for command `local_lyrics`: command local_lyrics missing "
                     "required key id"},
        ArgumentCase{"local_lyrics", R"({"id":7})",
                     "invalid args `id` for command `local_lyrics`: expected a string, found "
                     "number"},
        ArgumentCase{"lyric_catalog", R"({"title":"t","duration":true})",
                     "invalid args `source` for command `lyric_catalog`: command lyric_catalog "
                     "missing required key source"}));

TEST(CommandBridge, NamesMatchExactly) {
  FakeHost host;
  // The first three are near misses in case, trailing space and punctuation. Null arguments would
  // suit the real media_sessions, so a looser match would give a job here and fail the check.
  for (const auto* name : {"Media_sessions", "media_sessions ", "media-sessions", "", "nope"}) {
    EXPECT_TRUE(std::holds_alternative<NotACommand>(prepare_command(host.handlers(), name, json())))
        << name;
  }
}

TEST(CommandBridge, FailuresAndExceptionsBecomeErrorTexts) {
  CommandHandlers handlers;
  handlers.media_sessions = []() -> Result<std::vector<media::MediaSession>> {
    return Failure{"The bus is gone (0x80004005)"};
  };
  handlers.media_control = [](std::string_view, std::string_view,
                              const media::Deadline&) -> Result<bool> {
    // An exception must not leave run(), since nothing above it in a worker thread would expect
    // one; it has to come back as a Failure like other errors.
    throw std::runtime_error("player vanished");
  };
  EXPECT_EQ(call(handlers, "media_sessions", json()).error(), "The bus is gone (0x80004005)");
  const auto thrown = call(handlers, "media_control", {{"id", "a"}, {"action", "toggle"}});
  ASSERT_FALSE(thrown.ok());
  // Only the exception's own text is required, so the words around it may change without breaking
  // the test.
  EXPECT_THAT(thrown.error(), HasSubstr("player vanished"));
}

// By default the JSON library throws when it writes text that is not valid UTF-8. The reply must
// therefore be written with replacement, or one bad byte from a catalog would cost the page the
// whole answer.
TEST(CommandBridge, TextThatIsNotUtf8StillMakesAnAnswer) {
  CommandHandlers handlers;
  handlers.lyric_catalog = [](const catalog::CatalogRequest&) -> Result<catalog::CatalogAnswer> {
    return catalog::CatalogAnswer{200, "ok \xff end"};
  };
  const auto answer =
      call(handlers, "lyric_catalog",
           {{"source", "s"}, {"title", "t"}, {"artist", "a"}, {"album", "l"}, {"duration", 0}});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value(), "{\"status\":200,\"body\":\"ok \xef\xbf\xbd end\"}");
}

TEST(CommandBridge, ParsesThePostedCall) {
  // This local hides the helper function of the same name for the rest of the test.
  const auto call = parse_call(R"({"cmd":"media_control","args":{"id":"x","action":"next"}})");
  ASSERT_TRUE(call.ok());
  EXPECT_EQ(call.value().command, "media_control");
  EXPECT_EQ(call.value().args.at("action"), "next");

  // Leaving out args gives an object, so decoders can look keys up without a special case.
  const auto without_args = parse_call(R"({"cmd":"media_sessions"})");
  ASSERT_TRUE(without_args.ok());
  EXPECT_TRUE(without_args.value().args.is_object());

  // In turn: no text at all, a value that is not a record, a name that is not a string, no name,
  // and a record that is cut off.
  for (const auto* broken : {"", "[]", R"({"cmd":1})", R"({"args":{}})", R"({"cmd":"x")"}) {
    EXPECT_FALSE(parse_call(broken).ok()) << broken;
  }
}

TEST(CommandBridge, DeeplyNestedArgumentsAreRejectedNotACrash) {
  // A page can post any JSON text; a million levels of nesting must not overflow the stack.
  constexpr std::size_t depth = 1'000'000;
  // Builds a million opening and a million closing brackets as the value of id, which is valid
  // JSON and so has to parse.
  const std::string message = R"({"cmd":"media_control","args":{"id":)" + std::string(depth, '[') +
                              std::string(depth, ']') + "}}";
  const auto posted = parse_call(message);
  ASSERT_TRUE(posted.ok()) << posted.error();
  FakeHost host;
  // The arguments go on by reference. Copying a JSON value recurses once per level, so a copy of
  // this one anywhere on the way could exhaust the stack; writing it into the message would
  // recurse as well, and the error names only its type.
  const auto answer = call(host.handlers(), posted.value().command, posted.value().args);
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(),
            "invalid args `id` for command `media_control`: expected a string, found array");
}

// A window reduced to the state the operations change. As with FakeHost, its handlers point back
// into it, so it must outlive them and their jobs.
struct FakeWindow {
  bool above = false;
  bool fullscreen = false;
  std::vector<lyrics_bus::LyricsState> lyrics;
  // What the strip's commands asked of the window, in order.
  std::vector<std::string> strip_calls;
  // The place given to the latest enter_strip call, or nothing if that call carried no usable
  // place.
  std::optional<strip::Rect> stored_place;

  WindowHandlers handlers() {
    return {
        .set_always_on_top = [this](bool on) { above = on; },
        .set_fullscreen = [this](bool on) { fullscreen = on; },
        .is_fullscreen = [this] { return fullscreen; },
        .show_lyrics_state =
            [this](const lyrics_bus::LyricsState& state) { lyrics.push_back(state); },
        .enter_strip =
            [this](const std::optional<strip::Rect>& stored) {
              strip_calls.emplace_back("enter");
              stored_place = stored;
              // Without a stored place the fake takes 1, 2, 960, 120 in the role of the window's
              // own default, so the reply has a full place either way.
              auto answer = strip::place_json(stored.value_or(strip::Rect{1, 2, 960, 120}));
              // The ordered JSON type keeps keys as they were inserted, so adding this one last
              // puts it at the end of the reply.
              answer["transparent"] = false;
              return answer;
            },
        .leave_strip = [this] { strip_calls.emplace_back("leave"); },
        .strip_place =
            [] {
              return strip::place_json({5, 6, 700, 100});
            },
        .strip_move = [this] { strip_calls.emplace_back("move"); },
        .strip_resize = [this](std::string_view edge) -> Result<bool> {
          // Refused before the call is recorded, so a bad edge leaves no trace in strip_calls.
          if (edge == "middle") return Failure{"The strip has no edge named middle."};
          strip_calls.emplace_back("resize " + std::string(edge));
          return true;
        },
    };
  }
};

// A complete and valid record. Tests that need a bad one copy it and spoil a single key, so the
// error can only come from that key.
const json lyrics_record = {{"currentLine", "Is this the real life?"},
                            {"nextLine", "Is this just fantasy?"},
                            {"translation", ""},
                            {"title", "Bohemian Rhapsody"},
                            {"artist", "Queen"},
                            {"source", "LRCLIB · LINE SYNC"},
                            {"playing", true},
                            {"position", 1.5}};

// The one table reaches every command; the window operations wait for the window's thread to
// run them, and are no worker lane's.
TEST(CommandTable, EveryCommandHasItsLaneAndWindowOperationsRunOnTheMainThread) {
  FakeHost host;
  FakeWindow window;
  const HostHandlers handlers{.commands = host.handlers(), .window = window.handlers()};
  struct Case {
    const char* name;
    json args;
    Lane lane;
  };
  // Each case goes through the table twice. prepare_call must give a job on the listed lane that
  // also runs without error; prepare_command must answer NotACommand exactly when that lane is
  // main. The two switches get true, so the checks after the loop can see that their jobs really
  // reached the window. A new command needs a row here with arguments complete enough to decode.
  for (const auto& [name, args, lane] :
       {Case{"media_sessions", json::object(), Lane::sessions},
        Case{"media_control", {{"id", "demo"}, {"action", "next"}}, Lane::control},
        Case{"media_seek", {{"id", "demo"}, {"position", 1}}, Lane::control},
        Case{"media_artwork",
             {{"id", "i"}, {"title", "t"}, {"artist", "a"}, {"album", "l"}},
             Lane::artwork},
        Case{"lyric_catalog",
             {{"source", "s"}, {"title", "t"}, {"artist", "a"}, {"album", "l"}, {"duration", 1}},
             Lane::catalog},
        Case{"local_lyrics", {{"id", "demo"}}, Lane::lyric_files},
        Case{"set_always_on_top", {{"value", true}}, Lane::main},
        Case{"set_fullscreen", {{"value", true}}, Lane::main},
        Case{"is_fullscreen", json::object(), Lane::main},
        Case{"lyrics_state", lyrics_record, Lane::main},
        Case{"enter_strip", {{"place", nullptr}}, Lane::main},
        Case{"leave_strip", json::object(), Lane::main},
        Case{"strip_place", json::object(), Lane::main},
        Case{"strip_move", json::object(), Lane::main},
        Case{"strip_resize", {{"edge", "se"}}, Lane::main}}) {
    auto dispatch = prepare_call(handlers, name, args);
    auto* job = std::get_if<CommandJob>(&dispatch);
    ASSERT_NE(job, nullptr) << name;
    EXPECT_EQ(job->lane, lane) << name;
    EXPECT_TRUE(job->run().ok()) << name;
    // Only the worker commands' side of the table is prepare_command's.
    EXPECT_EQ(std::holds_alternative<NotACommand>(prepare_command(host.handlers(), name, args)),
              lane == Lane::main)
        << name;
  }
  EXPECT_TRUE(window.above);
  EXPECT_TRUE(window.fullscreen);
}

TEST(CommandTable, AWindowOperationWaitsForItsRunAndChecksItsArgumentFirst) {
  FakeWindow window;
  // The worker handlers are left empty, so window operations have to work without touching them.
  const HostHandlers handlers{.commands = {}, .window = window.handlers()};
  auto dispatch = prepare_call(handlers, "set_fullscreen", {{"value", true}});
  ASSERT_TRUE(std::holds_alternative<CommandJob>(dispatch));
  EXPECT_FALSE(window.fullscreen) << "decoding must not run the command";
  // An operation with nothing to report answers the JSON text null, so the page still gets a valid
  // reply.
  EXPECT_EQ(std::get<CommandJob>(dispatch).run().value(), "null");
  EXPECT_TRUE(window.fullscreen);

  // The missing value is found while decoding, so there is a Failure in place of a job and nothing
  // that could still be run.
  const auto refused = prepare_call(handlers, "set_always_on_top", json::object());
  ASSERT_TRUE(std::holds_alternative<Failure>(refused));
  EXPECT_EQ(std::get<Failure>(refused).text,
            "invalid args `value` for command `set_always_on_top`: command set_always_on_top "
            "missing required key value");
  EXPECT_FALSE(window.above);
}

TEST(CommandTable, LyricsStateHandsTheDecodedStateToTheWindowAndAnswersTrue) {
  FakeWindow window;
  const HostHandlers handlers{.commands = {}, .window = window.handlers()};
  auto dispatch = prepare_call(handlers, "lyrics_state", lyrics_record);
  auto* job = std::get_if<CommandJob>(&dispatch);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->lane, Lane::main);
  EXPECT_TRUE(window.lyrics.empty()) << "decoding must not run the command";
  EXPECT_EQ(job->run().value(), "true");
  // Decoding itself is lyrics_state's; the window must get exactly what it decodes.
  const auto expected = lyrics_bus::decode_lyrics_state(lyrics_record).value();
  // One field is checked by hand, because the comparison below has the same decoder on both sides
  // and would also hold if it dropped the text.
  EXPECT_EQ(expected.current_line, "Is this the real life?");
  EXPECT_EQ(window.lyrics, std::vector<lyrics_bus::LyricsState>{expected});

  auto mistyped = lyrics_record;
  mistyped["playing"] = "yes";
  EXPECT_EQ(run_shell_command(window.handlers(), "lyrics_state", mistyped).error(),
            "invalid args `playing` for command `lyrics_state`: expected a boolean, found string");
  EXPECT_EQ(run_shell_command(window.handlers(), "lyrics_state", json::object()).error(),
            "invalid args `currentLine` for command `lyrics_state`: command lyrics_state missing "
            "required key currentLine");
  // The one state is from the good call above; the mistyped and the empty record added none.
  EXPECT_EQ(window.lyrics.size(), 1U) << "a rejected state must not reach the window";
}

TEST(CommandTable, AnyOtherNameIsNoCommandAndAnswersTheShellsTexts) {
  // No handler is set at all, so turning a name away must depend on the name alone.
  const HostHandlers handlers{};
  for (const auto* name : {"Media_sessions", "nope", "", "is_fullscreen "}) {
    EXPECT_TRUE(std::holds_alternative<NotACommand>(prepare_call(handlers, name, json()))) << name;
    // The name is repeated as it came, even when empty: "" gives "Command  not found" with two
    // spaces.
    EXPECT_EQ(unknown_command(name).text, std::string("Command ") + name + " not found");
  }
  // A newline at the end is enough to switch to the fixed text, which does not repeat the name.
  EXPECT_EQ(unknown_command("media_sessions\n").text, control_character_name_text);
}

// The steps build on each other: is_fullscreen is asked before and after set_fullscreen, and
// always-on-top is switched back off, so a handler that ignored its value would be noticed.
TEST(ShellCommands, WindowOperationsSwitchAndQuery) {
  FakeWindow window;
  const auto handlers = window.handlers();
  EXPECT_EQ(run_shell_command(handlers, "set_always_on_top", {{"value", true}}).value(), "null");
  EXPECT_TRUE(window.above);
  EXPECT_EQ(run_shell_command(handlers, "is_fullscreen", json()).value(), "false");
  EXPECT_EQ(run_shell_command(handlers, "set_fullscreen", {{"value", true}}).value(), "null");
  EXPECT_EQ(run_shell_command(handlers, "is_fullscreen", json()).value(), "true");
  EXPECT_EQ(run_shell_command(handlers, "set_always_on_top", {{"value", false}}).value(), "null");
  EXPECT_FALSE(window.above);
}

TEST(ShellCommands, TheStripOpensAtTheStoredPlaceOrItsDefaultAndGoesBack) {
  FakeWindow window;
  const auto handlers = window.handlers();
  EXPECT_EQ(run_shell_command(handlers, "enter_strip",
                              {{"place", {{"x", 10}, {"y", 20}, {"width", 800}, {"height", 90}}}})
                .value(),
            R"({"x":10,"y":20,"width":800,"height":90,"transparent":false})");
  // A damaged or missing place is no error: the window chooses the default.
  for (const json& args : {json::object(), json{{"place", nullptr}}, json{{"place", "left"}},
                           json{{"place", {{"x", 1.5}, {"y", 2}, {"width", 3}, {"height", 4}}}}}) {
    // Filled with a place first, so that finding nothing afterwards proves this call passed
    // nothing on. Otherwise an empty value left by the round before would pass the check.
    window.stored_place = strip::Rect{};
    EXPECT_TRUE(run_shell_command(handlers, "enter_strip", args).ok()) << args.dump();
    EXPECT_EQ(window.stored_place, std::nullopt) << args.dump();
  }
  EXPECT_EQ(run_shell_command(handlers, "strip_place", json()).value(),
            R"({"x":5,"y":6,"width":700,"height":100})");
  EXPECT_EQ(run_shell_command(handlers, "strip_move", json()).value(), "null");
  // The handler's true is not passed to the page: success is null, as for the other strip
  // operations without an answer, and only a Failure brings a text.
  EXPECT_EQ(run_shell_command(handlers, "strip_resize", {{"edge", "sw"}}).value(), "null");
  EXPECT_EQ(run_shell_command(handlers, "strip_resize", {{"edge", "middle"}}).error(),
            "The strip has no edge named middle.");
  EXPECT_EQ(run_shell_command(handlers, "strip_resize", json::object()).error(),
            "invalid args `edge` for command `strip_resize`: command strip_resize missing "
            "required key edge");
  EXPECT_EQ(run_shell_command(handlers, "leave_strip", json()).value(), "null");
  // Five entries are the one stored place and the four unusable ones. strip_place records nothing,
  // and neither do the unknown edge and the missing one.
  EXPECT_EQ(window.strip_calls, (std::vector<std::string>{"enter", "enter", "enter", "enter",
                                                          "enter", "move", "resize sw", "leave"}));
}

// A text is not turned into a boolean, whatever it says; the window keeps its state.
TEST(ShellCommands, BadValueIsAnArgumentError) {
  FakeWindow window;
  const auto answer = run_shell_command(window.handlers(), "set_fullscreen", {{"value", "yes"}});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(),
            "invalid args `value` for command `set_fullscreen`: expected a boolean, found string");
  EXPECT_FALSE(window.fullscreen);
}

TEST(ShellCommands, EveryOtherNameIsNotFound) {
  FakeWindow window;
  // media_sessions is a real command, but not a window operation, so this entry point answers it
  // like an unknown name.
  for (const auto* name : {"nope", "Set_fullscreen", "close", "media_sessions"}) {
    const auto answer = run_shell_command(window.handlers(), name, json());
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), std::string("Command ") + name + " not found");
  }
}

TEST(ShellCommands, ANameWithAControlCharacterIsRefusedWhole) {
  using namespace std::string_literals;
  FakeWindow window;
  // The s suffix keeps the zero byte: "media_sessions\0x"s has 16 characters, while a plain C
  // string would end after 14 and look like a real command. The others cover ASCII controls, DEL
  // (7F), U+0085 (C2 85) and the line separator U+2028 (E2 80 A8). The "b" stands in a literal of
  // its own because a hex escape takes in every hex digit that follows, and b is one.
  const std::vector<std::string> names = {"media_sessions\0x"s,
                                          "set_fullscreen\0"s,
                                          "media_sessions\nCommand x",
                                          "\x1B[2J",
                                          "is_fullscreen\r",
                                          "a\xC2\x85"
                                          "b",
                                          "a\xE2\x80\xA8"
                                          "b",
                                          "\x7F"};
  for (const auto& name : names) {
    const auto answer = run_shell_command(window.handlers(), name, json());
    ASSERT_FALSE(answer.ok()) << name;
    // The reply is the same fixed text for all names, so no control character gets back out
    // through the message.
    EXPECT_EQ(answer.error(), "The command name holds a control character.") << name;
  }
  EXPECT_FALSE(window.fullscreen);
}

}  // namespace
}  // namespace mirl::bridge
