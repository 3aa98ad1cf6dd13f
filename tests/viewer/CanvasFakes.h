/*
 * Stands in for the screen when a show port renders, so a test can check both the pixels and the
 * order of the drawing steps. The port sets the image size, which is cut to the room, and
 * DrawScreenBuffer then sizes and fills the pixel store from it; At reads that store. A size must
 * be set before drawing, and a draw must come before At. The cell and the overlays append to a log
 * owned by the test, which has to outlive them.
 */
#pragma once
// A canvas cell for show-port tests: a room of a given size, an image that
// keeps the last copied render top row first, and a log of the calls; and
// overlays that log what they are asked to draw, into the same log.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "viewer/slots/uCanvasManager.h"
#include "viewer/slots/uShowPort.h"

namespace canvastest {

using namespace viewer;

class FakeCanvasCell : public MPRPlaneCell {
public:
    FakeCanvasCell(int32_t width, int32_t height, std::vector<std::string>* log) : Width(width), Height(height), Log(log) {}

    void SetCaption(const std::string& caption) override { Caption = caption; }
    void SetIndicatorPosition(int32_t position) override { IndicatorPosition = position; }
    void SetIndicatorMax(int32_t maximum) override { IndicatorMax = maximum; }
    void SetVerticalLine(int32_t) override {}
    void SetHorizontalLine(int32_t) override {}
    int32_t GetAvailableWidth() override { return Width; }
    int32_t GetAvailableHeight() override { return Height; }
    // The image is cut to the room while the log keeps the size asked for: in a room 100 wide, a
    // request for 150 logs 150 and stores 100.
    void SetImageWidth(int32_t w) override {
        ImageWidth = std::min(w, Width);
        Log->push_back("SetImageWidth " + std::to_string(w));
    }
    void SetImageHeight(int32_t h) override {
        ImageHeight = std::min(h, Height);
        Log->push_back("SetImageHeight " + std::to_string(h));
    }
    int32_t GetImageWidth() override { return ImageWidth; }
    int32_t GetImageHeight() override { return ImageHeight; }
    void DrawScreenBuffer(const uint8_t* bits, int32_t w, int32_t h, int32_t bytes) override {
        Log->push_back("DrawScreenBuffer " + std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(bytes));
        // Starting from zeros leaves 0 in the part of the image that a smaller render does not
        // cover.
        Pixels.assign(size_t(ImageWidth) * size_t(ImageHeight) * size_t(bytes), 0);
        // The source rows run bottom up without padding, so display row y comes from source row h
        // - 1 - y. With h = 3, row 0 is read from source row 2.
        for (int32_t y = 0; y < ImageHeight && y < h; ++y)
            for (int32_t x = 0; x < ImageWidth && x < w; ++x)
                for (int32_t b = 0; b < bytes; ++b)
                    Pixels[(size_t(y) * size_t(ImageWidth) + size_t(x)) * size_t(bytes) + size_t(b)] =
                        bits[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * size_t(bytes) + size_t(b)];
        BytesPerPixel = bytes;
    }
    void Repaint() override { Log->push_back("Repaint"); }
    void ClearShapeBackgrounds() override { Log->push_back("ClearShapeBackgrounds"); }
    // Only the pixels go; the image size stays, and At needs a new draw first.
    void Clear() override {
        Log->push_back("Clear");
        Pixels.clear();
    }
    // The first byte of display pixel (x, y).
    uint8_t At(int32_t x, int32_t y) const {
        // Uses the current image width as row length, so the size must be unchanged since the draw
        // and x and y must lie inside the image.
        return Pixels[(size_t(y) * size_t(ImageWidth) + size_t(x)) * size_t(BytesPerPixel)];
    }

    int32_t Width, Height;
    std::vector<std::string>* Log;
    int32_t ImageWidth = 0, ImageHeight = 0, BytesPerPixel = 0;
    std::vector<uint8_t> Pixels;
    std::string Caption;
    // -1 shows that the port has not set the indicator yet, as 0 could be a real position.
    int32_t IndicatorPosition = -1, IndicatorMax = -1;
};

// The program's measurement lists and marks; the drawing steps only logged.
class RecordingOverlays : public TukImageOverlays {
public:
    explicit RecordingOverlays(std::vector<std::string>* log) : Log(log) {}
    // Only attaching or detaching is logged, not which canvas it was.
    void SetCanvas(TukShowPortCommon*, CanvasCell* canvas) override {
        Log->push_back(canvas != nullptr ? "overlays canvas" : "overlays no canvas");
    }
    void DrawLabels(TukShowPortCommon*) override { Log->push_back("labels"); }
    void RedrawMeasurements(TukShowPortCommon*) override { Log->push_back("measurements"); }
    void RedrawMarks(TukShowPortCommon*) override { Log->push_back("marks"); }
    // Counted rather than logged, so that deleting a port does not change a compared sequence.
    void PortDeleted(TukShowPortCommon*) override { ++Deleted; }

    std::vector<std::string>* Log;
    int32_t Deleted = 0;
};

}  // namespace canvastest
