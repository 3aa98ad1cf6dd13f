/*
 * Tests the layer below whole messages: the 12-byte frame header and the field types that bodies
 * are built from. Write returns the address after what it wrote, so calls chain; Read takes the
 * number of bytes left and returns false when the field does not fit. The header's length is
 * big-endian, while numbers in a body are little-endian.
 */
#include "protocol/uNUVProtocol.h"

#include <gtest/gtest.h>

#include "ProtocolBytes.h"
#include "protocol/uNUVBody.h"

namespace {

using namespace sources;
using NUV_dicom::TurBufferObject;

using protocoltest::Bytes;
using protocoltest::operator+;

TEST(FrameHeader, BuildsAndReadsTheTwelveBytes) {
    const sources::Header header = sources::buildFrameHeader(213, 300);
    // 213 is D5 and 300 is 0x012C, so the length ends in 01 2C; the three bytes after the type are
    // zero.
    EXPECT_EQ(std::vector<uint8_t>(header.begin(), header.end()), Bytes("4E 55 56 00 D5 00 00 00 00 00 01 2C"));
    uint8_t type = 0;
    uint32_t length = 0;
    ASSERT_TRUE(sources::readFrameHeader(header.data(), type, length));
    EXPECT_EQ(type, 213);
    EXPECT_EQ(length, 300u);

    // Only the tag is checked; the three bytes after the type are not.
    auto loose = Bytes("4E 55 56 00 D6 FF FF FF FF FF FF FF");
    ASSERT_TRUE(sources::readFrameHeader(loose.data(), type, length));
    EXPECT_EQ(type, 214);
    EXPECT_EQ(length, 0xFFFFFFFFu);

    for (const char* tag : {"4E 55 56 01", "4E 55 57 00", "6E 75 76 00", "00 00 00 00"}) {
        auto bad = Bytes(tag) + Bytes("D5 00 00 00 00 00 01 2C");
        EXPECT_FALSE(sources::readFrameHeader(bad.data(), type, length)) << tag;
    }
}

TEST(Fields, EmptyTextAndBlockAndNumbersAreLittleEndian) {
    uint8_t body[16] = {};
    EXPECT_EQ(TurField<std::string>::Write(body, "") - body, 1);
    EXPECT_EQ(body[0], 0);
    // EE marks untouched bytes: the fifth one shows that an empty block writes its length and
    // nothing more.
    std::fill(std::begin(body), std::end(body), 0xEE);
    TurBufferObject empty;
    EXPECT_EQ(TurField<TurBufferObject>::Write(body, empty) - body, 4);
    EXPECT_EQ(std::vector<uint8_t>(body, body + 5), Bytes("00 00 00 00 EE"));

    uint8_t* at = body;
    at = TurField<uint32_t>::Write(at, 0x01020304);
    at = TurField<uint16_t>::Write(at, 0x0506);
    at = TurField<uint8_t>::Write(at, 7);
    EXPECT_EQ(std::vector<uint8_t>(body, at), Bytes("04 03 02 01 06 05 07"));
}

TEST(Fields, ReadRefusesWhatRunsPastTheBytesLeft) {
    const auto text = Bytes("03 'abc'");
    std::string value = "kept";
    // The text needs four bytes, so 3 left and 0 left both fail, and value keeps its old content.
    EXPECT_FALSE(TurField<std::string>::Read(text.data(), 3, value));
    EXPECT_FALSE(TurField<std::string>::Read(text.data(), 0, value));
    EXPECT_EQ(value, "kept");
    ASSERT_TRUE(TurField<std::string>::Read(text.data(), 4, value));
    EXPECT_EQ(value, "abc");

    const auto huge = Bytes("FF FF FF FF 01 02");
    TurBufferObject block;
    // A 32-bit sum of 4 and this length would wrap to 3 and seem to fit in the 6 bytes.
    EXPECT_FALSE(TurField<TurBufferObject>::Read(huge.data(), huge.size(), block));
    EXPECT_EQ(block.Size(), 0u);
    EXPECT_FALSE(TurField<TurBufferObject>::Read(huge.data(), 3, block));
    const auto two = Bytes("02 00 00 00 01 02");
    ASSERT_TRUE(TurField<TurBufferObject>::Read(two.data(), two.size(), block));
    EXPECT_EQ(protocoltest::Contents(block), Bytes("01 02"));

    uint16_t word = 9;
    EXPECT_FALSE(TurField<uint16_t>::Read(two.data(), 1, word));
    EXPECT_EQ(word, 9);
}

// A field that claims 4 GiB without holding it, to reach the body limit.
struct HugeField {};

}  // namespace

// A specialisation of a template in sources cannot be declared inside the unnamed namespace, so
// that is closed above and reopened below.
template <>
struct sources::TurField<HugeField> {
    // 0x100000000 is 4294967296, one more than a uint32_t holds, so the size has to be 64 bits
    // wide.
    static uint64_t Size(const HugeField&) { return 0x100000000ull; }
    static uint8_t* Write(uint8_t* at, const HugeField&) { return at; }
};

namespace {

TEST(Fields, BodyOverFourGibibytesIsRefusedBeforeAllocation) {
    try {
        sources::encodeBody(214, [](auto& out) { out("file", HugeField{}); });
        FAIL() << "no refusal";
    } catch (const sources::ProtocolError& e) {
        EXPECT_STREQ(e.what(), "message 214: the body would hold 4294967296 bytes; a body holds at most 4294967295");
    }
}

}  // namespace
