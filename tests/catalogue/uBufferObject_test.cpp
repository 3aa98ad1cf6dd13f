/*
 * Checks a growable byte buffer that carries a read position, by looking at its size, position and
 * two pointers after a change. Several tests fill the buffer with the counting bytes 1, 2, 3 and
 * so on and compare a copy of the contents, so a lost or moved byte shows by its value. Each test
 * makes its own buffer, so they can run in any order.
 */
#include "catalogue/uBufferObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

using namespace NUV_dicom;

namespace {

std::vector<uint8_t> contents(const TurBufferObject& b) {
    return b.Buffer() ? std::vector<uint8_t>(b.Buffer(), b.Buffer() + b.Size()) : std::vector<uint8_t>();
}

void fillCounting(TurBufferObject& b, uint32_t size) {
    ASSERT_TRUE(b.SetBuffer(size));
    std::iota(b.Buffer(), b.Buffer() + size, uint8_t{1});
}

}  // namespace

TEST(BufferObject, NewAndClearedBuffersAreEmpty) {
    TurBufferObject b;
    // The second pass repeats the checks after Clear, so a cleared buffer must look like a new
    // one.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(b.Size(), 0u);
        EXPECT_EQ(b.Position(), 0u);
        EXPECT_EQ(b.Buffer(), nullptr);
        EXPECT_EQ(b.Current(), nullptr);
        EXPECT_TRUE(b.Append(0));
        b.SetPosition(5);
        b.Clear();
    }
}

TEST(BufferObject, AppendGrowsWithZerosOrSourceAndKeepsThePosition) {
    TurBufferObject b;
    ASSERT_TRUE(b.SetBuffer(3));
    EXPECT_EQ(contents(b), (std::vector<uint8_t>{0, 0, 0}));
    b.SetPosition(2);
    const uint8_t more[] = {7, 8};
    ASSERT_TRUE(b.Append(2, more));
    ASSERT_TRUE(b.Append(2));
    EXPECT_EQ(contents(b), (std::vector<uint8_t>{0, 0, 0, 7, 8, 0, 0}));
    EXPECT_EQ(b.Position(), 2u);
    EXPECT_EQ(b.Current(), b.Buffer() + 2);
}

TEST(BufferObject, PositionAndCutEndClamp) {
    TurBufferObject b;
    fillCounting(b, 10);
    b.SetPosition(50);
    EXPECT_EQ(b.Position(), 10u);
    EXPECT_EQ(b.Current(), b.Buffer() + 10);
    EXPECT_TRUE(b.CutEnd(4));
    EXPECT_EQ(b.Size(), 6u);
    EXPECT_EQ(b.Position(), 6u);
    EXPECT_EQ(contents(b), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    // CutEnd reports whether bytes remain: cutting 6 of 6, or 100 of 2, gives false and leaves
    // size 0.
    EXPECT_FALSE(b.CutEnd(6));
    EXPECT_EQ(b.Size(), 0u);
    EXPECT_EQ(b.Buffer(), nullptr);
    fillCounting(b, 2);
    EXPECT_FALSE(b.CutEnd(100));
    EXPECT_EQ(b.Size(), 0u);
}

TEST(BufferObject, EndWorksAsAStackOfWords) {
    TurBufferObject b;
    fillCounting(b, 9);
    const auto before = contents(b);
    const uint32_t word = 0xC0FFEE42;
    ASSERT_TRUE(b.Append(4, &word));
    // Append leaves the position alone, so the word is reached by setting it: 9 + 4 = 13 bytes,
    // and 13 - 4 = 9 is its start.
    b.SetPosition(b.Size() - 4);
    uint32_t read = 0;
    std::memcpy(&read, b.Current(), 4);
    EXPECT_EQ(read, word);
    EXPECT_TRUE(b.CutEnd(4));
    EXPECT_EQ(contents(b), before);
}

TEST(BufferObject, DeepCloneIsIndependent) {
    TurBufferObject b;
    fillCounting(b, 20);
    b.SetPosition(7);
    const auto copy = b.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(contents(*copy), contents(b));
    EXPECT_EQ(copy->Position(), 7u);
    EXPECT_NE(copy->Buffer(), b.Buffer());
    b.Buffer()[0] = 99;
    b.CutEnd(10);
    EXPECT_EQ(copy->Size(), 20u);
    EXPECT_EQ(copy->Buffer()[0], 1);
    EXPECT_EQ(TurBufferObject().Clone()->Size(), 0u);
}

TEST(BufferObject, SizesThatWouldOverflowOrCannotBeHadAreRefused) {
    TurBufferObject b;
    fillCounting(b, 16);
    // 4294967287 + 16 is 7 modulo 2^32, so a wrapped size would pass as a tiny one. The old 16
    // bytes must stay.
    EXPECT_FALSE(b.Append(UINT32_MAX - 8));  // would wrap the 32-bit size
    EXPECT_EQ(contents(b).size(), 16u);
    EXPECT_EQ(b.Buffer()[15], 16);
}
