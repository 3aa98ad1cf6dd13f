#pragma once
// A show port for pixel-buffer tests: it owns the record, view geometry,
// frame selection, window/level and screen buffer of one image, keeps the
// frame requests of its buffer and hands frames over when told.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "viewer/pixels/uDicomProcessing.h"
#include "viewer/pixels/uMonochromBuffer.h"
#include "viewer/pixels/uMultiFrame.h"
#include "viewer/pixels/uScreenBuffer.h"
#include "viewer/pixels/uThreeChanelGroup.h"
#include "viewer/pixels/uWindowLevel.h"

using namespace viewer;

// One byte per pixel of the last render in a screen buffer, rows bottom first.
inline std::vector<uint8_t> RenderedLevels(const TyxScreenBuffer& screen) {
    std::vector<uint8_t> levels;
    const int32_t step = screen.GetRenderedBytesPerPixel();
    const size_t count = size_t(screen.GetRenderedWidth()) * size_t(screen.GetRenderedHeight());
    for (size_t i = 0; i < count; ++i) levels.push_back(screen.GetBytes()[i * size_t(step)]);
    return levels;
}

class FakeShowPort : public TyxPixelsBufferOwner {
public:
    struct Request {
        std::string path;
        int32_t offset, length;
        uint64_t ticket;
    };

    // A grey image of `frames` native frames (offsets frame x size, lengths
    // size); a colour one (three 8-bit samples) for RGB and YBR_FULL.
    FakeShowPort(int32_t columns, int32_t rows, int32_t bytesPerSample, int32_t frames = 1,
                 int32_t photometric = kMonochrome2) {
        const bool colour = photometric == kPhotometricRGB || photometric == kYBRFull;
        record.Columns = columns;
        record.Rows = rows;
        record.BytesPerSample = bytesPerSample;
        record.BitsStored = bytesPerSample * 8;
        record.SamplesPerPixel = colour ? 3 : 1;
        record.PlanarConfiguration = 0;
        record.Photometric = photometric;
        record.FileName = "image.dcm";
        SetFrames(frames, int32_t(std::min<int64_t>(int64_t(columns) * rows * bytesPerSample * record.SamplesPerPixel,
                                                    INT32_MAX)));
    }

    void SetFrames(int32_t count, int32_t length) {
        record.FrameCount = count;
        record.FrameOffsets.clear();
        record.FrameLengths.clear();
        for (int32_t f = 0; f < count; ++f) {
            record.FrameOffsets.push_back(1000 + f * length);
            record.FrameLengths.push_back(length);
        }
    }

    // Makes the objects of the show port once the record is complete: the
    // buffer by photometric kind.
    void Build(const TyxLUTProcessing* lookupTable = nullptr) {
        geometry = std::make_unique<TyxDicomProcessingUsual>(record.Columns, record.Rows, false);
        geometry->SetZoomMode(0);
        frames = std::make_unique<TyxMultiFrame>(&record);
        windowLevel.Initialise(&record, geometry.get(), lookupTable);
        if (record.Photometric == kPhotometricRGB)
            buffer = std::make_unique<TyxRGBBuffer>(&record, this, &screen, nullptr);
        else if (record.Photometric == kYBRFull)
            buffer = std::make_unique<TyxYBRFullBuffer>(&record, this, &screen, nullptr);
        else
            buffer = std::make_unique<TyxMonochromBuffer>(&record, this, &screen, lookupTable);
        buffer->SetPixelRepresentation(record.PixelRepresentation);
        buffer->OnRequestFrame.Set<&FakeShowPort::FOnRequest>(this);
        buffer->AllocateMainBuffer();
    }

    TyxDicomProcessingBasis* GetDicomProcessing() override { return geometry.get(); }
    TyxMultiFrame* GetMultiFrame() override { return frames.get(); }
    TyxWindowLevel* GetWindowLevel() override { return &windowLevel; }

    // The visible rectangle of a canvas, as the show port's repaint gives it.
    bool Show(int32_t canvasWidth, int32_t canvasHeight) {
        const TRect rect = geometry->ComputeVisibleRect(canvasWidth, canvasHeight);
        return buffer->SetVisibleRect(rect.left, rect.top, rect.right, rect.bottom);
    }
    // Hands bytes over for the last request.
    bool Deliver(const std::vector<uint8_t>& bytes) {
        return !requests.empty() && buffer->DeliverFrame(requests.back().ticket, bytes.data(), bytes.size());
    }
    // Shows the whole image at zoom 1 and delivers the frame when asked.
    bool ShowWith(const std::vector<uint8_t>& bytes) {
        if (Show(record.Columns * 4, record.Rows * 4)) return true;
        return Deliver(bytes);
    }

    // One screen byte per pixel, rows bottom first, as rendered.
    std::vector<uint8_t> Levels() const { return RenderedLevels(screen); }

    TojDICOMFileInfoWithPixelRepresentation record;
    std::unique_ptr<TyxDicomProcessingBasis> geometry;
    std::unique_ptr<TyxMultiFrame> frames;
    TyxWindowLevel windowLevel;
    TyxScreenBuffer screen;
    std::unique_ptr<TyxPixelsBuffer> buffer;
    std::vector<Request> requests;

private:
    void FOnRequest(const std::string& path, int32_t offset, int32_t length, uint64_t ticket,
                    TeqSeriesContainerNode*) {
        requests.push_back({path, offset, length, ticket});
    }
};

// Little-endian words.
inline std::vector<uint8_t> Words(const std::vector<int32_t>& values) {
    std::vector<uint8_t> bytes;
    for (const int32_t v : values) {
        bytes.push_back(uint8_t(v & 0xFF));
        bytes.push_back(uint8_t((v >> 8) & 0xFF));
    }
    return bytes;
}
