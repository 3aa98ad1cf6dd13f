/*
 * Compares the encoder's output byte for byte with hand-written bodies, then tests its limits. An
 * Encode call fills body and returns an empty string; a refusal returns an error text, and body is
 * then found empty. Blocks carry a four-byte little-endian length and texts a one-byte length,
 * hence the 255-byte limit on texts. The frame header is built separately, from the size of the
 * finished body.
 */
#include "protocol/uNUVProtocolCoder.h"

#include <gtest/gtest.h>

#include "ProtocolBytes.h"
#include "protocol/uNUVProtocol.h"

namespace {

using namespace sources;
using NUV_dicom::TurBufferObject;

using protocoltest::Bytes;
using protocoltest::operator+;
using protocoltest::Fill;
using protocoltest::MakeReturnRoute;
using Filters = NUV_dicom::TeqFiltersContainer;

// Every filter text empty.
Filters EmptyFilters() {
    Filters filters("");
    // Clearing each field keeps the expected bytes independent of what the constructor puts there;
    // the twelve texts then encode as twelve zero bytes.
    for (int i = 0; i < filters.GetCountFields(); ++i) filters.GetField(i)->clear();
    return filters;
}

const auto kRoute7 = Bytes("0A 00 00 00 07 00 00 00 02 04 0A 00 00 05");

TEST(TurNUVProtocolCoder, QueryRouteStartsWithTagAndHop) {
    TurBufferObject route;
    MakeReturnRoute(route, 7, 1026, "10.0.0.5");
    Filters filters = EmptyFilters();
    *filters.GetField(Filters::DateFrom) = "01/02/2005";
    *filters.GetField(Filters::DateTo) = "28/02/2005";
    TurNUVProtocolCoder coder;
    std::vector<uint8_t> body;
    ASSERT_EQ(coder.Encode211(route, filters, "u", "p", body), "");
    // The header needs the body size, so it comes after encoding: 14 route bytes, 32 filter bytes
    // and 4 for the two texts make 50, or 0x32.
    const auto header = sources::buildFrameHeader(sources::kQuery, static_cast<uint32_t>(body.size()));
    const auto frame = std::vector<uint8_t>(header.begin(), header.end()) + body;
    EXPECT_EQ(frame, Bytes("4E 55 56 00 D3 00 00 00 00 00 00 32") + kRoute7 +
                         Bytes("00 00 00 0A '01/02/2005' 0A '28/02/2005' 00 00 00 00 00 00 00 01 'u' 01 'p'"));
    EXPECT_EQ(frame.size(), 62u);
}

TEST(TurNUVProtocolCoder, RequestsWriteTheirFieldsInWireOrder) {
    TurBufferObject none, route, back;
    Fill(route, Bytes("11 22"));
    Fill(back, Bytes("33"));
    TurNUVProtocolCoder coder;
    std::vector<uint8_t> body;

    ASSERT_EQ(coder.Encode213(none, none, "A.DCM", body), "");
    EXPECT_EQ(body, Bytes("00 00 00 00 00 00 00 00 05 'A.DCM'"));
    // Two empty routes still take 4 bytes each, so 8 + 1 + 5 = 14.
    EXPECT_EQ(body.size(), 14u);

    ASSERT_EQ(coder.Encode217(route, back, "B", body), "");
    EXPECT_EQ(body, Bytes("02 00 00 00 11 22 01 00 00 00 33 01 'B'"));

    // 49 and 50 go out as the single bytes 31 and 32, after two little-endian longs.
    ASSERT_EQ(coder.Encode215(route, back, "C", 0x01020304, 0x10, 49, 50, body), "");
    EXPECT_EQ(body, Bytes("02 00 00 00 11 22 01 00 00 00 33 01 'C' 04 03 02 01 10 00 00 00 31 32"));

    // 221: a long count, names trimmed of blanks and control characters.
    ASSERT_EQ(coder.Encode221(none, none, {" A.DCM ", "\tB.DCM\r\n", ""}, body), "");
    // The empty name stays in the count of 3 and is written as a lone zero.
    EXPECT_EQ(body, Bytes("00 00 00 00 00 00 00 00 03 00 00 00 05 'A.DCM' 05 'B.DCM' 00"));

    // 231: a word count, names as they are, the edit texts in index order
    // (referring physician before accession number), then the filters.
    NUV_dicom::TeqEditContainer edit;
    edit.PatientName = "N";
    edit.AccessionNumber = "AC";
    edit.ReferringPhysician = "RP";
    edit.StudyDescription = "SD";
    Filters filters = EmptyFilters();
    *filters.GetField(Filters::Verify) = "V";
    ASSERT_EQ(coder.Encode231(none, none, {" X "}, edit, filters, body), "");
    // Unset edit texts keep their places as zero bytes, as do the eleven filters before Verify.
    EXPECT_EQ(body, Bytes("00 00 00 00 00 00 00 00 01 00 03 ' X '") + Bytes("01 'N' 00 00 00 02 'RP' 02 'AC' 02 'SD'") +
                        Bytes("00 00 00 00 00 00 00 00 00 00 00 01 'V'"));

    ASSERT_EQ(coder.Encode233(none, none, {}, filters, body), "");
    EXPECT_EQ(body, Bytes("00 00 00 00 00 00 00 00 00 00") + Bytes("00 00 00 00 00 00 00 00 00 00 00 01 'V'"));
}

TEST(TurNUVProtocolCoder, RefusesWhatTheWireCannotHold) {
    TurBufferObject none;
    TurNUVProtocolCoder coder;
    // The stale bytes show that a successful call replaces the body: 264 bytes result, not 267.
    std::vector<uint8_t> body = {1, 2, 3};
    const std::string longest(255, 'x'), tooLong(256, 'x');

    ASSERT_EQ(coder.Encode213(none, none, longest, body), "");
    EXPECT_EQ(body.size(), 8u + 256u);
    EXPECT_EQ(coder.Encode213(none, none, tooLong, body),
              "message 213: the file name holds 256 bytes; a text holds at most 255");
    EXPECT_TRUE(body.empty());

    Filters filters = EmptyFilters();
    EXPECT_EQ(coder.Encode211(none, filters, "u", tooLong, body),
              "message 211: the password holds 256 bytes; a text holds at most 255");
    *filters.GetField(Filters::StudyDescription) = tooLong;
    EXPECT_EQ(coder.Encode233(none, none, {}, filters, body),
              "message 233: the filter study description holds 256 bytes; a text holds at most 255");
    NUV_dicom::TeqEditContainer edit;
    edit.ReferringPhysician = tooLong;
    EXPECT_EQ(coder.Encode231(none, none, {}, edit, EmptyFilters(), body),
              "message 231: the edit referring physician holds 256 bytes; a text holds at most 255");
    // A blank-padded name of 257 bytes fits once 221 has trimmed it.
    EXPECT_EQ(coder.Encode221(none, none, {" " + longest + " "}, body), "");

    const std::vector<std::string> most(65535), tooMany(65536);
    ASSERT_EQ(coder.Encode233(none, none, most, EmptyFilters(), body), "");
    // Each empty name costs one length byte and the empty filters twelve; 65535 is the most a
    // 16-bit count holds.
    EXPECT_EQ(body.size(), 8u + 2u + 65535u + 12u);
    EXPECT_EQ(coder.Encode233(none, none, tooMany, EmptyFilters(), body),
              "message 233: 65536 file names; the count holds at most 65535");
    EXPECT_TRUE(body.empty());
    // edit still holds its 256-byte text, yet the error names the count, which is reported first.
    EXPECT_EQ(coder.Encode231(none, none, tooMany, edit, EmptyFilters(), body),
              "message 231: 65536 file names; the count holds at most 65535");
    // The same 65536 names pass here because 221 counts them in four bytes.
    ASSERT_EQ(coder.Encode221(none, none, tooMany, body), "");
    EXPECT_EQ(body.size(), 8u + 4u + 65536u);
}

}  // namespace
