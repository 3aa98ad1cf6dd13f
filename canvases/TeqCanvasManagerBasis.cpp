/*
 * Builds and lays out one viewer frame: a caption strip with three labels and buttons above a grid
 * of canvases, plus a scroll bar below the grid in the MPR variant. The basis constructor makes
 * the panels first, so that the derived constructors can add canvases and the scroll bar as
 * children of the main panel. Frame and canvases start hidden; sizes and SetFrameMatrix place the
 * cells through FArrangeCanvases, and SetFrameVisible shows the frame. Tool mode, image count and
 * popup menu go down to every canvas, while canvas events come up to the relay handlers. Active
 * frame and current canvas are separate states, each with its own setter.
 */
#include "canvases/TeqCanvasManagerBasis.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "platform_qt/AnsiText.h"
#include "widgets/Colors.h"
#include "widgets/Glyphs.h"
#include "widgets/TyxShape.h"
#include "widgets/TeqInfoPanel.h"

namespace viewer::qt {

namespace {

QToolButton* MakeButton(QWidget* parent, const char* glyph, const char* hint) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(TeqCanvasManagerBasis::kButtonSize, TeqCanvasManagerBasis::kButtonSize);
    button->setIcon(QIcon(widgets::Glyph(glyph)));
    button->setIconSize(QSize(13, 13));
    button->setToolTip(hint);
    return button;
}

}  // namespace

// The base class handles the release first, so value() is already the position at which the slider
// was let go. Positions passed during the drag are not reported from here.
void SlabScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    QScrollBar::mouseReleaseEvent(event);
    OnScrollEnd(value());
}

void SlabScrollBar::keyReleaseEvent(QKeyEvent* event) {
    QScrollBar::keyReleaseEvent(event);
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            // A held key produces auto-repeat releases as well; skipping them leaves one
            // OnScrollEnd, at the real release, instead of one per step.
            if (!event->isAutoRepeat()) OnScrollEnd(value());
            break;
        default:
            break;
    }
}

// The basis.

TeqCanvasManagerBasis::TeqCanvasManagerBasis(QWidget* owner, int32_t slot, const std::filesystem::path& infoFolder)
    : FSlot(slot) {
    FMainPanel = new QWidget(owner);
    FMainPanelAlive = FMainPanel;
    FMainPanel->setAutoFillBackground(true);
    widgets::SetBackgroundColor(FMainPanel, widgets::clBlack);
    // Child widgets stay invisible while this panel is hidden, so the whole frame appears at once
    // in SetFrameVisible.
    FMainPanel->hide();
    FCaptionPanel = new QWidget(FMainPanel);
    FCaptionPanel->setAutoFillBackground(true);
    FCaptionPanel->setGeometry(0, 0, FMainPanel->width(), kCaptionHeight);
    FLeftSeparator = new QLabel(FCaptionPanel);
    FRightSeparator = new QLabel(FCaptionPanel);
    for (QLabel* separator : {FLeftSeparator, FRightSeparator}) {
        separator->setAutoFillBackground(true);
        widgets::SetBackgroundColor(separator, widgets::clBlack);
        separator->setGeometry(0, 1, kSeparatorWidth, kCaptionHeight - 2);
    }
    for (int i = 0; i < 3; ++i) {
        FLabels[i] = new QLabel(FCaptionPanel);
        QFont font = FLabels[i]->font();
        font.setPointSize(8);
        font.setBold(i != 1);
        FLabels[i]->setFont(font);
        // Only the third label paints a background of its own; the other two let the colour of the
        // caption strip through.
        FLabels[i]->setAutoFillBackground(i == 2);
    }
    // SetFrameCaptions makes this label 6 pixels wider than its text; centring splits that into 3
    // pixels on each side.
    FLabels[2]->setAlignment(Qt::AlignCenter);
    FCloseButton = MakeButton(FCaptionPanel, "GLYPH_CLOSE_LIT", " Close ");
    QObject::connect(FCloseButton, &QToolButton::clicked, [this] { FCloseClick(); });
    FInfoPanel = std::make_unique<widgets::TeqInfoPanelPylaxonPackage>(FMainPanel, infoFolder);
    // Without settings there is no info button, which is why SetWidth tests the pointer before
    // placing it.
    if (FInfoPanel->HasSettings()) {
        FInfoButton = MakeButton(FCaptionPanel, "GLYPH_INFO_LIT", " Info ");
        QObject::connect(FInfoButton, &QToolButton::clicked, [this] { FInfoClick(); });
    }
    // Needs the caption panel and the labels to exist. FCanvases is still empty here, so the loop
    // over the canvases does nothing.
    SetFrameActive(false);
}

// Canvases and info panel go before the main panel in which they were created, so they do not
// outlive their parent widget. The main panel is deleted through its guard pointer; deleting null
// has no effect.
TeqCanvasManagerBasis::~TeqCanvasManagerBasis() {
    FCanvases.clear();
    FInfoPanel.reset();
    delete FMainPanelAlive.data();
}

void TeqCanvasManagerBasis::SetTop(int32_t top) { FMainPanel->move(FMainPanel->x(), top); }
void TeqCanvasManagerBasis::SetLeft(int32_t left) { FMainPanel->move(left, FMainPanel->y()); }
int32_t TeqCanvasManagerBasis::GetWidth() const { return FMainPanel->width(); }
int32_t TeqCanvasManagerBasis::GetHeight() const { return FMainPanel->height(); }
void TeqCanvasManagerBasis::SetFrameVisible(bool visible) { FMainPanel->setVisible(visible); }

void TeqCanvasManagerBasis::SetPopupMenu(QMenu* menu) {
    FPopupMenu = menu;
    for (auto& canvas : FCanvases) canvas->SetPopupMenu(menu);
}

// The order matters: FArrangeCanvases reads the new main panel width, the info button is placed
// from the close button's x, and FArrangeCaptions centres within the caption panel's new width.
void TeqCanvasManagerBasis::SetWidth(int32_t width) {
    FMainPanel->resize(width, FMainPanel->height());
    FCaptionPanel->resize(width, kCaptionHeight);
    FArrangeCanvases();
    FCloseButton->move(FMainPanel->width() - FCloseButton->width() - 3, (kCaptionHeight - kButtonSize) / 2);
    if (FInfoButton != nullptr)
        FInfoButton->move(FCloseButton->x() - FInfoButton->width() - 3, (kCaptionHeight - kButtonSize) / 2);
    FArrangeCaptions();
}

void TeqCanvasManagerBasis::SetHeight(int32_t height) {
    FMainPanel->resize(FMainPanel->width(), height);
    FArrangeCanvases();
    FInfoPanel->SetDefaultPosition();
}

// Deactivating also takes the current mark off every canvas, but the stored current index stays.
// Activating marks none, so SetCurrentCanvas has to be called again to bring the bevel back, even
// with the same index.
void TeqCanvasManagerBasis::SetFrameActive(bool active) {
    FActive = active;
    if (active) {
        widgets::SetBackgroundColor(FCaptionPanel, widgets::clWhite);
        widgets::SetFontColor(FCaptionPanel, widgets::clBlack);
        widgets::SetFontColor(FLabels[0], widgets::clBlack);
        widgets::SetFontColor(FLabels[1], widgets::clBlack);
        widgets::SetBackgroundColor(FLabels[2], widgets::clBlack);
        widgets::SetFontColor(FLabels[2], widgets::clWhite);
        return;
    }
    widgets::SetBackgroundColor(FCaptionPanel, widgets::clGray);
    widgets::SetFontColor(FCaptionPanel, widgets::clWhite);
    widgets::SetFontColor(FLabels[0], widgets::clWhite);
    widgets::SetFontColor(FLabels[1], widgets::clWhite);
    for (auto& canvas : FCanvases) canvas->SetCurrent(false);
}

void TeqCanvasManagerBasis::SetFrameMatrix(int32_t rows, int32_t columns, int32_t visible) {
    // FArrangeCanvases divides by both numbers, so neither may fall below 1.
    FRows = std::max(1, rows);
    FColumns = std::max(1, columns);
    FArrangeCanvases();
    // Visibility depends on the index alone. Canvases beyond rows x columns were not placed and
    // keep their old geometry, so visible should not exceed the size of the grid.
    for (int32_t i = 0; i < GetCanvasCount(); ++i) FCanvases[size_t(i)]->SetVisible(i < visible);
}

TeqCanvasBasis* TeqCanvasManagerBasis::GetCanvasCell(int32_t index) const {
    return index >= 0 && index < GetCanvasCount() ? FCanvases[size_t(index)].get() : nullptr;
}

// Fills the grid row by row with cells of equal size and one pixel between them; pixels left over
// by the division widen the first gaps, not the cells. With a panel width of 503 and 3 columns,
// 500 pixels remain, cells are 166 wide and the remainder is 2: the lefts are 0, 168 and 335.
void TeqCanvasManagerBasis::FArrangeCanvases() {
    int32_t top = kCaptionHeight + 1, left = 0, column = 0;
    const int32_t width = FMainPanel->width() - FColumns, height = FMainPanel->height() - top - FRows - FBottomReserve;
    const int32_t cellWidth = width / FColumns, widthRemainder = width - cellWidth * FColumns;
    const int32_t cellHeight = height / FRows, heightRemainder = height - cellHeight * FRows;
    int32_t rowCounter = 1, columnCounter = 1;
    const int32_t cells = std::min(FRows * FColumns, GetCanvasCount());
    for (int32_t i = 0; i < cells; ++i) {
        if (column == FColumns) {
            column = 0;
            left = 0;
            // Restarting the counter gives each row the same widened gaps, so the columns line up.
            // rowCounter runs on over the whole grid.
            columnCounter = 1;
            top += cellHeight + 1;
            if (heightRemainder > rowCounter) {
                top += 1;
                rowCounter += 1;
            }
        }
        TeqCanvasProcess* canvas = FCanvases[size_t(i)].get();
        canvas->SetTop(top);
        canvas->SetLeft(left);
        canvas->SetWidth(cellWidth);
        canvas->SetHeight(cellHeight);
        column += 1;
        left += cellWidth + 1;
        if (widthRemainder > columnCounter) {
            left += 1;
            columnCounter += 1;
        }
    }
}

void TeqCanvasManagerBasis::SetFrameCaptions(const std::string& first, const std::string& second,
                                             const std::string& third) {
    // The undecoded texts are kept so that SetFrameCharset can decode them again. It passes these
    // very strings back in, which makes the assignments self-assignments; std::string allows that.
    FTexts[0] = first;
    FTexts[1] = second;
    FTexts[2] = third;
    const QString hint = platform::FromCharSet(first + " / " + second + " / " + third, FCharset);
    for (int i = 0; i < 3; ++i) {
        FLabels[i]->setText(platform::FromCharSet(FTexts[i], FCharset));
        FLabels[i]->adjustSize();
        FLabels[i]->setToolTip(hint);
    }
    // adjustSize has just reset the width to that of the text, so the extra 6 pixels do not add up
    // over repeated calls.
    FLabels[2]->resize(FLabels[2]->width() + 6, FLabels[2]->height());
    FArrangeCaptions();
}

// Centres labels and separators as one group with four gaps of 2 pixels. Part widths of 192 in a
// strip of 300 give a total of 200 and a left of 50; a group too wide for the strip starts at 2
// and runs on to the right.
void TeqCanvasManagerBasis::FArrangeCaptions() {
    QLabel* const group[5] = {FLabels[0], FLeftSeparator, FLabels[1], FRightSeparator, FLabels[2]};
    int32_t total = 0;
    for (QLabel* part : group) total += part->width();
    total += 4 * 2;
    int32_t left = std::max(2, (FCaptionPanel->width() - total) / 2);
    const int32_t firstTop = (kCaptionHeight - FLabels[0]->height()) / 2;
    for (QLabel* part : group) {
        int32_t top = part == FLabels[1] ? firstTop : (kCaptionHeight - part->height()) / 2;
        if (part == FLeftSeparator || part == FRightSeparator) top = 1;
        part->move(left, top);
        left += part->width() + 2;
    }
}

void TeqCanvasManagerBasis::SetFrameCharset(const std::string& text) {
    // The cast through uint8_t keeps bytes above 127 positive: 0xCC gives 204, not -52. An empty
    // text gives 0.
    FCharset = text.empty() ? 0 : int32_t(uint8_t(text[0]));
    FInfoPanel->SetCharSet(text);
    SetFrameCaptions(FTexts[0], FTexts[1], FTexts[2]);
}

void TeqCanvasManagerBasis::SetFrameInfo(NUV_dicom::TeqSeriesContainerNode* series) {
    if (!FInfoPanel->HasSettings() || series == nullptr) return;
    FInfoPanel->Fill(series);
    FInfoPanel->Show();
}

void TeqCanvasManagerBasis::FInfoClick() {
    if (FInfoPanel->IsVisible()) {
        FInfoPanel->SetShown(false);
        return;
    }
    FInfoPanel->SetShown(true);
    FInfoPanel->Show();
}

// Index -1 clears every canvas; any other index out of range is ignored, because GetCanvasCell
// returns null for it.
void TeqCanvasManagerBasis::ClearCell(int32_t index) {
    if (index == -1) {
        for (auto& canvas : FCanvases) canvas->Clear();
    } else if (TeqCanvasBasis* canvas = GetCanvasCell(index)) {
        canvas->Clear();
    }
}

// The canvases and their relays.

TeqCanvasManagerProcess::TeqCanvasManagerProcess(QWidget* owner, int32_t count, int32_t kind, int32_t slot,
                                                 const std::filesystem::path& infoFolder)
    : TeqCanvasManagerBasis(owner, slot, infoFolder), FKind(kind) {
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<TeqCanvasProcess> canvas;
        if (kind == kMPR)
            canvas = std::make_unique<TeqCanvasProcessMPR>(FMainPanel, i);
        else
            canvas = std::make_unique<TeqCanvasProcessUsual>(FMainPanel, i);
        canvas->SetPopupMenu(FPopupMenu);
        // OnPress carries the canvas index, so one handler serves all canvases; the move, zoom and
        // measure events carry none.
        canvas->OnPress.Set<&TeqCanvasManagerProcess::FOnPress>(this);
        canvas->OnMove.Set<&TeqCanvasManagerProcess::FOnMove>(this);
        canvas->OnWindowLevel.Set<&TeqCanvasManagerProcess::FOnWindowLevel>(this);
        canvas->OnZoom.Set<&TeqCanvasManagerProcess::FOnZoom>(this);
        canvas->OnMeasureDown.Set<&TeqCanvasManagerProcess::FOnMeasureDown>(this);
        canvas->OnMeasureMove.Set<&TeqCanvasManagerProcess::FOnMeasureMove>(this);
        canvas->OnMeasureUp.Set<&TeqCanvasManagerProcess::FOnMeasureUp>(this);
        canvas->OnMagnifierDown.Set<&TeqCanvasManagerProcess::FOnMagnifierDown>(this);
        canvas->OnMagnifierMove.Set<&TeqCanvasManagerProcess::FOnMagnifierMove>(this);
        canvas->OnMagnifierUp.Set<&TeqCanvasManagerProcess::FOnMagnifierUp>(this);
        canvas->OnStep.Set<&TeqCanvasManagerProcess::FOnStep>(this);
        canvas->SetCaption(std::to_string(i));
        canvas->SetVisible(false);
        FCanvases.push_back(std::move(canvas));
    }
}

TeqCanvasProcess* TeqCanvasManagerProcess::GetProcessCanvas(int32_t index) const {
    return index >= 0 && index < GetCanvasCount() ? FCanvases[size_t(index)].get() : nullptr;
}

// An inactive frame asks for activation before the press is reported, so OnActivate listeners run
// ahead of OnCanvasPress. FActive itself changes in SetFrameActive, not here.
void TeqCanvasManagerProcess::FOnPress(int32_t index) {
    if (!FActive) OnActivate();
    OnCanvasPress(index);
    FCanvasPressed();
}

// An index out of range, such as -1, is stored too and leaves no canvas marked. The old mark is
// removed first, so passing the same index again ends with that canvas marked.
void TeqCanvasManagerProcess::SetCurrentCanvas(int32_t index) {
    if (TeqCanvasProcess* old = GetProcessCanvas(FCurrent)) old->SetCurrent(false);
    FCurrent = index;
    if (TeqCanvasProcess* canvas = GetProcessCanvas(index)) canvas->SetCurrent(true);
}

void TeqCanvasManagerProcess::SetToolMode(int32_t mode) {
    FToolMode = mode;
    for (auto& canvas : FCanvases) canvas->SetToolMode(mode);
}

void TeqCanvasManagerProcess::SetImageCount(int32_t count) {
    FImageCount = count;
    for (auto& canvas : FCanvases) canvas->SetImageCount(count);
}

// The MPR frame.

TeqCanvasManagerMPR::TeqCanvasManagerMPR(QWidget* owner, int32_t slot, const std::filesystem::path& infoFolder)
    : TeqCanvasManagerProcess(owner, kPlaneCount, kMPR, slot, infoFolder) {
    FScrollBar = new SlabScrollBar(FMainPanel);
    FScrollBar->resize(FMainPanel->width(), FScrollBar->sizeHint().height());
    FScrollBar->show();
    FScrollBar->OnScrollEnd.Set<&TeqCanvasManagerMPR::FOnScrollEnd>(this);
    static const char* const kCaptions[3] = {"Primary", "Coronal", "Sagital"};
    for (int32_t i = 0; i < 3; ++i) {
        TeqCanvasProcessMPR* canvas = GetCanvas(i);
        canvas->OnIndicatorChange.Set<&TeqCanvasManagerMPR::FOnIndicatorChange>(this);
        canvas->SetCaption(kCaptions[i]);
    }
}

TeqCanvasProcessMPR* TeqCanvasManagerMPR::GetCanvas(int32_t index) {
    // The downcast relies on the constructor passing kMPR, which makes every canvas of this frame
    // a TeqCanvasProcessMPR. A null from a bad index stays null.
    return static_cast<TeqCanvasProcessMPR*>(GetProcessCanvas(index));
}

void TeqCanvasManagerMPR::SetWidth(int32_t width) {
    TeqCanvasManagerBasis::SetWidth(width);
    FScrollBar->setGeometry(1, FScrollBar->y(), std::max(1, GetWidth() - 2), FScrollBar->height());
}

void TeqCanvasManagerMPR::SetHeight(int32_t height) {
    // Must be set before the basis call, whose FArrangeCanvases subtracts it from the grid height.
    // With a bar 17 high and a frame of 600, 18 pixels are reserved and the bar's top lands at
    // 582, leaving one free pixel below it.
    FBottomReserve = FScrollBar->height() + 1;
    TeqCanvasManagerBasis::SetHeight(height);
    FScrollBar->move(FScrollBar->x(), GetHeight() - FScrollBar->height() - 1);
}

void TeqCanvasManagerMPR::SetScroll(int32_t count, int32_t page, int32_t first, int32_t second, int32_t third) {
    // Maximum count - 1 with a page of `page` (one less when the page spans
    // every slice); Qt's range ends at the last position a page can start at.
    FScrollMax = count - 1;
    FScrollPage = count == page ? page - 1 : page;
    // An arrow step moves by a whole page of slices. The lower bound of 1 here and below covers a
    // page of 0, which FScrollPage becomes when count and page are both 1.
    FScrollBar->setSingleStep(std::max(1, page));
    FScrollBar->setPageStep(std::max(1, FScrollPage));
    // For 100 slices and a page of 10 the maximum is 99 and the range 0 to 90, so the last page
    // covers 90 to 99.
    FScrollBar->setRange(0, std::max(0, FScrollMax - std::max(1, FScrollPage) + 1));
    const int32_t maxima[3] = {first, second, third};
    // Setting a maximum also moves that indicator to its middle, so indicator positions have to be
    // set after SetScroll.
    for (int32_t i = 0; i < 3; ++i) GetCanvas(i)->SetIndicatorMax(maxima[i]);
}

// setValue runs neither of the release handlers, so a position set from code does not come back
// through them as OnScrollEnd.
void TeqCanvasManagerMPR::SetScrollPosition(int32_t position) { FScrollBar->setValue(position); }

void TeqCanvasManagerMPR::RedrawLines() {
    for (int32_t i = 0; i < 3; ++i) {
        TeqCanvasProcessMPR* canvas = GetCanvas(i);
        widgets::TyxShapeLine* vertical = canvas->GetVerticalLine();
        widgets::TyxShapeLine* horizontal = canvas->GetHorizontalLine();
        // Only end point 1 is moved, to the last pixel of the present image: a height of 256 gives
        // y 255. The x is read back from the line, so its place in the plane is kept; the
        // horizontal line does the same with its y.
        vertical->SetPoint(vertical->GetPoint(1).x(), canvas->GetImageHeight() - 1, 1);
        horizontal->SetPoint(canvas->GetImageWidth() - 1, horizontal->GetPoint(1).y(), 1);
        // The current canvas gets its new end points but no DrawLines call here. If no valid
        // canvas is current, all three planes are drawn.
        if (i != GetCurrentCanvas()) canvas->DrawLines();
    }
}

}  // namespace viewer::qt
