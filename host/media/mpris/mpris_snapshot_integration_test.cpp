// The MPRIS source against a private bus with real player processes.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/media/media_bridge.h"
#include "host/media/mpris/mpris_backend.h"
#include "host/testing/bus_fixture.h"
#include "host/testing/wait_until.h"

namespace mirl::media {
namespace {

using test_support::DemoPlayerProcess;

const bool bus_installed = (test_support::use_private_session_bus(), true);

const MediaBridge bridge(mpris::make_backend());

Result<std::vector<MediaSession>> snapshot_sessions() {
  return bridge.snapshot_sessions();
}

std::vector<MediaSession> snapshot() {
  auto result = snapshot_sessions();
  EXPECT_TRUE(result.ok()) << result.error();
  return result.ok() ? result.value() : std::vector<MediaSession>{};
}

std::vector<std::string> ids(const std::vector<MediaSession>& sessions) {
  std::vector<std::string> names;
  names.reserve(sessions.size());
  for (const auto& session : sessions) names.push_back(session.id);
  return names;
}

TEST(MprisSnapshotTest, NoPlayerIsAnEmptySnapshot) {
  EXPECT_TRUE(snapshot().empty());
}

TEST(MprisSnapshotTest, ReadsAPlayingPlayer) {
  const DemoPlayerProcess player({"--title", "Song", "--artist", "Artist", "--artist", "Guest",
                                  "--album", "Album", "--length", "180", "--position", "10",
                                  "--rate", "2"});
  ASSERT_TRUE(player.ready());

  const auto sessions = snapshot();

  ASSERT_EQ(sessions.size(), 1U);
  const auto& session = sessions.front();
  EXPECT_EQ(session.id, "demo");
  EXPECT_EQ(session.title, "Song");
  EXPECT_EQ(session.artist, "Artist, Guest");
  EXPECT_EQ(session.album, "Album");
  EXPECT_TRUE(session.playing);
  EXPECT_GE(session.position, 10);
  EXPECT_LE(session.position, 180);
  EXPECT_EQ(session.duration, 180);
  EXPECT_EQ(session.rate, 2);
}

TEST(MprisSnapshotTest, APausedPlayerIsNotCarriedForward) {
  const DemoPlayerProcess player(
      {"--title", "Song", "--length", "180", "--position", "10", "--status", "Paused"});
  ASSERT_TRUE(player.ready());

  const auto sessions = snapshot();

  ASSERT_EQ(sessions.size(), 1U);
  EXPECT_FALSE(sessions.front().playing);
  EXPECT_EQ(sessions.front().position, 10);
}

TEST(MprisSnapshotTest, OrdersPlayersByConnectionAndLeavesOutTheMirror) {
  // Started in this order, which is neither alphabetical nor reversed alphabetical.
  const DemoPlayerProcess zeta({"--name", "zeta"});
  ASSERT_TRUE(zeta.ready());
  const DemoPlayerProcess mirror({"--name", "playerctld"});
  ASSERT_TRUE(mirror.ready());
  const DemoPlayerProcess alpha({"--name", "alpha"});
  ASSERT_TRUE(alpha.ready());
  const DemoPlayerProcess mid({"--name", "mid.instance_1_42"});
  ASSERT_TRUE(mid.ready());

  EXPECT_EQ(ids(snapshot()), (std::vector<std::string>{"zeta", "alpha", "mid.instance_1_42"}));
}

TEST(MprisSnapshotTest, LeavesOutANameWhoseOwnerServesNoPlayer) {
  const DemoPlayerProcess first({"--name", "first"});
  ASSERT_TRUE(first.ready());
  const test_support::NameWithoutPlayer broken("broken");
  ASSERT_TRUE(broken.owned());
  const DemoPlayerProcess last({"--name", "last"});
  ASSERT_TRUE(last.ready());

  EXPECT_EQ(ids(snapshot()), (std::vector<std::string>{"first", "last"}));
}

TEST(MprisSnapshotTest, LeavesOutPlayersThatDoNotAnswerInTimeAndAsksThemAllAtOnce) {
  // Slower than any time-out.
  const DemoPlayerProcess stuck({"--name", "stuck", "--delay-ms", "40000"});
  ASSERT_TRUE(stuck.ready());
  const DemoPlayerProcess live({"--name", "live", "--title", "Still here"});
  ASSERT_TRUE(live.ready());
  const DemoPlayerProcess also_stuck({"--name", "also_stuck", "--delay-ms", "40000"});
  ASSERT_TRUE(also_stuck.ready());

  std::optional<Result<std::vector<MediaSession>>> result;
  std::thread reader([&result] { result.emplace(snapshot_sessions()); });
  // Read one after another, the second stuck player would be asked only once the first one's
  // call had timed out, 25 s on; asked together, both hold a call well before that.
  const bool both_asked = test_support::wait_until(
      [&] { return stuck.held_calls() > 0 && also_stuck.held_calls() > 0; },
      std::chrono::seconds(15));
  reader.join();

  EXPECT_TRUE(both_asked);
  ASSERT_TRUE(result.has_value() && result->ok());
  ASSERT_EQ(ids(result->value()), (std::vector<std::string>{"live"}));
  EXPECT_EQ(result->value().front().title, "Still here");
}

TEST(MprisSnapshotTest, ASlowPlayerWithinTheTimeOutStaysWithItsOwnProperties) {
  // Each of the two in turn is the slow one, so that whatever order the bus lists their names
  // in, one answer comes back before the other's although it was asked second.
  for (const bool first_is_slow : {true, false}) {
    const auto delay = [](bool slow) { return slow ? "1000" : "0"; };
    const DemoPlayerProcess first(
        {"--name", "first", "--delay-ms", delay(first_is_slow), "--title", "First"});
    ASSERT_TRUE(first.ready());
    const DemoPlayerProcess second(
        {"--name", "second", "--delay-ms", delay(!first_is_slow), "--title", "Second"});
    ASSERT_TRUE(second.ready());

    const auto sessions = snapshot();

    ASSERT_EQ(ids(sessions), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(sessions[0].title, "First");
    EXPECT_EQ(sessions[1].title, "Second");
  }
}

TEST(MprisSnapshotTest, AHungPlayerIsLeftOutEveryTimeWhileTheOthersShow) {
  // Far slower than the snapshot's time-out for one player, yet quicker than D-Bus's own default
  // of 25 s: only the snapshot's own time-out can leave it out.
  const DemoPlayerProcess healthy({"--name", "healthy", "--title", "Fine"});
  ASSERT_TRUE(healthy.ready());
  const DemoPlayerProcess hung({"--name", "hung", "--delay-ms", "20000", "--title", "Stuck"});
  ASSERT_TRUE(hung.ready());

  for (int poll = 0; poll < 3; ++poll) {
    const auto sessions = snapshot();
    ASSERT_EQ(ids(sessions), (std::vector<std::string>{"healthy"})) << "poll " << poll;
    EXPECT_EQ(sessions.front().title, "Fine");
  }
  EXPECT_GT(hung.held_calls(), 0U) << "the hung player was asked and has not answered";
}

TEST(MprisSnapshotTest, ReplacesTextThatIsNotUtf8) {
  const DemoPlayerProcess player({"--title", "placeholder"});
  ASSERT_TRUE(player.ready());
  GVariantBuilder metadata;
  g_variant_builder_init(&metadata, G_VARIANT_TYPE_VARDICT);
  static constexpr char bad_title[] = {'B', 'a', 'd', '\xff', '!', '\xc3'};
  g_variant_builder_add(
      &metadata, "{sv}", "xesam:title",
      g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bad_title, sizeof bad_title, 1));
  g_variant_builder_add(&metadata, "{sv}", "xesam:artist", g_variant_new_strv(nullptr, 0));
  ASSERT_TRUE(player.control("SetMetadata", g_variant_new("(a{sv})", &metadata)));

  const auto sessions = snapshot();

  ASSERT_EQ(sessions.size(), 1U);
  EXPECT_EQ(sessions.front().title, "Bad\xEF\xBF\xBD!\xEF\xBF\xBD");
  EXPECT_EQ(sessions.front().artist, "");
}

TEST(MprisSnapshotTest, APlayerThatLeftIsGone) {
  const DemoPlayerProcess staying({"--name", "staying"});
  ASSERT_TRUE(staying.ready());
  const DemoPlayerProcess leaving({"--name", "leaving"});
  ASSERT_TRUE(leaving.ready());
  ASSERT_EQ(snapshot().size(), 2U);

  leaving.control("LeaveBus");

  EXPECT_TRUE(test_support::wait_until([] { return snapshot().size() == 1; }));
  EXPECT_EQ(ids(snapshot()), (std::vector<std::string>{"staying"}));
}

}  // namespace
}  // namespace mirl::media
