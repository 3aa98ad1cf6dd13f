/*
 * Shows a small framed panel with a caption and up to four cells, and reports which cell was
 * clicked. SetMask arranges the cells for a layout number and then shows those whose mask
 * character is a digit from 1 to 9. Mouse moves turn the cell under the cursor gray, and a click
 * looks for that gray cell, so the colours double as the record of what is being pointed at. Cells
 * are numbered from 1 outside the class and from 0 inside it.
 */
#include "widgets/TeqProxyButtonsPanel.h"

#include <QMouseEvent>

#include "platform_qt/AnsiText.h"
#include "widgets/Colors.h"
#include "widgets/Fonts.h"
#include "widgets/Glyphs.h"

namespace widgets {

namespace {

constexpr int kHeaderHeight = 20;

}  // namespace

SlotPanelFace::SlotPanelFace(QWidget* parent, TeqProxyButtonsPanel* owner) : QFrame(parent), owner_(owner) {
    // Lets moves arrive with no button held; the highlight, and through it the click, depends on
    // them.
    setMouseTracking(true);
}

void SlotPanelFace::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (owner_) owner_->FPanelMouseMove(p.x(), p.y());
}

void SlotPanelFace::mousePressEvent(QMouseEvent* event) { click_.Press(event); }

void SlotPanelFace::mouseReleaseEvent(QMouseEvent* event) {
    // The handler may delete the widget: nothing after it.
    if (click_.Release(this, event) && owner_) owner_->FPanelClick();
}

TeqProxyButtonsPanel::TeqProxyButtonsPanel(QWidget* parent) {
    FPanel = new widgets::SlotPanelFace(parent, this);
    FPanel->setGeometry(0, 0, 60, 80);
    FPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FPanel->setLineWidth(1);
    widgets::SetBackgroundColor(FPanel, widgets::clSilver);
    FPanel->setFont(widgets::Font("Arial", 8, true));
    FPanel->hide();

    FHeader = new QWidget(FPanel);
    FHeader->setGeometry(2, 2, FPanel->width() - 4, kHeaderHeight);
    // Moves over the header reach the panel too, so a cell loses its highlight when the cursor
    // goes up into the header.
    FHeader->setAttribute(Qt::WA_TransparentForMouseEvents);
    widgets::SetBackgroundColor(FHeader, widgets::clSilver);
    FHeaderImage = new QLabel(FHeader);
    FHeaderImage->setGeometry(0, 0, FHeader->width(), FHeader->height());
    FHeaderImage->setScaledContents(true);
    FHeaderImage->setPixmap(widgets::Glyph("GLYPH_PRESS_FOCUS_ON_20X50"));
    FHeaderLabel = new QLabel(FHeader);
    FHeaderLabel->setFont(widgets::Font("Arial", 8, true));
    widgets::SetFontColor(FHeaderLabel, widgets::clWhite);
    FHeaderLabel->setAttribute(Qt::WA_TranslucentBackground);

    for (int i = 0; i < 4; ++i) {
        auto* cell = new QWidget(FPanel);
        cell->setGeometry(0, 0, 10, 10);
        // Disabled for the mouse, so that moves and clicks reach the panel.
        cell->setAttribute(Qt::WA_TransparentForMouseEvents);
        cell->setCursor(Qt::PointingHandCursor);
        // Both lists must have the entry before FSetCellColor writes to it by index.
        FCells.push_back(cell);
        FCellColors.push_back(widgets::clBlack);
        FSetCellColor(i, widgets::clBlack);
    }
}

TeqProxyButtonsPanel::~TeqProxyButtonsPanel() {
    if (FPanel) {
        // The face may receive events while it is being deleted; after this it no longer calls the
        // owner.
        FPanel->Forget();
        delete FPanel.data();  // with the header and the cells
    }
}

void TeqProxyButtonsPanel::SetTop(int top) {
    if (FPanel) FPanel->move(FPanel->x(), top);
}

int TeqProxyButtonsPanel::GetLeft() const { return FPanel ? FPanel->x() : 0; }

void TeqProxyButtonsPanel::SetLeft(int left) {
    if (FPanel) FPanel->move(left, FPanel->y());
}

void TeqProxyButtonsPanel::SetCaption(const std::string& caption) {
    if (!FPanel) return;
    FCaption = caption;
    FHeaderLabel->setText(platform::FromAnsi(caption));
    // Sized to the new text first, since the centring below uses the label's width and height.
    FHeaderLabel->adjustSize();
    FHeaderLabel->move((FHeader->width() - FHeaderLabel->width()) / 2,
                       (FHeader->height() - FHeaderLabel->height()) / 2);
}

QWidget* TeqProxyButtonsPanel::GetCell(int number) const {
    if (!FPanel || number < 1 || number > 4) return nullptr;
    return FCells[number - 1];
}

int TeqProxyButtonsPanel::GetCellColor(int number) const {
    return number >= 1 && number <= 4 ? FCellColors[number - 1] : widgets::clBlack;
}

void TeqProxyButtonsPanel::FSetCellColor(int index, int color) {
    FCellColors[index] = color;
    widgets::SetBackgroundColor(FCells[index], color);
}

void TeqProxyButtonsPanel::SetMask(int layout, const std::string& mask) {
    if (!FPanel) return;
    FMask = mask;
    // The layout functions also reset the cells to black, dropping an old highlight. An unknown
    // layout number keeps the positions and colours, but the mask is still applied.
    switch (layout) {
        case 0: FLayoutRows(1); break;
        case 1: FLayoutColumns(2); break;
        case 2: FLayoutRows(2); break;
        case 3: FLayoutColumns(3); break;
        case 4: FLayoutGrid(); break;
        case 5: FLayoutRows(3); break;
        case 6: FLayoutColumns(4); break;
        case 7: FLayoutGrid(); break;
        case 8: FLayoutRows(4); break;
        default: break;
    }
    FShowCells();
}

void TeqProxyButtonsPanel::FShowCells() {
    // Hidden before the test, so the mask "0000" leaves the whole panel out of sight.
    FPanel->hide();
    if (FMask == "0000") return;
    for (int i = 0; i < 4; ++i) {
        // Positions beyond the end of a short mask count as off: "12" shows cells 1 and 2 only.
        const bool on = i < static_cast<int>(FMask.size()) && FMask[i] >= '1' && FMask[i] <= '9';
        FCells[i]->setVisible(on);
    }
    FPanel->show();
}

void TeqProxyButtonsPanel::FLayoutColumns(int count) {
    // For the 60 by 80 panel and two columns: width (60 - 5) / 2 = 27, height 80 - 20 - 5 = 55,
    // left edges 2 and 30 with a one-pixel gap. All four cells are placed, so the surplus ones
    // start at 58 and 86, and the mask is what hides them.
    const int width = (FPanel->width() - 5) / count;
    const int height = FPanel->height() - kHeaderHeight - 5;
    for (int i = 0; i < 4; ++i) {
        FSetCellColor(i, widgets::clBlack);
        FCells[i]->setGeometry(2 + i * (width + 1), kHeaderHeight + 3, width, height);
    }
}

void TeqProxyButtonsPanel::FLayoutRows(int count) {
    // With four rows in the 80-pixel panel the height is 55 / 4 = 13, and the rows start at 23,
    // 37, 51 and 65.
    const int height = (FPanel->height() - kHeaderHeight - 5) / count;
    const int width = FPanel->width() - 4;
    for (int i = 0; i < 4; ++i) {
        FSetCellColor(i, widgets::clBlack);
        FCells[i]->setGeometry(2, kHeaderHeight + 3 + i * (height + 1), width, height);
    }
}

void TeqProxyButtonsPanel::FLayoutGrid() {
    const int width = (FPanel->width() - 5) / 2;
    const int height = (FPanel->height() - kHeaderHeight - 5) / 2;
    const int top = kHeaderHeight + 3;
    for (int i = 0; i < 4; ++i) {
        FSetCellColor(i, widgets::clBlack);
        // Filled row by row: cells 1 and 2 on top, 3 and 4 below. In the 60 by 80 panel the left
        // edges are 2 and 30, the tops 23 and 51.
        FCells[i]->setGeometry(i % 2 == 0 ? 2 : 2 + width + 1, i < 2 ? top : top + height + 1, width, height);
    }
}

void TeqProxyButtonsPanel::FPanelMouseMove(int x, int y) {
    for (int i = 0; i < 4; ++i) {
        const QRect r = FCells[i]->geometry();
        // The first pixel on the left and top is left out: a cell at x 2 with width 27 answers to
        // 3 to 28. Neighbours therefore never both match, and at most one cell is gray.
        const bool inside = FCells[i]->isVisibleTo(FPanel) && r.left() < x && x < r.left() + r.width() &&
                            r.top() < y && y < r.top() + r.height();
        const int color = inside ? widgets::clGray : widgets::clBlack;
        // Recolours only on a change, as this runs on every mouse move.
        if (FCellColors[i] != color) FSetCellColor(i, color);
    }
}

void TeqProxyButtonsPanel::FPanelClick() {
    for (int i = 0; i < 4; ++i) {
        if (FCells[i]->isVisibleTo(FPanel) && FCellColors[i] != widgets::clBlack) {
            // Returns straight after the call, because the handler may have deleted this panel. A
            // click with no gray cell, such as one on the header, reports nothing.
            OnClick(FCaption, i + 1);
            return;
        }
    }
}

}  // namespace widgets
