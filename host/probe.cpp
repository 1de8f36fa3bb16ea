#include "host/probe.h"

#include <array>
#include <charconv>

#include "host/control_characters.h"
#include "host/platform/standard_streams.h"

namespace mirl {
namespace {

void write_line(std::FILE* stream, const std::string& line) {
  // Failures are ignored on purpose: the exit status alone tells the outcome.
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

}  // namespace

std::string format_seconds(double seconds) {
  if (seconds == 0) return "0";  // also for -0, which would print a sign
  // The longest fixed form of a double (the smallest subnormal) has 326 characters.
  std::array<char, 512> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), seconds,
                                          std::chars_format::fixed);
  if (error != std::errc{}) return "0";
  return {buffer.data(), end};
}

std::string probe_count_line(std::size_t sessions, const config::PlatformWords& words) {
  return std::string(words.name) + " media bridge OK; " + std::to_string(sessions) + " session(s)";
}

std::string probe_session_line(const media::MediaSession& session) {
  // A player's texts could otherwise start a line of their own that reads like another session,
  // or show reordered or hidden in a terminal.
  std::string line;
  line.append(without_control_or_format_characters(session.id)).append(" | ");
  line.append(without_control_or_format_characters(session.title)).append(" | ");
  line.append(without_control_or_format_characters(session.artist)).append(" | ");
  line.append("playing=").append(session.playing ? "true" : "false").append(" | ");
  line.append(format_seconds(session.position)).append("/");
  line.append(format_seconds(session.duration)).append("s");
  return line;
}

int print_probe(const Result<std::vector<media::MediaSession>>& snapshot, std::FILE* out,
                std::FILE* err) {
  if (!snapshot.ok()) {
    write_line(err, "Media bridge failed: " + snapshot.error());
    return 1;
  }
  write_line(out, probe_count_line(snapshot.value().size()));
  for (const auto& session : snapshot.value()) write_line(out, probe_session_line(session));
  return 0;
}

int run_probe(const media::MediaBridge& media) {
  // The probe's lines go to whatever streams it was given, even closed ones.
  platform::make_standard_streams_safe();
  return print_probe(media.snapshot_sessions(), stdout, stderr);
}

}  // namespace mirl
