// Armed faults: a site fails the number of times it was armed for, after the calls it skips.
#include <gtest/gtest.h>

#include "platform/testing.h"
#include "platform/win32.h"

namespace {

TEST(Faults, FailTheArmedNumberOfTimesAfterSkipping) {
  zarn::testing::UseHeadless();
  zarn::testing::ArmFault("site", 2, 1);
  EXPECT_FALSE(zarn::FaultHit("site"));
  EXPECT_TRUE(zarn::FaultHit("site"));
  EXPECT_TRUE(zarn::FaultHit("site"));
  EXPECT_FALSE(zarn::FaultHit("site"));
  EXPECT_FALSE(zarn::FaultHit("other"));
}

}  // namespace
