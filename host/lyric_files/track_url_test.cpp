/*
 * Checks track_path_from_url with two tables, one of URLs that decode to an exact path and one of
 * inputs that must give nothing.
 */
#include "host/lyric_files/track_url.h"

#include <gtest/gtest.h>

namespace mirl::lyric_files {
namespace {

TEST(TrackUrlTest, FileUrlsAreDecodedToTheirPath) {
  // Besides escapes, the rows cover the host localhost, a scheme in capitals, and names with dots
  // that are no ".." segment.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"file:///music/Song.flac", "/music/Song.flac"},
      {"file:///music/My%20Song.flac", "/music/My Song.flac"},
      {"file:///music/%C3%96l%C3%BCdeniz.mp3", "/music/Ölüdeniz.mp3"},
      {"file://localhost/music/Song.ogg", "/music/Song.ogg"},
      {"FILE:///music/Song.ogg", "/music/Song.ogg"},
      {"file:///music/a.b/.hidden/Song...ogg", "/music/a.b/.hidden/Song...ogg"}};
  for (const auto& [url, path] : cases) EXPECT_EQ(track_path_from_url(url), path) << url;
}

TEST(TrackUrlTest, EverythingElseNamesNoTrack) {
  // The row with a length holds a raw NUL: 22 characters, the NUL and 4 more make 27. Without the
  // length the string would stop at the NUL and read as a valid URL. The %2e rows, in both letter
  // cases, are refused because the path is checked after decoding.
  const std::vector<std::string> refused = {"http://example.com/Song.mp3",
                                            "https://example.com/Song.mp3",
                                            "smb://server/music/Song.mp3",
                                            "/music/Song.mp3",
                                            "Song.mp3",
                                            "",
                                            "file://",
                                            "file:music/Song.mp3",
                                            "file:///music/../etc/passwd",
                                            "file:///music/%2e%2e/etc/passwd",
                                            "file:///music/%2E%2E/etc/passwd",
                                            "file:///..",
                                            "file:///music/Song.mp3%00.lrc",
                                            "file:///music/Song.mp3%00",
                                            std::string("file:///music/Song.mp3\0.lrc", 27),
                                            "file://otherhost/music/Song.mp3",
                                            "file:///music/Song%2",
                                            "data:audio/mpeg;base64,AAAA"};
  // The URL is printed with a failure, since the loop alone would not tell which row it was.
  for (const auto& url : refused) EXPECT_EQ(track_path_from_url(url), std::nullopt) << url;
}

}  // namespace
}  // namespace mirl::lyric_files
