#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

using namespace testsupport;

TEST(Dicomtool, UnknownCommandAndNoArgumentsAreUsageErrors) {
    EXPECT_EQ(run(shellQuote(dicomtool()) + " 2>/dev/null").status, 2);
    EXPECT_EQ(run(shellQuote(dicomtool()) + " no-such-command 2>/dev/null").status, 2);
}
