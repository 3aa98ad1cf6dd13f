// The named tags: their numbers, the dictionary rows they name, and the
// generated header matching what tools/gen_dictionary.py makes today.
#include "dicom/objects/uTags.h"

#include <gtest/gtest.h>

#include "dicom/objects/uDDEInfoTable.h"
#include "tests/support/TestSupport.h"

namespace {

namespace tags = NUV_dicom::tags;
using NUV_dicom::TDicomTag;

// Ties each constant both to its number and to the dictionary row found through its group and
// element, so neither can change without the other being noticed.
TEST(NamedTags, NameTheirDictionaryRows) {
    struct Case {
        TDicomTag tag;
        uint32_t number;
        const char* name;
    };
    // Names are compared byte by byte. The apostrophe in the patient's name is the single byte
    // 0x92, so a plain or UTF-8 apostrophe would not match.
    const Case cases[] = {
        {tags::FileMetaInformationGroupLength, 0x00020000, "Group Length"},
        {tags::TransferSyntaxUID, 0x00020010, "Transfer Syntax UID"},
        {tags::DirectoryRecordSequence, 0x00041220, "Directory Record Sequence"},
        {tags::PatientName, 0x00100010, "Patient\x92s Name"},
        {tags::Rows, 0x00280010, "Rows"},
        {tags::WindowCenter, 0x00281050, "Window Center"},
        {tags::OverlayData, 0x60003000, "Overlay Data"},  // repeating group, named at 6000
        {tags::PixelData, 0x7FE00010, "Pixel Data"},
        {tags::SequenceDelimitationItem, 0xFFFEE0DD, "Sequence Delimitation Item"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.tag.Value(), c.number);
        EXPECT_TRUE(c.tag == c.number);
        // Guards against a comparison that looks at the group alone, since the next number differs
        // only in the element.
        EXPECT_FALSE(c.tag == c.number + 1);
        EXPECT_STREQ(NUV_dicom::DDEInfoTable().GetInfo(c.tag.group, c.tag.element)->name, c.name);
    }
}

// The table and the constants in the tree are what the generator writes.
TEST(NamedTags, GeneratedFilesAreUpToDate) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom");
    // The generator writes into a temporary folder, so the files in the tree are only read.
    const testsupport::TempDir dir;
    const auto source = testsupport::sourceDir();
    const auto result = testsupport::run(
        testsupport::python3() + " " + testsupport::shellQuote((source / "tools/gen_dictionary.py").string()) + " " +
        testsupport::shellQuote((dir / "table.cpp").string()) + " " + testsupport::shellQuote((dir / "tags.h").string()));
    // Stops here if the generator failed and shows its output, since comparing missing or partial
    // files would hide the cause.
    ASSERT_EQ(result.status, 0) << result.output;
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both whole files.
    EXPECT_TRUE(testsupport::readBytes(dir / "table.cpp") ==
                testsupport::readBytes(source / "dicom/objects/uDDEInfoTableData.cpp"));
    EXPECT_TRUE(testsupport::readBytes(dir / "tags.h") == testsupport::readBytes(source / "dicom/objects/uTags.h"));
}

}  // namespace
