#pragma once

#include <functional>
#include <string>

#include "host/command_bridge.h"
#include "host/result.h"
#include "host/work_lanes.h"

namespace mirl::shell {

// Runs prepared commands where their lane says and hands each call its one answer on the main
// loop (the thread-default main context of the thread that calls run, the window's).
class CommandRunner {
 public:
  // Takes the JSON text of the answer or the error text.
  using Reply = std::function<void(const Result<std::string>& answer)>;

  // A Lane::main job runs at once, and `reply` is called before this returns. Any other job runs
  // on its worker lane, and `reply` is called later on the main loop with its answer or, when the
  // job's deadline passes first, with the deadline's answer; an answer that comes after that is
  // dropped. Either way `reply` is called once and let go on the main loop, so it may hold
  // objects that only the main thread may touch.
  void run(bridge::CommandJob job, Reply reply);

 private:
  WorkLanes lanes_;
};

}  // namespace mirl::shell
