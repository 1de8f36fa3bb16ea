#include "host/catalog/catalog_gate.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace mirl::catalog {
namespace {

TEST(CatalogGateTest, AdmitsTwoAndTurnsTheThirdAway) {
  CatalogGate gate;
  std::optional<CatalogGate::Slot> first = gate.try_take();
  const std::optional<CatalogGate::Slot> second = gate.try_take();
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(second.has_value());

  EXPECT_FALSE(gate.try_take().has_value());
  // A refused caller must not keep a place it never got.
  EXPECT_EQ(gate.in_flight(), 2);

  first.reset();
  EXPECT_EQ(gate.in_flight(), 1);
  EXPECT_TRUE(gate.try_take().has_value());
  EXPECT_EQ(gate.in_flight(), 1);
}

TEST(CatalogGateTest, AMovedSlotIsGivenBackOnce) {
  CatalogGate gate;
  {
    std::optional<CatalogGate::Slot> taken = gate.try_take();
    ASSERT_TRUE(taken.has_value());
    const CatalogGate::Slot moved(std::move(*taken));
    taken.reset();
    EXPECT_EQ(gate.in_flight(), 1);
  }
  EXPECT_EQ(gate.in_flight(), 0);
}

}  // namespace
}  // namespace mirl::catalog
