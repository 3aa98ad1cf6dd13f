#pragma once
// Overlay shapes: polylines and ellipses drawn straight onto an image on top
// of what was rendered there, with optional square handles at their points,
// and erased by putting back the pixels that were under them. Points are
// pixel coordinates of the image. A monochrome shape is drawn black with a
// white copy two pixels off, so that it shows on any grey.
#include <QImage>
#include <QPoint>
#include <cstdint>

#include "widgets/TukSaveBitmap.h"

namespace widgets {

class WinPainter;

class TyxShape {
public:
    static constexpr int kMostPoints = 10;

    TyxShape();
    virtual ~TyxShape() = default;
    TyxShape(const TyxShape&) = delete;
    TyxShape& operator=(const TyxShape&) = delete;

    // A count outside 0..10 is refused (there is room for ten points).
    virtual void SetCountPoints(int count);
    // An index outside 0 .. count - 1 is ignored.
    virtual void SetPoint(int x, int y, int index);
    virtual void MovePoint(int dx, int dy, int index);
    // Moves the points index and index + 1.
    virtual void MoveSegment(int dx, int dy, int index);
    // The offsets of the monochrome second pass, and back.
    virtual void ShiftPoints();
    virtual void RestorePoints();

    void SetLineWidth(int width);
    int GetLineWidth() const { return FLineWidth; }
    void SetMonochrome(uint8_t monochrome) { FMonochrome = monochrome; }
    uint8_t GetMonochrome() const { return FMonochrome; }
    // A Windows colour value (0x00BBGGRR).
    void SetColor(int color) { FColor = color; }
    int GetColor() const { return FColor; }
    int GetCountPoints() const { return FCountPoints; }
    // The image drawn on; not owned.
    void SetImage(QImage* image);
    int GetHandleSize() const { return FHandleSize; }
    void SetHandleSize(int size);
    uint8_t GetShowHandles() const { return FShowHandles; }
    void SetShowHandles(uint8_t show) { FShowHandles = show; }

    // Over the points in use; 65535 and -65535 when there are none.
    int GetMinX() const;
    int GetMaxX() const;
    int GetMinY() const;
    int GetMaxY() const;
    // (-1, -1) for an index outside the array.
    QPoint GetPoint(int index) const;
    // The first point whose handle holds (x, y), else -1.
    int FindPoint(int x, int y) const;

    // Saves what lies under the shape, then draws it. The saved box holds
    // everything the drawing reaches (handles, arcs, a wide pen, the
    // monochrome copy), so that a restore leaves nothing behind.
    void Show();
    void SaveBackground();
    void Draw();
    void RestoreBackground() { FSaver.RestoreBackground(); }
    void ClearBackground() { FSaver.Clear(); }

    const TukSaveBitmap& GetSaver() const { return FSaver; }

protected:
    virtual void FDrawFigure(widgets::WinPainter& canvas) = 0;
    virtual void FDrawExtras(widgets::WinPainter& canvas) = 0;
    // How far the figure reaches beyond its points, pen aside.
    virtual int FFigureReach() const { return 0; }
    void FDrawHandles(widgets::WinPainter& canvas, int handleSize, int raise);

    int FLineWidth = 1;
    uint8_t FMonochrome = 0;
    int FColor = 255;
    int FCountPoints = 0;
    int FHandleSize = 0;
    uint8_t FShowHandles = 0;
    TukSaveBitmap FSaver;
    QImage* FImage = nullptr;
    QPoint FPoints[kMostPoints];
    int FShiftValues[kMostPoints];
};

class TyxShapeLine : public TyxShape {
public:
    void SetShowAngles(uint8_t show) { FShowAngles = show; }
    uint8_t GetShowAngles() const { return FShowAngles; }
    // Also gives the saver room for the arcs (a margin of at least 2 x r).
    void SetArcRadius(int radius);
    int GetArcRadius() const { return FArcRadius; }

protected:
    void FDrawFigure(widgets::WinPainter& canvas) override;  // the polyline
    void FDrawExtras(widgets::WinPainter& canvas) override;  // the arcs at the inner points
    int FFigureReach() const override;

private:
    uint8_t FShowAngles = 0;
    int FArcRadius = 0;
};

class TyxShapeEllipse : public TyxShape {
protected:
    void FDrawFigure(widgets::WinPainter& canvas) override;  // the ellipse in the points' box
    void FDrawExtras(widgets::WinPainter&) override {}
};

}  // namespace widgets
