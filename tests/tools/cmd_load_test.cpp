/*
 * Runs `dicomtool load` as a separate process on pydicom's sample files and compares its exit
 * status and printed text. The status is 0 for a file that loads, 1 for one that does not and 2
 * for a call that names no file.
 */
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

using namespace testsupport;

namespace {

// The options go to the shell as they are, right after the quoted path, so a caller has to start
// them with a space, as in " --header".
CommandResult Load(const fs::path& file, const std::string& options = "") {
    return run(shellQuote(dicomtool()) + " load " + shellQuote(file.string()) + options);
}

}  // namespace

TEST(DicomtoolLoad, PrintsTheCodeAndCountOrTheErrorAndItsCause) {
    const fs::path samples = pydicomDataDir() / "test_files";
    NUV_REQUIRE_PYDICOM_FILES();
    CommandResult result = Load(samples / "MR_small.dcm");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "ok\t2\t73\n");
    result = Load(samples / "MR_small.dcm", " --header");  // no pixel data, no padding after it
    EXPECT_EQ(result.output, "ok\t2\t71\n");
    result = Load(samples / "no_meta.dcm");
    EXPECT_EQ(result.status, 1);
    // The message repeats the path as it was passed in, so the expected text is built from the
    // same path.
    EXPECT_EQ(result.output,
              "Preamble of the file \"" + (samples / "no_meta.dcm").string() + "\" does not correspond with DICOM 3.0.\n"
              "at byte 128: the 4 bytes after the preamble are not \"DICM\"\n");
    // A truncated file: the system's text, then the element, its offset and what is wrong.
    result = Load(samples / "rtplan_truncated.dcm");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "Unable to read a content of the file \"" + (samples / "rtplan_truncated.dcm").string() +
                                 "\"\nelement (300A,00B0) at byte 1410: its value of 976 bytes runs past the end of the "
                                 "data (711 left)\n");
    EXPECT_EQ(run(shellQuote(dicomtool()) + " load 2>/dev/null").status, 2);
}
