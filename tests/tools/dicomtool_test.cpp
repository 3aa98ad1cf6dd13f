/*
 * Runs dicomtool as a child process and checks exit status and output for usage errors and a
 * dictionary lookup, then runs the demonstration script and counts its success lines.
 */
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
    // The escape ends before the s, which is no hex digit, so \x92 is one raw byte and the output
    // is not UTF-8.
    EXPECT_EQ(result.output, "PN\t1\t1\t0\tPatient\x92s Name\n");
}

// The README's demonstration: its image survives every conversion it shows.
TEST(Dicomtool, DemoRunsAndItsFramesComeBackUnchanged) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom");  // the demonstration makes its image with pydicom
    const fs::path build = fs::path(dicomtool()).parent_path().parent_path();
    const CommandResult result =
        run("bash " + shellQuote((sourceDir() / "tools" / "demo.sh").string()) + " " + shellQuote(build.string()));
    ASSERT_EQ(result.status, 0) << result.output;
    size_t matches = 0;
    // Stepping one past each hit keeps find from returning it again.
    for (size_t at = 0; (at = result.output.find("frame 0 is the source image", at)) != std::string::npos; ++at)
        ++matches;
    EXPECT_EQ(matches, 3u) << result.output;
}
