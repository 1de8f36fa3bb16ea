#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "host/app_config.h"
#include "host/media/media_bridge.h"
#include "host/media/media_session.h"
#include "host/result.h"

namespace mirl {

// Takes one snapshot of the media sessions, prints it and answers the exit status.
int run_probe(const media::MediaBridge& media);

// Prints a snapshot's lines, or its failure, to the streams given; answers the exit status.
// A stream that cannot be written changes neither the outcome nor the status.
int print_probe(const Result<std::vector<media::MediaSession>>& snapshot, std::FILE* out,
                std::FILE* err);

// Seconds in the shortest decimal form that reads back as the same double, never in exponent
// form: 0, 240, 12.5.
std::string format_seconds(double seconds);

// The count line names the platform by `words`, this build's own unless a test asks for another.
std::string probe_count_line(std::size_t sessions,
                             const config::PlatformWords& words = config::platform_words);
// One session on exactly one line: control and format characters in the player's texts become
// spaces.
std::string probe_session_line(const media::MediaSession& session);

}  // namespace mirl
