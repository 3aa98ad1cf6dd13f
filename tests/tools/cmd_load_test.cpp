#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

using namespace testsupport;

namespace {

CommandResult Load(const fs::path& file, const std::string& options = "") {
    return run(shellQuote(dicomtool()) + " load " + shellQuote(file.string()) + options);
}

}  // namespace

TEST(DicomtoolLoad, PrintsTheCodeAndCountOrTheError) {
    const fs::path samples = pydicomDataDir() / "test_files";
    NUV_REQUIRE_PYDICOM_FILES();
    CommandResult result = Load(samples / "MR_small.dcm");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "ok\t2\t73\n");
    result = Load(samples / "MR_small.dcm", " --header");  // no pixel data, no padding after it
    EXPECT_EQ(result.output, "ok\t2\t71\n");
    result = Load(samples / "no_meta.dcm");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output,
              "Preamble of the file \"" + (samples / "no_meta.dcm").string() + "\" does not correspond with DICOM 3.0.\n");
    EXPECT_EQ(run(shellQuote(dicomtool()) + " load 2>/dev/null").status, 2);
}
