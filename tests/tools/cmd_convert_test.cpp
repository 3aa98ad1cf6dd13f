// dicomtool convert against DCMTK and pydicom: the native codes give the
// data set that dcmconv makes, the compressed codes decode with dcmdjpeg and
// dcmdrle to the source pixels, and every output is a file that DCMTK reads
// without a warning and whose meta information names its transfer syntax.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/TestSupport.h"

using namespace testsupport;

namespace {

CommandResult Convert(const fs::path& in, const fs::path& out, const std::string& code) {
    return run(shellQuote(dicomtool()) + " convert " + shellQuote(in.string()) + " " + shellQuote(out.string()) + " " +
               code + " 2>&1");
}

// The data-set part of dcmdump's listing, long values included.
std::string DataSetDump(const fs::path& file) {
    const std::string dump = run("dcmdump +L " + shellQuote(file.string()) + " 2>&1").output;
    const size_t at = dump.find("# Dicom-Data-Set");
    return at == std::string::npos ? dump : dump.substr(at);
}

// The first line where two listings differ, shortened.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::istringstream left(a), right(b);
    std::string l, r;
    for (int line = 1;; ++line) {
        const bool more = static_cast<bool>(std::getline(left, l)), moreRight = static_cast<bool>(std::getline(right, r));
        if (!more && !moreRight) return "no difference";
        if (l != r || more != moreRight) return "line " + std::to_string(line) + ": " + l.substr(0, 160) + " | " + r.substr(0, 160);
    }
}

// What DCMTK says about the file besides its listing: nothing, for a good file.
std::string DcmtkComplaints(const fs::path& file) {
    std::istringstream lines(run("dcmdump " + shellQuote(file.string()) + " 2>&1 >/dev/null").output);
    std::string complaints;
    for (std::string line; std::getline(lines, line);) complaints += line + "\n";
    return complaints;
}

// pydicom's transfer syntax UID of the file meta information.
std::string TransferSyntaxOf(const fs::path& file) {
    return run(shellQuote(python3()) + " -c " +
               shellQuote("import sys, pydicom\nprint(pydicom.dcmread(sys.argv[1]).file_meta.TransferSyntaxUID)") + " " +
               shellQuote(file.string()))
        .output;
}

// pydicom's pixel arrays of two files have one shape and differ by no more than tolerance.
bool SamePixels(const fs::path& a, const fs::path& b, int tolerance = 0) {
    const std::string script =
        "import sys, numpy, pydicom\n"
        "a = pydicom.dcmread(sys.argv[1]).pixel_array.astype(numpy.int64)\n"
        "b = pydicom.dcmread(sys.argv[2]).pixel_array.astype(numpy.int64)\n"
        "sys.exit(0 if a.shape == b.shape and numpy.abs(a - b).max() <= int(sys.argv[3]) else 1)";
    return run(shellQuote(python3()) + " -c " + shellQuote(script) + " " + shellQuote(a.string()) + " " +
               shellQuote(b.string()) + " " + std::to_string(tolerance))
               .status == 0;
}

const char* const kUIDs[] = {"", "1.2.840.10008.1.2", "1.2.840.10008.1.2.1", "1.2.840.10008.1.2.2", "",
                             "1.2.840.10008.1.2.4.70", "1.2.840.10008.1.2.5", "1.2.840.10008.1.2.4.50"};

}  // namespace

// Explicit, big-endian and implicit sources, grey 16 and 32 bits, several
// frames, private elements and nested sequences; converted back into
// explicit VR little endian, the pixels are the source's.
TEST(DicomtoolConvert, NativeCodesGiveTheDataSetDcmconvMakes) {
    NUV_REQUIRE_TOOL("dcmconv");
    NUV_REQUIRE_TOOL("dcmdump");
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    NUV_REQUIRE_PYDICOM_FILES();
    const fs::path samples = pydicomDataDir() / "test_files";
    TempDir dir;
    const struct {
        const char* name;
        bool backAgain;  // the pixels are compared after converting back
    } sources[] = {
        {"MR_small.dcm", true},
        {"MR_small_bigendian.dcm", true},
        {"rtdose.dcm", true},
        {"rtplan.dcm", false},  // no pixels
        // Its Other Patient IDs Sequence (0010,1002) is newer than the
        // dictionary: in implicit form it is read back as UN bytes.
        {"CT_small.dcm", true},
    };
    const struct {
        int code;
        const char* dcmconv;
    } targets[] = {{1, "+ti"}, {2, "+te"}, {3, "+tb"}};
    for (const auto& source : sources) {
        for (const auto& target : targets) {
            SCOPED_TRACE(std::string(source.name) + " to " + std::to_string(target.code));
            const fs::path in = samples / source.name, ours = dir / "ours.dcm", theirs = dir / "theirs.dcm",
                           back = dir / "back.dcm";
            const CommandResult result = Convert(in, ours, std::to_string(target.code));
            ASSERT_EQ(result.status, 0) << result.output;
            EXPECT_EQ(result.output, "");
            ASSERT_EQ(run(std::string("dcmconv -q ") + target.dcmconv + " " + shellQuote(in.string()) + " " +
                          shellQuote(theirs.string()))
                          .status,
                      0);
            const std::string ourDump = DataSetDump(ours), theirDump = DataSetDump(theirs);
            EXPECT_TRUE(ourDump == theirDump) << FirstDifference(ourDump, theirDump);
            EXPECT_EQ(DcmtkComplaints(ours), "");
            EXPECT_EQ(TransferSyntaxOf(ours), std::string(kUIDs[target.code]) + "\n");
            if (source.backAgain) {
                ASSERT_EQ(Convert(ours, back, "2").status, 0);
                EXPECT_TRUE(SamePixels(in, back));
            }
        }
    }
}

// Grey 8 bits of two frames, grey 16 bits, colour interleaved of two frames
// and planar, a signed MR image and an RLE colour file: what convert makes in
// JPEG lossless and RLE decodes with DCMTK to the source pixels, and the
// baseline JPEG of a smooth image to nearly them.
TEST(DicomtoolConvert, CompressedCodesDecodeWithDcmtkToTheSourcePixels) {
    NUV_REQUIRE_TOOL("dcmdjpeg");
    NUV_REQUIRE_TOOL("dcmdrle");
    NUV_REQUIRE_TOOL("dcmdump");
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    NUV_REQUIRE_PYDICOM_FILES();
    TempDir dir;
    const fs::path script = sourceDir() / "tests/dicom/factories/make_pixel_sources.py";
    ASSERT_EQ(run(shellQuote(python3()) + " " + shellQuote(script.string()) + " " + shellQuote(dir.path().string())).status,
              0);
    const fs::path samples = pydicomDataDir() / "test_files";
    std::vector<fs::path> sources;
    for (const char* made : {"g8", "g16", "rgb", "rgbp"}) sources.push_back(dir / (std::string(made) + ".dcm"));
    sources.push_back(samples / "MR_small.dcm");
    sources.push_back(samples / "SC_rgb_rle_2frame.dcm");
    struct Case {
        fs::path source;
        int code;
        const char* decoder;
        int tolerance;
    };
    std::vector<Case> cases;
    for (const fs::path& source : sources) {
        cases.push_back({source, 5, "dcmdjpeg", 0});
        cases.push_back({source, 6, "dcmdrle", 0});
    }
    cases.push_back({dir / "smooth8.dcm", 7, "dcmdjpeg", 6});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.filename().string() + " to " + std::to_string(c.code));
        const fs::path ours = dir / "ours.dcm", decoded = dir / "decoded.dcm";
        const CommandResult result = Convert(c.source, ours, std::to_string(c.code));
        ASSERT_EQ(result.status, 0) << result.output;
        EXPECT_EQ(DcmtkComplaints(ours), "");
        EXPECT_EQ(TransferSyntaxOf(ours), std::string(kUIDs[c.code]) + "\n");
        ASSERT_EQ(run(std::string(c.decoder) + " " + shellQuote(ours.string()) + " " + shellQuote(decoded.string())).status,
                  0);
        EXPECT_TRUE(SamePixels(c.source, decoded, c.tolerance));
    }
}

TEST(DicomtoolConvert, ErrorsSayWhatFailedAndWriteNothing) {
    NUV_REQUIRE_PYDICOM_FILES();
    const fs::path samples = pydicomDataDir() / "test_files";
    TempDir dir;
    const std::string mr = (samples / "MR_small.dcm").string(), out = (dir / "out.dcm").string();
    struct Case {
        const char* what;
        std::string arguments;
        int status;
        std::string message;  // the start of what is printed
    };
    const Case cases[] = {
        {"missing file", "/nonexistent.dcm " + out + " 2", 1,
         "dicomtool convert: No such file or directory (/nonexistent.dcm)."},
        {"code without a transfer syntax", mr + " " + out + " 4", 1,
         "dicomtool convert: \"4\" is not a transfer-syntax code (1, 2, 3, 5, 6 or 7)"},
        {"code that is no number", mr + " " + out + " x", 1, "dicomtool convert: \"x\" is not a transfer-syntax code"},
        {"16-bit grey into baseline JPEG", mr + " " + out + " 7", 1,
         "dicomtool convert: the data set of " + mr +
             " cannot be converted into transfer syntax 7 (1.2.840.10008.1.2.4.50): element (7FE0,0010) cannot be "
             "converted"},
        {"missing folder", mr + " " + (dir / "missing" / "out.dcm").string() + " 2", 1,
         "dicomtool convert: cannot save " + (dir / "missing" / "out.dcm").string() + ": No such file or directory"},
        {"missing code", mr + " " + out, 2, "usage: dicomtool convert FILE OUT CODE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandResult result = run(shellQuote(dicomtool()) + " convert " + c.arguments + " 2>&1");
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.output.rfind(c.message, 0), 0u) << result.output;
        EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{});
    }
}

// Files of many frames and of long sequences (a per-frame sequence of one
// item a frame, a private sequence of defined length) convert byte for byte
// as they always have: the digests were taken from the converter that
// placed every item and fragment by a walk over those before it.
TEST(DicomtoolConvert, ManyFramesAndLongSequencesConvertByteForByteAsBefore) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    TempDir dir;
    const std::string script =
        "import sys, numpy\n"
        "from pydicom.dataset import Dataset, FileMetaDataset\n"
        "from pydicom.sequence import Sequence\n"
        "meta = FileMetaDataset()\n"
        "meta.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.7'\n"
        "meta.MediaStorageSOPInstanceUID = '1.2.826.0.1.3680043.2.1143.43.1'\n"
        "meta.TransferSyntaxUID = '1.2.840.10008.1.2.1'\n"
        "ds = Dataset()\n"
        "ds.file_meta = meta\n"
        "ds.is_little_endian, ds.is_implicit_VR = True, False\n"
        "ds.SOPClassUID, ds.SOPInstanceUID = meta.MediaStorageSOPClassUID, meta.MediaStorageSOPInstanceUID\n"
        "ds.PatientName, ds.PatientID, ds.Modality = 'Frames^Many', 'F43', 'OT'\n"
        "ds.StudyInstanceUID, ds.SeriesInstanceUID = '1.2.43.1', '1.2.43.2'\n"
        "frames = 700\n"
        "def group(i):\n"
        "    item, inner = Dataset(), Dataset()\n"
        "    inner.FrameAcquisitionNumber = i\n"
        "    inner.FrameComments = 'frame %d' % i\n"
        "    item.FrameContentSequence = Sequence([inner])\n"
        "    return item\n"
        "ds.PerFrameFunctionalGroupsSequence = Sequence([group(i) for i in range(frames)])\n"
        "block = ds.private_block(0x0009, 'PYLAXON 43', create=True)\n"
        "private = []\n"
        "for i in range(60):\n"
        "    item = Dataset()\n"
        "    item.InstanceNumber = i\n"
        "    private.append(item)\n"
        "block.add_new(0x01, 'SQ', Sequence(private))\n"
        "ds.Rows, ds.Columns, ds.SamplesPerPixel = 8, 7, 1\n"
        "ds.PhotometricInterpretation = 'MONOCHROME2'\n"
        "ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 8, 8, 7, 0\n"
        "ds.NumberOfFrames = frames\n"
        "ds.PixelData = (numpy.arange(frames * 56) * 7 % 251).astype('u1').tobytes()\n"
        "ds.save_as(sys.argv[1], write_like_original=False)\n";
    const fs::path source = dir / "many.dcm";
    ASSERT_EQ(run(shellQuote(python3()) + " -c " + shellQuote(script) + " " + shellQuote(source.string())).status, 0);
    struct Case {
        const char* from;
        const char* to;
        const char* code;
        const char* digest;
    };
    const Case cases[] = {
        {"many.dcm", "implicit.dcm", "1", "76c7a8fd18e4875b"},
        {"many.dcm", "explicit.dcm", "2", "5c2a31d9d66f40e6"},
        {"many.dcm", "big.dcm", "3", "2b15792331e6a759"},
        {"many.dcm", "lossless.dcm", "5", "b4c73f813001664c"},
        {"many.dcm", "rle.dcm", "6", "311a6d10503516c8"},
        {"lossless.dcm", "back.dcm", "2", "5c2a31d9d66f40e6"},
        {"rle.dcm", "again.dcm", "5", "b4c73f813001664c"},
        {"implicit.dcm", "fromimplicit.dcm", "6", "311a6d10503516c8"},
    };
    for (const Case& c : cases) {
        const CommandResult result = Convert(dir / c.from, dir / c.to, c.code);
        ASSERT_EQ(result.status, 0) << c.to << ": " << result.output;
        EXPECT_EQ(digestOf(dir / c.to), c.digest) << c.to;
    }
}
