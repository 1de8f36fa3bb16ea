#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Lyric texts as they come out of files and tags, before the page parses them.
namespace mirl::lyric_files {

// The most lyric text ever read or answered, in bytes: what the page's own import accepts.
inline constexpr std::size_t max_lyric_bytes = 2'000'000;

// One entry of a synchronised lyrics frame: its start in milliseconds and its text.
struct TimedText {
  std::uint32_t start_ms;
  std::string text;
};

// Timed entries as LRC lines "[mm:ss.xx]text", in order of time (entries at the same time keep
// their order). Line breaks inside an entry become blanks, since one entry is one line.
std::string timed_texts_to_lrc(const std::vector<TimedText>& entries);

// True when a line of the text starts, after blanks, with an LRC time tag such as [01:02.34].
bool is_lrc_text(std::string_view text);

// The bytes of a lyric file as UTF-8 text: a byte-order mark is dropped, UTF-16 with a mark is
// converted, and bytes that are not UTF-8 become U+FFFD. Nothing when the bytes are UTF-16 that
// does not convert.
std::optional<std::string> lyric_bytes_to_text(std::string_view bytes);

}  // namespace mirl::lyric_files
