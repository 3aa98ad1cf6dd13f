/*
 * Feeds message bodies to Dispatch and inspects what the decoder's events deliver. Bodies come
 * from the real encoder for the round trip, and from the small Text, Long, Block and Record
 * builders for replies and malformed input. A DecodedMessages is attached before dispatching and
 * keeps the latest result with a count of fired events, which tests reset when one decoder serves
 * several calls. An empty string from Dispatch covers both a delivered message and an ignored
 * type, so the count matters as much as the string.
 */
#include "protocol/uNUVProtocolDecoder.h"

#include <gtest/gtest.h>

#include <functional>

#include "DecodedMessages.h"
#include "ProtocolBytes.h"
#include "dicom/objects/uDDEInfoTable.h"
#include "dicom/objects/uTags.h"
#include "protocol/uNUVProtocol.h"
#include "protocol/uNUVProtocolCoder.h"

namespace {

using namespace sources;
using NUV_dicom::TeqFiltersContainer;
using NUV_dicom::TurBufferObject;
using protocoltest::Bytes;
using protocoltest::Contents;
using protocoltest::DecodedMessages;
using protocoltest::Fill;
using protocoltest::operator+;
using Body = std::vector<uint8_t>;

// One length byte and then the characters, so Text("") is a single zero. The cast keeps only eight
// bits, so texts must not exceed 255 bytes.
Body Text(const std::string& text) { return Body{static_cast<uint8_t>(text.size())} + Body(text.begin(), text.end()); }

Body Long(uint32_t value) {
    // Parentheses give four zero bytes to store into; braces would give one byte of value 4.
    Body bytes(4);
    platform::StoreLittleEndian(bytes.data(), value);
    return bytes;
}

// The length counts the contents alone: Block({}) is 00 00 00 00, and two bytes are preceded by 02
// 00 00 00.
Body Block(const Body& bytes) { return Long(static_cast<uint32_t>(bytes.size())) + bytes; }

// A 212 record: 14 texts, the image count, 9 texts, the location status.
Body Record(const std::vector<std::string>& texts, uint16_t images, uint8_t status) {
    Body bytes;
    for (size_t i = 0; i < 23; ++i) {
        // The image count goes between the study texts, which end at index 13, and the series
        // texts, low byte first: 12 becomes 0C 00.
        if (i == 14) bytes = bytes + Body{static_cast<uint8_t>(images), static_cast<uint8_t>(images >> 8)};
        bytes = bytes + Text(texts.at(i));
    }
    return bytes + Body{status};
}

// Indexes 0-4 belong to the patient, 5-13 to the study, 14-21 to the series, and 22 is the folder.
// The arguments land at 15 and 14, so records that differ only there share patient and study.
std::vector<std::string> RecordTexts(const std::string& seriesUID, const std::string& seriesNumber) {
    return {"123",        "Doe^John", "01/02/1960", "M",     "ISO_IR 100", "S1",         "1.2.3",      "05/06/2007",
            "101500",     "CT",       "Chest",      "ACC1",  "Who^Doc",    "ISO_IR 100", seriesNumber, seriesUID,
            "05/06/2007", "101600",   "CT",         "Lungs", "Clinic",     "ISO_IR 100", "F1\\"};
}

// Return route, data route, N and the records.
Body Reply212(const Body& records, uint32_t n) {
    // The blocks take 8 + 10 bytes and N another 4, so records start at offset 22. N is a separate
    // argument so that it can disagree with the records.
    return Block(Bytes("07 00 00 00")) + Block(Bytes("AA BB 0A 00 00 05")) + Long(n) + records;
}

TeqFiltersContainer Filters(const std::string& seed) {
    TeqFiltersContainer filters("");
    // The index is part of each text, so a field read into the wrong slot shows up as a mismatch.
    for (int i = 0; i < filters.GetCountFields(); ++i) *filters.GetField(i) = seed + std::to_string(i);
    return filters;
}

void ExpectFilters(const TeqFiltersContainer* filters, const std::string& seed) {
    // A fatal assertion ends only this function: it protects the loop from a null pointer but lets
    // the caller go on.
    ASSERT_NE(filters, nullptr);
    for (int i = 0; i < filters->GetCountFields(); ++i) EXPECT_EQ(*filters->GetField(i), seed + std::to_string(i)) << i;
}

TEST(TurNUVProtocolDecoder, WhatTheCoderWritesDecodesBackEqual) {
    TurBufferObject route, back;
    protocoltest::MakeReturnRoute(back, 7, 1026, "10.0.0.5");
    Fill(route, Bytes("01 02 03 04 05"));
    NUV_dicom::TeqEditContainer edit;
    for (int i = 0; i < edit.GetCountFields(); ++i) *edit.GetField(i) = "e" + std::to_string(i);
    // An empty name and one of 255 bytes span the lengths a text can have. None has blanks at its
    // ends, so 221's trimming leaves them equal.
    const std::vector<std::string> names = {"A.DCM", "", std::string(255, 'n')};
    const TurNUVProtocolCoder coder;

    // Pairs an encoder call with the checks for its message. The lambdas hold references to this
    // test's locals, so they must not outlive it.
    struct Case {
        uint8_t type;
        std::function<std::string(Body&)> encode;
        std::function<void(const DecodedMessages&)> check;
    };
    const auto routes = [&](const DecodedMessages& m) {
        EXPECT_EQ(Contents(*m.route), Contents(route));
        EXPECT_EQ(Contents(*m.returnRoute), Contents(back));
    };
    const Case cases[] = {
        {211, [&](Body& b) { return coder.Encode211(back, Filters("f"), "user", "", b); },
         [&](const DecodedMessages& m) {
             EXPECT_EQ(Contents(*m.route), Contents(back));
             ExpectFilters(m.filters.get(), "f");
             EXPECT_EQ(m.text, "user");
             EXPECT_EQ(m.text2, "");
         }},
        {213, [&](Body& b) { return coder.Encode213(route, back, "IMG1", b); },
         [&](const DecodedMessages& m) {
             routes(m);
             EXPECT_EQ(m.text, "IMG1");
         }},
        {215, [&](Body& b) { return coder.Encode215(route, back, "IMG2", 0xFFFFFFF0, 64, 49, 50, b); },
         [&](const DecodedMessages& m) {
             routes(m);
             EXPECT_EQ(m.text, "IMG2");
             EXPECT_EQ(m.offset, 0xFFFFFFF0u);
             EXPECT_EQ(m.length, 64u);
             EXPECT_EQ(m.option1, 49);
             EXPECT_EQ(m.option2, 50);
         }},
        {217, [&](Body& b) { return coder.Encode217(route, TurBufferObject(), "IMG3", b); },
         [&](const DecodedMessages& m) {
             EXPECT_EQ(Contents(*m.route), Contents(route));
             // An empty return route is delivered as an object of size zero, not as null.
             EXPECT_EQ(m.returnRoute->Size(), 0u);
             EXPECT_EQ(m.text, "IMG3");
         }},
        {221, [&](Body& b) { return coder.Encode221(route, back, names, b); },
         [&](const DecodedMessages& m) {
             routes(m);
             EXPECT_EQ(m.names, names);
         }},
        {231, [&](Body& b) { return coder.Encode231(route, back, names, edit, Filters("g"), b); },
         [&](const DecodedMessages& m) {
             routes(m);
             EXPECT_EQ(m.names, names);
             ASSERT_NE(m.edit, nullptr);
             for (int i = 0; i < 7; ++i) EXPECT_EQ(*m.edit->GetField(i), *edit.GetField(i)) << i;
             ExpectFilters(m.filters.get(), "g");
         }},
        {233, [&](Body& b) { return coder.Encode233(route, back, {}, Filters("h"), b); },
         [&](const DecodedMessages& m) {
             routes(m);
             EXPECT_TRUE(m.names.empty());
             ExpectFilters(m.filters.get(), "h");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Body body;
        ASSERT_EQ(c.encode(body), "");
        // A new decoder and collector for each case make fired count this call alone. The
        // assertions before check keep it from reading objects that were not delivered.
        TurNUVProtocolDecoder decoder;
        DecodedMessages got(decoder);
        ASSERT_EQ(decoder.Dispatch(c.type, body), "");
        ASSERT_EQ(got.fired, 1);
        EXPECT_EQ(got.type, c.type);
        c.check(got);
    }
}

TEST(TurNUVProtocolDecoder, RepliesGiveTheirObjects) {
    TurNUVProtocolDecoder decoder;
    DecodedMessages got(decoder);

    ASSERT_EQ(decoder.Dispatch(214, Block(Bytes("07 00 00 00")) + Block(Bytes("44 49 43 4D"))), "");
    EXPECT_EQ(got.type, 214);
    EXPECT_EQ(Contents(*got.returnRoute), Bytes("07 00 00 00"));
    EXPECT_EQ(Contents(*got.buffer), Bytes("44 49 43 4D"));

    ASSERT_EQ(decoder.Dispatch(216, Block({}) + Block(Bytes("01 02")) + Bytes("09")), "");
    EXPECT_EQ(got.type, 216);
    EXPECT_EQ(Contents(*got.buffer), Bytes("01 02"));
    EXPECT_EQ(got.option1, 9);

    ASSERT_EQ(decoder.Dispatch(222, Block({}) + Text("Burning started")), "");
    EXPECT_EQ(got.type, 222);
    EXPECT_EQ(got.text, "Burning started");

    ASSERT_EQ(decoder.Dispatch(235, Block(Bytes("01")) + Bytes("02 00") + Text("a") + Text("")), "");
    EXPECT_EQ(got.type, 235);
    EXPECT_EQ(got.names, (std::vector<std::string>{"a", ""}));

    // 221: the receiver trims the names again.
    ASSERT_EQ(decoder.Dispatch(221, Block({}) + Block({}) + Long(2) + Text(" A.DCM ") + Text("B.DCM")), "");
    EXPECT_EQ(got.names, (std::vector<std::string>{"A.DCM", "B.DCM"}));

    // A type outside the table is dropped without an error.
    got.fired = 0;
    // An empty string is returned for these too, so only fired tells a dropped type from a
    // delivered one.
    EXPECT_EQ(decoder.Dispatch(219, Bytes("00 01 02")), "");
    EXPECT_EQ(decoder.Dispatch(202, Text("10.0.0.5")), "");
    EXPECT_EQ(got.fired, 0);
}

TEST(TurNUVProtocolDecoder, PatientListFromTheRecordArea) {
    TurNUVProtocolDecoder decoder;
    DecodedMessages got(decoder);

    // N = 4 (and below): no record, an empty list all the same.
    for (uint32_t n : {4u, 0u}) {
        // N counts its own four bytes, so 4 means no records. For 0, an unsigned N - 4 would wrap
        // to 4294967292 and reach far past the body; it too must give an empty list.
        ASSERT_EQ(decoder.Dispatch(212, Reply212({}, n)), "") << n;
        ASSERT_EQ(got.type, 212);
        ASSERT_NE(got.list, nullptr);
        EXPECT_EQ(got.list->Kind, 0);
        EXPECT_TRUE(got.list->Patients.empty());
        EXPECT_EQ(Contents(*got.buffer), Bytes("AA BB 0A 00 00 05"));
    }

    // Two series of one patient and study, filling exactly N - 4 bytes.
    const Body records = Record(RecordTexts("1.2.3.1", "2"), 12, 1) + Record(RecordTexts("1.2.3.2", "1"), 3, 2);
    // Each record here is 133 text characters, 23 length bytes, 2 for the count and 1 for the
    // status, 159 in all; two make 318, so N = 322.
    const uint32_t n = static_cast<uint32_t>(records.size()) + 4;
    got.fired = 0;
    // The two bytes after the record area are ignored, since N and not the body's end closes it.
    ASSERT_EQ(decoder.Dispatch(212, Reply212(records, n) + Bytes("EE EE")), "");
    ASSERT_EQ(got.fired, 1);
    // The second record repeats the patient and study texts, so it adds a series to the existing
    // study rather than a new patient.
    ASSERT_EQ(got.list->Patients.size(), 1u);
    const auto& patient = *got.list->Patients[0];
    const char* patientFields[] = {"123", "Doe^John", "01/02/1960", "M", "ISO_IR 100"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(patient.GetField(i), patientFields[i]) << i;
    ASSERT_EQ(patient.Studies.size(), 1u);
    const auto& study = *patient.Studies[0];
    const char* studyFields[] = {"S1", "1.2.3", "05/06/2007", "101500", "CT", "Chest", "ACC1", "Who^Doc", "ISO_IR 100"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(study.GetField(i), studyFields[i]) << i;
    ASSERT_EQ(study.Series.size(), 2u);
    // Series of one modality stand in number order.
    auto& first = *study.Series[0];
    const char* seriesFields[] = {"1", "1.2.3.2", "05/06/2007", "101600", "CT", "Lungs", "Clinic", "ISO_IR 100"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(first.GetField(i), seriesFields[i]) << i;
    EXPECT_EQ(first.GetCountFiles(), 3);
    EXPECT_EQ(first.LocationStatus, 2);
    EXPECT_EQ(first.Folder, "F1\\");
    EXPECT_EQ(study.Series[1]->GetField(1), "1.2.3.1");
    EXPECT_EQ(study.Series[1]->GetCountFiles(), 12);
    EXPECT_EQ(study.Series[1]->LocationStatus, 1);

    // A record that crosses N, an N beyond the body: refused, nothing fires.
    got.fired = 0;
    // With N = 321 the area holds 317 bytes and ends at 22 + 317 = 339, exactly where the second
    // record's status byte stands. The offset in the message counts from the start of the body.
    EXPECT_EQ(decoder.Dispatch(212, Reply212(records, n - 1)),
              "message 212: record 2, the location status runs past the end of the record area of N = " +
                  std::to_string(n - 1) + " (offset " + std::to_string(22 + records.size() - 1) + ", 0 bytes left)");
    // N = 323 asks for 319 record bytes where the body has 318. rfind from position 0 tests how
    // the message begins.
    EXPECT_EQ(decoder.Dispatch(212, Reply212(records, n + 1)).rfind("message 212: the record area of N = ", 0), 0u);
    EXPECT_NE(decoder.Dispatch(212, Reply212({}, 0x7FFFFFFF)), "");
    EXPECT_EQ(got.fired, 0);
}

TEST(TurNUVProtocolDecoder, ElementListingRows) {
    TurNUVProtocolDecoder decoder;
    DecodedMessages got(decoder);

    // The message has no entry count, so a body that ends after the route is a listing with no
    // rows.
    ASSERT_EQ(decoder.Dispatch(218, Block(Bytes("07 00 00 00"))), "");
    ASSERT_NE(got.listing, nullptr);
    EXPECT_EQ(got.listing->GetCount(), 0);

    const uint32_t pixelData = NUV_dicom::tags::PixelData.Value();
    // Each entry is a tag, a length and a value text. The length is a number of its own, not the
    // size of the text: the first entry gives 0xFFFFFFFF beside an empty text.
    const Body entries = Long(pixelData) + Long(0xFFFFFFFF) + Text("") + Long(0x00100010) + Long(8) + Text("Doe^John");
    ASSERT_EQ(decoder.Dispatch(218, Block({}) + entries), "");
    ASSERT_EQ(got.listing->GetCount(), 2);
    const NUV_dicom::DDE_INFO* info = NUV_dicom::DDEInfoTable().GetInfo(0x7FE0, 0x0010);
    got.listing->SetIndex(0);
    EXPECT_EQ(got.listing->GetTag(), "(7FE0,0010)");
    EXPECT_EQ(got.listing->GetVR(), info->VR);
    EXPECT_EQ(got.listing->GetName(), info->name);
    EXPECT_EQ(got.listing->GetLength(), "FFFFFFFFh");
    got.listing->SetIndex(1);
    EXPECT_EQ(got.listing->GetTag(), "(0010,0010)");
    EXPECT_EQ(got.listing->GetLength(), "8");
    EXPECT_EQ(got.listing->GetValue(), "Doe^John");

    // An entry cut anywhere refuses the whole listing.
    got.fired = 0;
    // Cuts of 1 to 8 bytes fall inside 'Doe^John' while its length byte still says 8, and the
    // complete first entry does not save the listing.
    for (size_t cut = 1; cut < 9; ++cut) {
        const Body body = Block({}) + Body(entries.begin(), entries.end() - static_cast<long>(cut));
        EXPECT_NE(decoder.Dispatch(218, body), "") << cut;
    }
    // 4 route bytes, 4 for the tag and 4 for the length put the absent value at offset 12.
    EXPECT_EQ(decoder.Dispatch(218, Block({}) + Long(pixelData) + Long(0)),
              "message 218: entry 1, the value runs past the end of the body (offset 12, 0 bytes left)");
    EXPECT_EQ(got.fired, 0);
}

// One valid body of each of the thirteen types.
std::vector<std::pair<uint8_t, Body>> ValidBodies() {
    // A 10-byte route with its length takes 14 bytes, the figure the cut test relies on for 218.
    const Body route = Block(Bytes("07 00 00 00 02 04 0A 00 00 05"));
    Body filters;
    for (int i = 0; i < 12; ++i) filters = filters + Text("f");
    Body edit;
    for (int i = 0; i < 7; ++i) edit = edit + Text("e");
    const Body record = Record(RecordTexts("1.2", "1"), 1, 0);
    return {
        {211, route + filters + Text("u") + Text("p")},
        {212, route + Block(Bytes("0A 00 00 05")) + Long(static_cast<uint32_t>(record.size() + 4)) + record},
        {213, route + route + Text("A.DCM")},
        {214, route + Block(Bytes("01 02 03"))},
        {215, route + route + Text("A.DCM") + Long(1) + Long(2) + Bytes("31 32")},
        {216, route + Block(Bytes("01 02 03")) + Bytes("00")},
        {217, route + route + Text("A.DCM")},
        {218, route + Long(0x00100010) + Long(3) + Text("Doe")},
        {221, route + route + Long(2) + Text("A") + Text("B")},
        {222, route + Text("done")},
        {231, route + route + Bytes("02 00") + Text("A") + Text("B") + edit + filters},
        {233, route + route + Bytes("01 00") + Text("A") + filters},
        {235, route + Bytes("02 00") + Text("x") + Text("y")},
    };
}

TEST(TurNUVProtocolDecoder, EveryCutBodyIsRefusedWithoutAnEvent) {
    for (const auto& [type, body] : ValidBodies()) {
        TurNUVProtocolDecoder decoder;
        DecodedMessages got(decoder);
        // The whole body must pass first, or refusals of its prefixes would prove nothing. int()
        // prints the type as a number, not a character.
        ASSERT_EQ(decoder.Dispatch(type, body), "") << int(type);
        ASSERT_EQ(got.fired, 1) << int(type);
        // Each prefix is either a complete message (218 between entries) or refused.
        for (size_t size = 0; size < body.size(); ++size) {
            got.fired = 0;
            const std::string error =
                decoder.Dispatch(type, Body(body.begin(), body.begin() + static_cast<long>(size)));
            EXPECT_EQ(got.fired, error.empty() ? 1 : 0) << int(type) << " cut to " << size << ": " << error;
            // Cut to 14 bytes, 218 is its route followed by no entries, which is valid; below that
            // the route itself is incomplete.
            if (type != 218 || size < 14) {
                EXPECT_NE(error, "") << int(type) << " cut to " << size;
            }
            if (!error.empty()) {
                EXPECT_EQ(error.rfind("message " + std::to_string(type) + ": ", 0), 0u) << error;
            }
        }
    }
}

TEST(TurNUVProtocolDecoder, HostileLengthsAreRefusedBeforeAllocation) {
    TurNUVProtocolDecoder decoder;
    DecodedMessages got(decoder);
    const std::pair<uint8_t, Body> cases[] = {
        {213, Block({}) + Block({}) + Bytes("05 'A.DC'")},              // a text past the end
        {214, Block({}) + Bytes("FF FF FF FF 01 02 03")},               // a block of 0xFFFFFFFF
        {211, Bytes("FF FF FF FF")},                                    // the route itself
        {212, Block({}) + Block({}) + Long(0x7FFFFFFF) + Bytes("00")},  // N of 0x7FFFFFFF
        {221, Block({}) + Block({}) + Long(0xFFFFFFFF) + Text("A")},    // a count past the body
        {231, Block({}) + Block({}) + Bytes("FF FF") + Text("A")},
        {233, Block({}) + Block({}) + Bytes("03 00") + Text("A") + Text("B")},  // one name short
        {235, Block({}) + Bytes("01 00")},
    };
    for (const auto& [type, body] : cases) {
        const std::string error = decoder.Dispatch(type, body);
        EXPECT_EQ(error.rfind("message " + std::to_string(type) + ": ", 0), 0u) << int(type) << ": " << error;
        EXPECT_NE(error.find("runs past the end"), std::string::npos) << error;
    }
    // The offset is that of the length byte: 8 bytes of empty routes, then 5 left where the text
    // needs 1 + 5 = 6.
    EXPECT_EQ(decoder.Dispatch(213, Block({}) + Block({}) + Bytes("05 'A.DC'")),
              "message 213: the file name runs past the end of the body (offset 8, 5 bytes left)");
    EXPECT_EQ(got.fired, 0);
}

TEST(TurNUVProtocolDecoder, UnsetEventsFreeWhatWasDecoded) {
    // Run under the leak checker: nothing is bound, everything is freed.
    TurNUVProtocolDecoder decoder;
    for (const auto& [type, body] : ValidBodies()) EXPECT_EQ(decoder.Dispatch(type, body), "") << int(type);
}

}  // namespace
