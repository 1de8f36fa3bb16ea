/*
 * Converts lyrics between the forms found in files and tags and plain UTF-8 or LRC text. Timed
 * entries are sorted and written one per line, raw bytes are decoded by their byte-order mark, and
 * is_lrc_text looks for a line that opens with a time tag. The functions share no state and leave
 * their input unchanged.
 */
#include "host/lyric_files/lyric_texts.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>

#include "host/glib_handles.h"

namespace mirl::lyric_files {
namespace {

std::string lrc_time_tag(std::uint32_t start_ms) {
  const std::uint32_t minutes = start_ms / 60'000;
  const std::uint32_t seconds = start_ms / 1000 % 60;
  // Hundredths are cut, not rounded: 62,345 ms gives [01:02.34]. Rounding 3,599,999 ms would need
  // a carry into the seconds. Minutes run past 59, so 6,000,000 ms is [100:00.00].
  const std::uint32_t hundredths = start_ms % 1000 / 10;
  char tag[32];
  std::snprintf(tag, sizeof tag, "[%02u:%02u.%02u]", minutes, seconds, hundredths);
  return tag;
}

std::string as_one_line(std::string_view text) {
  // Breaks at either end are dropped, and each inner one becomes a blank of its own, so "\r\n"
  // leaves two.
  const auto first = text.find_first_not_of("\r\n");
  if (first == std::string_view::npos) return "";
  const auto last = text.find_last_not_of("\r\n");
  std::string line(text.substr(first, last - first + 1));
  std::replace(line.begin(), line.end(), '\r', ' ');
  std::replace(line.begin(), line.end(), '\n', ' ');
  return line;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// \[(\d+):(\d{2})(?:[.:](\d{1,3}))?\] at the start of `line`, as the page's LRC reader takes it.
bool starts_with_time_tag(std::string_view line) {
  std::size_t at = 0;
  if (line.empty() || line[at++] != '[') return false;
  const std::size_t minutes = at;
  while (at < line.size() && is_digit(line[at])) ++at;
  // The length test makes the colon and both digits of the seconds safe to read.
  if (at == minutes || at + 3 > line.size() || line[at] != ':') return false;
  if (!is_digit(line[at + 1]) || !is_digit(line[at + 2])) return false;
  at += 3;
  if (at < line.size() && (line[at] == '.' || line[at] == ':')) {
    const std::size_t fraction = ++at;
    while (at < line.size() && is_digit(line[at])) ++at;
    if (at == fraction || at - fraction > 3) return false;
  }
  return at < line.size() && line[at] == ']';
}

std::optional<std::string> convert_utf16(std::string_view bytes, const char* encoding) {
  gsize written = 0;
  const CharPtr converted(g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8",
                                    encoding, nullptr, &written, nullptr));
  if (!converted) return std::nullopt;
  return std::string(converted.get(), written);
}

}  // namespace

std::string timed_texts_to_lrc(const std::vector<TimedText>& entries) {
  // Sorting a copy leaves the caller's entries in their order.
  std::vector<TimedText> ordered = entries;
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const TimedText& a, const TimedText& b) { return a.start_ms < b.start_ms; });
  std::string lrc;
  for (const auto& entry : ordered) {
    lrc += lrc_time_tag(entry.start_ms) + as_one_line(entry.text) + '\n';
  }
  return lrc;
}

bool is_lrc_text(std::string_view text) {
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    const std::string_view line = text.substr(from, end - from);
    // The three bytes of the UTF-8 mark are listed as single characters to skip, so a tag right
    // behind the mark still counts.
    const auto start = line.find_first_not_of(" \t\r\xEF\xBB\xBF");
    if (start != std::string_view::npos && starts_with_time_tag(line.substr(start))) return true;
    from = end + 1;
  }
  return false;
}

std::optional<std::string> lyric_bytes_to_text(std::string_view bytes) {
  // The mark is cut off and the byte order named outright, so no U+FEFF reaches the text.
  if (bytes.starts_with("\xFF\xFE")) return convert_utf16(bytes.substr(2), "UTF-16LE");
  if (bytes.starts_with("\xFE\xFF")) return convert_utf16(bytes.substr(2), "UTF-16BE");
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const CharPtr valid(g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())));
  return std::string(valid.get());
}

}  // namespace mirl::lyric_files
