// Frame bytes reach the pixel buffers from files we did not write: a frame
// of any length, compressed or not, goes through the whole display pipeline
// (decode, table, inversion, rows, turns, flips, plain and zoomed renders)
// and the readout in every orientation, then through the magnifier. The
// canvas is small so that each run stays fast.
//
// Input: a 12-byte description, then the frame bytes:
//   0 columns (1..64), 1 rows (1..64), 2 photometric kind (1..4),
//   3 bytes per sample (1 or 2), 4 bits stored (signed), 5 compression kind
//   (0..3), 6 pixel representation, 7 planar configuration, 8 zoom (tenths,
//   0 taken as 1.0), 9 window width (x 16), 10 window centre (x 16, signed),
//   11 rescale slope (tenths, signed).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/MessageHook.h"
#include "viewer/pixels/uDicomProcessing.h"
#include "viewer/pixels/uMagnifier.h"
#include "viewer/pixels/uMonochromBuffer.h"
#include "viewer/pixels/uMultiFrame.h"
#include "viewer/pixels/uScreenBuffer.h"
#include "viewer/pixels/uThreeChanelGroup.h"
#include "viewer/pixels/uWindowLevel.h"

namespace {

using namespace viewer;

constexpr size_t kDescriptionSize = 12;

class Port : public TyxPixelsBufferOwner, public TyxMagnifierCanvas {
public:
    TyxDicomProcessingBasis* GetDicomProcessing() override { return geometry.get(); }
    TyxMultiFrame* GetMultiFrame() override { return frames.get(); }
    TyxWindowLevel* GetWindowLevel() override { return &windowLevel; }
    int32_t GetLeft() const override { return 0; }
    int32_t GetTop() const override { return 0; }
    int32_t GetWidth() const override { return 36; }
    int32_t GetHeight() const override { return 28; }
    void OnRequest(const std::string&, int32_t, int32_t, uint64_t t, TeqSeriesContainerNode*) { ticket = t; }

    TojDICOMFileInfoWithPixelRepresentation record;
    std::unique_ptr<TyxDicomProcessingUsual> geometry;
    std::unique_ptr<TyxMultiFrame> frames;
    TyxWindowLevel windowLevel;
    TyxScreenBuffer screen;
    std::unique_ptr<TyxPixelsBuffer> buffer;
    uint64_t ticket = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        platform::SetMessageHook([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    if (size < kDescriptionSize) return 0;
    const uint8_t* frame = data + kDescriptionSize;
    const size_t frameSize = size - kDescriptionSize;
    Port port;
    TeqDICOMFileInfo& r = port.record;
    r.Columns = data[0] % 64 + 1;
    r.Rows = data[1] % 64 + 1;
    r.Photometric = data[2] % 4 + 1;
    const bool colour = r.Photometric >= kPhotometricRGB;
    r.BytesPerSample = colour ? 1 : data[3] % 2 + 1;
    r.SamplesPerPixel = colour ? 3 : 1;
    r.BitsStored = int8_t(data[4]);
    r.Compression = data[5] % 4;
    port.record.PixelRepresentation = data[6] & 1;
    r.PlanarConfiguration = data[7] % 3;
    r.RescaleSlope = float(int8_t(data[11])) / 10.0f;
    r.WindowCount = 1;
    r.WindowWidths[0] = double(data[9]) * 16 - 8;
    r.WindowCenters[0] = double(int8_t(data[10])) * 16;
    r.FrameCount = 1;
    r.FrameOffsets = {0};
    r.FrameLengths = {int32_t(frameSize)};
    port.geometry = std::make_unique<TyxDicomProcessingUsual>(r.Columns, r.Rows, false);
    port.geometry->SetZoomMode(0);
    port.geometry->SetZoom(data[8] == 0 ? 1.0f : float(data[8]) / 10.0f);
    port.frames = std::make_unique<TyxMultiFrame>(&r);
    port.windowLevel.Initialise(&r, port.geometry.get(), nullptr);
    if (r.Photometric == kPhotometricRGB)
        port.buffer = std::make_unique<TyxRGBBuffer>(&r, &port, &port.screen, nullptr);
    else if (r.Photometric == kYBRFull)
        port.buffer = std::make_unique<TyxYBRFullBuffer>(&r, &port, &port.screen, nullptr);
    else
        port.buffer = std::make_unique<TyxMonochromBuffer>(&r, &port, &port.screen, nullptr);
    port.buffer->SetPixelRepresentation(port.record.PixelRepresentation);
    port.buffer->OnRequestFrame.Set<&Port::OnRequest>(&port);
    port.buffer->AllocateMainBuffer();
    TyxMagnifier magnifier(nullptr);
    // Every orientation: each turn reads the frame again.
    for (int step = 0; step < 8; ++step) {
        if (step == 4) port.geometry->FlipHorizontal();
        if (step > 0) port.geometry->RotateRight();
        const TRect rect = port.geometry->ComputeVisibleRect(36, 28);
        if (!port.buffer->SetVisibleRect(rect.left, rect.top, rect.right, rect.bottom))
            port.buffer->DeliverFrame(port.ticket, frame, frameSize);
        for (const auto& [x, y] : {std::pair{0, 0}, {r.Columns - 1, r.Rows - 1}, {r.Columns, 0}, {-1, 3}})
            (void)port.buffer->GetPixelValue(x, y);
    }
    magnifier.Start(port.buffer.get(), &port, data[9] % 40, data[10] % 32);
    return 0;
}
