#pragma once
// Measurement tests: a show port around the real pixel buffer, view geometry
// and measurement list of one image, and a canvas that records what the
// measurements draw on it.
#include <memory>
#include <string>
#include <vector>

#include "tests/viewer/PixelsBufferFixture.h"
#include "viewer/packages/uAvailableDicomObject.h"
#include "viewer/measurements/uMeasurement.h"
#include "viewer/measurements/uOKMERA.h"
#include "viewer/measurements/uOverlayCanvas.h"

namespace measuretest {

// What one overlay figure or label of the canvas holds.
struct ShapeState {
    bool ellipse = false;
    int32_t color = -1, lineWidth = -1, handleSize = -1, radius = 0;
    bool showHandles = false, monochrome = false, angles = false, shown = false;
    std::vector<TPoint> points;
    int shows = 0, restores = 0;
};
struct LabelState {
    TRect box;
    std::string text;
    bool shown = false;
    int shows = 0;
};

class RecordingCanvas : public TyxOverlayCanvas {
public:
    std::unique_ptr<TyxOverlayShape> MakeShape(bool ellipse) override {
        shapes.push_back(std::make_shared<ShapeState>());
        shapes.back()->ellipse = ellipse;
        return std::make_unique<Shape>(shapes.back());
    }
    std::unique_ptr<TyxOverlayLabel> MakeLabel() override {
        labels.push_back(std::make_shared<LabelState>());
        return std::make_unique<Label>(labels.back());
    }
    int32_t GetTextHeight() override { return textHeight; }

    // The shown label texts, in the order made.
    std::vector<std::string> ShownTexts() const {
        std::vector<std::string> texts;
        for (const auto& label : labels)
            if (label->shown) texts.push_back(label->text);
        return texts;
    }

    int32_t textHeight = 13;
    std::vector<std::shared_ptr<ShapeState>> shapes;
    std::vector<std::shared_ptr<LabelState>> labels;

private:
    class Shape : public TyxOverlayShape {
    public:
        explicit Shape(std::shared_ptr<ShapeState> state) : s(std::move(state)) {}
        void SetColor(int32_t color) override { s->color = color; }
        void SetLineWidth(int32_t width) override { s->lineWidth = width; }
        void SetHandleSize(int32_t size) override { s->handleSize = size; }
        void SetShowHandles(bool show) override { s->showHandles = show; }
        void SetMonochrome(bool monochrome) override { s->monochrome = monochrome; }
        void SetShowAngles(bool show, int32_t radius) override {
            s->angles = show;
            s->radius = radius;
        }
        void SetPoints(const TPoint* points, int32_t count) override { s->points.assign(points, points + count); }
        void Show() override {
            s->shown = true;
            ++s->shows;
        }
        void RestoreBackground() override {
            s->shown = false;
            ++s->restores;
        }
        std::shared_ptr<ShapeState> s;
    };
    class Label : public TyxOverlayLabel {
    public:
        explicit Label(std::shared_ptr<LabelState> state) : s(std::move(state)) {}
        void Show(const TRect& box, const std::string& text) override {
            s->box = box;
            s->text = text;
            s->shown = true;
            ++s->shows;
        }
        void Hide() override { s->shown = false; }
        std::shared_ptr<LabelState> s;
    };
};

// One image: a real grey (or colour) buffer and view geometry, and its
// measurement list over them.
class MeasurePort : public TukShowPortBasis {
public:
    MeasurePort(int32_t columns, int32_t rows, int32_t bytesPerSample = 2, int32_t photometric = kMonochrome2)
        : image(columns, rows, bytesPerSample, 1, photometric) {}

    // Builds the buffer and the list once the record is complete.
    void Build() {
        image.Build();
        list = std::make_unique<TyxMeasurement>(&image.record, this);
        list->SetCanvas(&canvas);
    }
    // Shows the whole image at this zoom in a canvas a little larger and
    // delivers the frame when asked.
    void Load(const std::vector<uint8_t>& frame, float zoom = 1.0f) {
        TyxDicomProcessingBasis& g = *image.geometry;
        g.SetZoom(zoom);
        const int32_t w = int32_t(g.GetOrientedWidth() * zoom) + 8;
        const int32_t h = int32_t(g.GetOrientedHeight() * zoom * g.GetAspectFactor()) + 8;
        if (!image.Show(w, h) && !image.requests.empty()) image.Deliver(frame);
    }

    TyxDicomProcessingBasis* GetDicomProcessing() override { return image.geometry.get(); }
    TyxMultiFrame* GetMultiFrame() override { return image.frames.get(); }
    TyxWindowLevel* GetWindowLevel() override { return &image.windowLevel; }
    TyxMeasurementBasis* GetMeasurement() override { return list.get(); }
    TyxPixelsBuffer* GetPixelsBuffer() override { return image.buffer.get(); }
    void SetZoomMode(int32_t mode) override { image.geometry->SetZoomMode(mode); }

    FakeShowPort image;
    RecordingCanvas canvas;
    std::unique_ptr<TyxMeasurement> list;
};

// A lung CAD finding at column x, row y.
inline TojOKMERAInfo Finding(int32_t x, int32_t y, int32_t size) {
    TojOKMERAInfo result;
    result.X = x;
    result.Y = y;
    result.Size = size;
    return result;
}

// An image of samples 0 shown at zoom 1.
struct Blank : MeasurePort {
    Blank(int32_t columns, int32_t rows) : MeasurePort(columns, rows) {
        Build();
        Load(Words(std::vector<int32_t>(size_t(columns) * size_t(rows), 0)));
    }
};

}  // namespace measuretest
