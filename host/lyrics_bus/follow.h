#pragma once

namespace mirl::lyrics_bus {

struct FollowOptions {
  bool json = false;  // waybar's JSON lines instead of plain text
};

// `mirl --follow`: prints the window's current lyric line on a line of its own each time it
// changes, an empty line while no window runs, and keeps following as windows come and go.
// Answers the exit status: 0 on SIGINT or SIGTERM or when the reader of its output went away,
// 1 when the session bus cannot be reached or lost, or the output cannot be written.
// It needs neither the window nor the download libraries, so it starts like a plain bus client.
int run_follow(const FollowOptions& options);

}  // namespace mirl::lyrics_bus
