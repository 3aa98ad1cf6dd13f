#pragma once
// Drawing on an image with the pixel rules of the Windows drawing calls that
// the overlays were designed with, without antialiasing:
//   - a line (MoveTo, LineTo) leaves out its last pixel, so a polyline draws
//     every joint once;
//   - Arc runs counter-clockwise (as seen on the screen) from the ray through
//     its start point to the ray through its end point, on the ellipse that
//     fits the box; the same start and end ray give the whole ellipse;
//   - Ellipse and Arc stop short of the box's right and bottom edges;
//   - a pen wider than one pixel paints a round dot of that width at every
//     pixel of the thin figure;
//   - every figure touches each pixel once, so a XOR pen can erase what it
//     drew by drawing it again;
//   - a dotted pen (PS_DOT) draws a line's pixels three on, three off,
//     counted from its first pixel.
// Pixels outside the image are left out. On an 8-bit image (Format_Indexed8
// with the grey palette) a colour is drawn as its grey index.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

namespace widgets {

enum class PenMode { Copy, Not, Xor };
enum class BrushStyle { Clear, Solid };
enum class PenStyle { Solid, Dot };

class WinPainter {
public:
    // The image must outlive the painter.
    explicit WinPainter(QImage* image);

    QImage* Image() const { return image_; }

    // Colours are Windows colour values (0x00BBGGRR), see Colors.h.
    int PenColor() const { return penColor_; }
    void SetPenColor(int color) { penColor_ = color; }
    int PenWidth() const { return penWidth_; }
    void SetPenWidth(int width) { penWidth_ = width < 1 ? 1 : width; }
    PenMode GetPenMode() const { return penMode_; }
    void SetPenMode(PenMode mode) { penMode_ = mode; }
    // Lines only; figures are drawn solid.
    PenStyle GetPenStyle() const { return penStyle_; }
    void SetPenStyle(PenStyle style) { penStyle_ = style; }
    BrushStyle GetBrushStyle() const { return brushStyle_; }
    void SetBrushStyle(BrushStyle style) { brushStyle_ = style; }

    // Text: font, text colour and background colour (drawn behind the text
    // while the brush is solid, as TextOut with an opaque background).
    void SetFont(const QFont& font) { font_ = font; }
    const QFont& Font() const { return font_; }
    void SetTextColor(int color) { textColor_ = color; }
    void SetBkColor(int color) { bkColor_ = color; }

    void MoveTo(int x, int y) { pos_ = QPoint(x, y); }
    QPoint PenPos() const { return pos_; }
    void LineTo(int x, int y);
    void Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
    // The outline only (the brush is not used for figures).
    void Ellipse(int left, int top, int right, int bottom);
    // The text's top left corner at (x, y).
    void TextOut(int x, int y, const QString& text);
    // The height of a line of text in the current font (tmHeight).
    int TextHeight() const;
    // The width TextOut covers with the text.
    int TextWidth(const QString& text) const;

    // Copies source's rectangle `from` into this image's rectangle `to` (same
    // size; parts outside either image are left out). A source of another
    // format is converted to this image's format first.
    void CopyRect(const QRect& to, const QImage& source, const QRect& from);

private:
    // Pixels of the thin figure, each once, in no particular order.
    using Pixels = std::vector<QPoint>;
    static void AddLine(Pixels& pixels, QPoint from, QPoint to, bool lastPixel);
    void AddEllipsePoints(Pixels& pixels, int left, int top, int right, int bottom, double from, double sweep) const;
    static void AddEllipseOutline(Pixels& pixels, int left, int top, int right, int bottom, double from,
                                  double sweep);
    void Stroke(Pixels pixels);
    void Plot(int x, int y, int color, PenMode mode);
    // Plot on a target already looked up.
    void FPlot(int x, int y, int color, PenMode mode);
    // Which pixels of a text's box the current font inks (1), row by row.
    struct TextMask {
        int width = 0, height = 0;
        std::vector<uint8_t> ink;
    };
    const TextMask& FTextMask(const QString& text) const;
    // The image's pixels, looked up again when they move.
    bool FTarget();
    struct Target {
        uchar* bits = nullptr;
        qsizetype bytesPerLine = 0;
        int width = 0, height = 0;
        QImage::Format format = QImage::Format_Invalid;
    };

    QImage* image_;
    Target target_;
    QPoint pos_;
    int penColor_ = 0;
    int penWidth_ = 1;
    PenMode penMode_ = PenMode::Copy;
    PenStyle penStyle_ = PenStyle::Solid;
    BrushStyle brushStyle_ = BrushStyle::Solid;
    QFont font_;
    int textColor_ = 0;
    int bkColor_ = 0xFFFFFF;
};

}  // namespace widgets
