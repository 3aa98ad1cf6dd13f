/*
 * Checks the mapping between transfer syntax UIDs and the small codes used for them, in both
 * directions. Padding around a UID is ignored, and UIDs or codes outside the known set come out as
 * 0 or as empty text.
 */
#include "dicom/factories/uTransferSyntax.h"

#include <gtest/gtest.h>

#include "dicom/objects/uIOD.h"

namespace {

using namespace NUV_dicom;

TEST(TransferSyntax, CodeOfUID) {
    struct Case {
        std::string uid;
        uint8_t code;
    };
    // In the second row the explicit length of 18 keeps the trailing NUL; without it the string
    // would stop at 17 characters and NUL padding would go untested.
    const Case cases[] = {
        {"1.2.840.10008.1.2", 1},
        {std::string("1.2.840.10008.1.2\0", 18), 1},
        {"  1.2.840.10008.1.2 ", 1},
        {"1.2.840.10008.1.2.1", 2},
        {"1.2.840.10008.1.2.2", 3},
        {"1.2.840.10008.1.2.4.70", 5},
        {"1.2.840.10008.1.2.5", 6},
        {"1.2.840.10008.1.2.4.50", 7},
        {"", 0},
        {"1.2.840.10008.1.2.4.51", 0},   // JPEG extended
        {"1.2.840.10008.1.2.4.57", 0},   // JPEG lossless, other processes
        {"1.2.840.10008.1.2.4.80", 0},   // JPEG-LS
        {"1.2.840.10008.1.2.4.90", 0},   // JPEG 2000
        {"1.2.840.10008.1.2.1.99", 0},   // deflated
        {"1.2.840.10008.1.2 .1", 0},     // inner characters stay
    };
    for (const Case& c : cases) EXPECT_EQ(TransferSyntaxCode(c.uid), c.code) << '"' << c.uid << '"';
}

TEST(TransferSyntax, CodeAndUIDOfADataSet) {
    TurIOD dataSet;
    dataSet.SetTransferSyntax(TransferSyntax::Rle);
    EXPECT_EQ(dataSet.GetTransferSyntaxUID(), "1.2.840.10008.1.2.5");
    // The set still holds the RLE syntax at first, so a code without a UID must clear it rather
    // than be ignored.
    for (uint8_t code : {0, 4, 8}) {
        dataSet.SetTransferSyntax(code);
        EXPECT_EQ(dataSet.GetTransferSyntax(), 0) << int(code);
        EXPECT_EQ(dataSet.GetTransferSyntaxUID(), "") << int(code);
    }
}

}  // namespace
