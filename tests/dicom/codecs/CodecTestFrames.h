#pragma once
// Frames for the codec tests, and a scratch folder where pydicom and DCMTK
// turn them into DICOM files and back.
#include <cstdint>
#include <string>
#include <vector>

#include "dicom/codecs/uFrameFormat.h"
#include "tests/support/TestSupport.h"

namespace codectest {

using NUV_dicom::TojFrameFormat;
namespace fs = std::filesystem;

TojFrameFormat Format(int width, int height, int samplesPerPixel, int bitsAllocated, int bitsStored,
                      bool planar = false);

// A native frame of the format with gradients, noise, flat blocks and the
// hardest steps (0 beside half and full scale), reproducible from the seed.
std::vector<uint8_t> MakeFrame(const TojFrameFormat& format, uint32_t seed = 1);

// Text of a format for test messages.
std::string Describe(const TojFrameFormat& format);

// Native pixel data written by a FrameLab pixels task, without the pad byte
// that DICOM adds to an odd length.
std::vector<uint8_t> ReadPixels(const fs::path& path, const TojFrameFormat& format);

// Skips or fails (see NUV_REQUIRE_TOOL) unless python3 with pydicom and numpy
// and the DCMTK tools are present.
#define CODECTEST_REQUIRE_ORACLES()                        \
    do {                                                   \
        NUV_REQUIRE_TOOL("dcmcjpeg");                      \
        NUV_REQUIRE_TOOL("dcmdrle");                       \
        NUV_REQUIRE_TOOL("dcmdjpeg");                      \
        NUV_REQUIRE_TOOL("dcmcrle");                       \
        NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");      \
    } while (0)

// Queues tasks of tools/dicomframes.py and runs them all in one call.
class FrameLab {
public:
    fs::path Path(const std::string& name) const { return dir_ / name; }

    // Writes the raw frame and queues a native DICOM file of it.
    fs::path Native(const std::string& name, const TojFrameFormat& format, const std::vector<uint8_t>& pixels,
                    int frames = 1);
    // Queues an encapsulated DICOM file of transfer syntax tsUid holding one frame.
    fs::path Encapsulated(const std::string& name, const TojFrameFormat& format, const std::string& tsUid,
                          const std::vector<uint8_t>& frame);
    // Queues extraction of the first encapsulated frame; the file appears after Run.
    fs::path Frame(const fs::path& dicom);
    // Queues extraction of native pixel data; the file appears after Run.
    fs::path Pixels(const fs::path& dicom);
    // Runs the queued tasks; false (with the reason added to the test) on failure.
    bool Run();
    // Runs a shell command; false (and a test failure) when it fails.
    bool Shell(const std::string& commandLine);

private:
    fs::path Raw(const std::string& name, const std::vector<uint8_t>& bytes);
    testsupport::TempDir dir_;
    std::string jobs_;
};

}  // namespace codectest
