#pragma once
// The overlays of the viewing engine on one canvas image: the measurements'
// figures (overlay shapes) and their labels, and the orientation letters
// (glyphs copied into squares at the image's edges). Figures and labels
// save what lies under them and put it back when they go; a label is a
// white box with black text in the canvas font.
//
// The objects made here outlive their canvas safely: once the canvas is
// gone (or has no image) they draw and restore nothing.
#include <QFont>
#include <QImage>
#include <memory>
#include <string>

#include "platform/EventClosure.h"
#include "viewer/measurements/uLabelsOrientation.h"
#include "viewer/measurements/uOverlayCanvas.h"

namespace widgets {

class TukCanvasOverlays : public viewer::TyxOverlayCanvas, public viewer::TyxGlyphTarget {
public:
    // The glyphs are 12 x 12 squares.
    static constexpr int kGlyphSize = 12;

    // image (not owned) may be null; the font is the canvas font.
    explicit TukCanvasOverlays(QImage* image, const QFont& font = QFont());
    ~TukCanvasOverlays();
    TukCanvasOverlays(const TukCanvasOverlays&) = delete;
    TukCanvasOverlays& operator=(const TukCanvasOverlays&) = delete;

    void SetImage(QImage* image);
    void SetFont(const QFont& font);
    // Figures and labels forget what they saved: the image was drawn anew.
    void ClearBackgrounds();

    std::unique_ptr<viewer::TyxOverlayShape> MakeShape(bool ellipse) override;
    std::unique_ptr<viewer::TyxOverlayLabel> MakeLabel() override;
    // QFontMetrics::height of the canvas font.
    int32_t GetTextHeight() override;

    int32_t GetImageWidth() override;
    int32_t GetImageHeight() override;
    void CopyGlyph(const std::string& glyph, const viewer::TRect& target) override;

    // Fired after a figure, a label or a glyph was drawn on the image or
    // taken off it.
    platform::EventClosure<> OnChanged;

    struct Shared;

private:
    std::shared_ptr<Shared> FShared;
};

}  // namespace widgets
