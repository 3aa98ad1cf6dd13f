#pragma once
// The canvas managers: the on-screen frame of one viewing slot. A black
// panel with a caption bar (three caption labels, Close and Info buttons)
// above a rows x columns grid of canvases, and the package information
// overlay. The frame relays its canvases' tool events through its own
// closures, marks the active slot and the current cell, and reports
// presses, Close and Info clicks.
//
//   TeqCanvasManagerBasis    panels, caption bar, buttons, grid arrangement
//   TeqCanvasManagerProcess  the canvases and the relays
//   TeqCanvasManagerUsual    ordinary canvases
//   TeqCanvasManagerMPR      three plane canvases and a slab scroll bar
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QToolButton>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/EventClosure.h"
#include "canvases/TeqCanvasBasis.h"
#include "viewer/slots/uCanvasManager.h"

class QMenu;

namespace widgets {
class TeqInfoPanelPylaxonPackage;
}

namespace viewer::qt {

// The slab scroll bar: the end of a scroll is the mouse release on the bar
// or the release of a scrolling key; a position set by code fires nothing.
class SlabScrollBar : public QScrollBar {
public:
    explicit SlabScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {}
    platform::EventClosure<int32_t> OnScrollEnd;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

class TeqCanvasManagerBasis {
public:
    static constexpr int32_t kCaptionHeight = 21;
    static constexpr int32_t kButtonSize = 17;
    static constexpr int32_t kSeparatorWidth = 4;

    // infoFolder: where the overlay looks for its settings (empty: the program's folder).
    TeqCanvasManagerBasis(QWidget* owner, int32_t slot, const std::filesystem::path& infoFolder);
    virtual ~TeqCanvasManagerBasis();
    TeqCanvasManagerBasis(const TeqCanvasManagerBasis&) = delete;
    TeqCanvasManagerBasis& operator=(const TeqCanvasManagerBasis&) = delete;

    void SetTop(int32_t top);
    void SetLeft(int32_t left);
    virtual void SetWidth(int32_t width);
    virtual void SetHeight(int32_t height);
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    void SetFrameVisible(bool visible);
    void SetPopupMenu(QMenu* menu);
    QMenu* GetPopupMenu() const { return FPopupMenu; }
    // True: white caption bar, black texts; false: grey bar, white texts,
    // and no cell marked current.
    void SetFrameActive(bool active);
    bool IsActive() const { return FActive; }
    // Stores the matrix, arranges the cells, shows the first `visible`.
    void SetFrameMatrix(int32_t rows, int32_t columns, int32_t visible);
    TeqCanvasBasis* GetCanvasCell(int32_t index) const;
    int32_t GetCanvasCount() const { return int32_t(FCanvases.size()); }
    // The three texts; the hint of each label is "t1 / t2 / t3".
    void SetFrameCaptions(const std::string& first, const std::string& second, const std::string& third);
    // The first character's code is the character set of the captions.
    void SetFrameCharset(const std::string& text);
    // Fills and shows the overlay when it has its settings.
    void SetFrameInfo(NUV_dicom::TeqSeriesContainerNode* series);
    // Black cell; -1 every cell.
    void ClearCell(int32_t index);
    int32_t GetSlotNumber() const { return FSlot; }
    int32_t GetRows() const { return FRows; }
    int32_t GetColumns() const { return FColumns; }

    QWidget* GetMainPanel() const { return FMainPanel; }
    QWidget* GetCaptionPanel() const { return FCaptionPanel; }
    QLabel* GetCaptionLabel(int32_t i) const { return FLabels[size_t(i)]; }
    QToolButton* GetCloseButton() const { return FCloseButton; }
    // Null when the overlay has no settings.
    QToolButton* GetInfoButton() const { return FInfoButton; }
    widgets::TeqInfoPanelPylaxonPackage* GetInfoPanel() const { return FInfoPanel.get(); }

    // The frame's own closures (the engine's interface carries the others).
    platform::EventClosure<int32_t> OnClose;  // slot number

protected:
    // The hook after every canvas press.
    virtual void FCanvasPressed() {}
    void FArrangeCanvases();
    void FArrangeCaptions();
    void FCloseClick() { OnClose(FSlot); }
    void FInfoClick();

    QWidget* FMainPanel;
    QPointer<QWidget> FMainPanelAlive;  // the owner may have deleted it already
    QWidget* FCaptionPanel;
    QLabel* FLeftSeparator;
    QLabel* FRightSeparator;
    QLabel* FLabels[3];
    QToolButton* FCloseButton;
    QToolButton* FInfoButton = nullptr;
    std::unique_ptr<widgets::TeqInfoPanelPylaxonPackage> FInfoPanel;
    bool FActive = false;
    int32_t FRows = 1;
    int32_t FColumns = 1;
    int32_t FSlot;
    std::vector<std::unique_ptr<TeqCanvasProcess>> FCanvases;
    int32_t FBottomReserve = 0;
    QMenu* FPopupMenu = nullptr;
    int32_t FCharset = 0;
    std::string FTexts[3];
};

class TeqCanvasManagerProcess : public TeqCanvasManagerBasis, public virtual viewer::SlotFrame {
public:
    // count canvases of the kind (kUsual or kMPR), hidden.
    TeqCanvasManagerProcess(QWidget* owner, int32_t count, int32_t kind, int32_t slot,
                            const std::filesystem::path& infoFolder);

    // The engine's interface.
    int32_t GetKind() override { return FKind; }
    void SetVisible(bool visible) override { SetFrameVisible(visible); }
    void SetActive(bool active) override { SetFrameActive(active); }
    void SetMatrix(int32_t rows, int32_t columns, int32_t visible) override { SetFrameMatrix(rows, columns, visible); }
    viewer::CanvasCell* GetCanvas(int32_t index) override { return GetCanvasCell(index); }
    void SetCurrentCanvas(int32_t index) override;
    void SetCaptions(const std::string& a, const std::string& b, const std::string& c) override {
        SetFrameCaptions(a, b, c);
    }
    void SetCharset(const std::string& text) override { SetFrameCharset(text); }
    void SetInfo(NUV_dicom::TeqSeriesContainerNode* series) override { SetFrameInfo(series); }
    void SetImageCount(int32_t count) override;
    void ClearCanvas(int32_t index) override { ClearCell(index); }

    void SetToolMode(int32_t mode);
    int32_t GetToolMode() const { return FToolMode; }
    int32_t GetCurrentCanvas() const { return FCurrent; }
    int32_t GetImageCount() const { return FImageCount; }
    TeqCanvasProcess* GetProcessCanvas(int32_t index) const;

private:
    void FOnPress(int32_t index);
    void FOnMove(int32_t dx, int32_t dy) { OnMove(dx, dy); }
    void FOnWindowLevel(int32_t dy, int32_t dx) { OnWindowLevel(dy, dx); }
    void FOnZoom(float change) { OnZoom(change); }
    void FOnMeasureDown(int32_t x, int32_t y) { OnMeasureDown(x, y); }
    void FOnMeasureMove(int32_t dx, int32_t dy) { OnMeasureMove(dx, dy); }
    void FOnMeasureUp() { OnMeasureUp(); }
    void FOnMagnifierDown(int32_t x, int32_t y) { OnMagnifierDown(x, y); }
    void FOnMagnifierMove(int32_t x, int32_t y) { OnMagnifierMove(x, y); }
    void FOnMagnifierUp() { OnMagnifierUp(); }
    void FOnStep(int32_t steps) { OnStep(steps); }

    int32_t FKind;
    int32_t FToolMode = 0;
    int32_t FCurrent = 0;
    int32_t FImageCount = 0;
};

class TeqCanvasManagerUsual : public TeqCanvasManagerProcess {
public:
    TeqCanvasManagerUsual(QWidget* owner, int32_t count, int32_t slot, const std::filesystem::path& infoFolder = {})
        : TeqCanvasManagerProcess(owner, count, kUsual, slot, infoFolder) {}
};

class TeqCanvasManagerMPR : public TeqCanvasManagerProcess, public viewer::MPRSlotFrame {
public:
    static constexpr int32_t kPlaneCount = 4;

    TeqCanvasManagerMPR(QWidget* owner, int32_t slot, const std::filesystem::path& infoFolder = {});

    void SetWidth(int32_t width) override;
    void SetHeight(int32_t height) override;
    TeqCanvasProcessMPR* GetCanvas(int32_t index) override;
    void SetScroll(int32_t count, int32_t page, int32_t first, int32_t second, int32_t third) override;
    void SetScrollPosition(int32_t position) override;
    void RedrawLines() override;
    SlabScrollBar* GetScrollBar() const { return FScrollBar; }
    // The bar's maximum (count - 1) and page size as SetScroll gave them.
    int32_t GetScrollMax() const { return FScrollMax; }
    int32_t GetScrollPageSize() const { return FScrollPage; }

protected:
    void FCanvasPressed() override { OnCanvasPressed(); }

private:
    void FOnScrollEnd(int32_t position) { OnScrollEnd(position); }
    void FOnIndicatorChange(int32_t position) { OnIndicatorChange(position); }

    SlabScrollBar* FScrollBar;
    int32_t FScrollMax = 0;
    int32_t FScrollPage = 1;
};

}  // namespace viewer::qt
