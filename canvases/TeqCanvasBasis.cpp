/*
 * Implements a display cell: a black panel holding a caption and an image widget whose pixels live
 * in FBitmap. A renderer either hands over a finished buffer or writes straight into the bitmap's
 * rows; paint events merely copy the bitmap, so a change shows only after an update is requested.
 * Mouse events of the widgets meet in one set of handlers, which the tool layer turns into move,
 * zoom, measuring or stepping events according to its mode. The MPR cell adds a position indicator
 * and two lines drawn into the same bitmap. Resizing the image replaces the bitmap's memory, so
 * row pointers must not be kept across it.
 */
#include "canvases/TeqCanvasBasis.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform_qt/AnsiText.h"
#include "platform_qt/Cursors.h"
#include "canvases/CanvasCursors.h"
#include "viewer/pixels/uDisplayTools.h"
#include "widgets/Colors.h"
#include "widgets/TukCanvasOverlays.h"
#include "widgets/TukIndicator.h"
#include "widgets/TyxPaletteManager.h"
#include "widgets/TyxShape.h"

namespace viewer::qt {

namespace {

// Shared by all canvases; 0 means not set, and GetScreenHeight then asks the primary screen.
int32_t screenHeight = 0;

// One row of the screen buffer (blue, green, red) as opaque 32-bit pixels.
void BgrToRgb32(const uint8_t* from, QRgb* to, int32_t count) {
    // The bytes 10, 20, 30 become 0xFF1E140A: blue lowest, then green, red and full alpha.
    for (int32_t x = 0; x < count; ++x, from += 3)
        to[x] = 0xFF000000u | uint32_t(from[2]) << 16 | uint32_t(from[1]) << 8 | uint32_t(from[0]);
}

#if defined(__x86_64__)
// Four pixels a step with a byte shuffle; it reads 16 bytes for 12, so the
// last pixels of the row go the plain way.
__attribute__((target("ssse3"))) void BgrToRgb32Ssse3(const uint8_t* from, QRgb* to, int32_t count) {
    // An index of -1 makes the shuffle write a zero byte, which leaves the alpha place free for
    // the opaque mask.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(int32_t(0xFF000000u));
    int32_t x = 0;
    // A 16-byte load covers five pixels and one byte of a sixth, so six must remain or it would
    // read past the row. With count 10 it runs at x = 0 and x = 4 and leaves two pixels to the
    // plain loop.
    for (; x + 6 <= count; x += 4, from += 12) {
        const __m128i bgr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_or_si128(_mm_shuffle_epi8(bgr, spread), opaque));
    }
    BgrToRgb32(from, to + x, count - x);
}
#endif

void BgrRowToRgb32(const uint8_t* from, QRgb* to, int32_t count) {
#if defined(__x86_64__)
    // The processor is asked once per run. The shuffle version is built for SSSE3 whatever the
    // rest of the program targets, so it may be called only behind this test.
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    if (shuffle) {
        BgrToRgb32Ssse3(from, to, count);
        return;
    }
#endif
    BgrToRgb32(from, to, count);
}

void DrawBevel(QPainter& painter, QRect rect, bool raised) {
    const QColor light(255, 255, 255), dark(128, 128, 128);
    // Each pass draws a rectangle one pixel further in; swapping light and dark turns a raised
    // edge into a sunken one.
    for (int i = 0; i < TeqCanvasBasis::kBevelWidth; ++i) {
        const QRect r = rect.adjusted(i, i, -i, -i);
        painter.setPen(raised ? light : dark);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(raised ? dark : light);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    }
}

}  // namespace

// The widgets' mouse and paint events.

template <class Base, bool OnImage>
void CanvasMouse<Base, OnImage>::mousePressEvent(QMouseEvent* event) {
    // OnImage tells the canvas that the position is relative to the image widget and has to be
    // shifted by the image's place in the panel.
    FCanvas->FMouseDown(event, OnImage);
}

template <class Base, bool OnImage>
void CanvasMouse<Base, OnImage>::mouseMoveEvent(QMouseEvent* event) {
    FCanvas->FMouseMove(event, OnImage);
}

template <class Base, bool OnImage>
void CanvasMouse<Base, OnImage>::mouseReleaseEvent(QMouseEvent* event) {
    FCanvas->FMouseUp(event);
}

// The member bodies are in this file only, so each combination in use must be instantiated here or
// other files would fail to link.
template class CanvasMouse<QWidget, false>;
template class CanvasMouse<QWidget, true>;
template class CanvasMouse<QLabel, false>;

void CanvasPanel::paintEvent(QPaintEvent*) { FCanvas->FPaintPanel(this); }
void CanvasImage::paintEvent(QPaintEvent* event) { FCanvas->FPaintImage(this, event->rect()); }

// The basis.

TeqCanvasBasis::TeqCanvasBasis(QWidget* parent) {
    RegisterCanvasCursors();
    FPanel = new CanvasPanel(parent, this);
    // The panel may be deleted by its Qt parent before this object goes, so the destructor and the
    // overlay handler go by FPanelAlive instead of FPanel.
    FPanelAlive = FPanel;
    FPanel->setAutoFillBackground(false);
    FImage = new CanvasImage(FPanel, this);
    FCaptionLabel = new CanvasCaption(FPanel, this);
    FCaptionLabel->setAutoFillBackground(true);
    widgets::SetBackgroundColor(FCaptionLabel, widgets::clBlack);
    widgets::SetFontColor(FCaptionLabel, widgets::clWhite);
    QFont font("Ariel");
    font.setPointSize(8);
    FCaptionLabel->setFont(font);
    FCaptionLabel->setAlignment(Qt::AlignCenter);
    const int32_t labelHeight = FCaptionLabel->sizeHint().height();
    FCaptionLabel->move(2 * kBevelWidth, (kCaptionHeight - labelHeight) / 2 + 2 * kBevelWidth);
    FCaptionLabel->resize(FCaptionLabel->width(), labelHeight);
    TyxDisplayTools tools;
    tools.Initialization();
    // Decides the bitmap's format for the canvas's whole life: 24 means colour, anything else
    // 8-bit grey with a palette. Render calls with another pixel size are refused.
    FScreenBits = tools.GetBitsPerPixel();
    if (FScreenBits != 24) FPalette = std::make_unique<widgets::TyxPaletteManager>();
    // The bitmap is made before the overlays that draw into it. They keep the address of the
    // member, which stays the same when FResizeBitmap assigns a new image to it.
    FResizeBitmap();
    FOverlays = std::make_unique<widgets::TukCanvasOverlays>(&FBitmap, FImage->font());
    FOverlays->OnChanged.Set<&TeqCanvasBasis::FOnOverlaysChanged>(this);
}

TeqCanvasBasis::~TeqCanvasBasis() {
    // The overlays go first, while the image widget they report changes to still exists.
    FOverlays.reset();
    delete FPanelAlive.data();
}

viewer::TyxOverlayCanvas* TeqCanvasBasis::GetOverlayCanvas() { return FOverlays.get(); }

viewer::TyxGlyphTarget* TeqCanvasBasis::GetGlyphTarget() { return FOverlays.get(); }

void TeqCanvasBasis::FOnOverlaysChanged() {
    // FImage is a child of the panel and dies with it.
    if (FPanelAlive != nullptr) FImage->update();
}

void TeqCanvasBasis::FResizeBitmap() {
    // A QImage of zero size is null and has no rows to draw into, so the bitmap is at least 1 by 1
    // even when the widget is empty. The size setters compare against the same minimum.
    const int32_t w = std::max(1, FImage->width()), h = std::max(1, FImage->height());
    if (FScreenBits == 24) {
        // 32 bits a pixel: the layout the paint engine copies without converting.
        FBitmap = QImage(w, h, QImage::Format_RGB32);
    } else {
        FBitmap = QImage(w, h, QImage::Format_Indexed8);
        FBitmap.setColorTable(widgets::TyxPaletteManager::GreyTable());
    }
    // A new QImage holds undefined pixels. The old picture is lost at this point and has to be
    // rendered again.
    FFillBlack();
}

void TeqCanvasBasis::FFillBlack() {
    // fill takes a raw pixel value: a palette index in the 8-bit format, a colour in the 32-bit
    // one.
    if (FBitmap.format() == QImage::Format_Indexed8)
        FBitmap.fill(0);
    else
        FBitmap.fill(qRgb(0, 0, 0));
}

void TeqCanvasBasis::SetWidth(int32_t width) {
    // Resizes only panel and caption. The image keeps its old place until SetImageWidth centres it
    // again.
    FPanel->resize(std::max(width, kMinimumWidth), FPanel->height());
    FCaptionLabel->resize(FPanel->width() - 4 * kBevelWidth, FCaptionLabel->height());
}

void TeqCanvasBasis::SetHeight(int32_t height) {
    // Leaves at least 20 pixels below the caption height.
    FPanel->resize(FPanel->width(), std::max(height, kCaptionHeight + 20));
}

int32_t TeqCanvasBasis::GetWidth() const { return FPanel->width(); }
int32_t TeqCanvasBasis::GetHeight() const { return FPanel->height(); }
int32_t TeqCanvasBasis::GetLeft() const { return FPanel->x(); }
int32_t TeqCanvasBasis::GetTop() const { return FPanel->y(); }
viewer::TRect TeqCanvasBasis::GetSurfaceBounds() const {
    const QRect image = FImage->geometry().translated(FPanel->pos());
    // Given in the coordinates of the panel's parent, with right and bottom exclusive: an image at
    // x = 10 and 100 wide ends at 110, where QRect::right() would say 109.
    return viewer::TRect{image.left(), image.top(), image.left() + image.width(), image.top() + image.height()};
}
void TeqCanvasBasis::SetTop(int32_t top) { FPanel->move(FPanel->x(), top); }
void TeqCanvasBasis::SetLeft(int32_t left) { FPanel->move(left, FPanel->y()); }
void TeqCanvasBasis::SetVisible(bool visible) { FPanel->setVisible(visible); }

void TeqCanvasBasis::SetCaption(const std::string& caption) {
    FCaptionText = caption;
    FCaptionLabel->setText(platform::FromAnsi(caption));
}

void TeqCanvasBasis::SetPopupMenu(QMenu* menu) {
    for (QWidget* widget : {static_cast<QWidget*>(FPanel), static_cast<QWidget*>(FImage),
                            static_cast<QWidget*>(FCaptionLabel)}) {
        widget->setContextMenuPolicy(menu != nullptr ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
        // Without this, a second call would leave the previous menu connected and both would pop
        // up.
        QObject::disconnect(widget, &QWidget::customContextMenuRequested, nullptr, nullptr);
        if (menu != nullptr)
            QObject::connect(widget, &QWidget::customContextMenuRequested, menu,
                             [menu, widget](const QPoint& at) { menu->popup(widget->mapToGlobal(at)); });
    }
}

void TeqCanvasBasis::SetCursor(int32_t number) {
    FCursor = number;
    const QCursor cursor = platform::CursorEntry(number);
    FPanel->setCursor(cursor);
    FImage->setCursor(cursor);
    FCaptionLabel->setCursor(cursor);
}

void TeqCanvasBasis::SetCurrent(bool current) {
    FCurrent = current;
    FPanel->update();
}

void TeqCanvasBasis::FPaintPanel(QWidget* panel) {
    QPainter painter(panel);
    painter.fillRect(panel->rect(), Qt::black);
    if (!FCurrent) return;
    DrawBevel(painter, panel->rect(), true);
    // The sunken edge lies inside the raised one, so the frame takes 2 * kBevelWidth on each side;
    // that is the 4 * kBevelWidth taken off the available width and height.
    DrawBevel(painter, panel->rect().adjusted(kBevelWidth, kBevelWidth, -kBevelWidth, -kBevelWidth), false);
}

void TeqCanvasBasis::FPaintImage(QWidget* image, const QRect& dirty) {
    QPainter painter(image);
    // Source and target are the same rectangle because one bitmap pixel is one widget pixel; only
    // the damaged part is copied.
    painter.drawImage(dirty, FBitmap, dirty);
}

int32_t TeqCanvasBasis::GetImageWidth() { return FImage->width(); }
int32_t TeqCanvasBasis::GetImageHeight() { return FImage->height(); }
int32_t TeqCanvasBasis::GetAvailableWidth() { return FPanel->width() - 4 * kBevelWidth; }

int32_t TeqCanvasBasis::GetAvailableHeight() {
    return FPanel->height() - 4 * kBevelWidth - kCaptionHeight - FBottomReserve;
}

void TeqCanvasBasis::SetImageWidth(int32_t width) {
    // The inner max keeps the upper bound from going below 0 on a tiny panel, where std::clamp
    // would be undefined.
    width = std::clamp(width, 0, std::max(0, GetAvailableWidth()));
    FImage->setGeometry((FPanel->width() - width) / 2, FImage->y(), width, FImage->height());
    // The bitmap is replaced only when the width really changes, so a redraw at the same size
    // keeps its contents.
    if (FBitmap.width() != std::max(1, width)) FResizeBitmap();
}

void TeqCanvasBasis::SetImageHeight(int32_t height) {
    height = std::clamp(height, 0, std::max(0, GetAvailableHeight()));
    // Centres the image in the space between caption and bottom reserve, not in the whole panel.
    FImage->setGeometry(FImage->x(), kCaptionHeight + (GetAvailableHeight() - height) / 2 + 2 * kBevelWidth,
                        FImage->width(), height);
    if (FBitmap.height() != std::max(1, height)) FResizeBitmap();
}

void TeqCanvasBasis::DrawScreenBuffer(const uint8_t* bits, int32_t width, int32_t height, int32_t bytesPerPixel) {
    if (bits == nullptr || width <= 0 || height <= 0) return;
    const int32_t ownBytes = FScreenBits == 24 ? 3 : 1;
    // A buffer of the wrong depth is ignored without a message, leaving the old picture.
    if (bytesPerPixel != ownBytes) return;
    // Copies only the part both have. When the buffer is larger, its top left part is kept, since
    // row y of the bitmap comes from row height - 1 - y: with height 3 the rows are read 2, 1, 0.
    const int32_t w = std::min(width, FBitmap.width()), h = std::min(height, FBitmap.height());
    const size_t stride = size_t(width) * size_t(bytesPerPixel);
    // The screen buffer runs bottom-up.
    if (ownBytes == 1) {
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(FBitmap.scanLine(y), bits + size_t(height - 1 - y) * stride, size_t(w));
        return;
    }
    // Fetched once, because each non-const access first checks whether the image data is shared.
    uchar* const top = FBitmap.bits();
    const qsizetype bytesPerLine = FBitmap.bytesPerLine();
    for (int32_t y = 0; y < h; ++y)
        BgrRowToRgb32(bits + size_t(height - 1 - y) * stride, reinterpret_cast<QRgb*>(top + y * bytesPerLine), w);
}

viewer::TyxScreenRows TeqCanvasBasis::GetRenderRows(int32_t width, int32_t height, int32_t bytesPerPixel) {
    if (bytesPerPixel != (FScreenBits == 24 ? 3 : 1) || width <= 0 || height <= 0) return {};
    SetImageWidth(width);
    SetImageHeight(height);
    // The setters clamp to the space in the panel, so a picture that does not fit comes out
    // smaller. Empty rows then tell the caller that it cannot render in place.
    if (FBitmap.width() != width || FBitmap.height() != height) return {};
    // The bitmap runs top-down; the render's first row is its last.
    const qsizetype line = FBitmap.bytesPerLine();
    // With height 4 the start is bitmap row 3 and each step goes back one line. In the colour
    // format the pixel step is 4 bytes although the caller asked with 3. The pointer holds until
    // the bitmap is next replaced.
    return {FBitmap.bits() + (height - 1) * line, -ptrdiff_t(line), FBitmap.depth() / 8};
}

// The paint waits for the event loop, so a redraw that draws overlays
// after the image paints once.
void TeqCanvasBasis::Repaint() { FImage->update(); }

void TeqCanvasBasis::ClearShapeBackgrounds() {
    for (widgets::TyxShape* shape : FShapes) shape->ClearBackground();
    FOverlays->ClearBackgrounds();
}

void TeqCanvasBasis::Clear() {
    FImage->setVisible(true);
    FFillBlack();
    FImage->update();
}

void TeqCanvasBasis::AddShape(widgets::TyxShape* shape) {
    // The list does not own the shapes, so whoever adds one must remove it before deleting it.
    // Null and repeated shapes are ignored.
    if (shape != nullptr && std::find(FShapes.begin(), FShapes.end(), shape) == FShapes.end()) FShapes.push_back(shape);
}

void TeqCanvasBasis::RemoveShape(widgets::TyxShape* shape) {
    FShapes.erase(std::remove(FShapes.begin(), FShapes.end(), shape), FShapes.end());
}

void TeqCanvasBasis::FMouseDown(QMouseEvent* event, bool onImage) {
    // Only the left button counts, and one press at a time; moves without a press are dropped in
    // FMouseMove.
    if (event->button() != Qt::LeftButton || FPressed != 0) return;
    FPressed = 1;
    const QPoint at = event->position().toPoint();
    // A press at (5, 7) on an image placed at (20, 30) is reported as (25, 37) with the offset
    // (20, 30). Off the image the offset is (0, 0), which the tool layer reads as "not on the
    // image".
    const int32_t left = onImage ? FImage->x() : 0, top = onImage ? FImage->y() : 0;
    FLastX = at.x() + left;
    FLastY = at.y() + top;
    OnMouseDown(FLastX, FLastY, left, top);
}

void TeqCanvasBasis::FMouseMove(QMouseEvent* event, bool onImage) {
    if (FPressed == 0) return;
    // Qt keeps sending moves to the pressed widget while the button is held, so the position can
    // lie outside it or be negative.
    const QPoint at = event->position().toPoint();
    const int32_t left = onImage ? FImage->x() : 0, top = onImage ? FImage->y() : 0;
    const int32_t x = at.x() + left, y = at.y() + top;
    const int32_t dx = x - FLastX, dy = y - FLastY;
    FLastX = x;
    FLastY = y;
    OnMouseMove(x, y, dx, dy, left, top);
}

void TeqCanvasBasis::FMouseUp(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || FPressed == 0) return;
    OnMouseUp();
    FPressed = 0;
}

// The tool dispatch.

TeqCanvasProcess::TeqCanvasProcess(QWidget* parent, int32_t index) : TeqCanvasBasis(parent), FIndex(index) {
    OnMouseDown.Set<&TeqCanvasProcess::FOnMouseDown>(this);
    OnMouseMove.Set<&TeqCanvasProcess::FOnMouseMove>(this);
    OnMouseUp.Set<&TeqCanvasProcess::FOnMouseUp>(this);
}

void TeqCanvasProcess::SetScreenHeight(int32_t height) { screenHeight = height; }

int32_t TeqCanvasProcess::GetScreenHeight() {
    // The result is at least 1 because the stack navigator divides by it.
    if (screenHeight > 0) return screenHeight;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? std::max(1, screen->geometry().height()) : 768;
}

int32_t TeqCanvasProcess::CursorOfMode(int32_t mode) {
    switch (mode) {
        case kMove: return kCursorPoint;
        case kMagnifier: return kCursorMagnify;
        case kWindowLevel: return kCursorWindowLevel;
        case kZoom: return kCursorZoom;
        case kClipboard: return kCursorClipboard;
        case kStackNavigator: return kCursorStackNavigator;
        default: return mode >= kMeasureFirst && mode <= kMeasureLast ? kCursorMeasurement : platform::kDefaultCursor;
    }
}

void TeqCanvasProcess::SetToolMode(int32_t mode) {
    // Choosing the current mode again leaves the cursor alone.
    if (mode == FToolMode) return;
    FToolMode = mode;
    SetCursor(CursorOfMode(mode));
}

void TeqCanvasProcess::FOnMouseDown(int32_t x, int32_t y, int32_t left, int32_t top) {
    // Raised for every accepted press, whatever the tool, and ahead of the tool's own event.
    OnPress(FIndex);
    const bool onImage = left > 0 && top > 0;
    if (FToolMode == kMove) {
        platform::SetScreenCursor(kCursorMove);
        SetCursor(kCursorMove);
    } else if (FToolMode == kMagnifier && onImage) {
        platform::SetScreenCursor(kCursorBlank);
        SetCursor(kCursorBlank);
        OnMagnifierDown(x - left, y - top);
    } else if (FToolMode >= kMeasureFirst && FToolMode <= kMeasureLast && onImage) {
        SetCursor(kCursorBlank);
        OnMeasureDown(x - left, y - top);
    } else if (FToolMode == kStackNavigator) {
        FNavigatorY = y;
    }
}

void TeqCanvasProcess::FOnMouseMove(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t left, int32_t top) {
    const bool onImage = left > 0 && top > 0;
    if (FToolMode == kMove) {
        OnMove(dx, dy);
    } else if (FToolMode == kWindowLevel) {
        // The vertical distance goes first, unlike in OnMove.
        OnWindowLevel(dy, dx);
    } else if (FToolMode == kZoom) {
        OnZoom(float(dy) * FZoomStep);
    } else if (FToolMode == kMagnifier && onImage) {
        OnMagnifierMove(x - left, y - top);
    } else if (FToolMode >= kMeasureFirst && FToolMode <= kMeasureLast && onImage) {
        // Measuring gets the distance moved, while the magnifier gets the position within the
        // image.
        OnMeasureMove(dx, dy);
    } else if (FToolMode == kStackNavigator) {
        // Dragging over half the screen height runs through the whole stack. With 100 images and a
        // height of 1080, 5 pixels give 1000 / 1080 = 0 steps and 6 give 1200 / 1080 = 1. The
        // 64-bit product avoids overflow on large stacks.
        const int64_t steps = int64_t(FImageCount) * (y - FNavigatorY) * 2 / GetScreenHeight();
        if (steps != 0) {
            // The start moves only when a step was made, so slow drags add up until they reach
            // one.
            FNavigatorY = y;
            OnStep(int32_t(steps));
        }
    }
}

// Puts the resting cursor back before the event is raised. The release does not depend on being
// over the image.
void TeqCanvasProcess::FOnMouseUp() {
    if (FToolMode == kMove) {
        platform::SetScreenCursor(platform::kDefaultCursor);
        SetCursor(kCursorPoint);
    } else if (FToolMode == kMagnifier) {
        platform::SetScreenCursor(platform::kDefaultCursor);
        SetCursor(kCursorMagnify);
        OnMagnifierUp();
    } else if (FToolMode >= kMeasureFirst && FToolMode <= kMeasureLast) {
        SetCursor(kCursorMeasurement);
        OnMeasureUp();
    }
}

// The MPR plane cell.

TeqCanvasProcessMPR::TeqCanvasProcessMPR(QWidget* parent, int32_t index) : TeqCanvasProcess(parent, index) {
    // Keeps room below the image for the value label and the strip.
    FBottomReserve = kBottomReserve;
    FIndicator = new widgets::TukIndicator(FPanel);
    FIndicator->SetThickness(kIndicatorThickness);
    widgets::SetBackgroundColor(FIndicator, 0xD0D0D0);
    widgets::SetBackgroundColor(FIndicator->GetThumb(), widgets::clRed);
    FIndicator->OnChange.Set<&TeqCanvasProcessMPR::FOnIndicatorChange>(this);
    FIndicator->OnThumbDown.Set<&TeqCanvasProcessMPR::FOnIndicatorThumbDown>(this);
    FValueLabel = new QLabel(FPanel);
    QFont bold = FValueLabel->font();
    bold.setBold(true);
    FValueLabel->setFont(bold);
    widgets::SetFontColor(FValueLabel, widgets::clWhite);
    FValueLabel->move(10, FValueLabel->y());
    FStrip = new QLabel(FPanel);
    FStrip->setAutoFillBackground(true);
    widgets::SetBackgroundColor(FStrip, 0x408080);
    FStrip->setGeometry(10, 0, 1, 1);
    FVertical = std::make_unique<widgets::TyxShapeLine>();
    FHorizontal = std::make_unique<widgets::TyxShapeLine>();
    for (widgets::TyxShapeLine* line : {FVertical.get(), FHorizontal.get()}) {
        line->SetColor(widgets::clRed);
        // Both ends must exist before SetPoint fills points 0 and 1 below.
        line->SetCountPoints(2);
        // The lines draw straight into the canvas bitmap and keep its address, which outlives a
        // resize.
        line->SetImage(&FBitmap);
        AddShape(line);
    }
    FVertical->SetPoint(10, 0, 0);
    FVertical->SetPoint(10, GetImageHeight() - 1, 1);
    FHorizontal->SetPoint(0, 10, 0);
    FHorizontal->SetPoint(GetImageWidth() - 1, 10, 1);
    FShowValue();
}

TeqCanvasProcessMPR::~TeqCanvasProcessMPR() {
    // The lines are freed after this body while the basis still lists them, so they are taken out
    // first.
    RemoveShape(FVertical.get());
    RemoveShape(FHorizontal.get());
}

void TeqCanvasProcessMPR::SetWidth(int32_t width) {
    TeqCanvasProcess::SetWidth(width);
    FIndicator->move(GetWidth() - 4 - FIndicator->width(), FIndicator->y());
    FIndicator->SetPosition(FIndicator->GetPosition());
    // For a panel 400 wide and an indicator of 16, the indicator starts at 380 and the strip runs
    // from 10 to 376, leaving a gap of 4.
    FStrip->resize(std::max(1, GetWidth() - 18 - FIndicator->width()), 1);
}

void TeqCanvasProcessMPR::SetHeight(int32_t height) {
    FBottomReserve = kBottomReserve;
    // The panel is resized first because the lines below read GetHeight, which may be more than
    // was asked for.
    TeqCanvasProcess::SetHeight(height);
    FIndicator->setGeometry(FIndicator->x(), 4, FIndicator->width(), std::max(1, GetHeight() - 8));
    FIndicator->SetPosition(FIndicator->GetPosition());
    FValueLabel->move(10, GetHeight() - 20);
    FStrip->move(10, FValueLabel->y() + FValueLabel->height());
}

void TeqCanvasProcessMPR::SetIndicatorMax(int32_t maximum) {
    FIndicator->SetMax(float(maximum));
    // A new range starts in its middle.
    FIndicator->SetPosition(float(maximum) * 0.5f);
    FShowValue();
}

void TeqCanvasProcessMPR::SetIndicatorPosition(int32_t position) {
    // The handler is taken off during the call so that a position set by the program is not
    // reported as a user's move. It also refreshes the label, which is why FShowValue is called by
    // hand afterwards.
    FIndicator->OnChange.Clear();
    FIndicator->SetPosition(std::min(float(position), FIndicator->GetMax()));
    FIndicator->OnChange.Set<&TeqCanvasProcessMPR::FOnIndicatorChange>(this);
    FShowValue();
}

void TeqCanvasProcessMPR::FShowValue() {
    // The fraction is cut off, not rounded: 12.9 shows as 12.
    FValueLabel->setText(QString::number(int32_t(FIndicator->GetPosition())));
    FValueLabel->adjustSize();
}

void TeqCanvasProcessMPR::FOnIndicatorChange(int position) {
    FShowValue();
    OnIndicatorChange(position);
}

void TeqCanvasProcessMPR::FOnIndicatorThumbDown() {
    // A cell that is already current needs no second press event.
    if (!IsCurrent()) OnPress(GetIndex());
}

void TeqCanvasProcessMPR::SetVerticalLine(int32_t x) {
    // Spans the image height of this moment, so it has to be set again after a resize. Nothing is
    // drawn until DrawLines.
    FVertical->SetPoint(x, 0, 0);
    FVertical->SetPoint(x, GetImageHeight() - 1, 1);
}

void TeqCanvasProcessMPR::SetHorizontalLine(int32_t y) {
    FHorizontal->SetPoint(0, y, 0);
    FHorizontal->SetPoint(GetImageWidth() - 1, y, 1);
}

void TeqCanvasProcessMPR::DrawLines() {
    for (widgets::TyxShapeLine* line : {FVertical.get(), FHorizontal.get()}) {
        // The order matters: the pixels under the old line go back first, then those under the new
        // place are saved, and only then is the line drawn. Saving after drawing would keep the
        // red line itself as background.
        line->RestoreBackground();
        line->SaveBackground();
        line->Draw();
    }
    FImage->update();
}

}  // namespace viewer::qt
