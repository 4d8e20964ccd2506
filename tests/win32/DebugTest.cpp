// Debugger output, kept for the tests to read.
#include <gtest/gtest.h>

#include "platform/testing.h"
#include "platform/win32.h"

namespace {

TEST(DebugOutput, IsKeptForTests) {
  zarn::testing::UseHeadless();
  OutputDebugStringA("handle is null\n");
  OutputDebugStringA(nullptr);
  EXPECT_EQ(zarn::testing::TakeDebugOutput(), "handle is null\n");
  EXPECT_EQ(zarn::testing::TakeDebugOutput(), "");
}

}  // namespace
