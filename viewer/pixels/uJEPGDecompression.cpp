/*
 * Checks the arguments, then hands the frame to the engine, which writes straight into the
 * caller's output.
 */
#include "viewer/pixels/uJEPGDecompression.h"

namespace viewer {

bool TukJEPGDecompression::Decode(const uint8_t* data, size_t size, int32_t columns, int32_t rows, uint8_t* output,
                                  size_t outputSize) const {
    if (data == nullptr || output == nullptr) return false;
    const NUV_dicom::TojFrameFormat format = NUV_dicom::TojFrameFormat::Grey(columns, rows, 8);
    // Checked before decoding: a 512 x 512 frame needs 262144 bytes of output.
    if (!format.Valid() || format.FrameBytes() > outputSize) return false;
    return FEngine.DecodeFrame(format, data, size, output, outputSize);
}

bool TukJEPGDecompression::DecodeRGB(const uint8_t* data, size_t size, int32_t columns, int32_t rows,
                                     NUV_dicom::TojJpegColour colour, uint8_t* output, size_t outputSize) const {
    if (data == nullptr || output == nullptr) return false;
    // The engine takes rows before columns, the reverse of this method's order.
    return FEngine.DecompressRGB(rows, columns, data, size, colour, output, outputSize);
}

}  // namespace viewer
