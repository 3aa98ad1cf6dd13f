// dicomtool render and pixel against numpy of the viewer's pipeline
// (tests/tools/render_reference.py), against DCMTK's dcm2pnm and dcmj2pnm,
// and against pydicom's values.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

using namespace testsupport;

namespace {

// The path comes back already quoted, so callers put it into a command line as it stands and add
// the script's mode after it: reference, compare, make or values.
std::string Reference() { return shellQuote((sourceDir() / "tests" / "tools" / "render_reference.py").string()); }

// The largest difference that render_reference.py prints, or -1 when it failed.
int ScriptNumber(const std::string& arguments) {
    const CommandResult result = run(shellQuote(python3()) + " " + Reference() + " " + arguments);
    // A caller that allows a tolerance must also test for at least 0, because an upper bound alone
    // would accept the -1 of a failed script.
    if (result.status != 0 || result.output.empty()) return -1;
    try {
        // std::stoi takes the leading number and ignores the line end, so "0\n" gives 0. Output
        // that doesn't start with a number throws, and is then logged as the failure.
        return std::stoi(result.output);
    } catch (...) {
        ADD_FAILURE() << result.output;
        return -1;
    }
}

// The options go into the command unquoted, so that the shell splits "--zoom 2 --rotate 90" into
// separate arguments; they must therefore be plain words.
bool Render(const fs::path& file, const fs::path& out, const std::string& options) {
    return run(shellQuote(dicomtool()) + " render " + shellQuote(file.string()) + " " + shellQuote(out.string()) + " " +
               options)
               .status == 0;
}

// The render's largest difference from numpy of the pipeline.
int FromNumpy(const fs::path& file, const fs::path& out, const std::string& options) {
    // Tests reuse one output path for many cases. Stopping here keeps a picture left by an earlier
    // case from being compared when this render fails.
    if (!Render(file, out, options)) return -1;
    // The script gets the very options the tool got, so both compute the same view of the same
    // file.
    return ScriptNumber("reference " + shellQuote(file.string()) + " " + shellQuote(out.string()) + " " + options);
}

// A test file of render_reference.py make.
bool Make(const std::string& kind, const fs::path& out, const fs::path& source = {}) {
    // An omitted source is passed as a quoted empty string.
    return run(shellQuote(python3()) + " " + Reference() + " make " + kind + " " + shellQuote(out.string()) + " " +
               shellQuote(source.string()))
               .status == 0;
}

// Failure comes back as -1 here too, so an image that the script could not read does not count as
// equal.
int Compare(const fs::path& a, const fs::path& b) {
    return ScriptNumber("compare " + shellQuote(a.string()) + " " + shellQuote(b.string()));
}

// A 12-bit MONOCHROME1 image of 96 x 80 (ramps and noise over the whole
// range), with a window preset when centre and width are given.
fs::path MakeMonochrome1(const TempDir& dir, const std::string& name, const std::string& preset) {
    const fs::path file = dir / name;
    // The ramp runs from 0 at the first pixel to 2047 at the end of row 39 (3839 * 4095 // 7679);
    // the lower 40 rows are then overwritten with noise from 0 to 4095. The fixed seed 7 gives the
    // same pixels in each run. An empty second argument leaves the window elements out, while
    // "1000,700" is split into centre 1000 and width 700.
    const std::string script =
        "import sys, numpy as np, pydicom\n"
        "from pydicom.dataset import Dataset, FileMetaDataset\n"
        "from pydicom.uid import ExplicitVRLittleEndian, generate_uid\n"
        "meta = FileMetaDataset()\n"
        "meta.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.1.1'\n"
        "meta.MediaStorageSOPInstanceUID = generate_uid()\n"
        "meta.TransferSyntaxUID = ExplicitVRLittleEndian\n"
        "ds = Dataset(); ds.file_meta = meta; ds.is_little_endian = True; ds.is_implicit_VR = False\n"
        "ds.SOPClassUID = meta.MediaStorageSOPClassUID; ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID\n"
        "ds.Modality = 'DX'; ds.Rows = 80; ds.Columns = 96; ds.SamplesPerPixel = 1\n"
        "ds.PhotometricInterpretation = 'MONOCHROME1'; ds.BitsAllocated = 16; ds.BitsStored = 12\n"
        "ds.HighBit = 11; ds.PixelRepresentation = 0\n"
        "rng = np.random.default_rng(7)\n"
        "a = (np.arange(80 * 96).reshape(80, 96) * 4095 // (80 * 96 - 1)).astype(np.uint16)\n"
        "a[40:] = rng.integers(0, 4096, size=(40, 96))\n"
        "if sys.argv[2]:\n"
        "    c, w = sys.argv[2].split(','); ds.WindowCenter = c; ds.WindowWidth = w\n"
        "ds.PixelData = a.tobytes()\n"
        "ds.save_as(sys.argv[1], write_like_original=False)\n";
    // ASSERT_EQ would return without a value, which a function returning a path cannot do. After a
    // failure the path is still returned, and the render that uses it reports the next error.
    EXPECT_EQ(run(shellQuote(python3()) + " -c " + shellQuote(script) + " " + shellQuote(file.string()) + " " +
                  shellQuote(preset))
                  .status,
              0);
    return file;
}

}  // namespace

// With no zoom, turn or flip asked for, only the mapping from samples to grey is compared, so a
// difference of exactly 0 is wanted. That also rejects the -1 of a failed run.
TEST(DicomtoolRender, ZoomOneEqualsNumpyOfTheWindowTable) {
    NUV_REQUIRE_PYDICOM_FILES();
    const fs::path samples = pydicomDataDir() / "test_files";
    TempDir dir;
    const struct {
        const char* file;
        const char* window;
    } cases[] = {{"CT_small.dcm", "40,400"}, {"MR_small.dcm", "600,1600"}, {"MR_small_RLE.dcm", "600,1600"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(FromNumpy(samples / c.file, dir / "out.pgm", std::string("--wl ") + c.window), 0);
    }
    // MONOCHROME1: the full range without a preset; a preset applies to the inverted samples.
    EXPECT_EQ(FromNumpy(MakeMonochrome1(dir, "m1.dcm", ""), dir / "m1.pgm", ""), 0);
    EXPECT_EQ(FromNumpy(MakeMonochrome1(dir, "m1preset.dcm", "1000,700"), dir / "m1p.pgm", ""), 0);
}

TEST(DicomtoolRender, ZoomOneIsWithinOneLevelOfDcm2pnm) {
    NUV_REQUIRE_PYDICOM_FILES();
    NUV_REQUIRE_TOOL("dcm2pnm");
    const fs::path samples = pydicomDataDir() / "test_files";
    TempDir dir;
    // Both programs get the window explicitly, so neither falls back on a choice of its own. For
    // the MONOCHROME1 image, centre 2047 and width 4095 start the window at 2047 - 4095 / 2 =
    // -0.5, which covers practically the whole 12-bit range.
    const struct {
        fs::path file;
        std::string centre, width;
    } cases[] = {{samples / "CT_small.dcm", "40", "400"},
                 {samples / "MR_small.dcm", "600", "1600"},
                 {samples / "MR_small_RLE.dcm", "600", "1600"},
                 {MakeMonochrome1(dir, "m1.dcm", ""), "2047", "4095"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        // ours.pgm and theirs.pgm are overwritten by each case. The assertions end the test when
        // either program fails, since otherwise the pictures of the case before would be compared.
        ASSERT_TRUE(Render(c.file, dir / "ours.pgm", "--wl " + c.centre + "," + c.width));
        ASSERT_EQ(run("dcm2pnm +Ww " + c.centre + " " + c.width + " " + shellQuote(c.file.string()) + " " +
                      shellQuote((dir / "theirs.pgm").string()))
                      .status,
                  0);
        const int difference = Compare(dir / "ours.pgm", dir / "theirs.pgm");
        // The lower bound catches the -1 that Compare returns when the script fails.
        EXPECT_GE(difference, 0);
        EXPECT_LE(difference, 1);
    }
}

TEST(DicomtoolRender, ZoomsTurnsFlipsAndPartialRectanglesFollowTheBilinearWalk) {
    NUV_REQUIRE_PYDICOM_FILES();
    const fs::path ct = pydicomDataDir() / "test_files" / "CT_small.dcm";
    TempDir dir;
    // 400 stored units over 255 levels: one unit of difference is at most one level.
    const std::string window = "--wl 40,400 ";
    // Five zooms, four turns and three flips make 60 renders, each checked against the script's
    // own result for the same options.
    for (const char* zoom : {"0.37", "0.5", "1.5", "2", "3.3"})
        for (const char* turn : {"0", "90", "180", "270"})
            for (const char* flip : {"", " --flip h", " --flip v"}) {
                // The flip strings bring their own leading space and the empty one adds nothing,
                // giving for example "--wl 40,400 --zoom 0.5 --rotate 90 --flip h".
                const std::string options = window + "--zoom " + zoom + " --rotate " + turn + flip;
                SCOPED_TRACE(options);
                const int difference = FromNumpy(ct, dir / "out.pgm", options);
                EXPECT_GE(difference, 0);
                EXPECT_LE(difference, 1);
            }
    // Canvases smaller than the zoomed image: rectangles around the centre,
    // ending above the bottom.
    for (const char* options : {"--zoom 2 --size 100x60", "--zoom 3.3 --rotate 90 --size 150x200",
                                "--zoom 1.5 --flip v --size 64x90", "--size 100x60 --rotate 270"}) {
        SCOPED_TRACE(options);
        const int difference = FromNumpy(ct, dir / "out.pgm", window + options);
        EXPECT_GE(difference, 0);
        EXPECT_LE(difference, 1);
    }
}

// Quarter turns and flips only move pixels to other places. Without a zoom there is nothing to
// interpolate, so all twelve combinations must match exactly, unlike the zoomed cases, which are
// allowed one level.
TEST(DicomtoolRender, ZoomOneOrientationsEqualNumpyTurnsAndFlips) {
    NUV_REQUIRE_PYDICOM_FILES();
    const fs::path mr = pydicomDataDir() / "test_files" / "MR_small.dcm";
    TempDir dir;
    for (const char* turn : {"0", "90", "180", "270"})
        for (const char* flip : {"", " --flip h", " --flip v"}) {
            const std::string options = std::string("--wl 600,1600 --rotate ") + turn + flip;
            SCOPED_TRACE(options);
            EXPECT_EQ(FromNumpy(mr, dir / "out.pgm", options), 0);
        }
}

TEST(DicomtoolRender, BaselineJpegGreyIsWithinTwoLevelsOfDcmj2pnm) {
    NUV_REQUIRE_TOOL("dcmcjpeg");
    NUV_REQUIRE_TOOL("dcmj2pnm");
    TempDir dir;
    // 256 is already a multiple of 4 and 257 is not, so the pair shows both a width that stays and
    // one that is cut to 256.
    for (const int width : {256, 257}) {
        SCOPED_TRACE(width);
        const int height = 120;
        std::vector<uint8_t> grey(size_t(width) * height);
        // The slopes wrap at 256 and so put sharp edges beside smooth areas, with a small ripple
        // on top. At x = 100, y = 10 the sum is 300 + 20 + 14 = 334, stored as 78.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) grey[size_t(y) * width + x] = uint8_t((x * 3 + y * 2 + (x * y) % 17) & 0xFF);
        writeBytes(dir / "grey.raw", grey);
        // The job line names the output before the raw input and the height before the width;
        // swapping the last two would shear the picture.
        writeText(dir / "jobs.txt", "native " + (dir / "grey.dcm").string() + " " + (dir / "grey.raw").string() + " " +
                                        std::to_string(height) + " " + std::to_string(width) + " 1 8 8 0\n");
        ASSERT_EQ(run(shellQuote(python3()) + " " + shellQuote((sourceDir() / "tools" / "dicomframes.py").string()) +
                      " " + shellQuote((dir / "jobs.txt").string()))
                      .status,
                  0);
        // +eb selects baseline JPEG, which loses detail. Both programs below decode this same
        // compressed file, so the encoder's loss is common to both and only the difference between
        // the decoders is measured.
        ASSERT_EQ(run("dcmcjpeg +eb " + shellQuote((dir / "grey.dcm").string()) + " " +
                      shellQuote((dir / "jpeg.dcm").string()))
                      .status,
                  0);
        ASSERT_TRUE(Render(dir / "jpeg.dcm", dir / "ours.pgm", ""));
        ASSERT_EQ(run("dcmj2pnm " + shellQuote((dir / "jpeg.dcm").string()) + " " +
                      shellQuote((dir / "theirs.pgm").string()))
                      .status,
                  0);
        const int difference = Compare(dir / "ours.pgm", dir / "theirs.pgm");
        EXPECT_GE(difference, 0);
        EXPECT_LE(difference, 2);
        // The width is rounded down to a multiple of 4.
        EXPECT_EQ(readText(dir / "ours.pgm").rfind("P5\n256 120\n", 0), 0u);
    }
}

TEST(DicomtoolPixel, ReadsPydicomsValueTimesSlopePlusIntercept) {
    NUV_REQUIRE_PYDICOM_FILES();
    const fs::path samples = pydicomDataDir() / "test_files";
    TempDir dir;
    for (const char* name : {"CT_small.dcm", "MR_small_RLE.dcm"}) {
        SCOPED_TRACE(name);
        // The script writes the samples to values.raw and prints the size, slope and intercept,
        // which the sscanf below must find complete: all four, or the test ends.
        const CommandResult values = run(shellQuote(python3()) + " " + Reference() + " values " +
                                         shellQuote((samples / name).string()) + " " +
                                         shellQuote((dir / "values.raw").string()));
        ASSERT_EQ(values.status, 0);
        int width = 0, height = 0;
        double slope = 1, intercept = 0;
        ASSERT_EQ(std::sscanf(values.output.c_str(), "%d %d %lf %lf", &width, &height, &slope, &intercept), 4);
        const std::vector<uint8_t> raw = readBytes(dir / "values.raw");
        // The points include the first pixel, the end of the top row and the bottom row. In (10,
        // 20) the coordinates differ, so a tool that mixed up x and y would read another sample.
        for (const auto& [x, y] : {std::pair{0, 0}, {10, 20}, {width - 1, 0}, {width / 2, height - 1}}) {
            int32_t sample = 0;
            // Samples lie row by row, four bytes each: in an image 64 wide, (10, 20) starts at
            // byte (20 * 64 + 10) * 4 = 5160. memcpy reads them without asking for an aligned
            // int32_t in the byte buffer.
            std::memcpy(&sample, raw.data() + (size_t(y) * width + x) * 4, 4);
            const CommandResult pixel = run(shellQuote(dicomtool()) + " pixel " + shellQuote((samples / name).string()) +
                                            " " + std::to_string(x) + " " + std::to_string(y));
            // The cast drops the fraction towards zero, so the tool must do the same: sample 100
            // with slope 1 and intercept -1024 gives -924, and a result of -3.5 would be printed
            // as -3.
            EXPECT_EQ(pixel.output, std::to_string(int32_t(sample * slope + intercept)) + "\n") << x << "," << y;
        }
        // These points lie just outside the left, bottom and right edges; valid indices end at
        // width - 1 and height - 1.
        for (const auto& [x, y] : {std::pair{-1, 0}, {0, height}, {width, 5}})
            EXPECT_EQ(run(shellQuote(dicomtool()) + " pixel " + shellQuote((samples / name).string()) + " " +
                          std::to_string(x) + " " + std::to_string(y))
                          .output,
                      "none\n");
    }
}

TEST(DicomtoolRender, RefusesWhatItCannotShow) {
    NUV_REQUIRE_PYDICOM_FILES();
    const fs::path samples = pydicomDataDir() / "test_files";
    TempDir dir;
    ASSERT_TRUE(Make("palette", dir / "palette.dcm"));
    const std::string ct = shellQuote((samples / "CT_small.dcm").string());
    const std::string out = shellQuote((dir / "out.pgm").string());
    // Each entry is a complete command with a single thing to refuse, so status 1 can be put down
    // to that. Frames count from 0, which makes --frame 1 the second frame, and "--wl 40" lacks
    // its width.
    for (const std::string& arguments :
         {ct + " " + out + " --frame 1", ct + " " + out + " --zoom 11", ct + " " + out + " --rotate 45",
          ct + " " + out + " --size 0x10", ct + " " + out + " --wl 40", ct + " " + out + " --flip x",
          shellQuote((dir / "palette.dcm").string()) + " " + out})
        EXPECT_EQ(run(shellQuote(dicomtool()) + " render " + arguments + " 2>/dev/null").status, 1) << arguments;
    // The palette file is rendered once more with the error stream merged into the output, because
    // the loop above discards the message that is checked here.
    const CommandResult palette = run(shellQuote(dicomtool()) + " render " + shellQuote((dir / "palette.dcm").string()) +
                                      " " + out + " 2>&1");
    EXPECT_NE(palette.output.find("\"PALETTE COLOR\" is not rendered"), std::string::npos) << palette.output;
    // A missing output path is a usage error with status 2, kept apart from the status 1 of a
    // well-formed command that is refused.
    EXPECT_EQ(run(shellQuote(dicomtool()) + " render " + ct + " 2>/dev/null").status, 2);
}

TEST(DicomtoolRender, ColourZoomOneEqualsPydicomsPixels) {
    NUV_REQUIRE_PYDICOM_FILES();
    const fs::path samples = pydicomDataDir() / "test_files";
    TempDir dir;
    // RLE (planar configuration 0, yet decoded as planes), both frames of a
    // two-frame file, native interleaved and planar RGB, YBR_FULL.
    EXPECT_EQ(FromNumpy(samples / "SC_rgb_rle.dcm", dir / "out.ppm", ""), 0);
    // Frame 0 and frame 1 go to the same output file; FromNumpy returns -1 if the second render
    // fails, so the first frame's picture cannot stand in for it.
    for (const char* frame : {"0", "1"})
        EXPECT_EQ(FromNumpy(samples / "SC_rgb_rle_2frame.dcm", dir / "out.ppm", std::string("--frame ") + frame), 0)
            << frame;
    for (const char* kind : {"interleaved", "planar", "ybr"}) {
        SCOPED_TRACE(kind);
        // Each kind is made from the sample's pixels under a name of its own, so a failed step
        // never finds the file of another kind.
        ASSERT_TRUE(Make(kind, dir / (std::string(kind) + ".dcm"), samples / "SC_rgb_rle.dcm"));
        EXPECT_EQ(FromNumpy(dir / (std::string(kind) + ".dcm"), dir / (std::string(kind) + ".ppm"), ""), 0);
    }
}

TEST(DicomtoolRender, ColourZoomsTurnsAndFlipsFollowTheWalkPerChannel) {
    NUV_REQUIRE_PYDICOM_FILES();
    const fs::path rle = pydicomDataDir() / "test_files" / "SC_rgb_rle_2frame.dcm";
    TempDir dir;
    for (const char* options : {"--zoom 0.37", "--zoom 0.5 --rotate 90", "--zoom 1.5 --flip h", "--zoom 2 --rotate 180",
                                "--zoom 3.3 --rotate 270 --flip v --frame 1", "--zoom 2 --size 60x50",
                                "--rotate 90 --flip v"}) {
        // Colour renders follow the same rule as grey ones: one level of tolerance, and at least 0
        // to rule out a failed run. The last case turns and flips without a zoom.
        SCOPED_TRACE(options);
        const int difference = FromNumpy(rle, dir / "out.ppm", options);
        EXPECT_GE(difference, 0);
        EXPECT_LE(difference, 1);
    }
}

TEST(DicomtoolRender, ColourFilesAreWithinTwoLevelsOfDcmtk) {
    NUV_REQUIRE_PYDICOM_FILES();
    NUV_REQUIRE_TOOL("dcmj2pnm");
    NUV_REQUIRE_TOOL("dcm2pnm");
    NUV_REQUIRE_TOOL("dcmcjpeg");
    const fs::path samples = pydicomDataDir() / "test_files";
    TempDir dir;
    ASSERT_TRUE(Make("ybr", dir / "ybr.dcm"));
    ASSERT_TRUE(Make("interleaved", dir / "rgb.dcm", samples / "SC_rgb_rle.dcm"));
    // +e1 is one of dcmcjpeg's lossless processes. Rendering its result and the native file with
    // the same tool must therefore give identical pictures, and no other renderer enters the
    // comparison.
    ASSERT_EQ(run("dcmcjpeg +e1 " + shellQuote((dir / "rgb.dcm").string()) + " " +
                  shellQuote((dir / "lossless.dcm").string()))
                  .status,
              0);
    // Lossless JPEG gives back the native pixels.
    ASSERT_TRUE(Render(dir / "rgb.dcm", dir / "rgb.ppm", ""));
    ASSERT_TRUE(Render(dir / "lossless.dcm", dir / "lossless.ppm", ""));
    EXPECT_EQ(Compare(dir / "lossless.ppm", dir / "rgb.ppm"), 0);
    // Baseline JPEG in RGB, in YCbCr, and RGB without a colour transform or marker.
    const struct {
        fs::path file;
        // The program is chosen per file: dcmj2pnm decodes JPEG, which plain dcm2pnm does not,
        // while the file made by the script is uncompressed.
        const char* tool;
    } cases[] = {{dir / "ybr.dcm", "dcm2pnm"},
                 {samples / "SC_rgb_dcmtk_+eb+cr.dcm", "dcmj2pnm"},
                 {samples / "SC_rgb_dcmtk_+eb+cy+n1.dcm", "dcmj2pnm"},
                 {samples / "SC_jpeg_no_color_transform.dcm", "dcmj2pnm"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        // As in the grey comparison, both outputs are reused from case to case, so a failure of
        // either program has to end the test here.
        ASSERT_TRUE(Render(c.file, dir / "ours.ppm", ""));
        ASSERT_EQ(run(std::string(c.tool) + " " + shellQuote(c.file.string()) + " " +
                      shellQuote((dir / "theirs.ppm").string()))
                      .status,
                  0);
        const int difference = Compare(dir / "ours.ppm", dir / "theirs.ppm");
        EXPECT_GE(difference, 0);
        EXPECT_LE(difference, 2);
    }
}
