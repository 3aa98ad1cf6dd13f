/*
 * Checks two lookups: modality codes to and from an index, and SOP class UIDs to a record type
 * with its name. Both trim the text, including a trailing zero byte, and then need an exact match;
 * a miss gives index -1, or type 0 with an empty name. The UID object can be built from a text or
 * from a file, from which it takes element (0002,0002).
 */
#include "catalogue/uReestr.h"

#include <gtest/gtest.h>

#include "dicom/factories/uFactoryHolders.h"
#include "dicom/factories/uFileObject.h"
#include "tests/support/TestSupport.h"

using namespace NUV_dicom;

using NUV_dicom::TurReestrModalities;
using NUV_dicom::TurReestrSOPClassUID;

TEST(ReestrModalities, IndexOfTrimmedExactCode) {
    const std::pair<const char*, int> cases[] = {
        {"CR", 0},   {" MR ", 2}, {"mr", -1},     {"SMR", 39}, {"", -1},
        {"RTIMAGE", 12}, {"SR", 23},  {"DX", 26},  {"ECG", 35}, {"OP", 38},  {"M R", -1},
    };
    // Case and inner blanks count: " MR " is found at 2, but "mr" and "M R" are not found.
    for (const auto& [text, index] : cases) EXPECT_EQ(TurReestrModalities().GetIndex(text), index) << text;
    // The round trip would fail for a code listed twice, since one text can give only one index.
    for (int i = 0; i < TurReestrModalities::kCount; ++i)
        EXPECT_EQ(TurReestrModalities().GetIndex(TurReestrModalities::GetCode(i)), i);
    EXPECT_EQ(TurReestrModalities::GetCode(40), "");
}

TEST(ReestrSOPClassUID, ClassifiesByTrimmedExactUID) {
    struct Case { const char* uid; uint8_t type; const char* name; };
    const Case cases[] = {
        {"1.2.840.10008.5.1.4.1.1.2", 9, "IMAGE"},
        {"1.2.840.10008.5.1.1.29", 9, "IMAGE"},
        {"1.2.840.10008.5.1.4.1.1.77.1.5.3", 9, "IMAGE"},
        {"1.2.840.10008.5.1.4.1.1.8", 10, "OVERLAY"},
        {"1.2.840.10008.5.1.4.1.1.11.1", 19, "PRESENTATION"},
        {"1.2.840.10008.5.1.4.1.1.481.3", 16, "RT STRUCTURE SET"},
        {"1.2.840.10008.5.1.4.1.1.481.7", 18, "RT TREAT RECORD"},
        {"1.2.840.10008.5.1.4.1.1.9.4.1", 20, "WAVEFORM"},
        {"1.2.840.10008.5.1.4.1.1.88.59", 22, "KEY OBJECT DOC"},
        {"1.2.840.10008.3.1.2.6.1", 7, "INTERPRETATION"},
        {"1.2.840.10008.5.1.4.1.1.88.67", 0, ""},
        {"1.2.840.10008.5.1.4.1.1.2.", 0, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        // A known UID with more text behind it does not match: the one ending in 1.1.2 gives type
        // 9, but the same UID with a further dot gives 0.
        const TurReestrSOPClassUID sop(c.uid);
        EXPECT_EQ(sop.GetRecordType(), c.type) << c.uid;
        EXPECT_EQ(sop.GetRecordTypeName(), c.name) << c.uid;
    }
    // A UI value padded to even length with a zero byte.
    EXPECT_EQ(TurReestrSOPClassUID(std::string("1.2.840.10008.5.1.4.1.1.2\0", 26)).GetRecordType(), 9);
    // The length is passed because a plain literal would end at the zero byte.
    EXPECT_EQ(TurReestrModalities().GetIndex(std::string("MR\0", 3)), 2);
    EXPECT_EQ(TurReestrSOPClassUID(" 1.2.840.10008.5.1.4.1.1.4 ").GetSOPClassUID(), "1.2.840.10008.5.1.4.1.1.4");
}

TEST(ReestrSOPClassUID, ClassifiesTheMediaStorageSOPClassOfAFile) {
    NUV_dicom::TurDicomFileObject file;
    EXPECT_EQ(TurReestrSOPClassUID(file).GetRecordType(), 0);  // no (0002,0002)
    EXPECT_EQ(TurReestrSOPClassUID(file).GetSOPClassUID(), "");
    NUV_dicom::TurDDEFactory factory(2);
    // An odd-length UID, padded with a zero byte in the element.
    file.MetaGroup.Add(factory.GetFactory()->NewDDE(0x0002, 0x0002, {"1.2.840.10008.5.1.4.1.1.88.59"}));
    const TurReestrSOPClassUID keyObject(file);
    EXPECT_EQ(keyObject.GetRecordType(), 22);
    EXPECT_EQ(keyObject.GetRecordTypeName(), "KEY OBJECT DOC");
    EXPECT_EQ(keyObject.GetSOPClassUID(), "1.2.840.10008.5.1.4.1.1.88.59");

    NUV_REQUIRE_PYDICOM_FILES();  // the half above runs without them
    const auto ct = testsupport::pydicomDataDir() / "test_files" / "CT_small.dcm";
    NUV_dicom::TurDicomFileObject loaded;
    // An empty result is taken as success; stopping here keeps the checks below from reading a
    // header that did not load.
    ASSERT_EQ(loaded.LoadHeader(ct.string(), false), "");
    EXPECT_EQ(TurReestrSOPClassUID(loaded).GetRecordType(), 9);
    EXPECT_EQ(TurReestrSOPClassUID(loaded).GetRecordTypeName(), "IMAGE");
}
