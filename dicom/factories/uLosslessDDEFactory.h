#pragma once
// The element factory of the lossless encapsulated encodings, JPEG lossless
// (code 5) and RLE (code 6): explicit VR little endian whose pixel data
// holds one compressed fragment per frame. Which of the two it writes is
// fixed when it is made; frames are never coded by any other codec.
#include <cstdint>

#include <optional>
#include <vector>

#include "dicom/factories/uExplicitDDEFactory.h"
#include "dicom/factories/uPixelDataCompressor.h"
#include "dicom/factories/uTransferSyntax.h"

namespace NUV_dicom {

class TurLosslessDDEFactory : public TurExplicitDDEFactory<TurLEV> {
public:
    // transferSyntax: TransferSyntax::JpegLossless or TransferSyntax::Rle
    // (any other raises TurAssertion).
    explicit TurLosslessDDEFactory(uint8_t transferSyntax = TransferSyntax::JpegLossless);

    // The transfer-syntax code whose frames this factory reads and writes.
    uint8_t GetTransferSyntax() const { return FTransferSyntax; }

    // 7. Encapsulated pixel data: an empty offset table, one fragment per
    // frame (padded to even), the delimiter; vr is not used. Null when a
    // frame has a size but no bytes, or the total passes 32 bits.
    iDDE* NewPixelData(uint16_t vr, int32_t count, const TFrameBuffer* frames) override;
    // 9. Encapsulated pixel data read item by item from at most `remaining`
    // bytes: the offset table, the fragments, the delimiter. Pixel data inside
    // an item, and pixel data of defined length, are read as native.
    iDDE* ReadPixelData(const uint8_t* raw, uint32_t remaining) override;
    // 10. Pixel data of any factory in this factory's form. Inside the icon
    // image sequence as the explicit little-endian factory (native).
    // Encapsulated frames whose transfer syntax (FSourceTransferSyntax) is
    // this factory's are copied, one fragment per frame; others are decoded
    // with their own codec and encoded again. Native pixel data goes to
    // Compress. Null when a frame cannot be decoded or encoded.
    iDDE* Decompress(iDDE* source) override;
    // 11. Native pixel data, one or more frames, made encapsulated with one
    // fragment per frame in this factory's codec; the planar configuration
    // of the target data set follows the encoding. Null when the image
    // parameters do not describe the value or a frame cannot be encoded.
    virtual iDDE* Compress(iDDE* source);

protected:
    // For the lossy factory, whose code is JPEG baseline.
    struct TAnyCode {};
    TurLosslessDDEFactory(uint8_t transferSyntax, TAnyCode);

    // Native frames of a source value: its bytes (words little endian), the
    // size of one frame and their number.
    struct TNativeFrames {
        std::vector<uint8_t> bytes;
        uint32_t frameSize = 0;
        int count = 0;
    };
    // Empty when the source is not OB or OW or its value is short of the
    // frames that the image parameters describe.
    static std::optional<TNativeFrames> FNativeFrames(const iDDE& source, const TurImageParameters& image);
    // Encapsulated pixel data of one fragment per frame, each encoded with
    // this factory's codec (lossless) or as a grey baseline JPEG (lossy).
    iDDE* FEncodeFrames(const TNativeFrames& native, const TurImageParameters& image, bool lossy);

    const uint8_t FTransferSyntax;

private:
    iDDE* FReadEncapsulated(const uint8_t* raw, uint32_t remaining);
    // The frames of encapsulated pixel data copied, one fragment each.
    iDDE* FCopyEncapsulated(const iDDE& source);
};

}  // namespace NUV_dicom
