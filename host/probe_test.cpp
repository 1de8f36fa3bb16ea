/*
 * Checks the text a probe of the media bridge prints, from its smallest part up to the whole. The
 * first tests cover how a number of seconds is written, the next ones the count line and the line
 * for one session, and the last ones print_probe, which joins these lines, picks one of two
 * streams and returns the exit status. Sessions are built by hand, so no player or bus takes part.
 * Expected lines are spelled out in full, so a change to the wording or the separators has to be
 * made here too.
 */
#include "host/probe.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace mirl {
namespace {

struct SecondsCase {
  double seconds;
  const char* expected;
};

class FormatSecondsTest : public testing::TestWithParam<SecondsCase> {};

// Each case compares whole texts, so a trailing ".0" or a lost digit fails as surely as a wrong
// value.
TEST_P(FormatSecondsTest, WritesTheShortestRoundTripWithoutExponent) {
  EXPECT_EQ(format_seconds(GetParam().seconds), GetParam().expected);
}

// Negative zero loses its sign. 10.02 and 0.1 have no exact binary form, so the text must be the
// shortest one that reads back as the same double, while a third needs sixteen digits. 1e22 and
// 1e-7 are values that general formatting would write with an exponent.
INSTANTIATE_TEST_SUITE_P(Cases, FormatSecondsTest,
                         testing::Values(SecondsCase{0, "0"}, SecondsCase{-0.0, "0"},
                                         SecondsCase{240, "240"}, SecondsCase{12.5, "12.5"},
                                         SecondsCase{10.02, "10.02"}, SecondsCase{0.1, "0.1"},
                                         SecondsCase{1.0 / 3, "0.3333333333333333"},
                                         SecondsCase{1e22, "10000000000000000000000"},
                                         SecondsCase{1e-7, "0.0000001"},
                                         SecondsCase{123456789.125, "123456789.125"}));

// A plain TEST may share the fixture's name because the parameterized suite is registered with the
// prefix Cases/, which keeps the two apart.
TEST(FormatSecondsTest, ExtremeValuesStayInFixedFormAndReadBack) {
  // These set the longest texts: the largest double has 309 digits before the point, and the
  // smallest, about 5e-324, has 323 zeros after the point before its 5. A buffer sized for
  // everyday durations would not hold them.
  for (const double value : {std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(), 1e300, 5e-300}) {
    const auto text = format_seconds(value);
    EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    // Starts at 0, which none of the values is. from_chars leaves it alone when it cannot parse,
    // so an unreadable text fails the comparison as well.
    double read_back = 0;
    std::from_chars(text.data(), text.data() + text.size(), read_back);
    EXPECT_EQ(read_back, value) << text;
  }
}

// Varies the title alone. The album and the last number do not show up in the expected lines.
media::MediaSession session(std::string title) {
  return {"demo", std::move(title), "Artist", "Album", true, 12.5, 240, 1};
}

TEST(ProbeLinesTest, WritesTheCountAndOneLinePerSession) {
  EXPECT_EQ(probe_count_line(0), "Linux media bridge OK; 0 session(s)");
  EXPECT_EQ(probe_count_line(12), "Linux media bridge OK; 12 session(s)");
  EXPECT_EQ(probe_session_line(session("Song")), "demo | Song | Artist | playing=true | 12.5/240s");
  // An empty field keeps its separators, which leaves two spaces between the bars.
  EXPECT_EQ(probe_session_line(session("")), "demo |  | Artist | playing=true | 12.5/240s");
  // A bar inside a title is passed through unescaped, so "a | b" looks like two fields; the line
  // is for reading, not for splitting. Zero position and duration are still written, as 0/0s.
  media::MediaSession paused{"vlc", "a | b", "", "not printed", false, 0, 0, 2};
  EXPECT_EQ(probe_session_line(paused), "vlc | a | b |  | playing=false | 0/0s");
}

TEST(ProbeLinesTest, TheCountLineNamesEachPlatformByItsOwnWord) {
  struct PlatformCase {
    // A reference, so the words must outlive the table; they belong to config and are not copied
    // here.
    const config::PlatformWords& words;
    std::size_t sessions;
    const char* line;
  };
  const std::vector<PlatformCase> cases = {
      {config::linux_words, 0, "Linux media bridge OK; 0 session(s)"},
      {config::linux_words, 3, "Linux media bridge OK; 3 session(s)"},
      {config::windows_words, 0, "Windows media bridge OK; 0 session(s)"},
      {config::windows_words, 3, "Windows media bridge OK; 3 session(s)"},
  };
  for (const auto& c : cases) EXPECT_EQ(probe_count_line(c.sessions, c.words), c.line);
  // This build is for Linux, and says so everywhere it names its platform.
  EXPECT_EQ(config::platform_words.name, "Linux");
  // The calls above pass their words explicitly; these last two checks pin what the build itself
  // selects.
  EXPECT_EQ(config::description, "A Linux music and lyrics companion");
}

// One player's raw texts and the exact line they must give; the name labels a failed check.
struct LineCase {
  const char* name;
  media::MediaSession session;
  std::string line;
};

TEST(ProbeLinesTest, ControlAndFormatCharactersInPlayerTextsBecomeSpaces) {
  // Only the three texts differ between cases, so each expected line ends in the same
  // "playing=true | 1/2s".
  const auto with = [](std::string id, std::string title, std::string artist) {
    return media::MediaSession{
        std::move(id), std::move(title), std::move(artist), "", true, 1, 2, 1};
  };
  // One character becomes one space, however many bytes encode it: the two bytes C2 85 and the
  // four bytes F3 A0 81 81 each leave a single space. Only the escape character itself goes, so
  // "[2J" stays as harmless text. Literals are split after an escape such as \x85 because a
  // following "b" would be read as another hex digit. The text with a NUL needs its length of 6,
  // or it would end after "a".
  const std::vector<LineCase> cases = {
      {"forged session in the title",
       with("demo", "Real\nfake | Injected | Nobody | playing=true | 1/2s", "Artist"),
       "demo | Real fake | Injected | Nobody | playing=true | 1/2s | Artist | playing=true | 1/2s"},
      {"carriage return in the artist", with("demo", "Song", "A\rB"),
       "demo | Song | A B | playing=true | 1/2s"},
      {"escape sequence in the id", with("x\x1B[2J", "Song", "Artist"),
       "x [2J | Song | Artist | playing=true | 1/2s"},
      {"NUL, tab and DEL", with("demo", std::string("a\0b\tc\x7F", 6), "Artist"),
       "demo | a b c  | Artist | playing=true | 1/2s"},
      {"C1 and Unicode line separators",
       with("demo",
            "a\xC2\x85"
            "b\xE2\x80\xA8"
            "c",
            "Artist"),
       "demo | a b c | Artist | playing=true | 1/2s"},
      {"right-to-left override and isolate",
       with("demo",
            "abc\xE2\x80\xAE"
            "fed\xE2\x81\xA6",
            "Artist"),
       "demo | abc fed  | Artist | playing=true | 1/2s"},
      {"zero-width and tag characters",
       with("a\xE2\x80\x8B"
            "b",
            "\xEF\xBB\xBF"
            "Song",
            "x\xF3\xA0\x81\x81"),
       "a b |  Song | x  | playing=true | 1/2s"},
  };
  for (const auto& c : cases) {
    const auto line = probe_session_line(c.session);
    EXPECT_EQ(line, c.line) << c.name;
    // Repeats the central rule without relying on the expected text: one session never spans two
    // lines. The length 3 keeps the NUL in the searched set.
    EXPECT_EQ(line.find_first_of(std::string("\n\r\0", 3)), std::string::npos) << c.name;
  }
}

// unique_ptr skips its deleter for null, so a stream that failed to open is not closed.
struct FileClose {
  void operator()(std::FILE* file) const {
    std::fclose(file);  // NOLINT(cppcoreguidelines-owning-memory): the unique_ptr is the owner
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileClose>;

// A stream that was just written must be repositioned before it is read, which rewind does. The
// character stays an int until after the EOF test, so a byte of 0xFF is not taken for the end.
std::string contents(std::FILE* file) {
  std::rewind(file);
  std::string text;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
    text.push_back(static_cast<char>(c));
  return text;
}

TEST(PrintProbeTest, PrintsASnapshotOnStandardOutputWithStatusZero) {
  const FilePtr out(std::tmpfile());
  const FilePtr err(std::tmpfile());
  const Result<std::vector<media::MediaSession>> snapshot(
      std::vector<media::MediaSession>{session("Song"), session("")});

  // print_probe borrows the streams: they are read back afterwards and closed by their FilePtr.
  EXPECT_EQ(print_probe(snapshot, out.get(), err.get()), 0);
  EXPECT_EQ(contents(out.get()),
            "Linux media bridge OK; 2 session(s)\n"
            "demo | Song | Artist | playing=true | 12.5/240s\n"
            "demo |  | Artist | playing=true | 12.5/240s\n");
  EXPECT_EQ(contents(err.get()), "");
}

TEST(PrintProbeTest, PrintsAFailureOnStandardErrorWithStatusOne) {
  const FilePtr out(std::tmpfile());
  const FilePtr err(std::tmpfile());
  const Result<std::vector<media::MediaSession>> failed(Failure{"No bus (0x00000002)"});

  EXPECT_EQ(print_probe(failed, out.get(), err.get()), 1);
  // A failure leaves standard output wholly empty, without even a count line, so a caller reading
  // it gets no half answer.
  EXPECT_EQ(contents(out.get()), "");
  EXPECT_EQ(contents(err.get()), "Media bridge failed: No bus (0x00000002)\n");
}

TEST(PrintProbeTest, AStreamThatCannotBeWrittenKeepsTheStatus) {
  // Opened for reading only, so writes to it fail.
  const FilePtr read_only(std::fopen("/dev/null", "r"));
  // ASSERT rather than EXPECT, because the stream is handed to print_probe below.
  ASSERT_NE(read_only, nullptr);
  const Result<std::vector<media::MediaSession>> snapshot(
      std::vector<media::MediaSession>{session("Song")});
  const Result<std::vector<media::MediaSession>> failed(Failure{"gone"});

  // The status tells whether the snapshot succeeded, not whether its text could be written.
  EXPECT_EQ(print_probe(snapshot, read_only.get(), read_only.get()), 0);
  EXPECT_EQ(print_probe(failed, read_only.get(), read_only.get()), 1);
}

}  // namespace
}  // namespace mirl
