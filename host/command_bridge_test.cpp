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
  std::vector<std::string> calls;
  catalog::CatalogRequest catalog_request;

  CommandHandlers handlers() {
    return {
        .media_sessions = [this]() -> Result<std::vector<media::MediaSession>> {
          calls.emplace_back("media_sessions");
          return std::vector<media::MediaSession>{
              {"demo", "Song", "A, B", "Album", true, 12.5, 240, 1},
              {"other", "", "", "", false, 0, 0, 0.5},
          };
        },
        .media_control = [this](std::string_view id, std::string_view action,
                                const media::Deadline&) -> Result<bool> {
          calls.push_back(std::string(id) + " " + std::string(action));
          return action == "next";
        },
        .media_seek = [this](std::string_view id, double position,
                             const media::Deadline&) -> Result<bool> {
          std::ostringstream call;
          call << "seek " << id << " " << position;
          calls.push_back(call.str());
          if (id == "broken") {
            return Failure{"The name is not activatable (0x00000002)"};
          }
          return id != "declines";
        },
        .media_artwork = [this](std::string_view id, std::string_view title,
                                std::string_view artist, std::string_view album,
                                const media::Deadline&) -> Result<std::optional<std::string>> {
          calls.push_back(std::string(id) + "|" + std::string(title) + "|" + std::string(artist) +
                          "|" + std::string(album));
          if (id == "none") {
            return std::optional<std::string>{};
          }
          return std::optional<std::string>{"data:image/png;base64,AAAA"};
        },
        .lyric_catalog =
            [this](const catalog::CatalogRequest& request) -> Result<catalog::CatalogAnswer> {
          catalog_request = request;
          return catalog::CatalogAnswer{404, ""};
        },
    };
  }
};

Result<std::string> call(const CommandHandlers& handlers, std::string_view name, const json& args) {
  auto dispatch = prepare_command(handlers, name, args);
  if (auto* failure = std::get_if<Failure>(&dispatch)) {
    return *failure;
  }
  if (std::holds_alternative<NotACommand>(dispatch)) {
    return Failure{"<not a command>"};
  }
  return std::get<CommandJob>(dispatch).run();
}

TEST(CommandBridge, SessionsAnswerEveryKeyInOrder) {
  FakeHost host;
  const auto answer = call(host.handlers(), "media_sessions", json::object());
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value(),
            R"([{"id":"demo","title":"Song","artist":"A, B","album":"Album","playing":true,)"
            R"("position":12.5,"duration":240.0,"rate":1.0},)"
            R"({"id":"other","title":"","artist":"","album":"","playing":false,)"
            R"("position":0.0,"duration":0.0,"rate":0.5}])");
}

TEST(CommandBridge, NoSessionIsAnEmptyList) {
  CommandHandlers handlers;
  handlers.media_sessions = [] {
    return Result<std::vector<media::MediaSession>>(std::vector<media::MediaSession>{});
  };
  const auto answer = call(handlers, "media_sessions", json());
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(answer.value(), "[]");
}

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
  EXPECT_TRUE(host.calls.empty()) << "decoding must not run the command";
  EXPECT_EQ(job->run().value(), "true");
  EXPECT_EQ(host.calls, std::vector<std::string>{"demo next"});
}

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
    ASSERT_EQ(answer.ok(), expected.ok()) << id;
    EXPECT_EQ(answer.ok() ? answer.value() : answer.error(),
              expected.ok() ? expected.value() : expected.error());
    EXPECT_EQ(host.calls, std::vector<std::string>{"seek " + std::string(id) + " 42.5"});
  }
}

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
    left.clear();
    auto dispatch = prepare_command(handlers, name, args);
    auto* job = std::get_if<CommandJob>(&dispatch);
    ASSERT_NE(job, nullptr) << name;
    EXPECT_EQ(job->key, "demo") << name;
    ASSERT_TRUE(job->run().ok()) << name;
    ASSERT_EQ(left.size(), 1U) << name;
    EXPECT_LE(left.front(), budget) << name;
    EXPECT_GT(left.front(), std::chrono::milliseconds::zero()) << name;
  }
}

TEST(CommandBridge, EveryOtherCommandRunsOnALaneOfItsOwn) {
  FakeHost host;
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

TEST_P(ArgumentErrors, RejectTheFirstBadArgumentInTableOrder) {
  FakeHost host;
  const auto& [command, args, error] = GetParam();
  const auto answer = call(host.handlers(), command, json::parse(args));
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), error);
  EXPECT_TRUE(host.calls.empty()) << "a rejected call must not reach the command";
}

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
        ArgumentCase{"lyric_catalog", R"({"title":"t","duration":true})",
                     "invalid args `source` for command `lyric_catalog`: command lyric_catalog "
                     "missing required key source"}));

TEST(CommandBridge, NamesMatchExactly) {
  FakeHost host;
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
    throw std::runtime_error("player vanished");
  };
  EXPECT_EQ(call(handlers, "media_sessions", json()).error(), "The bus is gone (0x80004005)");
  const auto thrown = call(handlers, "media_control", {{"id", "a"}, {"action", "toggle"}});
  ASSERT_FALSE(thrown.ok());
  EXPECT_THAT(thrown.error(), HasSubstr("player vanished"));
}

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
  const auto call = parse_call(R"({"cmd":"media_control","args":{"id":"x","action":"next"}})");
  ASSERT_TRUE(call.ok());
  EXPECT_EQ(call.value().command, "media_control");
  EXPECT_EQ(call.value().args.at("action"), "next");

  const auto without_args = parse_call(R"({"cmd":"media_sessions"})");
  ASSERT_TRUE(without_args.ok());
  EXPECT_TRUE(without_args.value().args.is_object());

  for (const auto* broken : {"", "[]", R"({"cmd":1})", R"({"args":{}})", R"({"cmd":"x")"}) {
    EXPECT_FALSE(parse_call(broken).ok()) << broken;
  }
}

TEST(CommandBridge, DeeplyNestedArgumentsAreRejectedNotACrash) {
  // A page can post any JSON text; a million levels of nesting must not overflow the stack.
  constexpr std::size_t depth = 1'000'000;
  const std::string message = R"({"cmd":"media_control","args":{"id":)" + std::string(depth, '[') +
                              std::string(depth, ']') + "}}";
  const auto posted = parse_call(message);
  ASSERT_TRUE(posted.ok()) << posted.error();
  FakeHost host;
  const auto answer = call(host.handlers(), posted.value().command, posted.value().args);
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(),
            "invalid args `id` for command `media_control`: expected a string, found array");
}

struct FakeWindow {
  bool above = false;
  bool fullscreen = false;

  WindowHandlers handlers() {
    return {
        .set_always_on_top = [this](bool on) { above = on; },
        .set_fullscreen = [this](bool on) { fullscreen = on; },
        .is_fullscreen = [this] { return fullscreen; },
    };
  }
};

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
  for (const auto* name : {"nope", "Set_fullscreen", "close", "media_sessions"}) {
    const auto answer = run_shell_command(window.handlers(), name, json());
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), std::string("Command ") + name + " not found");
  }
}

TEST(ShellCommands, ANameWithAControlCharacterIsRefusedWhole) {
  using namespace std::string_literals;
  FakeWindow window;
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
    EXPECT_EQ(answer.error(), "The command name holds a control character.") << name;
  }
  EXPECT_FALSE(window.fullscreen);
}

}  // namespace
}  // namespace mirl::bridge
