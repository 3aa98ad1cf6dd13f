// Reading DICOM files: the outcome for every pydicom sample file, the error
// texts of each way a read fails, what the object holds afterwards, and
// every prefix of real files read without harm.
#include "dicom/factories/uFileObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <random>

#include "dicom/factories/uDicomFileObjectInfo.h"
#include "dicom/factories/uFactoryHolders.h"
#include "tests/dicom/factories/FactoryTestSupport.h"

namespace factories_test {
namespace {

// The ways a read can end. Ok stands for an empty message, and of the others Unsupported is the
// one whose text also names a UID.
enum class Outcome { Ok, Preamble, Header, NoTransferSyntax, Unsupported, Content };

// The message the file object gives for an outcome.
std::string Message(Outcome outcome, const std::string& file, const std::string& uid = "") {
    // The file is quoted as it was passed to the read, so callers that read by full path must give
    // the full path here too. The texts are compared character by character, including the blank
    // before the full stop in two of them.
    const std::string quoted = "\"" + file + "\"";
    switch (outcome) {
        case Outcome::Ok: return "";
        case Outcome::Preamble: return "Preamble of the file " + quoted + " does not correspond with DICOM 3.0.";
        case Outcome::Header: return "Unable to read a header of the file " + quoted;
        case Outcome::NoTransferSyntax: return "Transfer Syntax UID is not presented for the file " + quoted + " .";
        case Outcome::Unsupported: return "The file " + quoted + " has an unsupported representation type (" + uid + ") .";
        case Outcome::Content: return "Unable to read a content of the file " + quoted;
    }
    // Reached by no enumerator. It gives the function a value on the path after the switch.
    return "?";
}

TEST(FileObject, EveryPydicomSampleFileHasItsOutcome) {
    using enum Outcome;
    // Load and LoadHeader have their own outcomes because they can differ: a file cut inside its
    // pixel data fails to load, yet its header reads well, since LoadHeader stops in front of the
    // pixel data.
    struct Expected {
        Outcome load, header;
        std::string uid = "";  // of an unsupported transfer syntax
    };
    const std::string j2k = "1.2.840.10008.1.2.4.90", j2kAny = "1.2.840.10008.1.2.4.91";
    // Looked up by bare file name, so the order of rows has no effect. A sample file without a row
    // is a failure, which means that a new sample needs its outcome added here.
    const std::map<std::string, Expected> expected = {
        {"693_J2KI.dcm", {Unsupported, Unsupported, j2kAny}},
        {"CT_small.dcm", {Ok, Ok}},
        {"ExplVR_BigEnd.dcm", {Ok, Ok}},
        {"ExplVR_BigEndNoMeta.dcm", {Preamble, Preamble}},
        {"ExplVR_LitEndNoMeta.dcm", {Preamble, Preamble}},
        {"GDCMJ2K_TextGBR.dcm", {Unsupported, Unsupported, j2k}},
        {"J2K_pixelrep_mismatch.dcm", {Unsupported, Unsupported, j2k}},
        {"JPEG-lossy.dcm", {Unsupported, Unsupported, "1.2.840.10008.1.2.4.51"}},
        {"JPEG2000-embedded-sequence-delimiter.dcm", {Unsupported, Unsupported, j2kAny}},
        {"JPEG2000.dcm", {Unsupported, Unsupported, j2kAny}},
        {"JPGExtended.dcm", {Unsupported, Unsupported, "1.2.840.10008.1.2.4.51"}},
        {"MR_small.dcm", {Ok, Ok}},
        {"MR_small_RLE.dcm", {Ok, Ok}},
        {"MR_small_bigendian.dcm", {Ok, Ok}},
        {"MR_small_expb.dcm", {Ok, Ok}},
        {"MR_small_implicit.dcm", {Ok, Ok}},
        {"MR_small_jp2klossless.dcm", {Unsupported, Unsupported, j2k}},
        {"MR_small_jpeg_ls_lossless.dcm", {Unsupported, Unsupported, "1.2.840.10008.1.2.4.80"}},
        {"MR_small_padded.dcm", {Ok, Ok}},
        {"MR_truncated.dcm", {Content, Ok}},  // cut inside the pixel data
        {"SC_jpeg_no_color_transform.dcm", {Ok, Ok}},
        {"SC_jpeg_no_color_transform_2.dcm", {Ok, Ok}},
        {"SC_rgb_dcmtk_+eb+cr.dcm", {Ok, Ok}},
        {"SC_rgb_dcmtk_+eb+cy+n1.dcm", {Ok, Ok}},
        {"SC_rgb_dcmtk_+eb+cy+n2.dcm", {Ok, Ok}},
        {"SC_rgb_dcmtk_+eb+cy+np.dcm", {Ok, Ok}},
        {"SC_rgb_dcmtk_+eb+cy+s2.dcm", {Ok, Ok}},
        {"SC_rgb_dcmtk_+eb+cy+s4.dcm", {Ok, Ok}},
        {"SC_rgb_gdcm_KY.dcm", {Unsupported, Unsupported, j2kAny}},
        {"SC_rgb_jpeg.dcm", {Content, Content}},  // a length of 1329808723 in (0008,0008)
        {"SC_rgb_jpeg_app14_dcmd.dcm", {Ok, Ok}},
        {"SC_rgb_jpeg_dcmd.dcm", {Ok, Ok}},
        {"SC_rgb_jpeg_dcmtk.dcm", {Ok, Ok}},
        {"SC_rgb_jpeg_gdcm.dcm", {Ok, Ok}},
        {"SC_rgb_jpeg_lossy_gdcm.dcm", {Ok, Ok}},
        {"SC_rgb_rle.dcm", {Ok, Ok}},
        {"SC_rgb_rle_16bit.dcm", {Ok, Ok}},
        {"SC_rgb_rle_16bit_2frame.dcm", {Ok, Ok}},
        {"SC_rgb_rle_2frame.dcm", {Ok, Ok}},
        {"SC_rgb_rle_32bit.dcm", {Ok, Ok}},
        {"SC_rgb_rle_32bit_2frame.dcm", {Ok, Ok}},
        {"SC_rgb_small_odd.dcm", {Ok, Ok}},
        {"SC_rgb_small_odd_jpeg.dcm", {Ok, Ok}},
        {"SC_ybr_full_422_uncompressed.dcm", {Ok, Ok}},
        {"UN_sequence.dcm", {Ok, Ok}},
        {"badVR.dcm", {Ok, Ok}},
        {"DICOMDIR-empty.dcm", {Ok, Ok}},
        {"empty_charset_LEI.dcm", {Ok, Ok}},
        {"image_dfl.dcm", {Unsupported, Unsupported, "1.2.840.10008.1.2.1.99"}},
        {"liver_1frame.dcm", {Ok, Ok}},
        {"liver_expb_1frame.dcm", {Ok, Ok}},
        // Group 0001 elements follow the meta group; they are read with it and cannot be.
        {"meta_missing_tsyntax.dcm", {Header, Header}},
        {"nested_priv_SQ.dcm", {Header, Header}},
        {"no_meta.dcm", {Preamble, Preamble}},
        {"no_meta_group_length.dcm", {Ok, Ok}},
        {"priv_SQ.dcm", {Ok, Ok}},
        {"reportsi.dcm", {Ok, Ok}},
        {"reportsi_with_empty_number_tags.dcm", {Ok, Ok}},
        {"rtdose.dcm", {Ok, Ok}},
        {"rtdose_1frame.dcm", {Ok, Ok}},
        {"rtdose_expb.dcm", {Ok, Ok}},
        {"rtdose_expb_1frame.dcm", {Ok, Ok}},
        {"rtdose_rle.dcm", {Ok, Ok}},
        {"rtdose_rle_1frame.dcm", {Ok, Ok}},
        {"rtplan.dcm", {Ok, Ok}},
        {"rtplan_truncated.dcm", {Content, Content}},
        {"rtstruct.dcm", {Preamble, Preamble}},
        {"test-SR.dcm", {Ok, Ok}},
        {"waveform_ecg.dcm", {Ok, Ok}},
    };
    const auto files = testsupport::pydicomTestFiles();
    NUV_REQUIRE_PYDICOM_FILES();
    // Reusing the object also tests that nothing of one file, such as its pixel data flag or
    // transfer syntax, carries over into the next.
    TurDicomFileObject file;  // one object reads them all in turn
    for (const auto& path : files) {
        const std::string name = path.filename().string();
        SCOPED_TRACE(name);
        const auto row = expected.find(name);
        // Reported without stopping the loop, so one run names all the files that lack a row.
        if (row == expected.end()) {
            ADD_FAILURE() << "no expected outcome";
            continue;
        }
        const std::string wanted = Message(row->second.load, path.string(), row->second.uid);
        EXPECT_EQ(file.Load(path.string()), wanted);
        // These hold after a good read alone: a failed one keeps the name of the last file that
        // was read well.
        if (wanted.empty()) {
            EXPECT_EQ(file.FFileName, path.string());
            EXPECT_EQ(file.FPixelData, file.DataSet.Find(tags::PixelData) != nullptr);
            EXPECT_EQ(file.GetTransferSyntax(), file.DataSet.GetTransferSyntax());
        }
        // Runs on the object that Load has just filled, so it must first drop that content.
        EXPECT_EQ(file.LoadHeader(path.string()), Message(row->second.header, path.string(), row->second.uid));
        // Checked whatever the outcome was, because neither a good nor a failed header read may
        // leave the pixel data from Load in the data set.
        EXPECT_EQ(file.DataSet.Find(tags::PixelData), nullptr);
    }
}

// A DICOM file: zero preamble, "DICM", then the hex bytes.
std::vector<uint8_t> Part10(const std::string& hex, const char* prefix = "DICM") {
    // The preamble takes 128 bytes and the prefix 4, so the first byte of hex lies at offset 132.
    // The offsets in the expected failure texts count from the start of the file in this way. A
    // prefix must have at least four characters, and just four are copied.
    std::vector<uint8_t> bytes(128, 0);
    bytes.insert(bytes.end(), prefix, prefix + 4);
    const std::vector<uint8_t> rest = Hex(hex);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

// Meta information naming a transfer syntax, with a group length that does not fit it.
std::string Meta(const std::string& uidHex) {
    return R"(02 00 00 00 "UL" 04 00 ff 00 00 00 02 00 10 00 "UI" )" + uidHex;
}
// The UID has 19 characters and a NUL makes it 20, the 0x14 of the length field. With the 12 bytes
// of the group length element and the 8 of its own header, this meta group is 40 bytes long.
const std::string kExplicitLittle = Meta(R"(14 00 "1.2.840.10008.1.2.1" 00)");
const std::string kImplicitWithPad = Meta(R"(12 00 "1.2.840.10008.1.2" 00)");
// Twelve bytes: a header of 8 and a value of 4. The blank in front keeps its first byte apart from
// the last one of the text it is appended to.
const std::string kSopClass = R"( 08 00 16 00 "UI" 04 00 "1.2" 00)";
const std::string kPixels = R"( e0 7f 10 00 "OW" 00 00 02 00 00 00 01 02)";

// Each row is read by both Load and LoadHeader, which must agree on the message and on the cause,
// since no row fails inside pixel data.
TEST(FileObject, ErrorTextsAndCausesOfEachWayAReadFails) {
    const testsupport::TempDir dir;
    struct Case {
        const char* what;
        // An absent value and an empty vector are different cases: the first leaves no file on
        // disk, the second writes one of 0 bytes, and each has its own message.
        std::optional<std::vector<uint8_t>> bytes;  // none: no file at all
        std::string expected;                      // "%" stands for the file name
        // Stays empty where the failure is not one of parsing bytes, as for a missing or empty
        // file or a transfer syntax that is absent or unsupported.
        std::string cause = "";                    // the read failure's text
    };
    // The offset 184 in the last rows is 132 bytes of preamble and prefix, 40 of meta group and 12
    // of (0008,0016). Offset 132 is the very first element of the meta group, where a header of 8
    // bytes is followed by one byte of the four it promises.
    const Case cases[] = {
        {"missing file", std::nullopt, "No such file or directory (%)."},
        {"empty file", std::vector<uint8_t>{}, "The file is empty (%)."},
        {"131 bytes", std::vector<uint8_t>(131, 0), "Preamble of the file \"%\" does not correspond with DICOM 3.0.",
         "at byte 131: the file holds 131 bytes, fewer than the 128 of the preamble and the 4 of \"DICM\""},
        {"no DICM", Part10(kExplicitLittle, "DICX"), "Preamble of the file \"%\" does not correspond with DICOM 3.0.",
         "at byte 128: the 4 bytes after the preamble are not \"DICM\""},
        {"a data set without preamble", Hex(R"(08 00 16 00 "UI" 04 00 "1.2" 00)"),
         "Preamble of the file \"%\" does not correspond with DICOM 3.0.",
         "at byte 12: the file holds 12 bytes, fewer than the 128 of the preamble and the 4 of \"DICM\""},
        {"meta group cut short", Part10(R"(02 00 00 00 "UL" 04 00 ff)"), "Unable to read a header of the file \"%\"",
         "element (0002,0000) at byte 132: its value of 4 bytes runs past the end of the data (1 left)"},
        {"no transfer syntax", Part10(R"(02 00 01 00 "OB" 00 00 02 00 00 00 00 01)" + kSopClass),
         "Transfer Syntax UID is not presented for the file \"%\" ."},
        {"JPEG 2000", Part10(Meta(R"(16 00 "1.2.840.10008.1.2.4.90")") + kSopClass),
         "The file \"%\" has an unsupported representation type (1.2.840.10008.1.2.4.90) ."},
        {"content cut short", Part10(kExplicitLittle + kSopClass + R"( 10 00 10 00 "PN" 08 00 "AB")"),
         "Unable to read a content of the file \"%\"",
         "element (0010,0010) at byte 184: its value of 8 bytes runs past the end of the data (2 left)"},
        {"content ending in fewer bytes than a header", Part10(kExplicitLittle + kSopClass + " 10 00 10 00 50"),
         "Unable to read a content of the file \"%\"",
         "element (0010,0010) at byte 184: fewer bytes left (5) than an element header"},
        {"content out of tag order", Part10(kExplicitLittle + kSopClass + R"( 08 00 05 00 "CS" 02 00 "AB")"),
         "Unable to read a content of the file \"%\"",
         "element (0008,0005) at byte 184: its tag is below the one before it, (0008,0016)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = (dir / "file.dcm").string();
        // All rows share one file name, so the file of the row before must go, or a row without
        // bytes would find it.
        std::filesystem::remove(name);
        if (c.bytes) testsupport::writeBytes(name, *c.bytes);
        std::string expected = c.expected;
        // Each expected text must contain a "%". Without one, find gives npos and replace throws.
        expected.replace(expected.find('%'), 1, name);
        // A new object for each row: the checks below on the empty file name and on the default
        // prefix depend on no earlier read.
        TurDicomFileObject file;
        EXPECT_EQ(file.Load(name), expected);
        EXPECT_EQ(file.GetReadFailure().Text(), c.cause);
        EXPECT_EQ(file.LoadHeader(name), expected);
        EXPECT_EQ(file.GetReadFailure().Text(), c.cause);
        EXPECT_TRUE(file.FFileName.empty());
        // The object holds the file's first 132 bytes once it has read them, whatever their prefix.
        if (c.bytes && c.bytes->size() >= TurPreamble::kSize)
            EXPECT_TRUE(std::equal(c.bytes->begin(), c.bytes->begin() + TurPreamble::kSize,
                                   file.FPreamble.GetBytes().begin()));
        else
            EXPECT_EQ(file.FPreamble.GetPrefix(), "DICM");
    }
    // A folder cannot be a row of the table, whose loop writes or removes a plain file.
    TurDicomFileObject file;
    EXPECT_EQ(file.Load(dir.path().string()), "Is a directory (" + dir.path().string() + ").");
    // A good read after a failed one leaves no cause behind.
    const std::string cut = (dir / "cut.dcm").string(), good = (dir / "good.dcm").string();
    // Five bytes are left where an element header needs eight, so this read fails with a cause
    // set.
    testsupport::writeBytes(cut, Part10(kExplicitLittle + kSopClass + " 10 00 10 00 50"));
    testsupport::writeBytes(good, Part10(kExplicitLittle + kSopClass));
    EXPECT_FALSE(file.Load(cut).empty());
    EXPECT_TRUE(file.GetReadFailure().IsSet());
    EXPECT_EQ(file.Load(good), "");
    EXPECT_FALSE(file.GetReadFailure().IsSet());
}

// The reads below form one sequence on a single object, and their order matters: several checks
// are about what the read before has left or what the next one must clear.
TEST(FileObject, WhatAReadLeavesInTheObject) {
    const testsupport::TempDir dir;
    const std::string good = (dir / "good.dcm").string(), bad = (dir / "bad.dcm").string(),
                      unsupported = (dir / "j2k.dcm").string(), padded = (dir / "padded.dcm").string();
    // The element (FFFC,FFFC) after the pixel data tells the two reads apart: Load finds three
    // elements, while LoadHeader stops after the first.
    testsupport::writeBytes(good, Part10(kExplicitLittle + kSopClass + kPixels + " fc ff fc ff \"OB\" 00 00 00 00 00 00"));
    testsupport::writeBytes(bad, Part10(kExplicitLittle + kSopClass + R"( 10 00 10 00 "PN" 08 00 "AB")"));
    // Holds a meta group and no data set at all.
    testsupport::writeBytes(unsupported, Part10(Meta(R"(16 00 "1.2.840.10008.1.2.4.90")")));
    // Implicit VR with the NUL pad of its UID, and no pixel data.
    testsupport::writeBytes(padded, Part10(kImplicitWithPad + R"( 08 00 16 00 04 00 00 00 "1.2" 00)"));

    TurDicomFileObject file;
    // Before any read there is no transfer syntax, but the preamble is already valid and the meta
    // group has explicit VR little endian, the encoding DICOM prescribes for it.
    EXPECT_EQ(file.GetTransferSyntax(), 0);
    EXPECT_FALSE(file.FPreamble.GetPrefix().empty());
    EXPECT_TRUE(file.FPreamble.IsValid());
    EXPECT_EQ(file.MetaGroup.GetTransferSyntax(), TransferSyntax::ExplicitLittleEndian);

    // The header stops in front of the pixel data, whatever follows it.
    EXPECT_EQ(file.LoadHeader(good), "");
    EXPECT_EQ(file.DataSet.GetCount(), 1u);
    // True although the data set does not hold the element: after a header read the flag says that
    // pixel data was met in the file.
    EXPECT_TRUE(file.FPixelData);
    EXPECT_EQ(file.GetTransferSyntax(), TransferSyntax::ExplicitLittleEndian);
    // The length element claims 255 bytes, while the one element after it takes 28.
    EXPECT_EQ(file.MetaGroup.GetCount(), 2u);  // its wrong group length did not matter

    EXPECT_EQ(file.Load(good), "");
    EXPECT_EQ(file.DataSet.GetCount(), 3u);
    EXPECT_TRUE(file.FPixelData);

    EXPECT_EQ(file.Load(padded), "");
    // The UID in the file ends in a NUL, which must be left off before it is compared with the
    // known ones. A plain comparison of all 18 bytes would find no match.
    EXPECT_EQ(file.GetTransferSyntax(), TransferSyntax::ImplicitLittleEndian);
    EXPECT_EQ(file.DataSet.GetTransferSyntax(), TransferSyntax::ImplicitLittleEndian);
    EXPECT_EQ(file.DataSet.GetCount(), 1u);
    // The read before had set the flag, so this shows that a file without pixel data clears it.
    EXPECT_FALSE(file.FPixelData);
    EXPECT_EQ(file.FFileName, padded);

    // A failed read keeps what it read, and the last good file's name.
    EXPECT_NE(file.Load(bad), "");
    EXPECT_EQ(file.DataSet.GetCount(), 2u);  // (0008,0016) and an empty (0010,0010)
    // The element announces 8 bytes and 2 are there. It stays in the data set without a value
    // instead of holding a partial one.
    EXPECT_EQ(file.DataSet.GetAt(1)->GetValueSize(), 0u);
    EXPECT_EQ(file.FFileName, padded);
    // After a failure the parts can belong to different files: the name is still that of the
    // implicit VR file, the transfer syntax already that of the file that failed.
    EXPECT_EQ(file.GetTransferSyntax(), TransferSyntax::ExplicitLittleEndian);

    EXPECT_NE(file.Load(unsupported), "");
    EXPECT_EQ(file.FTransferSyntax, 0);
    // The two elements of the failed read before are gone, although this read never got as far as
    // a data set.
    EXPECT_TRUE(file.DataSet.IsEmpty());

    TurDicomFileObjectInfo info;
    ASSERT_EQ(file.Load(good), "");
    file.FillInfo(info);
    // The list covers both groups, the two meta elements and then the three of the data set.
    // Counted from 0, the pixel data follows two meta elements and (0008,0016), hence index 3
    // below.
    EXPECT_EQ(info.GetCount(), 2 + 3);
    EXPECT_EQ(info.Locate("(7FE0,0010)"), 3);
}

// Every prefix of a few real files reads to an error or to a data set that
// covers the prefix exactly (the sanitizers watch every byte read).
TEST(FileObject, EveryPrefixOfRealFilesReadsSafely) {
    NUV_REQUIRE_PYDICOM_FILES();
    const testsupport::TempDir dir;
    const std::string name = (dir / "prefix.dcm").string();
    // The seed is fixed and the generator's output is set by the C++ standard, so a failing cut
    // comes up again in the next run.
    std::mt19937 random(20240611);
    for (const char* sample :
         {"CT_small.dcm", "MR_small_bigendian.dcm", "rtplan.dcm", "SC_rgb_rle_2frame.dcm", "UN_sequence.dcm"}) {
        SCOPED_TRACE(sample);
        const std::vector<uint8_t> whole = testsupport::readBytes(testsupport::pydicomDataDir() / "test_files" / sample);
        std::vector<size_t> cuts;
        // The first 4096 bytes are cut at each position, which covers every offset within the
        // preamble, the meta group and the first elements.
        for (size_t cut = 0; cut < std::min<size_t>(4096, whole.size()); ++cut) cuts.push_back(cut);
        // Longer files add 64 random cuts between 4096 and one byte less than the whole. The size
        // test also keeps the modulo from dividing by zero for a file of exactly 4096 bytes.
        for (int i = 0; i < 64 && whole.size() > 4096; ++i)
            cuts.push_back(4096 + random() % (whole.size() - 4096));
        TurDicomFileObject file;
        for (const size_t cut : cuts) {
            const std::vector<uint8_t> prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
            testsupport::writeBytes(name, prefix);
            // A cut that falls between two elements can give a complete, shorter data set, so
            // success is allowed here. What is not allowed is success with bytes left out.
            if (file.Load(name).empty()) {
                // Preamble and prefix are taken from the input, as this test is about the
                // elements. Copying 132 bytes relies on the read having succeeded, which a shorter
                // file cannot do.
                std::vector<uint8_t> written(132);
                std::copy_n(prefix.begin(), 132, written.begin());
                // Meta group first, then data set, the order they have in the file. Otherwise the
                // joined bytes could not match.
                for (const TurIOD* set : {&file.MetaGroup, &file.DataSet})
                    for (const iDDE* element : set->FElements) {
                        const std::vector<uint8_t> bytes = Written(*element);
                        written.insert(written.end(), bytes.begin(), bytes.end());
                    }
                // Compared through a plain bool, so that a failure prints the cut and not two long
                // byte vectors.
                ASSERT_TRUE(written == prefix) << "read as whole when cut to " << cut << " bytes";
            }
            // The result does not matter here. The call is made so that the header path also runs
            // over each cut.
            file.LoadHeader(name);
        }
    }
}

}  // namespace
}  // namespace factories_test

namespace factories_test {
namespace {

// Every file the reader takes, saved again, is the file it read from byte
// 128 on, whichever way it is written; the preamble becomes zero bytes.
TEST(FileObject, SaveWritesWhatWasReadFromByte128On) {
    const auto files = testsupport::pydicomTestFiles();
    NUV_REQUIRE_PYDICOM_FILES();
    const testsupport::TempDir dir;
    const std::string mapped = (dir / "mapped.dcm").string(), buffered = (dir / "buffered.dcm").string();
    TurDicomFileObject file;
    for (const auto& path : files) {
        if (!file.Load(path.string()).empty()) continue;  // refused: see the outcomes above
        SCOPED_TRACE(path.filename().string());
        // The second argument picks the way of writing: false for the mapped file, true for the
        // buffered one. Both must give the same bytes.
        ASSERT_TRUE(file.Save(mapped, false));
        ASSERT_TRUE(file.Save(buffered, true));
        const std::vector<uint8_t> original = testsupport::readBytes(path), saved = testsupport::readBytes(mapped);
        EXPECT_TRUE(saved == testsupport::readBytes(buffered));
        // Fatal, because the std::equal below takes no end for the original and would read past it
        // if the saved file were longer.
        ASSERT_EQ(saved.size(), original.size());
        EXPECT_TRUE(std::all_of(saved.begin(), saved.begin() + 128, [](uint8_t b) { return b == 0; }));
        EXPECT_TRUE(std::equal(saved.begin() + 128, saved.end(), original.begin() + 128));
    }
}

// DCMTK reads the file without a warning, and pydicom reads every element
// (a warning is an error here) and prints its SOP class and patient name.
void ExpectReadCleanlyByDcmtkAndPydicom(const std::string& name, const std::string& classAndPatient) {
    NUV_REQUIRE_TOOL("dcmdump");
    NUV_REQUIRE_PYTHON_MODULES("pydicom");
    // Standard error is joined to the output, so that log lines are searched as well. DCMTK starts
    // its warnings with "W: " and its errors with "E: ".
    const auto dump = testsupport::run("dcmdump " + testsupport::shellQuote(name) + " 2>&1");
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(dump.output.find("W: "), std::string::npos) << dump.output;
    EXPECT_EQ(dump.output.find("E: "), std::string::npos) << dump.output;
    // Calling str on each element makes pydicom decode its value, which it otherwise puts off
    // until the value is used. With -W error a warning becomes an exception and the exit status is
    // no longer 0.
    const auto pydicom = testsupport::run(
        testsupport::python3() + " -W error -c " +
        testsupport::shellQuote("import sys, pydicom\n"
                                "d = pydicom.dcmread(sys.argv[1])\n"
                                "for e in list(d.file_meta) + list(d): str(e)\n"
                                "print(d.file_meta.MediaStorageSOPClassUID, d.PatientName)") +
        " " + testsupport::shellQuote(name) + " 2>&1");
    EXPECT_EQ(pydicom.status, 0);
    // An exact match: any further line, also one from standard error, makes it fail. The expected
    // text must end in the newline that print adds.
    EXPECT_EQ(pydicom.output, classAndPatient);
}

// The file meta information that Save builds for a new object: the eight
// elements in tag order, the group length counting the seven after it, and
// a file that DCMTK and pydicom read without a word of complaint.
TEST(FileObject, SaveBuildsTheFileMetaInformationOfANewObject) {
    // The rows vary what the meta group is derived from. Without an instance UID or a transfer
    // syntax its element is still written, but with length 0.
    struct Case {
        const char* what;
        bool instanceUID;  // the data set has (0008,0018)
        uint8_t code;      // its transfer syntax, 0 for none
    };
    const Case cases[] = {
        {"explicit VR little endian", true, TransferSyntax::ExplicitLittleEndian},
        {"no SOP instance UID", false, TransferSyntax::ExplicitLittleEndian},
        {"no transfer syntax", true, TransferSyntax::Unknown},
    };
    const std::string sopClass = "1.2.840.10008.5.1.4.1.1.7", instance = "1.2.826.0.1.3680043.2.1125.1";
    const testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TurDDEFactory holder(TransferSyntax::ExplicitLittleEndian);
        iDDEFactory& factory = *holder.GetFactory();
        TurDicomFileObject file;
        // The elements are added in rising tag order, as the reader refuses a data set whose tags
        // go down.
        file.DataSet.Add(factory.NewDDE(0x0008, 0x0016, {sopClass}));
        if (c.instanceUID) file.DataSet.Add(factory.NewDDE(0x0008, 0x0018, {instance}));
        file.DataSet.Add(factory.NewDDE(0x0010, 0x0010, {"Doe^Jane"}));
        if (c.code != 0) file.DataSet.SetTransferSyntax(c.code);
        const std::string name = (dir / "new.dcm").string();
        ASSERT_TRUE(file.Save(name, false));

        // The group as the reader finds it in the file.
        TurDicomFileObject read;
        // The result is not checked, since what counts is the meta group left in the object, also
        // for the row whose transfer syntax UID is empty.
        read.LoadHeader(name);
        const TurIOD& meta = read.MetaGroup;
        std::vector<uint32_t> tags;
        for (const iDDE* element : meta.FElements) tags.push_back(element->GetTag());
        EXPECT_EQ(tags, (std::vector<uint32_t>{0x00020000, 0x00020001, 0x00020002, 0x00020003, 0x00020010, 0x00020012,
                                               0x00020013, 0x00020016}));
        // Fatal, so that the access by index below stays within the group.
        ASSERT_EQ(tags.size(), 8u);
        // The length counts what comes after its own element, so that element's 12 bytes are taken
        // off the size of the group.
        EXPECT_EQ(meta.GetAt(0)->GetULong(), meta.GetSize() - meta.GetAt(0)->GetSize());
        EXPECT_EQ(Written(*meta.GetAt(1)), Hex(R"(02 00 01 00 "OB" 00 00 02 00 00 00 00 01)"));
        const auto text = [&](uint32_t tag) { return meta.Find(tag)->GetText(); };
        EXPECT_EQ(text(0x00020002), sopClass);
        // This UID has 28 characters, an even number, so its length in the file is that of the
        // text with no pad.
        EXPECT_EQ(meta.Find(0x00020003)->GetVL(), c.instanceUID ? instance.size() : 0u);
        // 19 characters and one pad byte make 20.
        EXPECT_EQ(meta.Find(0x00020010)->GetVL(), c.code != 0 ? 20u : 0u);
        EXPECT_EQ(text(0x00020012), TurDicomFileObject::kDefaultImplementationClassUID);
        EXPECT_EQ(text(0x00020013), "NUV_V3");
        EXPECT_EQ(text(0x00020016), "No AETitle");
        // The data set follows as it was made, and the other way of writing gives the same file.
        const std::vector<uint8_t> bytes = testsupport::readBytes(name);
        std::vector<uint8_t> dataSet(file.DataSet.GetSize());
        file.DataSet.WriteToBuffer(dataSet.data());
        // Both ranges have an end, so this also shows that the file stops right after the data
        // set.
        EXPECT_TRUE(std::equal(dataSet.begin(), dataSet.end(), bytes.begin() + 132 + meta.GetSize(), bytes.end()));
        // This second Save finds the meta group already built by the first one and must write it
        // out the same, neither doubled nor changed.
        ASSERT_TRUE(file.Save((dir / "buffered.dcm").string(), true));
        EXPECT_TRUE(testsupport::readBytes(dir / "buffered.dcm") == bytes);

        ExpectReadCleanlyByDcmtkAndPydicom(name, sopClass + " Doe^Jane\n");
    }
}

// A new object of a few kilobytes: an image of 64 x 64 bytes.
void MakeImage(TurDicomFileObject& file) {
    const TurDDEFactory holder(TransferSyntax::ExplicitLittleEndian);
    iDDEFactory& factory = *holder.GetFactory();
    // Static, so the bytes outlive this function, whether or not the element keeps a copy. The
    // 4096 bytes also make the object too big for the size limit of 2000 used below.
    static const std::vector<uint8_t> pixels(64 * 64, 0x5A);
    file.DataSet.SetTransferSyntax(TransferSyntax::ExplicitLittleEndian);
    file.DataSet.Add(factory.NewDDE(0x0008, 0x0016, {"1.2.840.10008.5.1.4.1.1.7"}));
    file.DataSet.Add(factory.NewDDE(0x0008, 0x0018, {"1.2.826.0.1.3680043.2.1125.2"}));
    file.DataSet.Add(factory.NewDDE(0x7FE0, 0x0010, {TDDEBytes{static_cast<uint32_t>(pixels.size()), pixels.data()}}));
}

TEST(FileObject, SaveReplacesTheOldFileOnlyWithTheCompleteNewOne) {
    const testsupport::TempDir dir;
    // Much longer than the new file, so that bytes of the old one left at the end would show in
    // the size.
    const std::vector<uint8_t> old(100000, 0xAB);
    struct Case {
        const char* what;
        std::string target;   // in the test's folder
        uint64_t sizeLimit;   // bytes the process may write to a file, 0 for no limit
        bool buffered;
        // The errno that Save must leave behind for its caller.
        int error;
    };
    const Case cases[] = {
        {"missing folder", "missing/new.dcm", 0, false, ENOENT},
        {"a folder in the way", "folder", 0, false, EISDIR},
        {"disc full, mapped", "old.dcm", 2000, false, EFBIG},
        {"disc full, buffered", "old.dcm", 2000, true, EFBIG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writeBytes(dir / "old.dcm", old);
        std::filesystem::create_directories(dir / "folder");
        // Taken after the old file and the folder are in place, so that any extra entry after the
        // failed Save, such as a half-written file, shows up as a difference.
        const std::vector<std::string> before = testsupport::folderEntries(dir.path());
        TurDicomFileObject file;
        MakeImage(file);
        {
            // The limit lives in this block alone, so it is gone before the checks and before the
            // next row writes its 100000 bytes.
            std::optional<testsupport::FileSizeLimit> limit;
            if (c.sizeLimit != 0) limit.emplace(c.sizeLimit);
            // Cleared first, so that a value left over from an earlier call cannot pass for the
            // one Save sets.
            errno = 0;
            EXPECT_FALSE(file.Save((dir / c.target).string(), c.buffered));
            EXPECT_EQ(errno, c.error) << std::strerror(errno);
        }
        EXPECT_EQ(testsupport::folderEntries(dir.path()), before);
        // Holds for each row, also those that aim at another name: the old file must keep all its
        // bytes when Save fails.
        EXPECT_TRUE(testsupport::readBytes(dir / "old.dcm") == old);
    }
    // A new object whose file cannot even be created keeps its empty meta group.
    TurDicomFileObject file;
    MakeImage(file);
    // Fatal, because the next check is about an object whose Save failed.
    ASSERT_FALSE(file.Save((dir / "missing" / "new.dcm").string(), false));
    EXPECT_TRUE(file.MetaGroup.IsEmpty());
    // Saved over the longer old file, the new one is exactly what was written.
    ASSERT_TRUE(file.Save((dir / "old.dcm").string(), false));
    const std::vector<uint8_t> saved = testsupport::readBytes(dir / "old.dcm");
    // Prefix and preamble make 132 bytes, and the two groups follow. The meta group, empty after
    // the failed attempt, has been built by the Save that succeeded.
    EXPECT_EQ(saved.size(), 132 + file.MetaGroup.GetSize() + file.DataSet.GetSize());
    TurDicomFileObject read;
    ASSERT_EQ(read.Load((dir / "old.dcm").string()), "");
    EXPECT_EQ(read.DataSet.Find(tags::PixelData)->GetValueSize(), 64u * 64u);
}

}  // namespace
}  // namespace factories_test
