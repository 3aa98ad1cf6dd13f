#pragma once
// One measurement placed on an image: a distance line, an angle, a pixel-value
// probe or an ellipse region with mean, standard deviation and area. Its
// points are image points (column, row of the frame); it draws through an
// overlay figure of its canvas in display points and shows its value in a
// label below one of its points. Without a canvas it keeps and converts its
// points and draws nothing.
//
// Texts are the system's 8-bit texts: numbers with two decimals or as
// integers, written the same in every locale; the degree sign is byte 176.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "viewer/pixels/TRect.h"
#include "viewer/packages/uRecordNames.h"
#include "viewer/measurements/uShapeCoordinatesProcessing.h"

namespace viewer {

class TukShowPortBasis;
class TyxOverlayCanvas;
class TyxOverlayLabel;
class TyxOverlayShape;

// "%.2f" and "%d" in the C locale.
std::string FormatFixed2(double value);
std::string FormatInteger(int64_t value);

// A one-line label: the value text, a blank and the unit text in a white box
// with black text, 6 pixels wide a character and one text line high, centred
// 19 pixels below its anchor.
class TukShapeLabel {
public:
    static constexpr int32_t kCharWidth = 6;
    static constexpr int32_t kDrop = 19;

    TukShapeLabel() = default;
    virtual ~TukShapeLabel();
    TukShapeLabel(const TukShapeLabel&) = delete;
    TukShapeLabel& operator=(const TukShapeLabel&) = delete;

    // The canvas the label is shown on; null takes it off.
    virtual void SetCanvas(TyxOverlayCanvas* canvas);
    virtual void SetUnit(const std::string& unit) { FUnit = unit; }
    virtual void Show();
    virtual void Hide();
    // Full text := value + " " + unit; the box below (x, y).
    void SetPosition(int32_t x, int32_t y, const std::string& value);

    const std::string& GetUnit() const { return FUnit; }
    const std::string& GetText() const { return FText; }
    // (-1, -1, -1, -1) until placed.
    const TRect& GetBox() const { return FBox; }

protected:
    int32_t FTextHeight() const;

    TyxOverlayCanvas* FCanvas = nullptr;
    std::string FUnit;
    std::string FText;
    TRect FBox{-1, -1, -1, -1};
    std::unique_ptr<TyxOverlayLabel> FOverlay;
};

// The ellipse's three lines: standard deviation above, mean, area below.
class TukShapeLabelEllipse : public TukShapeLabel {
public:
    void SetCanvas(TyxOverlayCanvas* canvas) override;
    void SetUnit(const std::string&) override {}
    void Show() override;
    // Third, second, first.
    void Hide() override;
    // The mean line at (x, y), the deviation line one text line and a pixel
    // above, the area line one text line and a pixel below.
    void SetPosition(int32_t x, int32_t y, const std::string& deviation, const std::string& mean,
                     const std::string& area);
    // 0 deviation, 1 mean, 2 area.
    const TukShapeLabel& GetLine(int32_t index) const { return FLines[index < 0 ? 0 : index > 2 ? 2 : index]; }

private:
    TukShapeLabel FLines[3];
};

class TyxShapeMeasurement {
public:
    enum : int32_t { kLine = 1, kAngle = 2, kPixelsValue = 3, kEllipse = 4 };
    static constexpr int32_t kColor = 2960895;  // red 255, green 45, blue 45
    static constexpr int32_t kHandleSize = 8;
    static constexpr int32_t kArcRadius = 20;
    static constexpr int32_t kMostPoints = 4;

    // (x, y): the display point of the click. record and port are not owned.
    TyxShapeMeasurement(const TeqDICOMFileInfo* record, TukShowPortBasis* port, int32_t x, int32_t y, int32_t kind);
    virtual ~TyxShapeMeasurement();
    TyxShapeMeasurement(const TyxShapeMeasurement&) = delete;
    TyxShapeMeasurement& operator=(const TyxShapeMeasurement&) = delete;

    // The value text of the label; empty for the base and the ellipse.
    virtual std::string GetText() { return std::string(); }
    virtual void BeginMove() {}
    virtual void AfterPointMoved() {}
    // Places the label at the display point (x, y).
    virtual void PlaceLabel(int32_t x, int32_t y);
    // Places the label below its anchor point and shows it.
    virtual void ShowLabel();

    void SetRowSpacing(float spacing) { FRowSpacing = spacing; }
    void SetColumnSpacing(float spacing) { FColumnSpacing = spacing; }
    // Lines label their length with it, angles with the degree sign, the
    // ellipse its area; probes show no unit.
    void SetUnitText(const std::string& unit);
    void SetCanvas(TyxOverlayCanvas* canvas);
    void SetMonochrome(bool monochrome);
    void SetShowHandles(bool show);

    int32_t GetKind() const { return FKind; }
    int32_t GetPointCount() const { return FPointCount; }
    TPoint GetPoint(int32_t index) const;
    void SetPoint(int32_t index, TPoint point);
    // The display point of the last Show; (-1, -1) before it.
    TPoint GetDisplayPoint(int32_t index) const;
    int32_t GetSelectedPoint() const { return FSelected; }
    bool IsLabelShown() const { return FLabelShown != 0; }
    bool GetShowHandles() const { return FShowHandles; }
    const TukShapeLabel* GetLabel() const { return FLabel.get(); }
    float GetRowSpacing() const { return FRowSpacing; }
    float GetColumnSpacing() const { return FColumnSpacing; }
    const std::string& GetUnitText() const { return FUnitText; }
    // Over the points; 65535 and -65535 without points.
    int32_t GetMinX() const { return FExtreme(&TPoint::x, false); }
    int32_t GetMaxX() const { return FExtreme(&TPoint::x, true); }
    int32_t GetMinY() const { return FExtreme(&TPoint::y, false); }
    int32_t GetMaxY() const { return FExtreme(&TPoint::y, true); }

    // Selects the first point whose handle (8 pixels) holds the display
    // point, borders included; -1 when none. True when one was found.
    bool HitTest(int32_t x, int32_t y);
    // Drags the selected point by a display move, kept 3 pixels inside the
    // image's right and bottom edges and at 0 on the left and top.
    void MovePoint(int32_t dx, int32_t dy);
    // Draws the figure at the image points as the view shows them, each kept
    // inside the image's active area.
    void Show();
    // Takes the label and the figure off the canvas.
    void Hide();

    // The display point where an image point is drawn: kept inside the
    // active area, then converted.
    TPoint ToDisplay(TPoint image) const;

protected:
    friend class TyxMeasurement;
    // BeginMove.
    void FBeginMove() { BeginMove(); }
    TukShapeCoordinatesProcessing FConversion() const;
    float FAspectFactor() const;
    // The active-area rule of the record.
    TPoint FConstrain(TPoint image) const;
    // The modality value at an image point; none outside the image or
    // before the frame.
    bool FPixelValue(int32_t column, int32_t row, int32_t& value) const;
    void FApplyShapeSettings();
    int32_t FExtreme(int32_t TPoint::*axis, bool largest) const;

    const TeqDICOMFileInfo* FRecord;
    TukShowPortBasis* FPort;
    TyxOverlayCanvas* FCanvas = nullptr;
    int32_t FKind;
    int32_t FLastPoint = -2;
    uint8_t FLabelShown = 0;
    int32_t FSelected = 0;
    float FRowSpacing = 1.0f;
    float FColumnSpacing = 1.0f;
    int32_t FPointCount;
    TPoint FPoints[kMostPoints];
    TPoint FDisplay[kMostPoints];
    std::string FUnitText;
    std::unique_ptr<TukShapeLabel> FLabel;
    std::unique_ptr<TyxOverlayShape> FShape;
    // The figure's settings, given to each shape the canvas makes.
    int32_t FColor = kColor;
    int32_t FLineWidth = 1;
    bool FShowHandles = false;
    bool FMonochrome = false;
};

class TyxLineMeasurement : public TyxShapeMeasurement {
public:
    TyxLineMeasurement(const TeqDICOMFileInfo* record, TukShowPortBasis* port, int32_t x, int32_t y)
        : TyxShapeMeasurement(record, port, x, y, kLine) {}
    // The length with the spacings.
    std::string GetText() override;
    // The length in image pixels without spacings, truncated.
    int32_t GetPixelLength() const;
};

class TyxAngleMeasurement : public TyxShapeMeasurement {
public:
    TyxAngleMeasurement(const TeqDICOMFileInfo* record, TukShowPortBasis* port, int32_t x, int32_t y)
        : TyxShapeMeasurement(record, port, x, y, kAngle) {}
    // Degrees at point 1; "0" when a leg is shorter than one pixel.
    std::string GetText() override;
};

class TyxPixelsValueMeasurement : public TyxShapeMeasurement {
public:
    TyxPixelsValueMeasurement(const TeqDICOMFileInfo* record, TukShowPortBasis* port, int32_t x, int32_t y)
        : TyxShapeMeasurement(record, port, x, y, kPixelsValue) {}
    // The modality value at the point; empty where there is none.
    std::string GetText() override;
};

// Points: 0 left, 1 top, 2 right, 3 bottom. A drag keeps the ellipse
// symmetric about the point opposite the one dragged.
class TyxEllipseMeasurement : public TyxShapeMeasurement {
public:
    TyxEllipseMeasurement(const TeqDICOMFileInfo* record, TukShowPortBasis* port, int32_t x, int32_t y);

    void BeginMove() override;
    void AfterPointMoved() override;
    // Computes the statistics, then the three lines.
    void PlaceLabel(int32_t x, int32_t y) override;

    // Mean and standard deviation (n - 1) of the pixels strictly inside the
    // ellipse whose foci lie on the longer axis of the points' box; pixels
    // without a value are left out; 0 and 0 without pixels. Kept while the
    // box and the pixel buffer's values stay the same.
    void ComputeStatistics();
    float GetMean() const { return FMean; }
    float GetDeviation() const { return FDeviation; }
    int64_t GetPixelCount() const { return FCount; }
    // pi x half width x half height (each halved toward zero) x spacings.
    double GetArea() const;

private:
    int32_t FHorizontalAnchor = 0;
    int32_t FVerticalAnchor = 1;
    float FMean = 0.0f;
    float FDeviation = 0.0f;
    int64_t FCount = 0;
    // What the statistics were computed over.
    struct StatisticsKey {
        const TyxPixelsBuffer* buffer = nullptr;
        uint64_t values = 0;
        int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
        friend bool operator==(const StatisticsKey&, const StatisticsKey&) = default;
    };
    std::optional<StatisticsKey> FStatisticsOf;
};

}  // namespace viewer
