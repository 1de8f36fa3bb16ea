#include "host/media/mpris/mpris_properties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "host/glib_handles.h"

namespace mirl::media::mpris {
namespace {

VariantPtr parsed(const char* text) {
  return own_variant(g_variant_new_parsed(text));
}

constexpr std::int64_t read_time = 133'444'735'970'000'000;

TEST(MprisPropertiesTest, ReadsAFullPlayer) {
  const auto properties = parsed(
      "{'Metadata': <{'mpris:trackid': <objectpath '/t/1'>, 'xesam:title': <'Song'>,"
      " 'xesam:artist': <['Artist', 'Guest']>, 'xesam:album': <'Album'>,"
      " 'mpris:length': <int64 180000000>}>,"
      " 'Position': <int64 10020000>, 'PlaybackStatus': <'Playing'>, 'Rate': <1.5>}");

  const auto media = media_properties_of(properties.get());
  EXPECT_EQ(media.title, "Song");
  EXPECT_EQ(media.artist, "Artist, Guest");
  EXPECT_EQ(media.album, "Album");
  const auto timeline = timeline_properties_of(properties.get(), read_time);
  EXPECT_EQ(timeline.start_time, 0);
  EXPECT_EQ(timeline.end_time, 1'800'000'000);
  EXPECT_EQ(timeline.position, 100'200'000);
  EXPECT_EQ(timeline.last_updated_time, read_time);
  EXPECT_EQ(playback_status_of(properties.get()), PlaybackStatus::playing);
  EXPECT_EQ(playback_rate_of(properties.get()), 1.5);
}

TEST(MprisPropertiesTest, APlayerWithNothingReadsAsEmptyAndNeverStamped) {
  const auto properties = parsed("@a{sv} {}");
  const auto media = media_properties_of(properties.get());
  EXPECT_EQ(media.title, "");
  EXPECT_EQ(media.artist, "");
  EXPECT_EQ(media.album, "");
  const auto timeline = timeline_properties_of(properties.get(), read_time);
  EXPECT_EQ(timeline.end_time, 0);
  EXPECT_EQ(timeline.position, 0);
  EXPECT_EQ(timeline.last_updated_time, 0);
  EXPECT_EQ(playback_status_of(properties.get()), PlaybackStatus::closed);
  EXPECT_EQ(playback_rate_of(properties.get()), std::nullopt);
}

struct StatusCase {
  const char* properties;
  PlaybackStatus status;
};

class MprisStatusTest : public testing::TestWithParam<StatusCase> {};

TEST_P(MprisStatusTest, MapsThePlaybackStatus) {
  EXPECT_EQ(playback_status_of(parsed(GetParam().properties).get()), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MprisStatusTest,
    testing::Values(StatusCase{"{'PlaybackStatus': <'Playing'>}", PlaybackStatus::playing},
                    StatusCase{"{'PlaybackStatus': <'Paused'>}", PlaybackStatus::paused},
                    StatusCase{"{'PlaybackStatus': <'Stopped'>}", PlaybackStatus::stopped},
                    StatusCase{"{'PlaybackStatus': <'playing'>}", PlaybackStatus::closed},
                    StatusCase{"{'PlaybackStatus': <'Buffering'>}", PlaybackStatus::closed},
                    StatusCase{"{'PlaybackStatus': <4>}", PlaybackStatus::closed}));

struct TextCase {
  const char* properties;
  const char* title;
  const char* artist;
};

class MprisTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(MprisTextTest, ReadsTextsLeniently) {
  const auto media = media_properties_of(parsed(GetParam().properties).get());
  EXPECT_EQ(media.title, GetParam().title);
  EXPECT_EQ(media.artist, GetParam().artist);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MprisTextTest,
    testing::Values(
        TextCase{"{'Metadata': <{'xesam:artist': <'Solo'>}>}", "", "Solo"},
        TextCase{"{'Metadata': <{'xesam:artist': <@as []>}>}", "", ""},
        TextCase{"{'Metadata': <{'xesam:title': <[byte 0x43, 0x61, 0x66, 0xc3, 0xa9]>}>}",
                 "Caf\xC3\xA9", ""},
        TextCase{"{'Metadata': <{'xesam:title': <[byte 0x62, 0x61, 0x64, 0xff, 0xfe, 0x00]>}>}",
                 "bad\xEF\xBF\xBD\xEF\xBF\xBD", ""},
        TextCase{"{'Metadata': <{'xesam:title': <42>, 'xesam:artist': <[1, 2]>}>}", "", ""},
        TextCase{"{'Metadata': <'not a dictionary'>}", "", ""}));

TEST(MprisPropertiesTest, ReadsLengthsInTheIntegerTypesPlayersUse) {
  const auto length_of = [](const char* properties) {
    return timeline_properties_of(parsed(properties).get(), read_time).end_time;
  };
  EXPECT_EQ(length_of("{'Metadata': <{'mpris:length': <uint64 5>}>}"), 50);
  EXPECT_EQ(length_of("{'Metadata': <{'mpris:length': <int32 5>}>}"), 50);
  EXPECT_EQ(length_of("{'Metadata': <{'mpris:length': <uint32 5>}>}"), 50);
  EXPECT_EQ(length_of("{'Metadata': <{'mpris:length': <5.9>}>}"), 50);
  EXPECT_EQ(length_of("{'Metadata': <{'mpris:length': <'5'>}>}"), 0);
  // Values beyond 64-bit ticks saturate instead of wrapping.
  EXPECT_EQ(length_of("{'Metadata': <{'mpris:length': <uint64 18446744073709551615>}>}"),
            std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(length_of("{'Metadata': <{'mpris:length': <int64 -9223372036854775807>}>}"),
            std::numeric_limits<std::int64_t>::min());
}

struct TrackIdCase {
  const char* properties;
  std::optional<std::string> track_id;
};

class MprisTrackIdTest : public testing::TestWithParam<TrackIdCase> {};

TEST_P(MprisTrackIdTest, GivesOnlyAPathThatNamesATrack) {
  EXPECT_EQ(track_id_of(parsed(GetParam().properties).get()), GetParam().track_id);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MprisTrackIdTest,
    testing::Values(TrackIdCase{"{'Metadata': <{'mpris:trackid': <objectpath '/t/1'>}>}", "/t/1"},
                    TrackIdCase{"{'Metadata': <{'mpris:trackid': <'/as/a/string'>}>}",
                                "/as/a/string"},
                    TrackIdCase{"{'Metadata': <{'mpris:trackid': <'not a path'>}>}", std::nullopt},
                    TrackIdCase{"{'Metadata': <{'mpris:trackid': <7>}>}", std::nullopt},
                    TrackIdCase{"{'Metadata': <{'mpris:trackid': "
                                "<objectpath '/org/mpris/MediaPlayer2/TrackList/NoTrack'>}>}",
                                std::nullopt},
                    TrackIdCase{"{'Metadata': <{'xesam:title': <'Song'>}>}", std::nullopt},
                    TrackIdCase{"@a{sv} {}", std::nullopt}));

TEST(MprisPropertiesTest, ReadsTheTrackUrlOnlyWhenThereIsOne) {
  const auto url_of = [](const char* properties) { return track_url_of(parsed(properties).get()); };
  EXPECT_EQ(url_of("{'Metadata': <{'xesam:url': <'file:///m/A%20B.flac'>}>}"),
            "file:///m/A%20B.flac");
  EXPECT_EQ(url_of("{'Metadata': <{'xesam:url': <''>}>}"), std::nullopt);
  EXPECT_EQ(url_of("{'Metadata': <{'xesam:title': <'Song'>}>}"), std::nullopt);
  EXPECT_EQ(url_of("@a{sv} {}"), std::nullopt);
}

TEST(MprisPropertiesTest, ReadsThePositionAsGiven) {
  const auto position_of = [](const char* properties) {
    return position_microseconds_of(parsed(properties).get());
  };
  EXPECT_EQ(position_of("{'Position': <int64 10020000>}"), 10'020'000);
  EXPECT_EQ(position_of("{'Position': <int64 -5>}"), -5);
  EXPECT_EQ(position_of("{'Position': <uint32 7>}"), 7);
  EXPECT_EQ(position_of("{'Position': <'7'>}"), std::nullopt);
  EXPECT_EQ(position_of("@a{sv} {}"), std::nullopt);
}

TEST(MprisPropertiesTest, OrdersPlayersByTheirConnectionNumbers) {
  std::vector<std::string> owners = {":1.10", "weird", ":1.9", ":2.0", ":1.100", ":0.500"};
  std::stable_sort(owners.begin(), owners.end(), unique_name_before);
  EXPECT_EQ(owners,
            (std::vector<std::string>{":0.500", ":1.9", ":1.10", ":1.100", ":2.0", "weird"}));
}

TEST(MprisPropertiesTest, ReplacesBytesThatAreNotUtf8) {
  EXPECT_EQ(valid_utf8("plain"), "plain");
  EXPECT_EQ(valid_utf8("\xE2\x82\xAC ok"), "\xE2\x82\xAC ok");
  EXPECT_EQ(valid_utf8("\xC3"), "\xEF\xBF\xBD");
  EXPECT_EQ(valid_utf8("\xED\xA0\x80x"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx");
  EXPECT_EQ(valid_utf8(""), "");
}

}  // namespace
}  // namespace mirl::media::mpris
