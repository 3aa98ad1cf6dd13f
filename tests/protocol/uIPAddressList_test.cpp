/*
 * Drives the address stack that sits at the tail of a route buffer. A test fills a
 * TurBufferObject, attaches it with SetBuffer and compares its raw bytes after Push, Peek and
 * Drop, since the list edits the attached buffer itself. Refused or impossible operations must
 * leave those bytes as they were.
 */
#include "protocol/uIPAddressList.h"

#include <gtest/gtest.h>

#include "ProtocolBytes.h"

namespace {

using namespace sources;
using NUV_dicom::TurBufferObject;

using protocoltest::Bytes;
using protocoltest::operator+;
using protocoltest::Contents;
using protocoltest::Fill;

TEST(TojIPAddressList, PushPeekAndDropAnAddress) {
    TurBufferObject route;
    Fill(route, Bytes("07 00 00 00"));
    TojIPAddressList list;
    list.SetBuffer(&route);
    ASSERT_TRUE(list.Push("192.168.0.7"));
    EXPECT_EQ(Contents(route), Bytes("07 00 00 00 C0 A8 00 07"));
    EXPECT_EQ(list.Peek(), "192.168.0.7");
    // After Peek the position is the start of the last four bytes: 8 - 4 = 4.
    EXPECT_EQ(route.Position(), 4u);
    list.Drop();
    EXPECT_EQ(Contents(route), Bytes("07 00 00 00"));
    // The stack: newest at the end.
    ASSERT_TRUE(list.Push("10.1.2.3"));
    ASSERT_TRUE(list.Push("255.255.255.255"));
    EXPECT_EQ(list.Peek(), "255.255.255.255");
    list.Drop();
    EXPECT_EQ(list.Peek(), "10.1.2.3");
}

TEST(TojIPAddressList, RefusesWhatIsNotADottedAddress) {
    // 300 exceeds one byte. The explicit length 8 keeps the trailing NUL, which a plain literal
    // would lose.
    const std::string refused[] = {"300.1.1.1", "1.2.3",    "1.2.3.4.5", "a.b.c.d", "",
                                   " 1.2.3.4",  "1.2.3.4 ", "1..2.3",    "-1.2.3.4", std::string("1.2.3.4\0", 8)};
    for (const std::string& address : refused) {
        TurBufferObject route;
        Fill(route, Bytes("01 02"));
        TojIPAddressList list;
        list.SetBuffer(&route);
        EXPECT_FALSE(list.Push(address)) << address;
        EXPECT_EQ(Contents(route), Bytes("01 02")) << address;
    }
    TojIPAddressList detached;
    EXPECT_FALSE(detached.Push("1.2.3.4"));
}

TEST(TojIPAddressList, ShortOrMissingRouteReadsNothing) {
    TojIPAddressList list;
    EXPECT_EQ(list.Peek(), "");
    list.Drop();
    for (const char* bytes : {"", "01", "01 02 03"}) {
        TurBufferObject route;
        Fill(route, Bytes(bytes));
        // Each pass has its own route, so the list must be attached again before use.
        list.SetBuffer(&route);
        EXPECT_EQ(list.Peek(), "") << bytes;
        list.Drop();
        EXPECT_EQ(Contents(route), Bytes(bytes)) << bytes;
        EXPECT_EQ(route.Position(), 0u) << bytes;
    }
}

}  // namespace
