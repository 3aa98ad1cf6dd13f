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
    if (pydicomDataDir().empty()) GTEST_SKIP() << "pydicom's sample files are not installed";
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
    if (pydicomDataDir().empty()) GTEST_SKIP() << "pydicom's sample files are not installed";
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
