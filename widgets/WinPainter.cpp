/*
 * Draws lines, arcs, ellipses and text into a QImage and copies rectangles between images, in the
 * manner of Windows GDI: colours are 0x00BBGGRR, and the right and bottom edges of a box are
 * excluded. Lines and curves first become lists of pixels; Stroke widens them for the pen, removes
 * repeats where the mode needs it and hands them to FPlot, which clips them and writes them by
 * format. FPlot and TextOut use the pixel pointer that FTarget refreshes, so FTarget has to
 * succeed first. Outlines and letter masks are kept in static maps shared by all painters.
 */
#include "widgets/WinPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <tuple>
#include <utility>
#include <vector>

#include "widgets/Colors.h"

namespace widgets {

namespace {

// Halves go up for negative values too: -2.5 becomes -2, where std::round gives -3, so a shape
// keeps its form when it crosses 0.
int RoundHalfUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }

}  // namespace

WinPainter::WinPainter(QImage* image) : image_(image) {}

// Bresenham's algorithm: err tracks the distance from the ideal line, and one pass may step in x,
// in y or in both, so the line has no gaps. From (0, 0) to (4, 2) it adds (0, 0), (1, 1), (2, 1),
// (3, 2), and then (4, 2) if lastPixel is set. Equal ends add nothing without it.
void WinPainter::AddLine(Pixels& pixels, QPoint from, QPoint to, bool lastPixel) {
    int x = from.x(), y = from.y();
    const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
    int err = dx + dy;
    while (x != to.x() || y != to.y()) {
        pixels.emplace_back(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    if (lastPixel) pixels.emplace_back(x, y);
}

void WinPainter::LineTo(int x, int y) {
    Pixels pixels;
    // The end pixel is left to the next line, so that an inverting pen does not hit the joint of a
    // polyline twice.
    AddLine(pixels, pos_, QPoint(x, y), false);
    if (penStyle_ == PenStyle::Dot) {
        Pixels dots;
        for (size_t i = 0; i < pixels.size(); ++i)
            if (i / 3 % 2 == 0) dots.push_back(pixels[i]);
        pixels.swap(dots);
    }
    Stroke(std::move(pixels));
    pos_ = QPoint(x, y);
}

void WinPainter::AddEllipsePoints(Pixels& pixels, int left, int top, int right, int bottom, double from,
                                  double sweep) const {
    if (right - 1 < left || bottom - 1 < top) return;
    // The same figures are drawn again at every redraw (measurements): the
    // outlines of the smaller ones are worked out once.
    struct Key {
        int left, top, right, bottom;
        double from, sweep;
        bool operator<(const Key& other) const {
            return std::tie(left, top, right, bottom, from, sweep) <
                   std::tie(other.left, other.top, other.right, other.bottom, other.from, other.sweep);
        }
    };
    static std::map<Key, Pixels> outlines;
    constexpr size_t kMostOutlines = 64;
    constexpr int64_t kLargestCached = 4096;  // half the box's width + height
    // A NaN in a key would break the map's ordering, and the 64-bit sums keep a very wide box from
    // overflowing. Larger outlines are worked out afresh each time.
    const bool cached = std::isfinite(from) && std::isfinite(sweep) &&
                        int64_t(right) - left + (int64_t(bottom) - top) <= kLargestCached;
    if (!cached) {
        AddEllipseOutline(pixels, left, top, right, bottom, from, sweep);
        return;
    }
    const Key key{left, top, right, bottom, from, sweep};
    auto found = outlines.find(key);
    if (found == outlines.end()) {
        // A full map is emptied as a whole; found is set again by the emplace below, so no old
        // iterator is used.
        if (outlines.size() >= kMostOutlines) outlines.clear();
        Pixels outline;
        AddEllipseOutline(outline, left, top, right, bottom, from, sweep);
        // A pixel repeated next to itself adds nothing: figures are drawn in
        // one colour, and inverting pens draw each pixel once anyway.
        outline.erase(std::unique(outline.begin(), outline.end()), outline.end());
        found = outlines.emplace(key, std::move(outline)).first;
    }
    pixels.insert(pixels.end(), found->second.begin(), found->second.end());
}

void WinPainter::AddEllipseOutline(Pixels& pixels, int left, int top, int right, int bottom, double from,
                                   double sweep) {
    // The centre and radii run between pixel centres: left 0 and right 11 give cx = 5 and rx = 5,
    // hence columns 0 to 10.
    const double cx = (left + right - 1) / 2.0, cy = (top + bottom - 1) / 2.0;
    const double rx = (right - 1 - left) / 2.0, ry = (bottom - 1 - top) / 2.0;
    // Each step turns by at most 1 / (rx + ry + 1), which moves the point by less than a pixel;
    // AddLine closes what rounding leaves open. A full turn with both radii 5 takes ceil(69.1) =
    // 70 steps, and a tiny figure still gets 16.
    const int steps = std::max(16, static_cast<int>(std::ceil(sweep * (rx + ry + 1))));
    QPoint previous;
    for (int i = 0; i <= steps; ++i) {
        const double a = from + sweep * i / steps;
        QPoint p(RoundHalfUp(cx + rx * std::cos(a)), RoundHalfUp(cy - ry * std::sin(a)));
        if (i == 0)
            pixels.push_back(p);
        else
            AddLine(pixels, previous, p, true);
        previous = p;
    }
}

// The start and end points count by their direction from the centre alone, so they need not lie on
// the curve.
void WinPainter::Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
    const double cx = (left + right - 1) / 2.0, cy = (top + bottom - 1) / 2.0;
    // Angles as seen on the screen: y grows downwards, so it is negated.
    const double start = std::atan2(-(yStart - cy), xStart - cx);
    const double end = std::atan2(-(yEnd - cy), xEnd - cx);
    // The end angle can be below the start: from pi/2 to 0 is -pi/2, which becomes 3 pi/2, the
    // long way round counterclockwise. Equal directions give a full turn, not an empty arc.
    double sweep = end - start;
    while (sweep <= 0) sweep += 2 * std::numbers::pi;
    Pixels pixels;
    AddEllipsePoints(pixels, left, top, right, bottom, start, sweep);
    Stroke(std::move(pixels));
}

void WinPainter::Ellipse(int left, int top, int right, int bottom) {
    Pixels pixels;
    AddEllipsePoints(pixels, left, top, right, bottom, 0, 2 * std::numbers::pi);
    Stroke(std::move(pixels));
}

void WinPainter::Stroke(Pixels pixels) {
    if (penWidth_ > 1) {
        // A round dot of the pen's width around every pixel.
        const int lo = -(penWidth_ - 1) / 2, hi = penWidth_ / 2;
        // Width 4 spans offsets -1 to 2 around centre 0.5 with radius 2: a corner has 2.25 + 2.25
        // = 4.5 > 4 and is cut, which leaves 12 pixels. An even pen reaches one pixel further
        // right and down than left and up.
        const double centre = (lo + hi) / 2.0, radius = penWidth_ / 2.0;
        Pixels wide;
        for (const QPoint& p : pixels) {
            for (int dy = lo; dy <= hi; ++dy) {
                for (int dx = lo; dx <= hi; ++dx) {
                    const double ddx = dx - centre, ddy = dy - centre;
                    if (ddx * ddx + ddy * ddy <= radius * radius) wide.emplace_back(p.x() + dx, p.y() + dy);
                }
            }
        }
        pixels.swap(wide);
    }
    // Each pixel once: inverting twice would undo the first. A copy may
    // land twice on a pixel without harm, and skips the sorting.
    if (penMode_ != PenMode::Copy) {
        std::sort(pixels.begin(), pixels.end(), [](const QPoint& a, const QPoint& b) {
            return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
        });
        pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
    }
    // One check serves the whole list, as FPlot does not test the image itself.
    if (!FTarget()) return;
    for (const QPoint& p : pixels) FPlot(p.x(), p.y(), penColor_, penMode_);
}

// Makes target_ describe the image's current pixels; false means there is nothing to draw on. The
// test uses constBits, which does not detach. A shared image goes on to bits, which gives it
// pixels of its own, so that a copy held elsewhere keeps its content.
bool WinPainter::FTarget() {
    if (!image_ || image_->isNull()) return false;
    // The image may have been given new pixels, or shared them with a copy,
    // since the last look.
    if (target_.bits == nullptr || target_.bits != image_->constBits() || !image_->isDetached()) {
        target_.bits = image_->bits();  // detaches once
        target_.bytesPerLine = image_->bytesPerLine();
        target_.width = image_->width();
        target_.height = image_->height();
        target_.format = image_->format();
    }
    return true;
}

void WinPainter::Plot(int x, int y, int color, PenMode mode) {
    if (FTarget()) FPlot(x, y, color, mode);
}

// Needs a target_ that FTarget has just refreshed. Pixels outside the image are skipped, so
// callers need not clip. The low byte of color is red: 255 gives pure red.
void WinPainter::FPlot(int x, int y, int color, PenMode mode) {
    if (x < 0 || y < 0 || x >= target_.width || y >= target_.height) return;
    const uchar red = uchar(color & 0xFF), green = uchar((color >> 8) & 0xFF), blue = uchar((color >> 16) & 0xFF);
    uchar* line = target_.bits + qsizetype(y) * target_.bytesPerLine;
    switch (target_.format) {
        case QImage::Format_Indexed8: {
            uchar* pixel = line + x;
            // The grey level is written as the index itself, which fits a table whose entry i is
            // grey i, as in TyxPaletteManager::GreyTable.
            const int grey = qGray(red, green, blue);
            switch (mode) {
                case PenMode::Copy: *pixel = static_cast<uchar>(grey); break;
                case PenMode::Not: *pixel = static_cast<uchar>(255 - *pixel); break;
                case PenMode::Xor: *pixel = static_cast<uchar>(*pixel ^ grey); break;
            }
            return;
        }
        case QImage::Format_RGB32: {
            QRgb* pixel = reinterpret_cast<QRgb*>(line) + x;
            const QRgb value = qRgb(red, green, blue);
            switch (mode) {
                case PenMode::Copy: *pixel = value; break;
                // Inverting flips the top byte too, so it is set back to 0xFF; a second Not, or a
                // second Xor with the same colour, restores the pixel.
                case PenMode::Not: *pixel = ~*pixel | 0xFF000000u; break;
                case PenMode::Xor: *pixel = (*pixel ^ value) | 0xFF000000u; break;
            }
            return;
        }
        case QImage::Format_BGR888:
        case QImage::Format_RGB888: {
            // Straight into the bytes: this runs for every pixel of every figure and letter.
            uchar* pixel = line + 3 * x;
            const bool bgr = target_.format == QImage::Format_BGR888;
            const uchar channels[3] = {bgr ? blue : red, green, bgr ? red : blue};
            for (int i = 0; i < 3; ++i) {
                switch (mode) {
                    case PenMode::Copy: pixel[i] = channels[i]; break;
                    case PenMode::Not: pixel[i] = uchar(255 - pixel[i]); break;
                    case PenMode::Xor: pixel[i] = uchar(pixel[i] ^ channels[i]); break;
                }
            }
            return;
        }
        default: break;
    }
    QRgb value = qRgb(red, green, blue);
    if (mode != PenMode::Copy) {
        const QRgb old = image_->pixel(x, y);
        value = mode == PenMode::Not ? (~old & 0x00FFFFFF) : ((old ^ value) & 0x00FFFFFF);
        value |= 0xFF000000;
    }
    image_->setPixel(x, y, value);
}

int WinPainter::TextHeight() const { return QFontMetrics(font_).height(); }

int WinPainter::TextWidth(const QString& text) const { return FTextMask(text).width; }

// Writes the text with the top left corner of its cell at (x, y), as a plain copy whatever the pen
// mode. A solid brush also fills the rest of the cell with bkColor_; otherwise those pixels stay
// as they are.
void WinPainter::TextOut(int x, int y, const QString& text) {
    // The reference points into the shared map, which a later FTextMask call may empty, so it must
    // not be kept beyond this call.
    const TextMask& mask = FTextMask(text);
    const bool solid = brushStyle_ == BrushStyle::Solid;
    const auto qrgb = [](int color) { return qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); };
    if (FTarget() && target_.format == QImage::Format_RGB32) {
        // Whole rows at a time, clipped to the image.
        const QRgb ink = qrgb(textColor_), paper = qrgb(bkColor_);
        // Columns c0 to c1 - 1 fall inside the image: x = -3, a mask 20 wide and an image 10 wide
        // give 3 to 12, which land on 0 to 9.
        const int c0 = std::max(0, -x), c1 = std::min(mask.width, target_.width - x);
        const int r0 = std::max(0, -y), r1 = std::min(mask.height, target_.height - y);
        for (int row = r0; row < r1; ++row) {
            const uint8_t* inked = mask.ink.data() + size_t(row) * size_t(mask.width);
            auto* pixel = reinterpret_cast<QRgb*>(target_.bits + qsizetype(y + row) * target_.bytesPerLine) + (x + c0);
            for (int col = c0; col < c1; ++col, ++pixel) {
                if (inked[col] != 0)
                    *pixel = ink;
                else if (solid)
                    *pixel = paper;
            }
        }
        return;
    }
    if (FTarget() && (target_.format == QImage::Format_BGR888 || target_.format == QImage::Format_RGB888)) {
        // Whole rows at a time, clipped to the image.
        const bool bgr = target_.format == QImage::Format_BGR888;
        const auto bytes = [bgr](int color, uchar out[3]) {
            const uchar red = uchar(color & 0xFF), green = uchar((color >> 8) & 0xFF), blue = uchar((color >> 16) & 0xFF);
            out[0] = bgr ? blue : red;
            out[1] = green;
            out[2] = bgr ? red : blue;
        };
        uchar ink[3], paper[3];
        bytes(textColor_, ink);
        bytes(bkColor_, paper);
        const int c0 = std::max(0, -x), c1 = std::min(mask.width, target_.width - x);
        const int r0 = std::max(0, -y), r1 = std::min(mask.height, target_.height - y);
        for (int row = r0; row < r1; ++row) {
            const uint8_t* inked = mask.ink.data() + size_t(row) * size_t(mask.width);
            uchar* pixel = target_.bits + qsizetype(y + row) * target_.bytesPerLine + 3 * qsizetype(x + c0);
            for (int col = c0; col < c1; ++col, pixel += 3) {
                if (inked[col] != 0)
                    std::memcpy(pixel, ink, 3);
                else if (solid)
                    std::memcpy(pixel, paper, 3);
            }
        }
        return;
    }
    // The remaining formats, and a missing image, end up here; Plot checks the target and clips
    // pixel by pixel.
    for (int row = 0; row < mask.height; ++row) {
        for (int col = 0; col < mask.width; ++col) {
            if (mask.ink[size_t(row) * size_t(mask.width) + size_t(col)] != 0)
                Plot(x + col, y + row, textColor_, PenMode::Copy);
            else if (solid)
                Plot(x + col, y + row, bkColor_, PenMode::Copy);
        }
    }
}

const WinPainter::TextMask& WinPainter::FTextMask(const QString& text) const {
    // The same few texts are written again at every redraw (measurement
    // labels): their letters are drawn once per font.
    static std::map<std::pair<QFont, QString>, TextMask> masks;
    constexpr size_t kMostMasks = 512;
    std::pair<QFont, QString> key{font_, text};
    const auto found = masks.find(key);
    if (found != masks.end()) return found->second;
    if (masks.size() >= kMostMasks) masks.clear();
    QFont font = font_;
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(font);
    TextMask mask;
    const int width = metrics.horizontalAdvance(text), height = metrics.height();
    if (width > 0 && height > 0) {
        QImage glyphs(width, height, QImage::Format_ARGB32);
        glyphs.fill(Qt::transparent);
        {
            // The block ends the painter before the pixels are read. drawText takes the baseline,
            // so the ascent puts the top of the cell at row 0.
            QPainter painter(&glyphs);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(0, metrics.ascent(), text);
        }
        mask.width = width;
        mask.height = height;
        mask.ink.resize(size_t(width) * size_t(height));
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col)
                mask.ink[size_t(row) * size_t(width) + size_t(col)] = qAlpha(glyphs.pixel(col, row)) > 127 ? 1 : 0;
    }
    return masks.emplace(std::move(key), std::move(mask)).first->second;
}

// Copies without scaling: the smaller of the two sizes counts, and what lies outside either image
// is left out.
void WinPainter::CopyRect(const QRect& to, const QImage& source, const QRect& from) {
    if (!image_ || image_->isNull() || source.isNull()) return;
    QImage converted;
    const QImage* src = &source;
    // Images of the same format are copied raw. For Indexed8 that means bare indices, with no look
    // at the colour tables, so the caller has to make them agree, as TukSaveBitmap does.
    if (source.format() != image_->format()) {
        converted = image_->format() == QImage::Format_Indexed8
                        ? source.convertToFormat(QImage::Format_Indexed8, image_->colorTable())
                        : source.convertToFormat(image_->format());
        src = &converted;
    }
    const int width = std::min(to.width(), from.width()), height = std::min(to.height(), from.height());
    // The columns and rows that lie inside both images.
    const int c0 = std::max({0, -to.x(), -from.x()});
    const int c1 = std::min({width, image_->width() - to.x(), src->width() - from.x()});
    const int r0 = std::max({0, -to.y(), -from.y()});
    const int r1 = std::min({height, image_->height() - to.y(), src->height() - from.y()});
    if (c0 >= c1 || r0 >= r1) return;
    const int depth = image_->depth();
    // Formats of whole bytes go row by row; a 1-bit image packs several pixels into a byte, so it
    // is copied by index, one pixel at a time.
    if (depth % 8 == 0) {
        const int bytes = depth / 8;
        for (int r = r0; r < r1; ++r) {
            std::memcpy(image_->scanLine(to.y() + r) + (to.x() + c0) * bytes,
                        src->constScanLine(from.y() + r) + (from.x() + c0) * bytes,
                        static_cast<size_t>(c1 - c0) * bytes);
        }
    } else {
        for (int r = r0; r < r1; ++r)
            for (int c = c0; c < c1; ++c)
                image_->setPixel(to.x() + c, to.y() + r, src->pixelIndex(from.x() + c, from.y() + r));
    }
}

}  // namespace widgets
