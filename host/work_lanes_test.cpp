/*
 * Checks that work stuck on one lane leaves the others running, and that each lane keeps to its
 * limit and order. The tests park work inside a Hold, push more work beside it, and poll with
 * wait_until for the effect. Lambdas refer to locals of the test, and destroying WorkLanes does
 * not wait for its threads, so the tests wait for the pushed work to report its end before they
 * return.
 */
#include "host/work_lanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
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
    // Waiting gives up the mutex, so other threads can enter and be counted meanwhile. Once open_
    // is set it stays set, and later arrivals pass straight through.
    released_.wait(lock, [this] { return open_; });
    --inside_;
    ++finished_;
  }
  void release() {
    {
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
  // The lane must be full before the snapshot is pushed, or a quick answer would prove nothing.
  // Nobody leaves before release, so the count climbs to 4 and stays there, with 996 calls queued.
  ASSERT_TRUE(wait_until([&] { return artwork.inside() == max_running(Lane::artwork); }));

  std::atomic<bool> snapshot_answered = false;
  lanes.push(Lane::sessions, [&] { snapshot_answered = true; });
  const bool served = wait_until([&] { return snapshot_answered.load(); });
  // A catalog call too: its lane is its own as well.
  std::atomic<bool> catalog_answered = false;
  lanes.push(Lane::catalog, [&] { catalog_answered = true; });
  const bool catalog_served = wait_until([&] { return catalog_answered.load(); });

  // Read before the release, since afterwards the count rises towards 1000.
  EXPECT_EQ(artwork.finished(), 0) << "every artwork call was still held";
  artwork.release();
  ASSERT_TRUE(wait_until([&] { return artwork.finished() == calls; }));
  EXPECT_TRUE(served);
  EXPECT_TRUE(catalog_served);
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
      // A failed exchange reloads seen, so the loop ends once the maximum is at least now: with
      // now 2 and seen 1, it stores 2.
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
  // With the first call known to occupy one of the two threads, the next can only be answered by
  // the other.
  ASSERT_TRUE(wait_until([&] { return hung.inside() == 1; }));
  std::atomic<bool> answered = false;
  lanes.push(Lane::sessions, [&] { answered = true; });
  const bool served = wait_until([&] { return answered.load(); });
  hung.release();
  ASSERT_TRUE(wait_until([&] { return hung.finished() == 1; }));
  EXPECT_TRUE(served);
}

}  // namespace
}  // namespace mirl
