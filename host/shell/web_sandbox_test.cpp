#include "host/shell/web_sandbox.h"

#include <gtest/gtest.h>

#include <vector>

namespace mirl::shell {
namespace {

TEST(RootNotice, IsGivenWheneverTheRealOrTheEffectiveUserIsRoot) {
  struct Case {
    unsigned user;
    unsigned effective_user;
    bool notice;
  };
  const std::vector<Case> cases = {
      {0, 0, true}, {1000, 0, true}, {0, 1000, true}, {1000, 1000, false}, {65534, 65534, false},
  };
  for (const auto& c : cases) {
    const auto notice = root_notice(c.user, c.effective_user);
    EXPECT_EQ(notice.has_value(), c.notice) << c.user << " " << c.effective_user;
  }
  EXPECT_EQ(root_notice(0, 0),
            "Mirl runs as root, so the page keeps root's rights inside WebKit's sandbox; start "
            "Mirl as an ordinary user.");
}

}  // namespace
}  // namespace mirl::shell
