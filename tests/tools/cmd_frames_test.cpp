// dicomtool frames against pydicom's pixel arrays (native files) and
// against DCMTK's decoders (encapsulated files made by DCMTK).
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/TestSupport.h"

using namespace testsupport;

namespace {

// Every frame file the tool wrote to the folder, joined in order; empty when it failed.
std::optional<std::vector<uint8_t>> Frames(const fs::path& file, const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (run(shellQuote(dicomtool()) + " frames " + shellQuote(file.string()) + " " + shellQuote(folder.string()) +
            " >/dev/null")
            .status != 0)
        return std::nullopt;
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path());
    std::sort(names.begin(), names.end());
    std::vector<uint8_t> joined;
    for (const auto& name : names) {
        const std::vector<uint8_t> bytes = readBytes(name);
        joined.insert(joined.end(), bytes.begin(), bytes.end());
    }
    return joined;
}

}  // namespace

TEST(DicomtoolFrames, NativeFramesArePydicomsPixelBytes) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    NUV_REQUIRE_PYDICOM_FILES();
    const fs::path samples = pydicomDataDir() / "test_files";
    TempDir dir;
    // Grey 16 and 32 bits, one and several frames, three byte orders and VR
    // encodings, colour interleaved and planar.
    for (const char* name : {"CT_small.dcm", "MR_small.dcm", "MR_small_bigendian.dcm", "MR_small_implicit.dcm",
                             "MR_small_padded.dcm", "rtdose.dcm", "rtdose_expb.dcm", "rtdose_expb_1frame.dcm",
                             "SC_rgb_small_odd.dcm", "SC_rgb_jpeg_dcmd.dcm", "ExplVR_BigEnd.dcm"}) {
        SCOPED_TRACE(name);
        const fs::path expected = dir / "expected.raw";
        ASSERT_EQ(run(shellQuote(python3()) + " -c " +
                      shellQuote("import sys, pydicom\n"
                                 "a = pydicom.dcmread(sys.argv[1]).pixel_array\n"
                                 "open(sys.argv[2], 'wb').write(a.astype(a.dtype.newbyteorder('<')).tobytes())") +
                      " " + shellQuote((samples / name).string()) + " " + shellQuote(expected.string()))
                      .status,
                  0);
        const auto frames = Frames(samples / name, dir / "frames");
        ASSERT_TRUE(frames.has_value());
        EXPECT_TRUE(*frames == readBytes(expected));
    }
}

TEST(DicomtoolFrames, PrintsOneLinePerFrameAndRefusesWhatItCannotWrite) {
    NUV_REQUIRE_PYDICOM_FILES();
    const fs::path samples = pydicomDataDir() / "test_files";
    TempDir dir;
    const CommandResult result = run(shellQuote(dicomtool()) + " frames " +
                                     shellQuote((samples / "rtdose.dcm").string()) + " " + shellQuote(dir.path().string()));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output.rfind("frame0000.raw\t10\t10\t1\t32\nframe0001.raw\t10\t10\t1\t32\n", 0), 0u);
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 15);
    // Bits allocated 1, and a waveform without pixel data.
    for (const char* name : {"liver_1frame.dcm", "waveform_ecg.dcm"})
        EXPECT_EQ(run(shellQuote(dicomtool()) + " frames " + shellQuote((samples / name).string()) + " " +
                      shellQuote(dir.path().string()) + " 2>/dev/null")
                      .status,
                  1)
            << name;
}

namespace {

// Runs a command on `in`, writing `out`.
bool Tool(const std::string& command, const fs::path& in, const fs::path& out) {
    return run(command + " " + shellQuote(in.string()) + " " + shellQuote(out.string()) + " 2>/dev/null").status == 0;
}

// DCMTK marks lossless JPEG of a predictor other than 1 as process 14
// (1.2.840.10008.1.2.4.57), which the file object does not take; the stream
// itself names its predictor, so the file is marked as first-order JPEG lossless.
void MarkAsFirstOrderLossless(const fs::path& file) {
    std::vector<uint8_t> bytes = readBytes(file);
    const std::string from = "1.2.840.10008.1.2.4.57", to = "1.2.840.10008.1.2.4.70";
    const auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    if (at != bytes.end()) std::copy(to.begin(), to.end(), at);
    writeBytes(file, bytes);
}

}  // namespace

// Files that DCMTK encodes give exactly the frames that DCMTK decodes:
// lossless JPEG with every predictor, RLE grey and colour (interleaved and
// planar), several fragments a frame, and an empty offset table.
TEST(DicomtoolFrames, EncapsulatedFramesAreDcmtksDecodedPixels) {
    NUV_REQUIRE_TOOL("dcmcjpeg");
    NUV_REQUIRE_TOOL("dcmcrle");
    NUV_REQUIRE_TOOL("dcmdjpeg");
    NUV_REQUIRE_TOOL("dcmdrle");
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    TempDir dir;
    const fs::path script = sourceDir() / "tests/dicom/factories/make_pixel_sources.py";
    ASSERT_EQ(run(shellQuote(python3()) + " " + shellQuote(script.string()) + " " + shellQuote(dir.path().string())).status,
              0);
    struct Case {
        const char* source;
        std::string encoder, decoder;
    };
    std::vector<Case> cases;
    for (int sv = 1; sv <= 7; ++sv) cases.push_back({"g12", "dcmcjpeg +el +sv " + std::to_string(sv), "dcmdjpeg"});
    for (const char* source : {"g8", "g16", "rgb", "rgbp"}) cases.push_back({source, "dcmcrle", "dcmdrle"});
    cases.push_back({"big12", "dcmcjpeg +e1 +fs 1", "dcmdjpeg"});
    cases.push_back({"big12", "dcmcrle +fs 1", "dcmdrle"});
    cases.push_back({"big12", "dcmcjpeg +e1 -ot", "dcmdjpeg"});
    cases.push_back({"g8", "dcmcrle -ot", "dcmdrle"});
    cases.push_back({"g12", "dcmcjpeg +e1 +fs 1 -ot", "dcmdjpeg"});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " by " + c.encoder);
        const fs::path encoded = dir / ("encoded" + std::to_string(n) + ".dcm");
        const fs::path decoded = dir / ("decoded" + std::to_string(n++) + ".dcm");
        ASSERT_TRUE(Tool(c.encoder, dir / (std::string(c.source) + ".dcm"), encoded));
        MarkAsFirstOrderLossless(encoded);
        ASSERT_TRUE(Tool(c.decoder, encoded, decoded));
        const auto ours = Frames(encoded, dir / "ours");
        const auto theirs = Frames(decoded, dir / "theirs");
        ASSERT_TRUE(ours.has_value());
        ASSERT_TRUE(theirs.has_value());
        EXPECT_TRUE(*ours == *theirs);
        EXPECT_TRUE(*ours == readBytes(dir / (std::string(c.source) + ".raw")));
    }
}
