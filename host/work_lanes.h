#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "host/command_bridge.h"
#include "host/glib_handles.h"

namespace mirl {

// How many of a lane's calls run at once; the rest wait their turn in arrival order. A snapshot
// waits for its players 2 s at most, so two threads keep the page's polls flowing. Transport
// calls run one at a time per player, and up to four players at once: a hung player holds one
// thread, for its own calls only, each ending by its 5 s deadline. Artwork fetches, each up to
// one player call and one download within 8 s, are bounded so that a flood of them can't take
// every thread of the process.
inline constexpr int max_running(bridge::Lane lane) {
  switch (lane) {
    case bridge::Lane::sessions:
      return 2;
    case bridge::Lane::control:
    case bridge::Lane::artwork:
    case bridge::Lane::catalog:
      return 4;
    case bridge::Lane::lyric_files:
      return 2;
    case bridge::Lane::main:  // no pool: the window's thread runs these inside the dispatch
      return 0;
  }
  return 1;
}

// Runs the work of one key one piece at a time, in the order it was pushed; work of different
// keys runs side by side, at most `max_running` at once. A key whose work hangs thus holds one
// thread and its own later work, nothing else. Any thread may push.
class KeyedSerialQueue {
 public:
  explicit KeyedSerialQueue(int max_running);
  KeyedSerialQueue(const KeyedSerialQueue&) = delete;
  KeyedSerialQueue& operator=(const KeyedSerialQueue&) = delete;
  KeyedSerialQueue(KeyedSerialQueue&&) = delete;
  KeyedSerialQueue& operator=(KeyedSerialQueue&&) = delete;
  // Lets go of the pool without waiting, like the lanes; what is queued stays with the running
  // threads, which share it.
  ~KeyedSerialQueue() = default;

  void push(const std::string& key, std::function<void()> work);

  struct Waiting;

 private:
  std::shared_ptr<Waiting> waiting_;
  ThreadPoolPtr pool_;
};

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

  // The control lane runs the calls of one `key` (a player) one at a time in their order of
  // arrival, so a toggle sent after a seek reaches the player after it; other lanes ignore it.
  void push(bridge::Lane lane, const std::string& key, std::function<void()> work);
  // Work without a key: on the control lane, all such work shares one turn.
  void push(bridge::Lane lane, std::function<void()> work) { push(lane, {}, std::move(work)); }

 private:
  static constexpr std::size_t lane_count = 5;
  std::array<ThreadPoolPtr, lane_count> pools_;
  KeyedSerialQueue control_;
};

}  // namespace mirl
