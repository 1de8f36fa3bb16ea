// media_control, media_seek and media_artwork over MPRIS, against demo players on a private bus.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/media/media_bridge.h"
#include "host/media/mpris/art_url_https.h"
#include "host/media/mpris/mpris_backend.h"
#include "host/test_overrides.h"
#include "host/testing/bus_fixture.h"
#include "host/testing/https_fake.h"
#include "host/testing/wait_until.h"

namespace mirl::media {
namespace {

using test_support::DemoPlayerProcess;
using strings = std::vector<std::string>;

const bool bus_installed = (test_support::use_private_session_bus(), true);

// As windowed mode builds it: with the https:// downloader.
const MediaBridge bridge(mpris::make_backend(mpris::download_https_url));

Result<std::vector<MediaSession>> snapshot_sessions() {
  return bridge.snapshot_sessions();
}

Result<bool> media_control(std::string_view id, std::string_view action) {
  return bridge.media_control(id, action);
}

Result<std::optional<std::string>> media_artwork(std::string_view id, std::string_view title,
                                                 std::string_view artist, std::string_view album) {
  return bridge.media_artwork(id, title, artist, album);
}

bool playing(const std::string& id) {
  const auto snapshot = snapshot_sessions();
  if (!snapshot.ok()) return false;
  for (const auto& session : snapshot.value()) {
    if (session.id == id) return session.playing;
  }
  return false;
}

std::string title(const std::string& id) {
  const auto snapshot = snapshot_sessions();
  if (!snapshot.ok()) return "";
  for (const auto& session : snapshot.value()) {
    if (session.id == id) return session.title;
  }
  return "";
}

TEST(MprisControlTest, EachActionReachesThePlayerAndIsAccepted) {
  const DemoPlayerProcess player({"--title", "Song"});
  ASSERT_TRUE(player.ready());

  const auto toggled = media_control("demo", "toggle");
  ASSERT_TRUE(toggled.ok()) << toggled.error();
  EXPECT_TRUE(toggled.value());
  EXPECT_TRUE(test_support::wait_until([] { return !playing("demo"); }));

  const auto previous = media_control("demo", "previous");
  ASSERT_TRUE(previous.ok()) << previous.error();
  EXPECT_TRUE(previous.value());
  const auto next = media_control("demo", "next");
  ASSERT_TRUE(next.ok()) << next.error();
  EXPECT_TRUE(next.value());

  EXPECT_EQ(player.calls(), (strings{"PlayPause", "Previous", "Next"}));
  EXPECT_EQ(title("demo"), "Song (previous) (next)");
}

struct DeclineCase {
  const char* name;
  std::vector<std::string> options;
  const char* action;
};

class MprisDeclineTest : public ::testing::TestWithParam<DeclineCase> {};

TEST_P(MprisDeclineTest, APlayerThatCannotDoItDeclinesWithoutACall) {
  std::vector<std::string> options{"--title", "Song"};
  options.insert(options.end(), GetParam().options.begin(), GetParam().options.end());
  const DemoPlayerProcess player(options);
  ASSERT_TRUE(player.ready());

  const auto result = media_control("demo", GetParam().action);

  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_FALSE(result.value());
  EXPECT_EQ(player.calls(), strings{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MprisDeclineTest,
    ::testing::Values(
        DeclineCase{"NextWithoutCanGoNext", {"--can-go-next", "false"}, "next"},
        DeclineCase{"PreviousWithoutCanGoPrevious", {"--can-go-previous", "false"}, "previous"},
        DeclineCase{"PauseWithoutCanPause", {"--can-pause", "false"}, "toggle"},
        DeclineCase{"PlayWithoutCanPlay", {"--status", "Paused", "--can-play", "false"}, "toggle"},
        DeclineCase{"ToggleWithoutCanControl", {"--can-control", "false"}, "toggle"},
        DeclineCase{"NextWithoutCanControl", {"--can-control", "false"}, "next"}),
    [](const ::testing::TestParamInfo<DeclineCase>& info) { return info.param.name; });

TEST(MprisControlTest, ACapabilityTurnedOffLaterIsHonoured) {
  const DemoPlayerProcess player({"--title", "Song"});
  ASSERT_TRUE(player.ready());
  ASSERT_TRUE(player.control("SetCapability", g_variant_new("(sb)", "CanGoNext", FALSE)));

  const auto result = media_control("demo", "next");

  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_FALSE(result.value());
  EXPECT_EQ(player.calls(), strings{});
}

TEST(MprisControlTest, AnActionInAnotherCaseIsUnsupported) {
  const DemoPlayerProcess player({"--title", "Song"});
  ASSERT_TRUE(player.ready());
  for (const char* action : {"Toggle", "NEXT", "play", ""}) {
    const auto result = media_control("demo", action);
    ASSERT_FALSE(result.ok()) << action;
    EXPECT_EQ(result.error(), "Unsupported media action") << action;
  }
  EXPECT_EQ(player.calls(), strings{});
}

TEST(MprisControlTest, AnUnknownPlayerIsNoLongerAvailableWhateverTheAction) {
  const DemoPlayerProcess player({"--title", "Song"});
  ASSERT_TRUE(player.ready());
  for (const char* id : {"gone", "Demo", "org.mpris.MediaPlayer2.demo", ""}) {
    for (const char* action : {"toggle", "Toggle", "bogus"}) {
      const auto result = media_control(id, action);
      ASSERT_FALSE(result.ok()) << id << " " << action;
      EXPECT_EQ(result.error(), "This player is no longer available.") << id << " " << action;
    }
  }
}

TEST(MprisControlTest, APlayerThatFailsGivesAnErrorText) {
  const test_support::NameWithoutPlayer broken("broken");
  ASSERT_TRUE(broken.owned());

  const auto result = media_control("broken", "next");

  ASSERT_FALSE(result.ok());
  EXPECT_THAT(result.error(), ::testing::MatchesRegex(R"(.+ \(0x[0-9A-F]{8}\))"));
}

TEST(MprisControlTest, ASlowPlayerIsAnsweredOnceItAnswers) {
  const DemoPlayerProcess player({"--title", "Song", "--delay-ms", "1500"});
  ASSERT_TRUE(player.ready());
  const auto result = media_control("demo", "next");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(result.value());
  EXPECT_EQ(player.calls(), strings{"Next"});
}

// The hung player is far slower than a call's time-out, yet quicker than D-Bus's own default of
// 25 s: only the backend's own time-out ends the call before the player answers.
constexpr const char* hung_delay_ms = "20000";

TEST(MprisControlTest, AHungPlayerEndsInTheTimeOutTextAndACallQueuedBehindIsServed) {
  const DemoPlayerProcess healthy({"--name", "healthy", "--title", "Song"});
  ASSERT_TRUE(healthy.ready());
  const DemoPlayerProcess hung({"--name", "hung", "--title", "Song", "--delay-ms", hung_delay_ms});
  ASSERT_TRUE(hung.ready());

  // One after another, as the control lane runs them.
  const auto stuck = media_control("hung", "toggle");
  const auto next = media_control("healthy", "next");

  ASSERT_FALSE(stuck.ok());
  EXPECT_EQ(stuck.error(), "Timeout was reached (0x00000018)");
  ASSERT_TRUE(next.ok()) << next.error();
  EXPECT_TRUE(next.value());
  EXPECT_EQ(healthy.calls(), strings{"Next"});
}

Result<bool> media_seek(std::string_view id, double position) {
  return bridge.media_seek(id, position);
}

// The position a snapshot shows for the player; the players here are paused, so it stands.
std::optional<double> position(const std::string& id) {
  const auto snapshot = snapshot_sessions();
  if (!snapshot.ok()) return std::nullopt;
  for (const auto& session : snapshot.value()) {
    if (session.id == id) return session.position;
  }
  return std::nullopt;
}

const std::vector<std::string> paused_song = {"--title",  "Song",   "--length",   "180",
                                              "--status", "Paused", "--position", "10"};

std::vector<std::string> paused_song_with(std::vector<std::string> options) {
  options.insert(options.begin(), paused_song.begin(), paused_song.end());
  return options;
}

struct SeekCase {
  const char* name;
  std::vector<std::string> options;
  double target;
  std::string call;
};

class MprisSeekTest : public ::testing::TestWithParam<SeekCase> {};

TEST_P(MprisSeekTest, ThePlayerReceivesTheCallThatFitsAndMovesThere) {
  const DemoPlayerProcess player(paused_song_with(GetParam().options));
  ASSERT_TRUE(player.ready());

  const auto result = media_seek("demo", GetParam().target);

  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(result.value());
  EXPECT_EQ(player.call_details(), strings{GetParam().call});
  EXPECT_EQ(position("demo"), GetParam().target);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MprisSeekTest,
    ::testing::Values(SeekCase{"SetPositionWithTheTrackId",
                               {},
                               42.5,
                               "SetPosition /com/mirl/DemoPlayer/track/1 42500000"},
                      SeekCase{"SetPositionToTheStart",
                               {"--track-id", "/org/mirl/track/7"},
                               0,
                               "SetPosition /org/mirl/track/7 0"},
                      // Without a track id only a relative Seek is left: by the distance from 10 s.
                      SeekCase{
                          "SeekForwardWithoutATrackId", {"--track-id", ""}, 42.5, "Seek 32500000"},
                      SeekCase{"SeekBackWithoutATrackId",
                               {"--track-id", "", "--position", "100"},
                               30,
                               "Seek -70000000"},
                      SeekCase{"SeekWhenTheTrackIdSaysNoTrack",
                               {"--track-id", "/org/mpris/MediaPlayer2/TrackList/NoTrack"},
                               12.25,
                               "Seek 2250000"}),
    [](const ::testing::TestParamInfo<SeekCase>& info) { return info.param.name; });

struct SeekDeclineCase {
  const char* name;
  std::vector<std::string> options;
};

class MprisSeekDeclineTest : public ::testing::TestWithParam<SeekDeclineCase> {};

TEST_P(MprisSeekDeclineTest, APlayerThatCannotSeekDeclinesWithoutACall) {
  const DemoPlayerProcess player(paused_song_with(GetParam().options));
  ASSERT_TRUE(player.ready());

  const auto result = media_seek("demo", 42.5);

  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_FALSE(result.value());
  EXPECT_EQ(player.calls(), strings{});
  EXPECT_EQ(position("demo"), 10);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MprisSeekDeclineTest,
    ::testing::Values(SeekDeclineCase{"WithoutCanSeek", {"--can-seek", "false"}},
                      SeekDeclineCase{"WithoutCanSeekOrATrackId",
                                      {"--can-seek", "false", "--track-id", ""}},
                      SeekDeclineCase{"WithoutCanControl", {"--can-control", "false"}}),
    [](const ::testing::TestParamInfo<SeekDeclineCase>& info) { return info.param.name; });

TEST(MprisSeekTest, CanSeekTurnedOffLaterIsHonoured) {
  const DemoPlayerProcess player(paused_song);
  ASSERT_TRUE(player.ready());
  ASSERT_TRUE(player.control("SetCapability", g_variant_new("(sb)", "CanSeek", FALSE)));

  const auto result = media_seek("demo", 42.5);

  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_FALSE(result.value());
  EXPECT_EQ(player.calls(), strings{});
}

TEST(MprisSeekTest, AnUnknownPlayerDeclines) {
  const DemoPlayerProcess player(paused_song);
  ASSERT_TRUE(player.ready());
  for (const char* id : {"gone", "Demo", ""}) {
    const auto result = media_seek(id, 42.5);
    ASSERT_TRUE(result.ok()) << id << ": " << result.error();
    EXPECT_FALSE(result.value()) << id;
  }
  EXPECT_EQ(player.calls(), strings{});
}

TEST(MprisSeekTest, APlayerThatFailsGivesAnErrorText) {
  const test_support::NameWithoutPlayer broken("broken");
  ASSERT_TRUE(broken.owned());

  const auto result = media_seek("broken", 42.5);

  ASSERT_FALSE(result.ok());
  EXPECT_THAT(result.error(), ::testing::MatchesRegex(R"(.+ \(0x[0-9A-F]{8}\))"));
}

TEST(MprisArtworkTest, AHungPlayerGivesNoPictureOnceTheCallTimesOut) {
  const std::string png =
      "data:image/png;base64,"
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+"
      "M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
  const DemoPlayerProcess hung({"--title", "Song", "--artist", "Artist", "--album", "Album",
                                "--art-url", png, "--delay-ms", hung_delay_ms});
  ASSERT_TRUE(hung.ready());

  const auto result = media_artwork("demo", "Song", "Artist", "Album");

  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value(), std::nullopt);
}

// A directory of artwork files that goes away with the test.
class ArtworkFiles {
 public:
  ArtworkFiles()
      : directory_(std::filesystem::temp_directory_path() /
                   ("mirl-artwork-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(directory_);
  }
  ArtworkFiles(const ArtworkFiles&) = delete;
  ArtworkFiles& operator=(const ArtworkFiles&) = delete;
  ArtworkFiles(ArtworkFiles&&) = delete;
  ArtworkFiles& operator=(ArtworkFiles&&) = delete;
  ~ArtworkFiles() { std::filesystem::remove_all(directory_); }

  // A file of `size` bytes that begins like a JPEG when `jpeg`; answers its file:// URL.
  [[nodiscard]] std::string write(const std::string& name, std::size_t size,
                                  bool jpeg = true) const {
    std::string bytes(size, 'x');
    if (jpeg && size >= 3) bytes.replace(0, 3, "\xFF\xD8\xFF");
    const auto path = directory_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return "file://" + path.string();
  }

 private:
  std::filesystem::path directory_;
};

Result<std::optional<std::string>> artwork_of(const std::string& art_url,
                                              const char* asked_title = "Song",
                                              const MediaBridge& through = bridge) {
  const DemoPlayerProcess player(
      {"--title", "Song", "--artist", "Artist", "--album", "Album", "--art-url", art_url});
  EXPECT_TRUE(player.ready());
  return through.media_artwork("demo", asked_title, "Artist", "Album");
}

TEST(MprisArtworkTest, ReturnsAPngDataUrl) {
  const std::string png =
      "data:image/png;base64,"
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+"
      "M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
  const auto result = artwork_of(png);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value(), png);
}

// A one-pixel PNG served as /route/cover.png by `server`; answers its address.
std::string serve_pixel(const test_support::HttpsFake& server, const std::string& png_base64) {
  gsize size = 0;
  const std::unique_ptr<guchar, mirl::GFree> png(g_base64_decode(png_base64.c_str(), &size));
  server.set_route("/route/cover.png", 200, {{"Content-Type", "image/png"}},
                   std::string_view(reinterpret_cast<const char*>(png.get()), size));
  return server.address("/route/cover.png");
}

TEST(MprisArtworkTest, ReturnsAnHttpsPicture) {
  const test_support::HttpsFake server;
  g_setenv(test_overrides::name_of(test_overrides::ca_file_variable), server.ca_file().c_str(),
           TRUE);
  const std::string png_base64 =
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+"
      "M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

  const auto result = artwork_of(serve_pixel(server, png_base64));

  g_unsetenv(test_overrides::name_of(test_overrides::ca_file_variable));
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value(), "data:image/png;base64," + png_base64);
}

// The probe's backend has no downloader: the same trusted https:// cover gives no picture there,
// while a data: cover still does.
TEST(MprisArtworkTest, ABackendWithoutADownloaderGivesNoHttpsPicture) {
  const MediaBridge without_downloader(mpris::make_backend());
  const test_support::HttpsFake server;
  g_setenv(test_overrides::name_of(test_overrides::ca_file_variable), server.ca_file().c_str(),
           TRUE);
  const std::string png_data_url =
      "data:image/png;base64,"
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+"
      "M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
  const auto https_url = serve_pixel(server, png_data_url.substr(png_data_url.find(',') + 1));

  const auto with = artwork_of(https_url);
  const auto without = artwork_of(https_url, "Song", without_downloader);
  const auto data_without = artwork_of(png_data_url, "Song", without_downloader);

  g_unsetenv(test_overrides::name_of(test_overrides::ca_file_variable));
  ASSERT_TRUE(with.ok()) << with.error();
  EXPECT_EQ(with.value(), png_data_url) << "the server answers";
  ASSERT_TRUE(without.ok()) << without.error();
  EXPECT_EQ(without.value(), std::nullopt);
  ASSERT_TRUE(data_without.ok()) << data_without.error();
  EXPECT_EQ(data_without.value(), png_data_url);
}

TEST(MprisArtworkTest, FilesAreReturnedOnlyWithinTheLimitsAndWhenTheyArePictures) {
  const ArtworkFiles files;
  const auto largest = artwork_of(files.write("largest.jpg", 2'000'000));
  ASSERT_TRUE(largest.ok()) << largest.error();
  ASSERT_TRUE(largest.value().has_value());
  EXPECT_TRUE(largest.value()->starts_with("data:image/jpeg;base64,/9j/"));
  EXPECT_EQ(largest.value()->size(), std::string("data:image/jpeg;base64,").size() + 2'666'668);

  for (const auto& url : {files.write("too-large.jpg", 2'000'001), files.write("empty.jpg", 0),
                          files.write("text.jpg", 100, false)}) {
    const auto result = artwork_of(url);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), std::nullopt) << url;
  }
}

TEST(MprisArtworkTest, ATitleOneCharacterOffGivesNothing) {
  const ArtworkFiles files;
  const auto url = files.write("cover.jpg", 64);
  const auto same = artwork_of(url, "Song");
  ASSERT_TRUE(same.ok()) << same.error();
  EXPECT_TRUE(same.value().has_value());
  const auto other = artwork_of(url, "Sony");
  ASSERT_TRUE(other.ok()) << other.error();
  EXPECT_EQ(other.value(), std::nullopt);
}

TEST(MprisArtworkTest, AnUnknownPlayerOrAPlayerWithoutArtGivesNothing) {
  const DemoPlayerProcess player({"--title", "Song", "--artist", "Artist", "--album", "Album"});
  ASSERT_TRUE(player.ready());
  for (const char* id : {"demo", "gone"}) {
    const auto result = media_artwork(id, "Song", "Artist", "Album");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), std::nullopt) << id;
  }
}

}  // namespace
}  // namespace mirl::media
