/*
 * Checks that a frame number is clamped to the frames a record holds, and that offset and length
 * are then read for the clamped frame, or are 0 without frames.
 */
#include "viewer/pixels/uMultiFrame.h"

#include <gtest/gtest.h>

using namespace viewer;

TEST(TyxMultiFrame, FramesAreClampedToTheRecordsTable) {
    TeqDICOMFileInfo record;
    const struct {
        int32_t count;
        size_t table;
        // In the last case the record claims 5 frames but its tables hold 3: asking for frame 4
        // gives frame 0, so no entry past the tables is read.
        int32_t asked, frame;
    } cases[] = {{10, 10, -3, 0}, {10, 10, 10, 9}, {10, 10, 4, 4}, {1, 1, 5, 0}, {1, 1, -5, 0},
                 {0, 0, 3, 0},    {-1, 0, 2, 0},   {5, 3, 4, 0}};
    for (const auto& c : cases) {
        record.FrameCount = c.count;
        record.FrameOffsets.assign(c.table, 0);
        record.FrameLengths.assign(c.table, 0);
        for (size_t i = 0; i < c.table; ++i) {
            record.FrameOffsets[i] = int32_t(1000 + i * 10);
            record.FrameLengths[i] = int32_t(10 + i);
        }
        TyxMultiFrame frames(&record);
        frames.SetFrame(c.asked);
        EXPECT_EQ(frames.GetFrame(), c.frame) << c.count << " " << c.asked;
        if (frames.GetFrameCount() > 0) {
            EXPECT_EQ(frames.GetFrameOffset(), 1000 + c.frame * 10);
            EXPECT_EQ(frames.GetFrameLength(), 10 + c.frame);
        } else {
            EXPECT_EQ(frames.GetFrameOffset(), 0);
            EXPECT_EQ(frames.GetFrameLength(), 0);
        }
    }
}
