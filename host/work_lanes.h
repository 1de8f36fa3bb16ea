#pragma once

#include <array>
#include <cstddef>
#include <functional>

#include "host/command_bridge.h"
#include "host/glib_handles.h"

namespace mirl {

// How many of a lane's calls run at once; the rest wait their turn in arrival order. A snapshot
// waits for its players 2 s at most, so two threads keep the page's polls flowing; one control
// thread keeps transport calls in order; artwork fetches, each up to one player call and one
// download, are bounded so that a flood of them can't take every thread of the process.
inline constexpr int max_running(bridge::Lane lane) {
  switch (lane) {
    case bridge::Lane::sessions:
      return 2;
    case bridge::Lane::control:
      return 1;
    case bridge::Lane::artwork:
      return 4;
    case bridge::Lane::catalog:
      return 4;
    case bridge::Lane::lyric_files:
      return 2;
    case bridge::Lane::main:  // no pool: the window's thread runs these inside the dispatch
      return 0;
  }
  return 1;
}

// The threads the commands run on: one pool per lane, so that whatever waits on one lane, the
// others go on. Any thread may push.
class WorkLanes {
 public:
  WorkLanes();
  WorkLanes(const WorkLanes&) = delete;
  WorkLanes& operator=(const WorkLanes&) = delete;
  WorkLanes(WorkLanes&&) = delete;
  WorkLanes& operator=(WorkLanes&&) = delete;
  // Lets go of the pools without waiting (ThreadPoolPtr). Work that has not started never runs
  // and is not freed: the lanes end only as the process does.
  ~WorkLanes() = default;

  void push(bridge::Lane lane, std::function<void()> work);

 private:
  static constexpr std::size_t lane_count = 5;
  std::array<ThreadPoolPtr, lane_count> pools_;
};

}  // namespace mirl
