#pragma once

#include <atomic>
#include <optional>
#include <utility>

namespace mirl::catalog {

// Admits at most two catalog calls at a time, so the page can never put more load than that on
// the catalogs; a call beyond that is turned away instead of queued.
class CatalogGate {
 public:
  static constexpr int max_in_flight = 2;

  // A held place in the gate, given back when it goes out of scope, however the call ends.
  class Slot {
   public:
    explicit Slot(CatalogGate& gate) : gate_(&gate) {}
    Slot(Slot&& other) noexcept : gate_(std::exchange(other.gate_, nullptr)) {}
    Slot& operator=(Slot&&) = delete;
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot() {
      if (gate_ != nullptr) {
        gate_->in_flight_.fetch_sub(1, std::memory_order_seq_cst);
      }
    }

   private:
    CatalogGate* gate_;
  };

  // A slot, or nothing when max_in_flight calls already hold one.
  std::optional<Slot> try_take() {
    if (in_flight_.fetch_add(1, std::memory_order_seq_cst) >= max_in_flight) {
      in_flight_.fetch_sub(1, std::memory_order_seq_cst);
      return std::nullopt;
    }
    return std::optional<Slot>(std::in_place, *this);
  }

  [[nodiscard]] int in_flight() const { return in_flight_.load(std::memory_order_seq_cst); }

 private:
  std::atomic<int> in_flight_{0};
};

}  // namespace mirl::catalog
