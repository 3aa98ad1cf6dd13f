#pragma once
// The JPEG lossless process (ITU-T T.81 Annex H, Huffman coding, SOF3) for
// one frame of 16-bit samples: the decoder and the encoder that the lossless
// engine uses. Samples are little-endian 16-bit words, the components of a
// pixel side by side, pixels row after row. Every call keeps its working
// state to itself, so calls may run at the same time.
#include <cstddef>
#include <cstdint>

namespace NUV_dicom {

enum class TojLosslessResult {
    Decoded,       // the frame is in the output
    NotThisFrame,  // a valid stream of another size or component count, or without a scan
    Corrupt,       // the stream is short, corrupt, or asks for what this decoder does not do
};

// Decodes one frame of exactly width x height pixels of `components` samples
// into output (width x height x components 16-bit words). Samples are given
// back multiplied by 2^Pt, as T.81 reconstructs them.
TojLosslessResult DecodeLosslessFrame(const uint8_t* stream, size_t streamSize, uint8_t* output, size_t outputSize,
                                      int width, int height, int components);

// Encodes one frame with Huffman tables made for it and the selection value
// (1..7) that codes it in the fewest bits, or the one given; precision
// 2..16, components 1..4. Returns the bytes written, or -1 when the arguments
// are not valid or the stream does not fit the output (it always fits
// LosslessEncodeCapacity).
int64_t EncodeLosslessFrame(const uint8_t* samples, uint8_t* output, size_t outputSize, int width, int height,
                            int precision, int components, int selectionValue = 0);

// The most bytes EncodeLosslessFrame can write: a frame that does not
// compress still fits.
uint64_t LosslessEncodeCapacity(int width, int height, int components);

// The selection value of the first scan of a stream, 0 when there is none;
// lets tests and tools see which predictor the encoder chose.
int LosslessSelectionValue(const uint8_t* stream, size_t streamSize);

}  // namespace NUV_dicom
