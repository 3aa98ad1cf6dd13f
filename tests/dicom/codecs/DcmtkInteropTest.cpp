// Our codecs against DCMTK: frames that DCMTK encodes decode to the source
// pixels, and frames that we encode decode with DCMTK to the source pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "dicom/codecs/uImageConverter.h"
#include "tests/dicom/codecs/CodecTestFrames.h"

namespace {

using namespace codectest;
using NUV_dicom::TojFrameCodec;
using NUV_dicom::TojImageConverter;
using testsupport::readBytes;
using testsupport::shellQuote;

const char* const kRleUid = "1.2.840.10008.1.2.5";
// This syntax permits any lossless predictor, so the label holds whichever one our encoder picks.
const char* const kLosslessUid = "1.2.840.10008.1.2.4.57";
const char* const kBaselineUid = "1.2.840.10008.1.2.4.50";

struct SourceCase {
    const char* name;
    TojFrameFormat format;
};

// Neither 67 nor 43 is a multiple of 8, so JPEG blocks are cut at the right and bottom edges. The
// grey8 and rgb8 frames have 2881 and 8643 bytes, both odd, which brings in the DICOM pad byte.
const SourceCase kSources[] = {
    {"grey8", Format(67, 43, 1, 8, 8)},
    {"grey12", Format(67, 43, 1, 16, 12)},
    {"grey16", Format(67, 43, 1, 16, 16)},
    {"rgb8", Format(67, 43, 3, 8, 8)},
};

struct EncoderCase {
    const char* name;
    const char* command;  // DCMTK encoder with options
    TojFrameCodec codec;
};

// These encoders are lossless, so one exact comparison serves them all. The sv1 to sv7 rows go
// through the seven JPEG predictors, while e1 selects predictor 1 through its own transfer syntax.
// Baseline JPEG loses detail and has a separate test with a tolerance.
const EncoderCase kDcmtkEncoders[] = {
    {"rle", "dcmcrle", TojFrameCodec::RLE},
    {"e1", "dcmcjpeg +e1", TojFrameCodec::LosslessJPEG},
    {"sv1", "dcmcjpeg +el +sv 1", TojFrameCodec::LosslessJPEG},
    {"sv2", "dcmcjpeg +el +sv 2", TojFrameCodec::LosslessJPEG},
    {"sv3", "dcmcjpeg +el +sv 3", TojFrameCodec::LosslessJPEG},
    {"sv4", "dcmcjpeg +el +sv 4", TojFrameCodec::LosslessJPEG},
    {"sv5", "dcmcjpeg +el +sv 5", TojFrameCodec::LosslessJPEG},
    {"sv6", "dcmcjpeg +el +sv 6", TojFrameCodec::LosslessJPEG},
    {"sv7", "dcmcjpeg +el +sv 7", TojFrameCodec::LosslessJPEG},
};

class DcmtkInterop : public ::testing::Test {
protected:
    // The tools are checked here rather than in the tests because a skip or fatal failure in SetUp
    // keeps the test body from running.
    void SetUp() override {
        CODECTEST_REQUIRE_ORACLES();
    }
    FrameLab lab;
    TojImageConverter converter;
};

// Works in three stages that must stay in order: the first Run creates the native files, Shell
// lets DCMTK encode them, and the second Run extracts the coded frames. Decoding starts after
// that, when the files exist.
TEST_F(DcmtkInterop, FramesEncodedByDcmtkDecodeToTheSourcePixels) {
    struct Job {
        const SourceCase* source;
        const EncoderCase* encoder;
        // Holds the path of the encoded DICOM file at first, then that of the frame extracted from
        // it.
        fs::path frame;
    };
    std::vector<Job> jobs;
    std::string commands;
    for (const auto& source : kSources) {
        const fs::path native = lab.Native(source.name, source.format, MakeFrame(source.format));
        for (const auto& encoder : kDcmtkEncoders) {
            const fs::path encoded = lab.Path(std::string(source.name) + "_" + encoder.name + ".dcm");
            commands += std::string(encoder.command) + " " + shellQuote(native.string()) + " " +
                        shellQuote(encoded.string()) + " && ";
            // The pointers stay valid because both loops refer to elements of the constant arrays
            // above, not to copies.
            jobs.push_back({&source, &encoder, encoded});
        }
    }
    ASSERT_TRUE(lab.Run());
    // Each command ends in " && ", so the closing "true" completes the chain. The first encoder
    // that fails stops it and gives the whole line a failing status.
    ASSERT_TRUE(lab.Shell(commands + "true"));
    // Queued after the first Run on purpose: tasks queued earlier would run in that call, before
    // DCMTK has written the files they read.
    for (auto& job : jobs) job.frame = lab.Frame(job.frame);
    ASSERT_TRUE(lab.Run());

    for (const auto& job : jobs) {
        const TojFrameFormat& format = job.source->format;
        SCOPED_TRACE(std::string(job.source->name) + " by " + job.encoder->command);
        const auto stream = readBytes(job.frame);
        std::vector<uint8_t> decoded(size_t(format.FrameBytes()));
        ASSERT_TRUE(converter.DecodeFrame(job.encoder->codec, format, stream.data(), stream.size(), decoded.data(),
                                          decoded.size()));
        // MakeFrame with its default seed rebuilds the source, so no copy has to be kept.
        // Comparing inside EXPECT_TRUE reports a mismatch without printing thousands of bytes.
        EXPECT_TRUE(decoded == MakeFrame(format));
    }
}

// The opposite direction: we encode in memory, the first Run wraps the streams in DICOM files,
// DCMTK decodes those, and the second Run extracts the native pixels.
TEST_F(DcmtkInterop, OurEncodingsDecodeWithDcmtkToTheSourcePixels) {
    struct Job {
        const SourceCase* source;
        const char* codecName;
        fs::path pixels;
    };
    const struct {
        const char* name;
        TojFrameCodec codec;
        const char* uid;
        const char* decoder;
    } codecs[] = {
        {"rle", TojFrameCodec::RLE, kRleUid, "dcmdrle"},
        {"jpegll", TojFrameCodec::LosslessJPEG, kLosslessUid, "dcmdjpeg"},
    };
    std::vector<Job> jobs;
    std::string commands;
    for (const auto& source : kSources)
        for (const auto& codec : codecs) {
            const auto pixels = MakeFrame(source.format);
            std::vector<uint8_t> encoded(TojImageConverter::EncodeCapacity(codec.codec, source.format));
            const int64_t size = converter.EncodeFrame(codec.codec, source.format, pixels.data(), pixels.size(),
                                                       encoded.data(), encoded.size());
            ASSERT_GT(size, 0) << source.name << " " << codec.name;
            // The buffer was allocated at full capacity; cutting it to the returned size keeps
            // unused bytes out of the encapsulated frame.
            encoded.resize(size_t(size));
            const std::string name = std::string(source.name) + "_" + codec.name;
            const fs::path ours = lab.Encapsulated(name, source.format, codec.uid, encoded);
            const fs::path decoded = lab.Path(name + "_decoded.dcm");
            commands += std::string(codec.decoder) + " " + shellQuote(ours.string()) + " " +
                        shellQuote(decoded.string()) + " && ";
            jobs.push_back({&source, codec.name, decoded});
        }
    ASSERT_TRUE(lab.Run());
    ASSERT_TRUE(lab.Shell(commands + "true"));
    // Until now the member held the path of the DICOM file decoded by DCMTK; from here it names
    // the extracted pixel data.
    for (auto& job : jobs) job.pixels = lab.Pixels(job.pixels);
    ASSERT_TRUE(lab.Run());

    for (const auto& job : jobs) {
        SCOPED_TRACE(std::string(job.source->name) + " " + job.codecName);
        const auto pixels = ReadPixels(job.pixels, job.source->format);
        EXPECT_TRUE(pixels == MakeFrame(job.source->format));
    }
}

int maxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // Bytes differ by at most 255, so 256 marks a size mismatch with a value that exceeds any
    // tolerance for bytes.
    if (a.size() != b.size()) return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// Compares two decoders on the same stream rather than either one with the source, since baseline
// coding is lossy. A difference of up to 2 per byte is allowed because decoders may round the
// inverse transform and the colour conversion differently.
TEST_F(DcmtkInterop, BaselineFramesDecodeCloseToDcmdjpeg) {
    struct Job {
        // Name and format are copied, unlike in the jobs above: the braced list in the loop below
        // holds temporary copies of the sources, and pointers to them would dangle once the loop
        // ends.
        std::string name;
        TojFrameFormat format;
        fs::path frame, pixels;
    };
    std::vector<Job> jobs;
    std::string commands;
    for (const auto& source : {kSources[0], kSources[3]}) {
        const fs::path native = lab.Native(source.name, source.format, MakeFrame(source.format));
        const fs::path encoded = lab.Path(std::string(source.name) + "_eb.dcm");
        const fs::path decoded = lab.Path(std::string(source.name) + "_eb_decoded.dcm");
        commands += "dcmcjpeg +eb " + shellQuote(native.string()) + " " + shellQuote(encoded.string()) +
                    " && dcmdjpeg " + shellQuote(encoded.string()) + " " + shellQuote(decoded.string()) + " && ";
        jobs.push_back({source.name, source.format, encoded, decoded});
    }
    // Our grey baseline encoding of the colour source, decoded by both sides.
    const TojFrameFormat rgb = kSources[3].format;
    // The baseline encoder turns RGB into one grey component, so its output is labelled and
    // decoded with one sample per pixel, although encoding and its capacity use the RGB format.
    const TojFrameFormat grey = Format(rgb.width, rgb.height, 1, 8, 8);
    const auto rgbPixels = MakeFrame(rgb);
    std::vector<uint8_t> ours(TojImageConverter::EncodeCapacity(TojFrameCodec::BaselineJPEG, rgb));
    const int64_t size = converter.EncodeFrame(TojFrameCodec::BaselineJPEG, rgb, rgbPixels.data(), rgbPixels.size(),
                                               ours.data(), ours.size());
    ASSERT_GT(size, 0);
    ours.resize(size_t(size));
    const fs::path oursFile = lab.Encapsulated("ours_eb", grey, kBaselineUid, ours);
    const fs::path oursDecoded = lab.Path("ours_eb_decoded.dcm");
    commands += "dcmdjpeg " + shellQuote(oursFile.string()) + " " + shellQuote(oursDecoded.string()) + " && ";
    ASSERT_TRUE(lab.Run());
    ASSERT_TRUE(lab.Shell(commands + "true"));
    for (auto& job : jobs) {
        // The two paths differ in origin: frame is the coded stream, which our decoder will read,
        // and pixels is what dcmdjpeg made of that same stream.
        job.frame = lab.Frame(job.frame);
        job.pixels = lab.Pixels(job.pixels);
    }
    const fs::path oursPixels = lab.Pixels(oursDecoded);
    ASSERT_TRUE(lab.Run());

    for (const auto& job : jobs) {
        SCOPED_TRACE(job.name);
        const auto stream = readBytes(job.frame);
        std::vector<uint8_t> decoded(size_t(job.format.FrameBytes()));
        ASSERT_TRUE(converter.DecodeFrame(TojFrameCodec::BaselineJPEG, job.format, stream.data(), stream.size(),
                                          decoded.data(), decoded.size()));
        EXPECT_LE(maxDifference(decoded, ReadPixels(job.pixels, job.format)), 2);
    }
    std::vector<uint8_t> decoded(size_t(grey.FrameBytes()));
    ASSERT_TRUE(converter.DecodeFrame(TojFrameCodec::BaselineJPEG, grey, ours.data(), ours.size(), decoded.data(),
                                      decoded.size()));
    EXPECT_LE(maxDifference(decoded, ReadPixels(oursPixels, grey)), 2);
}

// A point transform of 3 drops the three lowest bits before coding, so the source cannot come
// back: 1005 becomes 125 and returns as 1000. The reference is therefore the output of dcmdjpeg,
// which must match exactly.
TEST_F(DcmtkInterop, PointTransformIsUndoneAsDcmdjpegDoes) {
    const TojFrameFormat format = kSources[2].format;
    const fs::path native = lab.Native("pt", format, MakeFrame(format));
    const fs::path encoded = lab.Path("pt_jpeg.dcm"), decoded = lab.Path("pt_decoded.dcm");
    ASSERT_TRUE(lab.Run());
    ASSERT_TRUE(lab.Shell("dcmcjpeg +el +sv 1 +pt 3 " + shellQuote(native.string()) + " " +
                          shellQuote(encoded.string()) + " && dcmdjpeg " + shellQuote(encoded.string()) + " " +
                          shellQuote(decoded.string())));
    const fs::path frame = lab.Frame(encoded), pixels = lab.Pixels(decoded);
    ASSERT_TRUE(lab.Run());
    const auto stream = readBytes(frame);
    std::vector<uint8_t> ours(size_t(format.FrameBytes()));
    ASSERT_TRUE(converter.DecodeFrame(TojFrameCodec::LosslessJPEG, format, stream.data(), stream.size(), ours.data(),
                                      ours.size()));
    EXPECT_TRUE(ours == ReadPixels(pixels, format));
}

}  // namespace
