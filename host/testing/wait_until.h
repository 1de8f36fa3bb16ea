#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace mirl::test_support {

// Polls until `condition` holds, which another thread or process brings about; answers whether
// it held before `limit` passed. The limit only bounds a test that would otherwise hang.
inline bool wait_until(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace mirl::test_support
