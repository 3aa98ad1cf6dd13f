/*
 * Shows a file's element listing with a search strip under it and lets the user resize the window
 * by dragging three thin panels. Each show event raises OnShowInfo, and the listing arrives
 * through ShowDicomFileInfo. Typing searches at once, and the caption of the search button records
 * whether the next click starts a search or continues one. A drag goes from eventFilter to FSizeTo
 * and FSetClientSize, which stores the size and has FLayOut place the children.
 */
#include "ui/browser/TfmInfo.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <algorithm>

#include "platform_qt/AnsiText.h"
#include "platform_qt/MessageService.h"
#include "ui/browser/TDicomFileInfoFrame.h"
#include "ui/shell/TUserInterface.h"
#include "widgets/Colors.h"

namespace ui {

namespace {

constexpr int kInstrumentsHeight = 26;

QWidget* SizingPanel(QWidget* parent, Qt::CursorShape shape) {
    auto* panel = new QWidget(parent);
    panel->setCursor(shape);
    panel->setAutoFillBackground(true);
    widgets::SetBackgroundColor(panel, widgets::clGray);
    return panel;
}

}  // namespace

TfmInfo::TfmInfo(QWidget* owner) : TfmToolsBasis(owner) {
    SetCaption(" Info");
    SetMaximizeEnabled(false);

    Panel1 = new QWidget(PanelTop);
    DicomFileInfoFrame1 = new TDicomFileInfoFrame(Panel1);
    PanelInstruments = new QWidget(PanelTop);
    sbSearch = new QPushButton("Search ", PanelInstruments);
    sbSearch->setToolTip(" Search ");
    sbSearch->setEnabled(false);
    // Clicking the button leaves the keyboard focus in the search field, so typing can go on.
    sbSearch->setFocusPolicy(Qt::NoFocus);
    EditSearch = new QLineEdit(PanelInstruments);
    EditSearch->setToolTip(" Searching ");
    PanelSizeW = SizingPanel(PanelTop, Qt::SizeHorCursor);
    PanelSizeH = SizingPanel(PanelTop, Qt::SizeVerCursor);
    PanelSizeWH = SizingPanel(PanelTop, Qt::SizeFDiagCursor);
    for (QWidget* panel : {PanelSizeW, PanelSizeH, PanelSizeWH}) panel->installEventFilter(this);

    connect(sbSearch, &QPushButton::clicked, this, [this] { sbSearchClick(); });
    connect(EditSearch, &QLineEdit::textChanged, this, [this](const QString& text) { FOnSearchChange(text); });
    connect(EditSearch, &QLineEdit::returnPressed, this, [this] { FOnSearchEnter(); });
    // Needs all the child widgets, because it ends in FLayOut, which places each of them.
    FSetClientSize(kClientWidth, kClientHeight);

    // Centred on the main form, or on the screen while there is none.
    const QRect around = UserInterface ? UserInterface->geometry()
                         : QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                            : QRect(0, 0, kClientWidth, kClientHeight);
    // On a 1920 x 1080 screen at the origin this gives x = (1920 - 680) / 2 = 620 and y = (1080 -
    // 338) / 2 = 371.
    move(around.x() + (around.width() - kClientWidth) / 2, around.y() + (around.height() - kClientHeight) / 2);
}

void TfmInfo::ShowDicomFileInfo(NUV_dicom::TurDicomFileObjectInfo* listing) {
    // SetDicomFileInfo reports a refusal as a non-empty text; an empty one means the listing is
    // shown.
    if (!DicomFileInfoFrame1->SetDicomFileInfo(listing).empty()) {
        platform::ShowMessage("Invalid DICOM file parameters!");
        return;
    }
    EditSearch->setFixedWidth(DicomFileInfoFrame1->StrGr->columnWidth(1));
}

void TfmInfo::showEvent(QShowEvent* event) {
    OnShowInfo();
    TfmToolsBasis::showEvent(event);
}

void TfmInfo::FOnSearchChange(const QString& text) {
    // The field takes capitals only.
    const QString upper = text.toUpper();
    if (upper != text) {
        const int cursor = EditSearch->cursorPosition();
        // setText raises textChanged again, and that nested call, now with capitals only, does the
        // search. This call therefore only restores the cursor, which setText moved to the end,
        // and returns.
        EditSearch->setText(upper);
        EditSearch->setCursorPosition(cursor);
        return;
    }
    // Changed text puts the caption back to "Search", so the search starts from the first match
    // instead of going on from the last one. Blank text and the word SEARCHING leave the button
    // disabled.
    sbSearch->setText("Search");
    const QString trimmed = text.trimmed();
    sbSearch->setEnabled(!trimmed.isEmpty() && trimmed != "SEARCHING");
    if (sbSearch->isEnabled()) sbSearchClick();
}

void TfmInfo::FOnSearchEnter() {
    if (sbSearch->isEnabled()) sbSearchClick();
}

void TfmInfo::sbSearchClick() {
    const QString text = EditSearch->text().trimmed();
    // The caption is the search state. The constructor's "Search " has a trailing space and would
    // not match here, but the button stays disabled until FOnSearchChange has set the exact word.
    if (sbSearch->text() == "Search") {
        if (DicomFileInfoFrame1->FindString(text)) {
            sbSearch->setText("Next");
            return;
        }
        platform::MessageBox("String '" + platform::ToAnsi(text) + "' is not found!", "Search",
                             platform::MessageButtons::Ok);
        EditSearch->setFocus();
        return;
    }
    if (DicomFileInfoFrame1->FindNext()) return;
    platform::MessageBox("End of file!", "Search", platform::MessageButtons::Ok);
    // From the top again: the first match.
    DicomFileInfoFrame1->FindNext();
}

QSize TfmInfo::GetClientSize() const { return {FClientWidth, FClientHeight}; }

void TfmInfo::FSetClientSize(int width, int height) {
    FClientWidth = width;
    FClientHeight = height;
    // The stored height includes the caption bar and the panel's does not, hence the subtraction.
    PanelTop->setFixedSize(width, std::max(height - kCaptionHeight, 0));
    FLayOut();
}

void TfmInfo::FLayOut() {
    const int width = PanelTop->width();
    const int height = PanelTop->height();
    // The right and bottom 5 pixels belong to the sizing panels: at a width of 680 the grid gets
    // 675. The search strip takes 26 pixels above the bottom panel, and the grid has the remaining
    // height.
    const int inner = std::max(width - kSizerWidth, 0);
    const int gridHeight = std::max(height - kSizerWidth - kInstrumentsHeight, 0);
    Panel1->setGeometry(0, 0, inner, gridHeight);
    DicomFileInfoFrame1->setGeometry(0, 0, inner, gridHeight);
    PanelInstruments->setGeometry(0, gridHeight, inner, kInstrumentsHeight);
    sbSearch->setGeometry(2, 2, 70, kInstrumentsHeight - 4);
    EditSearch->move(76, 2);
    EditSearch->setFixedHeight(kInstrumentsHeight - 4);
    PanelSizeW->setGeometry(inner, 0, kSizerWidth, height - kSizerWidth);
    PanelSizeH->setGeometry(0, height - kSizerWidth, inner, kSizerWidth);
    PanelSizeWH->setGeometry(inner, height - kSizerWidth, kSizerWidth, kSizerWidth);
    // Comes last, so that the frame fits its contents to the geometry just set.
    DicomFileInfoFrame1->FrameResize();
}

bool TfmInfo::eventFilter(QObject* watched, QEvent* event) {
    const bool right = watched == PanelSizeW;
    const bool bottom = watched == PanelSizeH;
    const bool corner = watched == PanelSizeWH;
    if (!right && !bottom && !corner) return TfmToolsBasis::eventFilter(watched, event);
    // Global coordinates are needed because the panel moves along with the edge during the drag.
    // The cast holds only for mouse events, so the lambda is called in those cases alone.
    const auto cursor = [event] { return static_cast<QMouseEvent*>(event)->globalPosition().toPoint(); };
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
            FSizingWidth = right || corner;
            FSizingHeight = bottom || corner;
            FLastX = cursor().x();
            FLastY = cursor().y();
            return true;
        case QEvent::MouseMove:
            if (FSizingWidth || FSizingHeight) FSizeTo(cursor());
            return true;
        case QEvent::MouseButtonRelease:
            FSizingWidth = false;
            FSizingHeight = false;
            return true;
        default: return false;
    }
}

void TfmInfo::FSizeTo(const QPoint& cursor) {
    const QTableView* grid = DicomFileInfoFrame1->StrGr;
    int width = FClientWidth;
    int height = FClientHeight;
    if (FSizingWidth) {
        const int dx = cursor.x() - FLastX;
        // FLastX advances only with an accepted step. If a shrink from 500 to 480 is refused,
        // moving back to 490 still counts as -10, and the edge follows again only once the cursor
        // passes 500.
        if (!(dx < 0 && grid->columnWidth(0) + 22 >= grid->width())) {
            width += dx;
            FLastX = cursor.x();
        }
    }
    if (FSizingHeight) {
        // Every row is as high as the first (and, at the corner, the second).
        const int dy = cursor.y() - FLastY;
        if (!(dy < 0 && TDicomFileInfoFrame::kRowHeight + 5 >= grid->height())) {
            height += dy;
            FLastY = cursor.y();
        }
    }
    // The tests above look at the grid before this step, so one large movement can still ask for
    // too little. The floor leaves room for the sizing panels, with a width of at least 10.
    FSetClientSize(std::max(width, 2 * kSizerWidth), std::max(height, kCaptionHeight + 2 * kSizerWidth));
}

}  // namespace ui
