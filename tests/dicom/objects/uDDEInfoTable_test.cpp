/*
 * Checks the table of DICOM elements and the look-up built on it. GetInfo finds the record for a
 * group and element with the help of an index of groups, each pointing at a run of rows; private,
 * repeating and unknown tags are settled by rules around that search. The tests cover look-up
 * results, the packed multiplicity, the order of the rows, how the index divides them, and its
 * filling from several threads.
 */
#include "dicom/objects/uDDEInfoTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string tagText(uint16_t group, uint16_t element) {
    char text[16];
    std::snprintf(text, sizeof text, "(%04X,%04X)", group, element);
    return text;
}

TEST(DDEInfoTable, LooksUpTags) {
    struct Case {
        uint16_t group, element;
        const char* vr;
        const char* name;
        bool retired;
    };
    // A hex escape takes in all hex digits that follow it. The names here come out as intended
    // because \x92 is followed by s and \xB5 by S; before a letter such as a or e the literal
    // would have to be split.
    const Case cases[] = {
        {0x0000, 0x0000, "UL", "Group Length", false},
        {0x0010, 0x0010, "PN", "Patient\x92s Name", false},
        {0x0028, 0x0010, "US", "Rows", false},
        {0x0018, 0x8150, "DS", "Exposure Time in \xB5S", false},
        {0x0018, 0x9345, "FD", "CTDIvol", false},
        {0x7FE0, 0x0010, "OW", "Pixel Data", false},
        // items and delimiters carry the pseudo-VR
        {0xFFFE, 0xE000, "no", "Item", false},
        {0xFFFE, 0xE00D, "no", "Item Delimitation Item", false},
        {0xFFFE, 0xE0DD, "no", "Sequence Delimitation Item", false},
        // odd groups never reach the table, folded ranges included
        {0x0009, 0x0010, "LO", "Private Creater Data Element", false},
        {0x0029, 0x00FF, "LO", "Private Creater Data Element", false},
        {0x6001, 0x0010, "LO", "Private Creater Data Element", false},
        {0x0029, 0x0100, "UN", "Private Data Element", false},
        {0x0029, 0x1010, "UN", "Private Data Element", false},
        {0x0029, 0x000F, "UN", "Private Data Element", false},
        {0x0029, 0x0000, "UN", "Private Data Element", false},
        // repeating groups and the (0020,31xx) range
        {0x5002, 0x0010, "US", "Number of Points", true},
        {0x60FE, 0x3000, "OB", "Overlay Data", false},
        {0x6000, 0x0000, "UL", "Group Lendth", false},
        {0x6010, 0x1100, "US", "Overlay Descriptor \x96 Gray", true},
        {0x0020, 0x3105, "UN", "Source Image Ids", true},
        // retired elements listed without a VR, and the one current among them
        {0x0028, 0x0005, "UN", "Image Dimensions", true},
        {0x0008, 0x1000, "UN", "Network ID", false},
        // not found: an element missing from its group, a group not in the table
        {0x0018, 0x9999, "UN", "UNKNOWN", false},
        {0x0072, 0x0002, "UN", "UNKNOWN", false},
        {0x1000, 0x0000, "UN", "UNKNOWN", false},
    };
    for (const auto& c : cases) {
        // The table object is a temporary that is gone before info is used, so the records must
        // outlive it.
        const NUV_dicom::DDE_INFO* info = NUV_dicom::DDEInfoTable().GetInfo(c.group, c.element);
        SCOPED_TRACE(tagText(c.group, c.element));
        // A tag that is not found still yields a record, named UNKNOWN with VR UN, so a miss is
        // not signalled by null.
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->VR, c.vr);
        EXPECT_STREQ(info->name, c.name);
        EXPECT_EQ(NUV_dicom::VMRetired(info->VM), c.retired);
    }
}

TEST(DDEInfoTable, PacksMultiplicityAndRetiredFlag) {
    const NUV_dicom::DDEInfoTable table;
    // The low byte holds the upper bound and the next byte the lower one; a low byte of 0 means no
    // upper bound. So 2-n is 0x0200 and exactly 2 is 0x0202.
    EXPECT_EQ(table.GetInfo(0x0010, 0x0010)->VM, 0x000101u);          // 1
    EXPECT_EQ(table.GetInfo(0x0008, 0x0008)->VM, 0x000200u);          // 2-n
    EXPECT_EQ(table.GetInfo(0x0028, 0x0030)->VM, 0x000202u);          // 2
    EXPECT_EQ(table.GetInfo(0x0028, 0x0005)->VM & 0x00FF0000u, 0x00010000u);
    EXPECT_EQ(table.GetInfo(0x0009, 0x1000)->VM, 0x000101u);          // fixed records
}

TEST(DDEInfoTable, TableIsStrictlyAscendingAndEndsWithTheTerminator) {
    ASSERT_EQ(NUV_dicom::kDDETableRows, 2078);
    int retired = 0, unknownVR = 0;
    for (int i = 0; i < NUV_dicom::kDDETableRows; ++i) {
        const NUV_dicom::DDE_ENTRY& row = NUV_dicom::kDDETable[i];
        // The last row is compared with the terminator at index kDDETableRows, whose tag
        // 0xFFFFFFFF is above the others, so i + 1 stays inside the array.
        const NUV_dicom::DDE_ENTRY& next = NUV_dicom::kDDETable[i + 1];
        SCOPED_TRACE(tagText(row.group, row.element));
        const uint32_t tag = (uint32_t{row.group} << 16) | row.element;
        const uint32_t nextTag = (uint32_t{next.group} << 16) | next.element;
        // Strictly less, so a duplicate tag fails as well as one out of order.
        EXPECT_LT(tag, nextTag);
        EXPECT_EQ(std::strlen(row.info.VR), 2u);
        EXPECT_EQ(row.info.VM >> 24, 0u);
        retired += NUV_dicom::VMRetired(row.info.VM) ? 1 : 0;
        unknownVR += std::strcmp(row.info.VR, "UN") == 0 ? 1 : 0;
    }
    // The totals pin the table's content: marking one more element as retired, or changing a VR to
    // UN, needs these counts changed with it.
    EXPECT_EQ(retired, 96);
    EXPECT_EQ(unknownVR, 44);
    const NUV_dicom::DDE_ENTRY& terminator = NUV_dicom::kDDETable[NUV_dicom::kDDETableRows];
    EXPECT_EQ(terminator.group, 0xFFFF);
    EXPECT_EQ(terminator.element, 0xFFFF);
    EXPECT_STREQ(terminator.info.VR, "");
    EXPECT_EQ(terminator.info.VM, 0u);
    EXPECT_STREQ(terminator.info.name, "error");
}

TEST(DDEInfoTable, GroupIndexHoldsTheFiftyGroupsWithTheirRows) {
    struct Group {
        uint16_t group;
        int rows;
    };
    const Group groups[] = {
        {0x0000, 24}, {0x0002, 10}, {0x0004, 20}, {0x0008, 143}, {0x0010, 35}, {0x0012, 11},
        {0x0018, 525}, {0x0020, 78}, {0x0022, 32}, {0x0028, 96}, {0x0032, 27}, {0x0038, 22},
        {0x003A, 29}, {0x0040, 187}, {0x0050, 9}, {0x0054, 80}, {0x0060, 8}, {0x0070, 53},
        {0x0088, 8}, {0x0100, 5}, {0x0400, 16}, {0x2000, 22}, {0x2010, 27}, {0x2020, 12},
        {0x2030, 3}, {0x2040, 13}, {0x2050, 4}, {0x2100, 11}, {0x2110, 5}, {0x2120, 4},
        {0x2130, 10}, {0x3002, 23}, {0x3004, 24}, {0x3006, 47}, {0x3008, 78}, {0x300A, 233},
        {0x300C, 26}, {0x300E, 5}, {0x4000, 2}, {0x4008, 28}, {0x4FFE, 2}, {0x5000, 27},
        {0x5200, 3}, {0x5400, 8}, {0x5600, 3}, {0x6000, 31}, {0x7FE0, 2}, {0xFFFA, 2},
        {0xFFFC, 2}, {0xFFFE, 3},
    };
    const NUV_dicom::DDEInfoTable table;
    const auto index = table.Groups();
    ASSERT_EQ(index.size(), std::size(groups));
    int32_t nextFirst = 0;
    for (size_t i = 0; i < index.size(); ++i) {
        SCOPED_TRACE(tagText(groups[i].group, 0));
        EXPECT_EQ(index[i].group, groups[i].group);
        // Each run starts where the one before ended, with end exclusive. Group 0x0000 has 24 rows
        // and takes 0 to 23; group 0x0002 has 10 and takes 24 to 33. Together with the check after
        // the loop, this shows that no row is left out or shared.
        EXPECT_EQ(index[i].first, nextFirst);
        EXPECT_EQ(index[i].end - index[i].first, groups[i].rows);
        EXPECT_EQ(table.FindGroup(groups[i].group), static_cast<int>(i));
        nextFirst = index[i].end;
    }
    EXPECT_EQ(nextFirst, NUV_dicom::kDDETableRows);
    // Repeating groups fold to one base group: 0x50FE to 0x5000 and 0x6002 to 0x6000.
    EXPECT_EQ(table.FindGroup(0x50FE), table.FindGroup(0x5000));
    EXPECT_EQ(table.FindGroup(0x6002), table.FindGroup(0x6000));
    EXPECT_EQ(table.FindGroup(0x0072), -1);
    EXPECT_EQ(table.FindGroup(0xFFFF), -1);
}

// Look-ups may start on several threads at once; the index must be filled
// exactly once and be complete before any of them reads it.
TEST(DDEInfoTable, ConcurrentFirstConstructionFillsTheIndexOnce) {
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    // One counter per thread: they write to different elements, so no lock is needed, and join
    // comes before the counters are read.
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, t] {
            // Holds the threads until all 8 have arrived, so that their first look-ups overlap as
            // far as possible.
            start.arrive_and_wait();
            for (int i = 0; i < 200; ++i) {
                const NUV_dicom::DDE_INFO* rows = NUV_dicom::DDEInfoTable().GetInfo(0x0028, 0x0010);
                const NUV_dicom::DDE_INFO* item = NUV_dicom::DDEInfoTable().GetInfo(0xFFFE, 0xE000);
                if (std::strcmp(rows->name, "Rows") != 0 || std::strcmp(item->VR, "no") != 0) ++wrong[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
    EXPECT_EQ(NUV_dicom::DDEInfoTable().Groups().size(), 50u);
}

}  // namespace
