#pragma once
// The frame codec front of the element factories: one frame of pixel data
// decoded or encoded with the codec of its transfer syntax, the output
// buffer sized and allocated here. It sits beside the factories because it
// reads the lossy state of the data set they convert.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dicom/codecs/uFrameFormat.h"
#include "dicom/codecs/uImageConverter.h"

namespace NUV_dicom {

class TurDDEFactoryBasis;

// The image parameters that describe the frames of a pixel data value.
struct TurImageParameters {
    int columns = 0;
    int rows = 0;
    int bitsStored = 0;
    int bitsAllocated = 0;  // 0: follows bits stored
    std::string photometricInterpretation;  // trimmed
    int planarConfiguration = 0;  // how native colour samples lie: 0 interleaved, else planar
    int numberOfFrames = 1;
};

class TurPixelDataCompressor : public TojImageConverter {
public:
    // The codec that a transfer-syntax code names: 5 lossless JPEG, 6 RLE,
    // 7 baseline JPEG; empty for every other code.
    static std::optional<TojFrameCodec> CodecOf(uint8_t transferSyntax);

    // The native frame that the parameters describe: "MONOCHROME1" and
    // "MONOCHROME2" one sample a pixel, "RGB" three of 8 bits (compared
    // exactly). Empty for any other photometric interpretation, sizes that are
    // not positive, bits that do not fit, or a frame of more than 4 GB.
    static std::optional<TojFrameFormat> FrameFormat(const TurImageParameters& image);

    // Decodes one frame of an RLE or lossless JPEG stream. out receives the
    // native frame (grey: one byte a sample up to 8 bits allocated, else
    // little-endian words; colour: always interleaved) and outSize its size.
    // False without allocating for a baseline codec or parameters that
    // describe no frame; false with out allocated when the stream does not
    // decode to exactly that frame.
    bool LossLessDecode(TojFrameCodec codec, const uint8_t* frame, uint32_t frameSize, std::vector<uint8_t>& out,
                        uint32_t& outSize, const TurImageParameters& image) const;
    // Encodes one native frame of frameSize bytes (colour interleaved or
    // planar as the planar configuration says) with an RLE or lossless JPEG
    // codec. out is allocated with the codec's capacity, which always holds
    // the frame; outSize receives the encoded size. False as for decoding,
    // or when frameSize is short of the frame.
    bool LossLessEncode(TojFrameCodec codec, const uint8_t* frame, uint32_t frameSize, std::vector<uint8_t>& out,
                        uint32_t& outSize, const TurImageParameters& image) const;
    // A baseline JPEG frame to interleaved RGB of columns x rows x 3 bytes,
    // or with `grey` to columns x rows bytes.
    bool LossyDecode(int columns, int rows, const uint8_t* frame, uint32_t frameSize, std::vector<uint8_t>& out,
                     uint32_t& outSize, bool grey = false) const;
    // An 8-bit grey or RGB frame to a grey baseline JPEG (colour through its
    // grey value). The encoded size, or -1 (nothing allocated for a frame the
    // parameters do not describe).
    int64_t LossyEncode(const uint8_t* frame, uint32_t frameSize, std::vector<uint8_t>& out,
                        const TurImageParameters& image) const;

    // True when Lossy Image Compression (0028,2110) of the data set being
    // converted reads "01" once trimmed: the factory's attached data set,
    // else the owner's source data set.
    static bool IsLossy(TurDDEFactoryBasis* factory);

private:
    bool FDecode(TojFrameCodec codec, const TojFrameFormat& format, const uint8_t* frame, uint32_t frameSize,
                 std::vector<uint8_t>& out, uint32_t& outSize) const;
    int64_t FEncode(TojFrameCodec codec, const TojFrameFormat& format, const uint8_t* frame, uint32_t frameSize,
                    std::vector<uint8_t>& out) const;
};

}  // namespace NUV_dicom
