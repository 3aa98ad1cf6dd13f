#pragma once
// The localizer window: the scout image of the series in view with the line
// of its current slice (drawn by the localizer canvas), below a title that
// opens and closes a tool panel with four tools: invert, line style, zoom
// 100 % / 50 %, and a menu of the series' scouts when it has several. The
// localizer component owns it and forwards its six operations to it.
//
// The window keeps itself on the screen after every change of its size, and
// each time it is shown it starts at 50 % with the tool panel closed at the
// bottom left of the display area. The screen's size and the display area
// are taken from the primary monitor unless set.
#include <QFrame>
#include <QMenu>
#include <memory>

#include "platform/Timer.h"
#include "ui/toolwindows/TfmToolsBasisLocalizer.h"
#include "canvases/uCanvasLocalizerOld.h"
#include "viewer/localizer/uLocalizerObject.h"

namespace viewer {
class TyxDicomPackageBasis;
}

namespace ui {

class TfmLocalizer : public TfmToolsBasisLocalizer, public viewer::LocalizerWindow {
public:
    // At (left, top); the localizer component's window stands at the middle
    // of the screen (Create).
    TfmLocalizer(int left, int top);
    ~TfmLocalizer() override;

    // A window at the middle of the primary screen, over the program's
    // display area once the main form has read it.
    static std::unique_ptr<TfmLocalizer> Create();

    bool IsLocalizerLoaded() override;
    void SetLocalizerPackage(viewer::TyxDicomPackageBasis* package, bool force) override;
    void SetMemoryManager(viewer::TyxMemoryManager* manager) override;
    void Show() override;
    void Close() override;
    void ClearCanvas() override;
    void ForgetDicomPackage(const viewer::TyxDicomPackageBasis* package) override;

    // The screen the window is kept on, and the display area whose bottom
    // left corner it starts at.
    void SetScreenSize(int width, int height);
    void SetDisplayArea(int left, int height);

    void sbMaximizeClick();
    void sbMinimizeClick();
    void sbInvertClick();
    void sbStyleClick();
    void sbZoomClick();
    void sbLocalizerClick();

    viewer::TyxCanvasLocalizerOld* GetCanvas() const { return FCanvas.get(); }
    viewer::TyxDicomPackageBasis* GetLocalizerPackage() const { return FPackage; }
    // sbStyle's tag: the style the next click selects (1, 2, 3, shown by
    // its glyph); sbZoom's tag: 0 at 100 %, 1 at 50 %.
    int GetStyleTag() const { return FStyleTag; }
    int GetZoomTag() const { return FZoomTag; }
    // The glyph name shown by sbStyle.
    const char* GetStyleGlyph() const { return FStyleGlyph; }

    QMenu* ppmLocalizer;
    QFrame* Panel2;
    QToolButton* sbInvert;
    QToolButton* sbStyle;
    QToolButton* sbZoom;
    QToolButton* sbLocalizer;
    QLabel* pnlLocalizer;
    QFrame* Panel3;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FLayout();
    void FSetStyleGlyph(const char* name);
    void FOnSliceSelected(int32_t index) { OnSliceSelected(index); }
    void FOnInvert(viewer::TyxDicomProcessingBasis* geometry) { OnInvert(geometry); }
    void FOnRefreshMemory() { OnRefreshMemory(); }

    std::unique_ptr<viewer::TyxCanvasLocalizerOld> FCanvas;
    viewer::TyxDicomPackageBasis* FPackage = nullptr;
    int FStyleTag = 2;
    int FZoomTag = 0;
    const char* FStyleGlyph = "STYLE2";
    int FScreenWidth = 0, FScreenHeight = 0;
    int FDisplayLeft = 0, FDisplayHeight = 0;
    platform::DeferredCalls FDeferred;
};

}  // namespace ui
