/*
 * Writes message bodies byte by byte to a temporary file, lets `dicomtool protocol` decode them as
 * a given message type and compares the printed fields, the refusals and the exit status.
 */
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

using namespace testsupport;

namespace {

// Joins the error stream to the output, so that a refusal can be compared in the same way as
// decoded fields.
CommandResult Protocol(const std::string& type, const fs::path& body) {
    return run(shellQuote(dicomtool()) + " protocol " + type + " " + shellQuote(body.string()) + " 2>&1");
}

}  // namespace

TEST(DicomtoolProtocol, PrintsTheFieldsOrTheRefusal) {
    TempDir dir;
    const auto body = dir / "body";
    // 213: a route of tag and hop, an empty return route, the file name.
    const std::vector<uint8_t> read = {0x0A, 0, 0, 0, 7, 0, 0, 0, 2, 4, 10, 0, 0, 5,  // route
                                       0, 0, 0, 0, 5, 'A', '.', 'D', 'C', 'M'};
    writeBytes(body, read);
    CommandResult result = Protocol("213", body);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "route\t07 00 00 00 02 04 0A 00 00 05\nreturn route\t\nfile name\tA.DCM\n");

    // 218: one entry of pixel data with an undefined length.
    writeBytes(body, {0, 0, 0, 0, 0x10, 0, 0xE0, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 2, 'o', 'k'});
    result = Protocol("218", body);
    EXPECT_EQ(result.status, 0);
    // The four tag bytes 10 00 E0 7F are one little-endian number, 7FE00010, with the group in its
    // upper half. The value after the length has a length byte of its own, here 2 for "ok".
    EXPECT_NE(result.output.find("rows\t1\nrow\t(7FE0,0010)\t"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("\tFFFFFFFFh\tok\n"), std::string::npos) << result.output;

    // A cut body is refused with the decoder's text; an unknown type is dropped.
    writeBytes(body, std::vector<uint8_t>(read.begin(), read.end() - 1));
    result = Protocol("213", body);
    EXPECT_EQ(result.status, 1);
    // Offset 18 is the length byte of the name, after 4 + 10 bytes of route and 4 of empty return
    // route. The cut body has 23 bytes, so 5 are left where the length byte and its five letters
    // need 6.
    EXPECT_EQ(
        result.output,
        "dicomtool protocol: message 213: the file name runs past the end of the body (offset 18, 5 bytes left)\n");
    // The body is still the cut one, yet an unknown type ends with status 0.
    result = Protocol("219", body);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "dropped\n");

    EXPECT_EQ(Protocol("256", body).status, 2);
    EXPECT_EQ(Protocol("213", dir / "missing").status, 1);
}

TEST(DicomtoolProtocol, TabsLineEndsAndBackslashesInsideValuesAreEscaped) {
    // A 212 with empty routes and one record whose texts try to fake lines and fields.
    std::vector<uint8_t> records;
    // Appends a text as one length byte and its characters, so a text can have at most 255 of
    // them.
    auto text = [&](const std::string& s) {
        records.push_back(static_cast<uint8_t>(s.size()));
        records.insert(records.end(), s.begin(), s.end());
    };
    text("1");
    text("Name\tfake\nseries\tX");
    for (int i = 0; i < 3; ++i) text("");
    // The study starts here with nine texts, empty ones included. Each has to be present, as
    // fields are told apart only by their order.
    text("");
    text("1.2");
    for (int i = 0; i < 2; ++i) text("");
    text("CT\\MR");
    for (int i = 0; i < 4; ++i) text("");
    // Two bytes, low one first, so 3 images. They come before the series texts in the body, but
    // the listing prints the number near the end of the series line, before the folder.
    records.insert(records.end(), {3, 0});  // number of images
    text("1");
    text("1.2.3");
    for (int i = 0; i < 6; ++i) text("");
    text("/data/a\r\nb/");
    records.push_back(1);
    std::vector<uint8_t> body(8, 0);  // the two routes, empty
    // The length counts its own four bytes too: 70 bytes of records give 74, stored low byte first
    // as 4A 00 00 00.
    const uint32_t n = static_cast<uint32_t>(records.size() + 4);
    body.insert(body.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)});
    body.insert(body.end(), records.begin(), records.end());
    TempDir dir;
    writeBytes(dir / "body", body);
    CommandResult result = Protocol("212", dir / "body");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output,
              "return route\t\ndata route\t\npatients\t1\n"
              "patient\t1\tName\\tfake\\nseries\\tX\t\t\t\n"
              "study\t\t1.2\t\t\tCT\\\\MR\t\t\t\t\n"
              "series\t1\t1.2.3\t\t\t\t\t\t\t3\t/data/a\\r\\nb/\t1\n");

    // A message text and an element listing's value.
    writeBytes(dir / "body", {0, 0, 0, 0, 4, 'a', '\n', 'b', '\\'});
    result = Protocol("222", dir / "body");
    EXPECT_EQ(result.output, "return route\t\nmessage\ta\\nb\\\\\n");
    writeBytes(dir / "body", {0, 0, 0, 0, 0x10, 0, 0x10, 0, 3, 0, 0, 0, 3, 'a', '\t', 'b'});
    result = Protocol("218", dir / "body");
    EXPECT_NE(result.output.find("\ta\\tb\n"), std::string::npos) << result.output;
    // The check above finds the escaped form, and this one makes sure that the raw tab is not
    // printed anywhere as well.
    EXPECT_EQ(result.output.find("\ta\tb"), std::string::npos) << result.output;
}
