/*
 * Builds a small folder tree of links to pydicom samples and one text file, then checks how many
 * files `dicomtool scan` reports as read and as refused.
 */
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

using namespace testsupport;

TEST(DicomtoolScan, CountsFilesReadAndRefusedBelowAFolder) {
    NUV_REQUIRE_PYDICOM_FILES();
    const fs::path samples = pydicomDataDir() / "test_files";
    TempDir dir;
    fs::create_directories(dir / "a" / "b");
    fs::create_symlink(samples / "CT_small.dcm", dir / "a" / "one.dcm");
    fs::create_symlink(samples / "MR_small_implicit.dcm", dir / "a" / "b" / "two");
    fs::create_symlink(samples / "rtplan_truncated.dcm", dir / "a" / "b" / "cut.dcm");
    fs::create_symlink(samples / "no_meta.dcm", dir / "three.dcm");
    writeText(dir / "notes.txt", "not DICOM");
    const CommandResult result = run(shellQuote(dicomtool()) + " scan " + shellQuote(dir.path().string()) + " 2>/dev/null");
    EXPECT_EQ(result.status, 0);
    // Five entries exist, so 2 + 3 accounts for each. Refused files leave the status at 0, unlike
    // the missing folder below.
    EXPECT_EQ(result.output, "read\t2\nrefused\t3\n");
    EXPECT_EQ(run(shellQuote(dicomtool()) + " scan /nonexistent 2>/dev/null").status, 1);
}
