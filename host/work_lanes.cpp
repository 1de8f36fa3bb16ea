#include "host/work_lanes.h"

#include <memory>
#include <utility>

namespace mirl {
namespace {

using Work = std::function<void()>;

void run_work(gpointer data, gpointer /*pool_data*/) {
  const std::unique_ptr<Work> work(static_cast<Work*>(data));
  (*work)();
}

std::size_t index_of(bridge::Lane lane) {
  return static_cast<std::size_t>(lane);
}

}  // namespace

WorkLanes::WorkLanes() {
  for (const auto lane : {bridge::Lane::sessions, bridge::Lane::control, bridge::Lane::artwork,
                          bridge::Lane::catalog, bridge::Lane::lyric_files}) {
    // Not exclusive: threads are made when work comes and shared while idle, up to the lane's
    // limit; a pool never takes another's calls. No free function for work left over: GLib
    // would hand it its own wake-up markers as well when the pool is freed.
    pools_.at(index_of(lane))
        .reset(g_thread_pool_new(run_work, nullptr, max_running(lane), FALSE, nullptr));
  }
}

void WorkLanes::push(bridge::Lane lane, std::function<void()> work) {
  g_thread_pool_push(pools_.at(index_of(lane)).get(),
                     std::make_unique<Work>(std::move(work)).release(), nullptr);
}

}  // namespace mirl
