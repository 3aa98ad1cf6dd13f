/*
 * Draws measurement figures, labels and orientation glyphs straight into a QImage that belongs to
 * someone else. The canvas and the overlays it makes hold one Shared record, through which an
 * overlay finds the current image and font and reports changes. An overlay enters itself in the
 * record's list when built and leaves it when destroyed, which lets the canvas tell the living
 * ones to drop their saved pixels. Showing an overlay fetches the image anew, draws, then fires
 * OnChanged; without an image it drops what was saved and draws nothing.
 */
#include "widgets/TukCanvasOverlays.h"

#include <QFontMetrics>
#include <algorithm>
#include <vector>

#include "widgets/Colors.h"
#include "widgets/Glyphs.h"
#include "widgets/TukSaveBitmap.h"
#include "widgets/TyxShape.h"
#include "widgets/WinPainter.h"

namespace widgets {

namespace {

// Points far outside any image are brought nearer; what lies outside the
// image is not drawn anyway.
constexpr int kFar = 1000000;
// The limit also keeps later sums within int: a left edge of 2147483647 becomes 1000000 before a
// text width is added to it.
int Near(int32_t value) { return std::clamp<int32_t>(value, -kFar, kFar); }

// The common face of figures and labels in the list of living objects, so that ClearBackgrounds
// need not know which kind it meets.
class Background {
public:
    virtual ~Background() = default;
    virtual void Forget() = 0;
};

}  // namespace

// What the canvas and the objects it made share: the image, the font and
// the objects alive.
struct TukCanvasOverlays::Shared {
    // Not owned. Read it through Image(), which treats a QImage without pixels like a missing one.
    QImage* image = nullptr;
    QFont font;
    // Plain pointers without ownership; they stay valid because the overlays' destructors take
    // them out.
    std::vector<Background*> live;
    // Null once the canvas is destroyed; Changed() then reports to nobody.
    TukCanvasOverlays* owner = nullptr;

    QImage* Image() const { return image != nullptr && !image->isNull() ? image : nullptr; }
    void Changed() const {
        if (owner != nullptr) owner->OnChanged();
    }
    void Add(Background* item) { live.push_back(item); }
    void Remove(Background* item) { live.erase(std::remove(live.begin(), live.end(), item), live.end()); }
};

namespace {

using Shared = TukCanvasOverlays::Shared;

class ShapeOverlay : public viewer::TyxOverlayShape, public Background {
public:
    // The shared pointer keeps the record alive for as long as the overlay lives, even after the
    // canvas is gone. Registration comes last, when FShape already exists for Forget to use.
    ShapeOverlay(std::shared_ptr<Shared> shared, bool ellipse) : FShared(std::move(shared)) {
        if (ellipse)
            FShape = std::make_unique<TyxShapeEllipse>();
        else
            FShape = std::make_unique<TyxShapeLine>();
        FShared->Add(this);
    }
    ~ShapeOverlay() override { FShared->Remove(this); }

    void SetColor(int32_t color) override { FShape->SetColor(color); }
    void SetLineWidth(int32_t width) override { FShape->SetLineWidth(width); }
    void SetHandleSize(int32_t size) override { FShape->SetHandleSize(size); }
    void SetShowHandles(bool show) override { FShape->SetShowHandles(show ? 1 : 0); }
    void SetMonochrome(bool monochrome) override { FShape->SetMonochrome(monochrome ? 1 : 0); }
    void SetShowAngles(bool show, int32_t radius) override {
        auto* line = dynamic_cast<TyxShapeLine*>(FShape.get());
        // Angles belong to the line figure; for an ellipse the cast gives null and the call has no
        // effect.
        if (line == nullptr) return;
        line->SetShowAngles(show ? 1 : 0);
        line->SetArcRadius(radius);
    }
    void SetPoints(const viewer::TPoint* points, int32_t count) override {
        // Clamped before the loop: a negative count reads no points, and points beyond kMostPoints
        // are dropped. The array must hold at least the clamped number of points.
        count = std::clamp<int32_t>(count, 0, TyxShape::kMostPoints);
        FShape->SetCountPoints(count);
        for (int32_t i = 0; i < count; ++i) FShape->SetPoint(Near(points[i].x), Near(points[i].y), i);
    }
    void Show() override {
        QImage* image = FShared->Image();
        // The image is handed over at every Show because SetImage may have replaced it since the
        // last one.
        FShape->SetImage(image);
        if (image == nullptr) {
            // Pixels saved from an earlier image must not be put back later, so they are dropped.
            FShape->ClearBackground();
            return;
        }
        FShape->Show();
        FShared->Changed();
    }
    void RestoreBackground() override {
        if (FShared->Image() == nullptr) return;
        FShape->RestoreBackground();
        FShared->Changed();
    }
    void Forget() override { FShape->ClearBackground(); }

private:
    std::shared_ptr<Shared> FShared;
    std::unique_ptr<TyxShape> FShape;
};

class LabelOverlay : public viewer::TyxOverlayLabel, public Background {
public:
    explicit LabelOverlay(std::shared_ptr<Shared> shared) : FShared(std::move(shared)) { FShared->Add(this); }
    ~LabelOverlay() override { FShared->Remove(this); }

    void Show(const viewer::TRect& box, const std::string& text) override {
        QImage* image = FShared->Image();
        FSaver.SetImage(image);
        if (image == nullptr) {
            FSaver.Clear();
            return;
        }
        // The system's 8-bit text; the degree sign is byte 176.
        const QString shown = QString::fromLatin1(text.data(), qsizetype(text.size()));
        // The text may reach beyond the box: what it covers is saved too.
        WinPainter painter(image);
        painter.SetFont(FShared->font);
        const int left = Near(box.left), top = Near(box.top);
        // The saved area grows to hold the text: with left 10, box right 40 and a text 50 wide,
        // right becomes 60. A box wider than the text keeps its own edge.
        const int right = std::max(Near(box.right), left + painter.TextWidth(shown));
        const int bottom = std::max(Near(box.bottom), top + painter.TextHeight());
        const QPoint corners[4] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
        // Must come before TextOut, or the label would save its own pixels and Hide would put them
        // back.
        FSaver.SaveBackground(corners, 4);
        painter.SetBkColor(clWhite);
        painter.SetTextColor(clBlack);
        const BrushStyle brush = painter.GetBrushStyle();
        painter.SetBrushStyle(BrushStyle::Solid);
        painter.TextOut(left, top, shown);
        painter.SetBrushStyle(brush);
        FShared->Changed();
    }
    void Hide() override {
        if (FShared->Image() == nullptr) return;
        FSaver.RestoreBackground();
        FShared->Changed();
    }
    void Forget() override { FSaver.Clear(); }

private:
    std::shared_ptr<Shared> FShared;
    TukSaveBitmap FSaver;
};

}  // namespace

TukCanvasOverlays::TukCanvasOverlays(QImage* image, const QFont& font) : FShared(std::make_shared<Shared>()) {
    FShared->image = image;
    FShared->font = font;
    FShared->owner = this;
}

TukCanvasOverlays::~TukCanvasOverlays() {
    // What was made here stays with its owners and does nothing from now on.
    FShared->image = nullptr;
    // Without this, an overlay that outlives the canvas would fire OnChanged on a destroyed
    // object.
    FShared->owner = nullptr;
}

// Changes the pointer alone; what the overlays saved stays with them until ClearBackgrounds or
// their next Show.
void TukCanvasOverlays::SetImage(QImage* image) { FShared->image = image; }

void TukCanvasOverlays::SetFont(const QFont& font) { FShared->font = font; }

void TukCanvasOverlays::ClearBackgrounds() {
    // Forget must not create or destroy overlays, as that would change the list during the loop.
    for (Background* item : FShared->live) item->Forget();
}

std::unique_ptr<viewer::TyxOverlayShape> TukCanvasOverlays::MakeShape(bool ellipse) {
    return std::make_unique<ShapeOverlay>(FShared, ellipse);
}

std::unique_ptr<viewer::TyxOverlayLabel> TukCanvasOverlays::MakeLabel() {
    return std::make_unique<LabelOverlay>(FShared);
}

int32_t TukCanvasOverlays::GetTextHeight() { return QFontMetrics(FShared->font).height(); }

int32_t TukCanvasOverlays::GetImageWidth() { return FShared->Image() != nullptr ? FShared->image->width() : 0; }

int32_t TukCanvasOverlays::GetImageHeight() { return FShared->Image() != nullptr ? FShared->image->height() : 0; }

// A glyph saves nothing of what lies under it and is not in the list of living objects. With no
// image or an unknown glyph nothing is drawn and OnChanged stays silent.
void TukCanvasOverlays::CopyGlyph(const std::string& glyph, const viewer::TRect& target) {
    QImage* image = FShared->Image();
    if (image == nullptr) return;
    const QPixmap pixmap = Glyph(glyph);
    if (pixmap.isNull()) return;
    WinPainter(image).CopyRect(QRect(target.left, target.top, target.Width(), target.Height()), pixmap.toImage(),
                               QRect(0, 0, kGlyphSize, kGlyphSize));
    FShared->Changed();
}

}  // namespace widgets
