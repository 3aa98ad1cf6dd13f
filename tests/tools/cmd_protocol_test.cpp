#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

using namespace testsupport;

namespace {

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
    EXPECT_NE(result.output.find("rows\t1\nrow\t(7FE0,0010)\t"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("\tFFFFFFFFh\tok\n"), std::string::npos) << result.output;

    // A cut body is refused with the decoder's text; an unknown type is dropped.
    writeBytes(body, std::vector<uint8_t>(read.begin(), read.end() - 1));
    result = Protocol("213", body);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(
        result.output,
        "dicomtool protocol: message 213: the file name runs past the end of the body (offset 18, 5 bytes left)\n");
    result = Protocol("219", body);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "dropped\n");

    EXPECT_EQ(Protocol("256", body).status, 2);
    EXPECT_EQ(Protocol("213", dir / "missing").status, 1);
}
