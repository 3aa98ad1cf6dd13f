#pragma once
// The slot widget: a small panel with a captioned header and four cells that
// stand for the viewer's four viewing slots, arranged like the current canvas
// layout (0..8). The cell under the mouse lights up grey; a click on a lit
// cell reports the widget's caption and the cell's number (1..4).
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <string>
#include <vector>

#include "platform/EventClosure.h"
#include "widgets/ClickTracker.h"

namespace widgets {

class TeqProxyButtonsPanel;

// The outer panel: hands mouse moves and clicks to its widget.
class SlotPanelFace : public QFrame {
public:
    SlotPanelFace(QWidget* parent, TeqProxyButtonsPanel* owner);
    void Forget() { owner_ = nullptr; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TeqProxyButtonsPanel* owner_;
    ClickTracker click_;
};

class TeqProxyButtonsPanel {
public:
    explicit TeqProxyButtonsPanel(QWidget* parent);
    ~TeqProxyButtonsPanel();
    TeqProxyButtonsPanel(const TeqProxyButtonsPanel&) = delete;
    TeqProxyButtonsPanel& operator=(const TeqProxyButtonsPanel&) = delete;

    void SetTop(int top);
    int GetLeft() const;
    void SetLeft(int left);
    void SetCaption(const std::string& caption);
    // layout 0..8; mask: four characters '0' or '1', one per cell. "0000"
    // hides the whole widget.
    void SetMask(int layout, const std::string& mask);

    // The outer panel and cell 1..4 (null outside 1..4).
    QWidget* GetPanel() const { return FPanel; }
    QWidget* GetCell(int number) const;
    // A Windows colour value: black, or grey while lit.
    int GetCellColor(int number) const;

    // (header caption, cell number)
    platform::EventClosure<const std::string&, int> OnClick;

private:
    friend class widgets::SlotPanelFace;
    void FPanelMouseMove(int x, int y);
    void FPanelClick();
    void FShowCells();
    void FLayoutColumns(int count);
    void FLayoutRows(int count);
    void FLayoutGrid();
    void FSetCellColor(int index, int color);

    QPointer<widgets::SlotPanelFace> FPanel;
    QWidget* FHeader = nullptr;
    QLabel* FHeaderImage = nullptr;
    QLabel* FHeaderLabel = nullptr;
    std::string FCaption;
    std::string FMask = "0000";
    std::vector<QWidget*> FCells;
    std::vector<int> FCellColors;
};

}  // namespace widgets
