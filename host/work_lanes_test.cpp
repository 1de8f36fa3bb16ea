/*
 * Blocks work on purpose, then checks that other lanes and keys are still served, that thread
 * bounds are reached but not passed, and that work sharing a key keeps its order. The tests that
 * block work push it, wait until the expected number is inside, push a probe, then release and
 * wait for the finished count. That last wait matters because the work refers to locals of the
 * test, and destroying the lanes or the queue does not wait for their threads.
 */
#include "host/work_lanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/testing/wait_until.h"

namespace mirl {
namespace {

using bridge::Lane;
using test_support::wait_until;

// Holds every piece of work that enters until released, and counts how many are inside at once.
class Hold {
 public:
  void enter() {
    std::unique_lock lock(mutex_);
    ++inside_;
    most_inside_ = std::max(most_inside_, inside_);
    // Waiting gives up the mutex, so other work can enter and be counted. Work that arrives after
    // the release finds open_ already true and passes straight through.
    released_.wait(lock, [this] { return open_; });
    --inside_;
    ++finished_;
  }
  void release() {
    {
      // Setting the flag under the mutex keeps a thread that has just found it false from missing
      // the notification before it sleeps.
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    released_.notify_all();
  }
  int inside() {
    const std::lock_guard lock(mutex_);
    return inside_;
  }
  int most_inside() {
    const std::lock_guard lock(mutex_);
    return most_inside_;
  }
  int finished() {
    const std::lock_guard lock(mutex_);
    return finished_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool open_ = false;
  int inside_ = 0;
  int most_inside_ = 0;
  int finished_ = 0;
};

TEST(WorkLanes, ASnapshotIsServedWhileAThousandArtworkCallsHang) {
  WorkLanes lanes;
  Hold artwork;
  constexpr int calls = 1000;
  for (int call = 0; call < calls; ++call)
    lanes.push(Lane::artwork, [&artwork] { artwork.enter(); });
  // Four calls get in and the other 996 queue. Nobody leaves before the release, so the count
  // stays at four once reached.
  ASSERT_TRUE(wait_until([&] { return artwork.inside() == max_running(Lane::artwork); }));

  std::atomic<bool> snapshot_answered = false;
  lanes.push(Lane::sessions, [&] { snapshot_answered = true; });
  // Kept in a variable instead of asserted here, so that a failure still reaches the release below
  // and the held threads are let go.
  const bool served = wait_until([&] { return snapshot_answered.load(); });
  // A catalog call too: its lane is its own as well.
  std::atomic<bool> catalog_answered = false;
  lanes.push(Lane::catalog, [&] { catalog_answered = true; });
  const bool catalog_served = wait_until([&] { return catalog_answered.load(); });

  EXPECT_EQ(artwork.finished(), 0) << "every artwork call was still held";
  artwork.release();
  ASSERT_TRUE(wait_until([&] { return artwork.finished() == calls; }));
  EXPECT_TRUE(served);
  EXPECT_TRUE(catalog_served);
  // The peak also covers the calls that ran after the release, so the bound held for all 1000.
  EXPECT_EQ(artwork.most_inside(), max_running(Lane::artwork));
}

TEST(WorkLanes, TheControlLaneRunsOneCallAtATimeInArrivalOrder) {
  WorkLanes lanes;
  std::mutex mutex;
  std::vector<int> order;
  std::atomic<int> inside = 0;
  std::atomic<int> most_inside = 0;
  constexpr int calls = 50;
  for (int call = 0; call < calls; ++call) {
    lanes.push(Lane::control, [&, call] {
      const int now = ++inside;
      int seen = most_inside.load();
      // A failed exchange reloads seen, so the loop ends once this count is stored or another
      // thread has stored one at least as high.
      while (now > seen && !most_inside.compare_exchange_weak(seen, now)) {
      }
      {
        const std::lock_guard lock(mutex);
        order.push_back(call);
      }
      --inside;
    });
  }
  ASSERT_TRUE(wait_until([&] {
    const std::lock_guard lock(mutex);
    return order.size() == calls;
  }));
  std::vector<int> expected(calls);
  for (int call = 0; call < calls; ++call) expected[call] = call;
  EXPECT_EQ(order, expected);
  EXPECT_EQ(most_inside.load(), 1);
}

TEST(WorkLanes, AHungSnapshotLeavesTheOtherSnapshotThreadFree) {
  WorkLanes lanes;
  Hold hung;
  lanes.push(Lane::sessions, [&hung] { hung.enter(); });
  ASSERT_TRUE(wait_until([&] { return hung.inside() == 1; }));
  std::atomic<bool> answered = false;
  lanes.push(Lane::sessions, [&] { answered = true; });
  // The lane has two threads and one is held, so this call can only be answered by the other.
  const bool served = wait_until([&] { return answered.load(); });
  hung.release();
  ASSERT_TRUE(wait_until([&] { return hung.finished() == 1; }));
  EXPECT_TRUE(served);
}

// Calls for three players, interleaved as they arrive.
TEST(KeyedSerialQueue, EachKeysWorkRunsOneAtATimeInArrivalOrder) {
  // Four threads for three keys, so the bound never makes a key wait and only the per-key rule
  // limits what overlaps.
  KeyedSerialQueue queue(4);
  std::mutex mutex;
  std::map<std::string, std::vector<int>> order;
  std::map<std::string, int> inside;
  std::map<std::string, int> most_inside;
  constexpr int calls = 60;
  const std::vector<std::string> keys{"a", "b", "c"};
  for (int call = 0; call < calls; ++call) {
    const auto& key = keys[call % keys.size()];
    // The key and call number are copied because both change with the next pass of the loop, while
    // the work may run later.
    queue.push(key, [&, key, call] {
      {
        const std::lock_guard lock(mutex);
        most_inside[key] = std::max(most_inside[key], ++inside[key]);
      }
      // Yields outside the mutex while still counted as inside, giving a second call of the same
      // key the chance to overlap and raise the peak to 2.
      std::this_thread::yield();
      const std::lock_guard lock(mutex);
      order[key].push_back(call);
      --inside[key];
    });
  }
  ASSERT_TRUE(wait_until([&] {
    const std::lock_guard lock(mutex);
    std::size_t done = 0;
    for (const auto& [key, seen] : order) done += seen.size();
    return done == calls;
  }));
  const std::lock_guard lock(mutex);
  for (std::size_t index = 0; index < keys.size(); ++index) {
    std::vector<int> expected;
    // Keys were dealt out in rotation, so "b" at index 1 expects 1, 4, 7 and so on up to 58.
    for (int call = static_cast<int>(index); call < calls; call += static_cast<int>(keys.size()))
      expected.push_back(call);
    EXPECT_EQ(order[keys[index]], expected) << keys[index];
    EXPECT_EQ(most_inside[keys[index]], 1) << keys[index];
  }
}

// Three calls, then a thousand, to a player that never answers: a toggle for a healthy player
// still runs at once, while every call to the hung one waits behind the first.
TEST(KeyedSerialQueue, AHungKeyHoldsOnlyItsOwnWork) {
  WorkLanes lanes;
  Hold hung;
  for (int call = 0; call < 3; ++call) lanes.push(Lane::control, "hung", [&hung] { hung.enter(); });
  ASSERT_TRUE(wait_until([&] { return hung.inside() == 1; }));
  std::atomic<int> healthy_answered = 0;
  lanes.push(Lane::control, "healthy", [&] { ++healthy_answered; });
  const bool served_after_three = wait_until([&] { return healthy_answered.load() == 1; });

  // Three hung calls would leave one of four threads free even without keys; a thousand would take
  // them all, so this round shows that the key is what holds them back.
  for (int call = 0; call < 1000; ++call)
    lanes.push(Lane::control, "hung", [&hung] { hung.enter(); });
  lanes.push(Lane::control, "healthy", [&] { ++healthy_answered; });
  const bool served_after_many = wait_until([&] { return healthy_answered.load() == 2; });

  EXPECT_EQ(hung.inside(), 1) << "the hung player's calls ran side by side";
  EXPECT_EQ(hung.finished(), 0);
  hung.release();
  // The 3 early calls plus the 1000 later ones.
  ASSERT_TRUE(wait_until([&] { return hung.finished() == 1003; }));
  EXPECT_TRUE(served_after_three);
  EXPECT_TRUE(served_after_many);
  EXPECT_EQ(hung.most_inside(), 1);
}

TEST(KeyedSerialQueue, AtMostTheBoundOfKeysRunAtOnce) {
  constexpr int bound = 3;
  KeyedSerialQueue queue(bound);
  Hold held;
  constexpr int keys = 10;
  // Each piece has its own key, so only the bound holds work back: three run and seven wait.
  for (int key = 0; key < keys; ++key) queue.push(std::to_string(key), [&held] { held.enter(); });
  ASSERT_TRUE(wait_until([&] { return held.inside() == bound; }));
  EXPECT_EQ(held.finished(), 0);
  held.release();
  ASSERT_TRUE(wait_until([&] { return held.finished() == keys; }));
  EXPECT_EQ(held.most_inside(), bound);
}

// A key whose work all ran is served again when new work comes.
TEST(KeyedSerialQueue, AKeyIsServedAgainAfterItsQueueEmptied) {
  KeyedSerialQueue queue(1);
  std::atomic<int> ran = 0;
  queue.push("a", [&] { ++ran; });
  ASSERT_TRUE(wait_until([&] { return ran.load() == 1; }));
  // The first turn may not have removed the key yet. This push then either joins that turn's queue
  // or starts a new turn, and the work must run in both cases.
  queue.push("a", [&] { ++ran; });
  EXPECT_TRUE(wait_until([&] { return ran.load() == 2; }));
}

}  // namespace
}  // namespace mirl
