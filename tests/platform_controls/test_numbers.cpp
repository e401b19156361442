#include "platform/core/Numbers.h"
#include <gtest/gtest.h>
using namespace platform;
TEST(ScaleDecimal, Basics) {
    setDecimalSeparator('.');
    EXPECT_EQ(ScaleDecimal("0.7", 2), 70);
    EXPECT_EQ(ScaleDecimal("-20.47", 2), -2047);
}
