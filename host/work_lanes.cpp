#include "host/work_lanes.h"

#include <deque>
#include <map>
#include <mutex>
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

// Not exclusive: threads are made when work comes and shared while idle, up to the limit; a pool
// never takes another's calls. No free function for work left over: GLib would hand it its own
// wake-up markers as well when the pool is freed.
ThreadPoolPtr make_pool(GFunc run, int max_running) {
  return ThreadPoolPtr(g_thread_pool_new(run, nullptr, max_running, FALSE, nullptr));
}

}  // namespace

// The work of every key that has some running or waiting. A key is here exactly while one of
// the pool's threads serves it, so its work never runs on two threads at once.
struct KeyedSerialQueue::Waiting {
  std::mutex guard;
  std::map<std::string, std::deque<Work>> by_key;
};

namespace {

// One key's turn on a thread of the pool: it runs the key's work until none is left.
struct Turn {
  std::shared_ptr<KeyedSerialQueue::Waiting> waiting;
  std::string key;
};

void serve_key(gpointer data, gpointer /*pool_data*/) {
  const std::unique_ptr<Turn> turn(static_cast<Turn*>(data));
  auto& waiting = *turn->waiting;
  for (;;) {
    Work work;
    {
      const std::lock_guard lock(waiting.guard);
      const auto queue = waiting.by_key.find(turn->key);
      if (queue->second.empty()) {
        waiting.by_key.erase(queue);
        return;
      }
      work = std::move(queue->second.front());
      queue->second.pop_front();
    }
    work();
  }
}

}  // namespace

KeyedSerialQueue::KeyedSerialQueue(int max_running)
    : waiting_(std::make_shared<Waiting>()), pool_(make_pool(serve_key, max_running)) {}

void KeyedSerialQueue::push(const std::string& key, std::function<void()> work) {
  {
    const std::lock_guard lock(waiting_->guard);
    const auto [queue, is_new] = waiting_->by_key.try_emplace(key);
    queue->second.push_back(std::move(work));
    // A key already being served gets its new work on that thread's turn.
    if (!is_new) return;
  }
  g_thread_pool_push(pool_.get(), std::make_unique<Turn>(Turn{waiting_, key}).release(), nullptr);
}

WorkLanes::WorkLanes() : control_(max_running(bridge::Lane::control)) {
  for (const auto lane : {bridge::Lane::sessions, bridge::Lane::artwork, bridge::Lane::catalog,
                          bridge::Lane::lyric_files}) {
    pools_.at(index_of(lane)) = make_pool(run_work, max_running(lane));
  }
}

void WorkLanes::push(bridge::Lane lane, const std::string& key, std::function<void()> work) {
  if (lane == bridge::Lane::control) {
    control_.push(key, std::move(work));
    return;
  }
  g_thread_pool_push(pools_.at(index_of(lane)).get(),
                     std::make_unique<Work>(std::move(work)).release(), nullptr);
}

}  // namespace mirl
