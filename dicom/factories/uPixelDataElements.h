#pragma once
// Steps that the factories' pixel-data operations share: the frames of
// encapsulated pixel data gathered one buffer each, all frames decoded into
// native bytes, native bytes with little-endian words, and frames joined.
#include <cstdint>
#include <optional>
#include <vector>

#include "dicom/factories/uDDEFactory.h"
#include "dicom/factories/uPixelDataCompressor.h"

namespace NUV_dicom {

using TFrameBytes = std::vector<std::vector<uint8_t>>;

// The encoded bytes of each frame of encapsulated pixel data, its
// fragments back to back. Without an offset table (or with one whose
// entries do not all fall on fragment item starts), as many fragments as
// numberOfFrames (above 1) are one frame each; for JPEG, a fragment that
// opens with the start-of-image marker starts a frame; otherwise all
// fragments make one frame. Empty when the value holds no frame or is not
// encapsulated. Callers check the count against Number of Frames.
std::optional<TFrameBytes> GatherFrames(const iDDE& source, int numberOfFrames, bool jpeg);

// Native pixel data decoded from encapsulated frames: grey samples of more
// than 8 bits allocated are little-endian words.
struct TDecodedPixelData {
    std::vector<uint8_t> bytes;
    bool words = false;
};

// Every frame of the encapsulated source decoded with the codec of the
// factory's FSourceTransferSyntax and joined in order. Lossless frames
// follow the image parameters (the planar configuration of the target
// becomes 0: colour comes out interleaved); baseline JPEG frames come out as
// RGB, and the target data set is told so, except those of a MONOCHROME1
// image, which stay one grey sample a pixel. Empty when there is no frame or
// one cannot be decoded.
std::optional<TDecodedPixelData> DecodePixelData(TurDDEFactoryBasis& factory, const iDDE& source);

// The bytes of native pixel data with 16-bit words in little-endian order.
std::vector<uint8_t> LittleEndianPixelBytes(const iDDE& source);

// Words of little-endian bytes turned into big-endian ones, in place.
void SwapWords(std::vector<uint8_t>& bytes);

// All frames back to back; empty when one has a size but no bytes or the
// total passes 32 bits.
std::optional<std::vector<uint8_t>> JoinFrames(int32_t count, const TFrameBuffer* frames);

// Puts a new element into the data set being built (the attached one, else
// the owner's target), replacing one of the same tag; removes one.
void PutInTarget(TurDDEFactoryBasis& factory, iDDE* element);
void RemoveFromTarget(TurDDEFactoryBasis& factory, TDicomTag tag);

}  // namespace NUV_dicom
