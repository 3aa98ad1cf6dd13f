#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

using namespace testsupport;

TEST(Dicomtool, UnknownCommandAndNoArgumentsAreUsageErrors) {
    EXPECT_EQ(run(shellQuote(dicomtool()) + " 2>/dev/null").status, 2);
    EXPECT_EQ(run(shellQuote(dicomtool()) + " no-such-command 2>/dev/null").status, 2);
}

TEST(Dicomtool, DictPrintsTheDictionaryRowOfATag) {
    const CommandResult result = run(shellQuote(dicomtool()) + " dict 0010 0010");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "PN\t1\t1\t0\tPatient\x92s Name\n");
}
