/*
 * Checks the parsing of mount table text, in which special characters within a field are written
 * as a backslash and three octal digits. Sequences that do not fit that form stay as they are.
 */
#include "platform/MountTable.h"

#include <gtest/gtest.h>

namespace {

using platform::parseMountTable;

TEST(MountTable, DecodesTheOctalEscapesOfEachField) {
    struct Case { const char* line; const char* mountPoint; };
    // The backslashes are doubled for C++. Octal 040 is 32, a space; octal 400 would be 256, one
    // more than a byte holds.
    const Case cases[] = {
        {"/dev/sr0 /media/a\\040b iso9660 ro 0 0", "/media/a b"},
        {"/dev/sr0 /m/\\011\\012\\134 udf ro 0 0", "/m/\t\n\\"},
        {"/dev/sr0 /m/\\04 udf ro 0 0", "/m/\\04"},          // too short: kept
        {"/dev/sr0 /m/\\400x udf ro 0 0", "/m/\\400x"},      // above a byte: kept
        {"/dev/sr0 /m/\\0a9 udf ro 0 0", "/m/\\0a9"},        // not octal: kept
        {"/dev/sr0  \t/m/x\tudf", "/m/x"},                   // runs of blanks and tabs, three fields
    };
    for (const Case& c : cases) {
        const auto entries = parseMountTable(c.line);
        ASSERT_EQ(entries.size(), 1u) << c.line;
        EXPECT_EQ(entries[0].device, "/dev/sr0");
        EXPECT_EQ(entries[0].mountPoint, c.mountPoint) << c.line;
    }
    EXPECT_TRUE(parseMountTable("\n\none two\n").empty()) << "lines of fewer than three fields";
    // An empty optional, not an empty table, reports a file that cannot be read.
    EXPECT_FALSE(platform::readMountTable("/nonexistent/mounts").has_value());
}

}  // namespace
