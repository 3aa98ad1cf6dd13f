#pragma once
// The pixel buffer of a MONOCHROME1 or MONOCHROME2 image of 1 or 2 bytes a
// sample, unsigned or signed (pixel representation 1).
#include <cstdint>
#include <optional>

#include "viewer/pixels/uPixelsBuffer.h"

namespace viewer {

class TyxBilinearWalk;

class TyxMonochromBuffer : public TyxOneChanelGroup {
public:
    TyxMonochromBuffer(const TeqDICOMFileInfo* record, TyxPixelsBufferOwner* owner, TyxScreenBuffer* screen,
                       const TyxLUTProcessing* lookupTable);

    bool Render() override;
    // The modality value (sample x slope + intercept, truncated) at a frame
    // point (column, row) under the buffer's turn and flips; none outside the
    // frame or while no processed frame is held.
    std::optional<int32_t> GetPixelValue(int32_t column, int32_t row) const override;

    // MONOCHROME1 frames: every sample XORed with 2^(bits stored) - 1, cut to
    // the sample width.
    void InvertMonochrome1();

    // Window width and centre of the last render.
    int32_t GetRenderedWindowWidth() const { return FWindowWidth; }
    int32_t GetRenderedWindowCentre() const { return FWindowCentre; }

protected:
    bool FConvertFrame(bool keepSigned) override;
    // Draws a walk over the frame memory (1 or 2 bytes a sample, read signed
    // or unsigned) through the window table, rebuilt over the samples' range.
    void FDrawWalk(const TyxWindowLevel& windowLevel, const TyxBilinearWalk& walk, bool isSigned,
                   const TyxScreenRows& out) const;

    int32_t FWindowWidth = 1;
    int32_t FWindowCentre = 0;

private:
    void FApplyLUT(bool readSigned);
    uint32_t FInversionMask() const;
};

}  // namespace viewer
