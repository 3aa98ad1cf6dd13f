/*
 * Makes reproducible test frames and batches the work of a Python script that wraps them in DICOM
 * files or extracts data from such files. The queueing methods write raw input at once but
 * otherwise just append a text line to jobs_ and return the path of a result that does not exist
 * yet. Run hands the collected lines to the script, and Shell serves for other tools between two
 * runs.
 */
#include "tests/dicom/codecs/CodecTestFrames.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace codectest {

using testsupport::shellQuote;

TojFrameFormat Format(int width, int height, int samplesPerPixel, int bitsAllocated, int bitsStored, bool planar) {
    return {width, height, samplesPerPixel, bitsAllocated, bitsStored, planar};
}

std::vector<uint8_t> MakeFrame(const TojFrameFormat& format, uint32_t seed) {
    // For 12 stored bits this gives 4095 and a noise amplitude of 63; for 1 bit the division gives
    // 0, so the amplitude is raised to 1.
    const int64_t maxValue = (int64_t(1) << format.bitsStored) - 1;
    const int64_t noise = std::max<int64_t>(1, maxValue / 64);
    const size_t pixels = size_t(format.Pixels());
    const size_t spp = size_t(format.samplesPerPixel);
    std::vector<uint8_t> frame(size_t(format.FrameBytes()));
    uint32_t state = seed * 2654435761u + 12345u;
    for (size_t y = 0; y < size_t(format.height); ++y)
        for (size_t x = 0; x < size_t(format.width); ++x)
            for (size_t c = 0; c < spp; ++c) {
                // The generator advances once per sample in y, x, c order whatever the layout, so
                // planar and interleaved frames of one seed hold the same samples at different
                // indexes.
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                // The divisor exceeds the largest possible sum for up to three samples, so the
                // slope stays below maxValue. In a 67x43 frame of 12 bits, x = 10, y = 20 gives 50
                // * 4095 / 233 = 878 before noise.
                int64_t v = int64_t(x + 2 * y + 40 * c) * maxValue / int64_t(format.width + 2 * format.height + 80);
                v += int64_t(state % uint32_t(2 * noise + 1)) - noise;
                // Later assignments win: flat 8x8 blocks replace slope and noise, and the column
                // steps cut through the blocks. With 8 bits, columns 17, 18 and 19 hold 0, 128 and
                // 255.
                if ((x / 8 + y / 8) % 5 == 0) v = maxValue / 3;
                if (x % 17 == 0) v = 0;
                if (x % 17 == 1) v = (maxValue + 1) / 2;
                if (x % 17 == 2) v = maxValue;
                v = std::clamp<int64_t>(v, 0, maxValue);
                const size_t pixel = y * size_t(format.width) + x;
                // In a 13x5 frame with three samples, sample 2 of pixel 1 lands at 2 * 65 + 1 =
                // 131 when planar and at 1 * 3 + 2 = 5 when interleaved.
                const size_t index = format.planar && spp > 1 ? c * pixels + pixel : pixel * spp + c;
                if (format.bitsAllocated == 8) {
                    frame[index] = uint8_t(v);
                } else {
                    // The low byte goes first: 4095 is stored as FF 0F.
                    frame[2 * index] = uint8_t(v);
                    frame[2 * index + 1] = uint8_t(v >> 8);
                }
            }
    return frame;
}

std::string Describe(const TojFrameFormat& f) {
    return std::to_string(f.width) + "x" + std::to_string(f.height) + " spp " + std::to_string(f.samplesPerPixel) +
           " bits " + std::to_string(f.bitsAllocated) + "/" + std::to_string(f.bitsStored) +
           (f.planar ? " planar" : "");
}

std::vector<uint8_t> ReadPixels(const fs::path& path, const TojFrameFormat& format) {
    auto bytes = testsupport::readBytes(path);
    if (bytes.size() == format.FrameBytes() + 1) bytes.pop_back();
    return bytes;
}

fs::path FrameLab::Raw(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path path = Path(name + ".raw");
    testsupport::writeBytes(path, bytes);
    return path;
}

static std::string formatWords(const TojFrameFormat& f) {
    // Height comes before width here, the reverse of Describe.
    return std::to_string(f.height) + " " + std::to_string(f.width) + " " + std::to_string(f.samplesPerPixel) + " " +
           std::to_string(f.bitsAllocated) + " " + std::to_string(f.bitsStored) + " " + (f.planar ? "1" : "0");
}

fs::path FrameLab::Native(const std::string& name, const TojFrameFormat& format, const std::vector<uint8_t>& pixels,
                          int frames) {
    const fs::path out = Path(name + ".dcm");
    jobs_ += "native " + out.string() + " " + Raw(name, pixels).string() + " " + formatWords(format) + " " +
             std::to_string(frames) + "\n";
    return out;
}

fs::path FrameLab::Encapsulated(const std::string& name, const TojFrameFormat& format, const std::string& tsUid,
                                const std::vector<uint8_t>& frame) {
    const fs::path out = Path(name + ".dcm");
    jobs_ += "encaps " + out.string() + " " + Raw(name, frame).string() + " " + formatWords(format) + " " + tsUid +
             "\n";
    return out;
}

fs::path FrameLab::Frame(const fs::path& dicom) {
    const fs::path out = fs::path(dicom).replace_extension(".frame");
    jobs_ += "frame " + dicom.string() + " " + out.string() + "\n";
    return out;
}

fs::path FrameLab::Pixels(const fs::path& dicom) {
    const fs::path out = fs::path(dicom).replace_extension(".pixels");
    jobs_ += "pixels " + dicom.string() + " " + out.string() + "\n";
    return out;
}

bool FrameLab::Run() {
    const fs::path jobFile = Path("jobs.txt");
    testsupport::writeText(jobFile, jobs_);
    // Emptied before the script starts, so a later Run handles just the tasks queued since, even
    // after a failure.
    jobs_.clear();
    const fs::path script = testsupport::sourceDir() / "tools" / "dicomframes.py";
    return Shell(testsupport::python3() + " " + shellQuote(script.string()) + " " + shellQuote(jobFile.string()) +
                 " >/dev/null");
}

bool FrameLab::Shell(const std::string& commandLine) {
    const auto result = testsupport::run(commandLine);
    // A failure here does not end the test, so callers wrap the result in ASSERT_TRUE when later
    // steps need the output.
    EXPECT_EQ(result.status, 0) << commandLine;
    return result.status == 0;
}

}  // namespace codectest
