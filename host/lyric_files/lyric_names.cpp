/*
 * Reduces titles and artist credits to comparable forms and decides whether two of them agree. The
 * public functions take UTF-8, decode it to code points, cut and fold those, and encode the
 * result. Decorations, bracket groups and artist separators must be cut from the raw text, because
 * normalize turns brackets, dashes and commas into blanks; so the match functions call base_title
 * or primary_artist first and normalize_text on the outcome. version_tags instead normalizes the
 * whole title, brackets included. Nothing is kept between calls.
 */
#include "host/lyric_files/lyric_names.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "host/glib_handles.h"

namespace mirl::lyric_files {
namespace {

// The page works on JavaScript strings; its patterns only name characters of the Basic
// Multilingual Plane that are not surrogates, so running them over code points gives the same
// answers as over UTF-16 units.
std::u32string decode(std::string_view text) {
  // Invalid bytes and embedded NULs both become U+FFFD here. The next call relies on that: it does
  // not check its input, and with length -1 it stops at the first NUL.
  const CharPtr valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
  glong length = 0;
  const GOwned<gunichar> units(g_utf8_to_ucs4_fast(valid.get(), -1, &length));
  return {reinterpret_cast<const char32_t*>(units.get()), static_cast<std::size_t>(length)};
}

std::string encode(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t code : text) {
    // A code point takes at most six bytes in this GLib call and no terminator is written, so the
    // returned length is what delimits the bytes.
    std::array<gchar, 8> bytes{};
    const gint length = g_unichar_to_utf8(static_cast<gunichar>(code), bytes.data());
    out.append(bytes.data(), static_cast<std::size_t>(length));
  }
  return out;
}

// JavaScript's \s, which String.prototype.trim also removes.
bool is_blank(char32_t code) {
  switch (code) {
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U' ':
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return code >= 0x2000 && code <= 0x200A;
  }
}

// A text of blanks alone moves `from` up to `to`, which gives an empty string.
std::u32string trim(std::u32string_view text) {
  std::size_t from = 0;
  std::size_t to = text.size();
  while (from < to && is_blank(text[from])) ++from;
  while (to > from && is_blank(text[to - 1])) --to;
  return std::u32string(text.substr(from, to - from));
}

char32_t ascii_lower(char32_t code) {
  return code >= U'A' && code <= U'Z' ? code + 32 : code;
}

// A case-insensitive match of an ASCII word at `at`, as the page's patterns match without the
// `u` flag: only ASCII letters fold.
bool word_at(std::u32string_view text, std::size_t at, std::u32string_view word) {
  // `at` may equal text.size(), as skip_blanks returns at the end of the text; this check then
  // answers false before anything is read. Only the text is folded below, so `word` must be given
  // in lower case.
  if (at + word.size() > text.size()) return false;
  for (std::size_t index = 0; index < word.size(); ++index) {
    if (ascii_lower(text[at + index]) != word[index]) return false;
  }
  return true;
}

std::size_t skip_blanks(std::u32string_view text, std::size_t at) {
  while (at < text.size() && is_blank(text[at])) ++at;
  return at;
}

bool only_blanks_from(std::u32string_view text, std::size_t at) {
  return skip_blanks(text, at) == text.size();
}

// Where a run of blanks may begin under the page's `(?<!\s)` guard.
bool run_may_start_at(std::u32string_view text, std::size_t at) {
  // A position just after a blank is refused because the start of that run already covers it. This
  // also keeps long input cheap: 300,000 leading blanks are walked once from their first one, not
  // again from each blank.
  return at == 0 || !is_blank(text[at - 1]);
}

bool is_ascii_word_char(char32_t code) {
  return (code >= U'a' && code <= U'z') || (code >= U'A' && code <= U'Z') ||
         (code >= U'0' && code <= U'9') || code == U'_';
}

constexpr std::array<std::u32string_view, 4> official_kinds = {
    U"official video", U"official audio", U"official music video", U"official music audio"};

// /\b(?:official (?:video|audio|music (?:video|audio))|lyrics?|visuali[sz]er|hd|4k)/i
bool has_decoration_word(std::u32string_view text) {
  // "lyrics" needs no entry of its own, since nothing is required after the word and "lyric"
  // already matches its beginning.
  constexpr std::array<std::u32string_view, 5> others = {U"lyric", U"visualiser", U"visualizer",
                                                         U"hd", U"4k"};
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Every word starts with a word character, so the boundary is a non-word one before it.
    if (at > 0 && is_ascii_word_char(text[at - 1])) continue;
    for (const auto word : official_kinds)
      if (word_at(text, at, word)) return true;
    for (const auto word : others)
      if (word_at(text, at, word)) return true;
  }
  return false;
}

// Whether one of `words` sits at `at` with nothing but blanks after it.
template <std::size_t count>
bool ends_with_word_at(std::u32string_view text, std::size_t at,
                       const std::array<std::u32string_view, count>& words) {
  return std::any_of(words.begin(), words.end(), [&](std::u32string_view word) {
    return word_at(text, at, word) && only_blanks_from(text, at + word.size());
  });
}

// Where /(?<!\s)\s*[-|]\s*(?:official ...|lyrics?(?: video)?|visuali[sz]er)\s*$/i first
// matches, if it does.
std::optional<std::size_t> trailing_decoration(std::u32string_view text) {
  // Singular and plural are both listed here, unlike in has_decoration_word, because only blanks
  // may follow the word: "lyric" alone would fail on the "s" of "lyrics".
  constexpr std::array<std::u32string_view, 10> words = {
      U"official video", U"official audio", U"official music video", U"official music audio",
      U"lyric",          U"lyrics",         U"lyric video",          U"lyrics video",
      U"visualiser",     U"visualizer"};
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!run_may_start_at(text, at)) continue;
    const std::size_t dash = skip_blanks(text, at);
    if (dash == text.size() || (text[dash] != U'-' && text[dash] != U'|')) continue;
    // In "Song - Lyrics" the blank at 4 starts the run, the dash is at 5 and the word at 7, so 4
    // is returned and cutting there leaves "Song". A dash inside the title fails this test and the
    // scan goes on.
    if (ends_with_word_at(text, skip_blanks(text, dash + 1), words)) return at;
  }
  return std::nullopt;
}

// `inside` is a view into the title, so the title must outlive its groups.
struct BracketGroup {
  std::size_t from;  // where the blanks before the opening bracket begin
  std::size_t to;    // just after the closing bracket
  std::u32string_view inside;
};

// An opening "(" or "[" up to the next ")" or "]", kinds mixed, with the blanks before it; an
// opening bracket inside a group belongs to the group's text.
std::vector<BracketGroup> bracket_groups(std::u32string_view title) {
  // "Song (Live) [HD]" gives {4, 11, "Live"} and {11, 16, "HD"}. A closing bracket with no opener
  // is skipped, and an opener that is never closed makes no group, so its text stays in the title.
  std::vector<BracketGroup> groups;
  std::optional<std::size_t> opener;
  for (std::size_t index = 0; index < title.size(); ++index) {
    const char32_t code = title[index];
    if (code == U'(' || code == U'[') {
      if (!opener) opener = index;
    } else if ((code == U')' || code == U']') && opener) {
      std::size_t from = *opener;
      while (from > 0 && is_blank(title[from - 1])) --from;
      groups.push_back({from, index + 1, title.substr(*opener + 1, index - *opener - 1)});
      opener.reset();
    }
  }
  return groups;
}

template <typename Remove>
std::u32string remove_groups(std::u32string_view title, Remove remove) {
  std::u32string kept;
  // The end of the last removed group. A group that is kept does not move it, so its text is
  // copied with the next piece: with has_decoration_word, "Song (Live) [HD]" copies 0 to 11 in one
  // go and yields "Song (Live)".
  std::size_t copied = 0;
  for (const auto& group : bracket_groups(title)) {
    if (!remove(group.inside)) continue;
    // The subtraction cannot wrap: groups come in order, and the walk back over blanks stops at
    // the previous group's closing bracket, so `from` is at least `copied`.
    kept += title.substr(copied, group.from - copied);
    copied = group.to;
  }
  kept += title.substr(copied);
  return kept;
}

std::u32string strip_decorations(std::u32string_view title) {
  // Brackets go first because trailing_decoration only matches at the very end: "Song - Lyrics
  // (HD)" becomes "Song - Lyrics" here and "Song" in the next step.
  std::u32string kept = remove_groups(title, has_decoration_word);
  if (const auto from = trailing_decoration(kept)) kept.resize(*from);
  return trim(kept);
}

// Where /(?<!\s)\s*-\s*topic\s*$/i matches, if it does.
std::optional<std::size_t> topic_suffix(std::u32string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!run_may_start_at(text, at)) continue;
    const std::size_t dash = skip_blanks(text, at);
    if (dash == text.size() || text[dash] != U'-') continue;
    const std::size_t word = skip_blanks(text, dash + 1);
    // The 5 is the length of "topic". "Artist - Topic" returns 6, the blank before the dash, while
    // "Artist - Topics" has a letter left over and does not match.
    if (word_at(text, word, U"topic") && only_blanks_from(text, word + 5)) return at;
  }
  return std::nullopt;
}

// /(?<!\s)\s+(?:and|feat\.?|ft\.?|featuring|x)\s+|(?<!\s)\s*[&,;]\s*/i at `at`.
bool artist_separator_at(std::u32string_view text, std::size_t at) {
  if (!run_may_start_at(text, at)) return false;
  const std::size_t next = skip_blanks(text, at);
  if (next < text.size() && (text[next] == U'&' || text[next] == U',' || text[next] == U';'))
    return true;
  // The signs above separate with or without blanks, but a word needs a blank before it. No blank
  // was skipped here, so the "and" inside "Brandy" is not a separator.
  if (next == at) return false;
  constexpr std::array<std::u32string_view, 7> words = {U"and", U"feat.",     U"feat", U"ft.",
                                                        U"ft",  U"featuring", U"x"};
  // In "Artist feat. Guest" the run starts at 6, "feat." at 7, and 12 is the blank that must
  // follow, so the credit can be cut at 6. A word that ends the credit has no blank after it and
  // separates nothing.
  return std::any_of(words.begin(), words.end(), [&](std::u32string_view word) {
    const std::size_t after = next + word.size();
    return word_at(text, next, word) && after < text.size() && is_blank(text[after]);
  });
}

bool is_letter_or_number(gunichar code) {
  switch (g_unichar_type(code)) {
    case G_UNICODE_UPPERCASE_LETTER:
    case G_UNICODE_LOWERCASE_LETTER:
    case G_UNICODE_TITLECASE_LETTER:
    case G_UNICODE_MODIFIER_LETTER:
    case G_UNICODE_OTHER_LETTER:
    case G_UNICODE_DECIMAL_NUMBER:
    case G_UNICODE_LETTER_NUMBER:
    case G_UNICODE_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

bool is_mark(gunichar code) {
  const auto type = g_unichar_type(code);
  return type == G_UNICODE_NON_SPACING_MARK || type == G_UNICODE_SPACING_MARK ||
         type == G_UNICODE_ENCLOSING_MARK;
}

// Modifier letters are left out; is_final_sigma has already stepped over them as case-ignorable
// when it asks this.
bool is_cased(gunichar code) {
  const auto type = g_unichar_type(code);
  return type == G_UNICODE_UPPERCASE_LETTER || type == G_UNICODE_LOWERCASE_LETTER ||
         type == G_UNICODE_TITLECASE_LETTER;
}

// Unicode's Case_Ignorable, for the characters that can still be there once marks are gone.
bool is_case_ignorable(gunichar code) {
  switch (g_unichar_type(code)) {
    case G_UNICODE_FORMAT:
    case G_UNICODE_MODIFIER_LETTER:
    case G_UNICODE_MODIFIER_SYMBOL:
      return true;
    default:
      break;
  }
  constexpr std::array<gunichar, 15> word_joiners = {0x27,   0x2E,   0x3A,   0xB7,   0x387,
                                                     0x55F,  0x5F4,  0x2018, 0x2019, 0x2024,
                                                     0x2027, 0xFE13, 0xFE52, 0xFE55, 0xFF07};
  return std::find(word_joiners.begin(), word_joiners.end(), code) != word_joiners.end() ||
         code == 0xFF0E || code == 0xFF1A;
}

// A capital sigma at the end of a word lowers to the final form, as toLowerCase does.
bool is_final_sigma(const std::u32string& text, std::size_t at) {
  std::size_t before = at;
  while (before > 0 && is_case_ignorable(text[before - 1])) --before;
  // Final form needs a cased letter before the sigma and none after it, with ignorable characters
  // skipped on both sides. The last letter of "ΟΔΟΣ" therefore becomes "ς", while a sigma standing
  // alone becomes "σ".
  if (before == 0 || !is_cased(text[before - 1])) return false;
  std::size_t after = at + 1;
  while (after < text.size() && is_case_ignorable(text[after])) ++after;
  return after == text.size() || !is_cased(text[after]);
}

// String.prototype.toLowerCase once NFKD and the removal of marks have run: the only full
// mapping left that differs from the simple one is the final sigma.
std::u32string lower_case(const std::u32string& text) {
  constexpr char32_t capital_sigma = 0x3A3;
  std::u32string lowered;
  lowered.reserve(text.size());
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (text[index] == capital_sigma) {
      lowered += is_final_sigma(text, index) ? char32_t{0x3C2} : char32_t{0x3C3};
    } else {
      lowered += static_cast<char32_t>(g_unichar_tolower(text[index]));
    }
  }
  return lowered;
}

std::u32string replace_all(std::u32string text, std::u32string_view from, std::u32string_view to) {
  // The search resumes after the inserted text, so a replacement is never scanned again. `from`
  // must not be empty, since an empty one would be found at every position and the loop would not
  // end.
  for (std::size_t at = text.find(from); at != std::u32string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::u32string normalize(std::string_view text) {
  const CharPtr valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
  // NFKD splits "é" into "e" and a combining accent, which the loop below drops. GLib returns null
  // for text that is not UTF-8, so the repair on the line above has to come first.
  const CharPtr decomposed(g_utf8_normalize(valid.get(), -1, G_NORMALIZE_NFKD));
  std::u32string unmarked;
  for (const char32_t code : decode(decomposed.get())) {
    if (!is_mark(code)) unmarked += code;
  }
  // Lowering comes first so that "&AMP;" is found too. The entity has to go before punctuation
  // becomes blanks, or "A &amp; B" would end as "a amp b" and not "a and b".
  const std::u32string lowered = replace_all(lower_case(unmarked), U"&amp;", U" and ");
  std::u32string words;
  // True while the last thing written is the blank for a gap, so a run of other characters gives
  // one blank: "Caf\xE9 Song" has U+FFFD and a space after "caf" and becomes "caf song".
  bool in_gap = false;
  for (const char32_t code : lowered) {
    if (is_letter_or_number(code)) {
      words += code;
      in_gap = false;
    } else if (!in_gap) {
      words += U' ';
      in_gap = true;
    }
  }
  return trim(words);
}

bool is_version_word(std::u32string_view word) {
  constexpr std::array<std::u32string_view, 13> version_words = {
      U"live",   U"remix",  U"acoustic", U"instrumental", U"karaoke", U"cover", U"sped",
      U"slowed", U"reverb", U"remaster", U"remastered",   U"demo",    U"edit"};
  return std::find(version_words.begin(), version_words.end(), word) != version_words.end();
}

bool is_blank_text(std::string_view text) {
  return trim(decode(text)).empty();
}

}  // namespace

std::string normalize_text(std::string_view text) {
  return encode(normalize(text));
}

std::string strip_title_decorations(std::string_view title) {
  return encode(strip_decorations(decode(title)));
}

std::string base_title(std::string_view title) {
  const std::u32string stripped = strip_decorations(decode(title));
  // What strip_decorations leaves in brackets goes here whatever it says: "Song (Live) - Lyrics"
  // is first "Song (Live)", then "Song".
  return encode(trim(remove_groups(stripped, [](std::u32string_view) { return true; })));
}

std::string primary_artist(std::string_view artist) {
  std::u32string credit = decode(artist);
  // The suffix is cut before the search for a separator, so a credit without any separator still
  // loses it.
  if (const auto from = topic_suffix(credit)) credit.resize(*from);
  for (std::size_t at = 0; at < credit.size(); ++at) {
    // The first separator wins, and `at` lies before its leading blanks.
    if (artist_separator_at(credit, at)) {
      credit.resize(at);
      break;
    }
  }
  return encode(trim(credit));
}

std::string version_tags(std::string_view title) {
  const std::u32string normalized = normalize(title);
  std::vector<std::u32string> tags;
  std::size_t from = 0;
  while (from <= normalized.size()) {
    // After the last word find gives npos, which is clamped to the size; `from` then becomes size
    // + 1 and ends the loop. An empty title passes through once with an empty word, which is no
    // tag.
    const std::size_t space = std::min(normalized.find(U' ', from), normalized.size());
    const auto word = std::u32string_view(normalized).substr(from, space - from);
    if (is_version_word(word)) tags.emplace_back(word);
    from = space + 1;
  }
  // Sorting makes the order of words in the title irrelevant: "Song (Sped Up Remix) [Live]" gives
  // "live|remix|sped". Repeated words are kept, so "live|live" differs from "live".
  std::sort(tags.begin(), tags.end());
  std::u32string joined;
  for (const auto& tag : tags) joined += (joined.empty() ? U"" : U"|") + tag;
  return encode(joined);
}

bool titles_match(std::string_view a, std::string_view b) {
  // Both tests are needed: base_title drops the brackets, so "Song (Live)" and "Song" share the
  // base "song" and only the tags "live" and "" tell them apart.
  return version_tags(a) == version_tags(b) &&
         normalize_text(base_title(a)) == normalize_text(base_title(b));
}

bool artists_match(std::string_view a, std::string_view b) {
  // Two missing artists would otherwise compare equal as empty strings.
  if (is_blank_text(a) || is_blank_text(b)) return false;
  // The whole credits are compared as well because cutting can split equal names: "North, South"
  // and "North South" both normalize to "north south", but their primary artists are "North" and
  // "North South".
  return normalize_text(a) == normalize_text(b) ||
         normalize_text(primary_artist(a)) == normalize_text(primary_artist(b));
}

}  // namespace mirl::lyric_files
