/*
 * Puts text labels into a parent widget and answers the mouse on them: a move brings up a white
 * copy of the text and an information panel, a click shows that panel. Events run from NodeLabel
 * to its owner, where TeqLabelInfo overrides the two panel hooks and leaves the filling to the
 * patient, study or series class. Labels made from one TeqLabelIni share its timer and white copy,
 * so one label at a time holds them. The settings must outlive the labels, whose destructor still
 * reads them.
 */
#include "widgets/TeqLabelBasis.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include "platform_qt/AnsiText.h"
#include "platform_qt/CursorPos.h"
#include "widgets/Colors.h"
#include "widgets/TeqInfoPanel.h"

using namespace NUV_dicom;

namespace widgets {

NodeLabel::NodeLabel(QWidget* parent, TeqLabelBasis* owner) : QLabel(parent), owner_(owner) {
    // Without tracking, Qt reports moves only while a button is held down, and hovering would go
    // unnoticed.
    setMouseTracking(true);
}

void NodeLabel::mouseMoveEvent(QMouseEvent* event) {
    QLabel::mouseMoveEvent(event);
    if (owner_) owner_->FLabelMouseMove();
}

void NodeLabel::mousePressEvent(QMouseEvent* event) { click_.Press(event); }

void NodeLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (click_.Release(this, event) && owner_) owner_->FLabelClick();
}

// Settings ------------------------------------------------------------------

TeqLabelIni::TeqLabelIni(QWidget* host) : FHost(host) {
    HoverTimer.SetEnabled(false);
    HoverTimer.SetInterval(50);
    HoverLabel();
}

TeqLabelIni::~TeqLabelIni() {
    HoverTimer.SetEnabled(false);
    HoverTimer.OnTimer.Clear();
    delete FHoverLabel.data();
}

QLabel* TeqLabelIni::HoverLabel() {
    // The weak pointer turns null when a parent widget deletes the label, so callers should ask
    // here each time and not keep the result.
    if (!FHoverLabel) {
        FHoverLabel = new QLabel(FHost);
        FHoverLabel->setAttribute(Qt::WA_TranslucentBackground);
        FHoverLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        FHoverLabel->hide();
    }
    return FHoverLabel;
}

// The caption label ------------------------------------------------------------

TeqLabelBasis::TeqLabelBasis(TeqLabelIni* settings) : FSettings(settings), FParent(settings->Parent) {
    FLabel = new widgets::NodeLabel(FParent, this);
    FLabel->setAttribute(Qt::WA_TranslucentBackground);
    FLabel->setCursor(Qt::PointingHandCursor);
    FLabel->move(settings->Left, settings->Top);
    FLabel->setFont(settings->Font);
    widgets::SetFontColor(FLabel, settings->FontColor);
}

TeqLabelBasis::~TeqLabelBasis() {
    // The shared hover timer must not call a label that is gone.
    if (FSettings->HoverTimer.OnTimer == platform::EventClosure<>::Of<&TeqLabelBasis::FHoverTimer>(this)) {
        FSettings->HoverTimer.SetEnabled(false);
        FSettings->HoverTimer.OnTimer.Clear();
        FSettings->HoverLabel()->hide();
    }
    if (FLabel) {
        // Cuts the way back first, so that an event arriving during the deletion cannot reach a
        // half-destroyed owner.
        FLabel->Forget();
        delete FLabel.data();
    }
}

void TeqLabelBasis::FRender() {
    if (!FLabel) return;
    FLabel->setText(platform::FromCharSet(FCaption, FCharSet));
    FLabel->adjustSize();
}

void TeqLabelBasis::SetCaption(const std::string& caption) {
    FCaption = caption;
    FRender();
}

void TeqLabelBasis::SetCharSet(int charSet) {
    FCharSet = charSet;
    FRender();
}

int TeqLabelBasis::GetLeft() const { return FLabel ? FLabel->x() : 0; }
void TeqLabelBasis::SetLeft(int left) {
    if (FLabel) FLabel->move(left, FLabel->y());
}
int TeqLabelBasis::GetTop() const { return FLabel ? FLabel->y() : 0; }
int TeqLabelBasis::GetHeight() const { return FLabel ? FLabel->height() : 0; }
int TeqLabelBasis::GetWidth() const { return FLabel ? FLabel->width() : 0; }

void TeqLabelBasis::SetVisible(bool visible) {
    if (!FLabel) return;
    // setParent also hides a widget, so the visibility is set after it.
    if (visible && !FLabel->parentWidget() && FParent) FLabel->setParent(FParent);
    FLabel->setVisible(visible);
}

void TeqLabelBasis::FLabelMouseMove() {
    // A running timer may still belong to the label the cursor has just left. It is not taken
    // over: that label's next tick, at most about 50 ms away, stops it and hides the copy, and a
    // later move here then claims both.
    if (!FSettings->HoverTimer.Enabled()) {
        FSettings->HoverTimer.OnTimer.Set<&TeqLabelBasis::FHoverTimer>(this);
        FSettings->HoverTimer.SetInterval(50);
        FSettings->HoverTimer.SetEnabled(true);
    }
    FShowHover();
}

void TeqLabelBasis::FShowHover() {
    QLabel* hover = FSettings->HoverLabel();
    // While the copy is showing, further moves end here, so the panel is filled and placed once
    // per hover and not on every mouse move.
    if (!FLabel || hover->isVisible()) return;
    hover->setText(FLabel->text());
    hover->setFont(FLabel->font());
    widgets::SetFontColor(hover, widgets::clWhite);
    hover->adjustSize();
    FShowInfoNear();
    // A change of parent hides the copy and resets its position, which is why move and show follow
    // it.
    if (FParent && hover->parentWidget() != FParent) hover->setParent(FParent);
    hover->move(FLabel->x() + 1, FLabel->y() + 1);
    hover->show();
    // The white copy lies behind the dark text, one pixel to the lower right.
    FLabel->raise();
}

void TeqLabelBasis::FHoverTimer() {
    // Keeps ticking while the cursor rests on the label; the first tick that finds it elsewhere
    // frees the timer for the next label.
    if (FIsMouseOver()) return;
    FSettings->HoverTimer.SetEnabled(false);
    FSettings->HoverLabel()->hide();
}

bool TeqLabelBasis::FIsMouseOver() const { return platform::CursorOver(FLabel); }

void TeqLabelBasis::FLabelClick() { FShowInfo(); }

// Labels with an information panel -------------------------------------------

void TeqLabelInfo::FShowInfoNear() {
    if (!FInfoPanel || !FLabel) return;
    // Filled before placing, because the panel's height is used below.
    FFillInfo();
    QWidget* panelParent = FInfoPanel->GetParent();
    const QPoint global = FLabel->mapToGlobal(QPoint(0, 0));
    const QPoint at = panelParent ? panelParent->mapFromGlobal(global) : global;
    const int left = at.x() + 4;
    int top = at.y() + FLabel->height();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->geometry().height() : 0;
    // Example: at.y() 1000, label height 20, panel height 200, screen height 1080. The top would
    // be 1020 and the bottom 1220, so the top becomes 820 and the panel ends at 1020, the label's
    // bottom edge.
    if (top + FInfoPanel->GetHeight() > screenHeight) top = at.y() + FLabel->height() - FInfoPanel->GetHeight();
    FInfoPanel->SetPosition(top, left);
    FInfoPanel->ShowAt(FLabel);
}

void TeqLabelInfo::FShowInfo() {
    // Shows the panel with the contents and position it already has; filling and placing belong to
    // the hover.
    if (FInfoPanel) FInfoPanel->Show();
}

// The global pointer is copied here, so the panel has to exist before the label is made; with a
// null pointer the label works but has no panel.
TeqLabelPatient::TeqLabelPatient(TeqLabelIni* settings) : TeqLabelInfo(settings, InfoPanelPatient) {}

TeqLabelPatient::~TeqLabelPatient() {
    if (FInfoPanel) FInfoPanel->Hide();
}

void TeqLabelPatient::SetPatient(const TeqPatientContainer* patient) {
    FPatient.reset();
    if (!patient) {
        SetCaption("");
        SetVisible(false);
        return;
    }
    FPatient = patient->Clone();
    // Set directly and before the caption: SetCaption renders at once and needs the new character
    // set, while SetCharSet would render the old caption once more.
    FCharSet = FPatient->GetFontCharSet();
    SetCaption(FCleaner.Clean(FPatient->GetField(TeqPatientContainer::PatientName)));
    SetVisible(true);
}

void TeqLabelPatient::FFillInfo() {
    // The cast holds because the constructor passes InfoPanelPatient; the caller has already
    // checked the panel for null.
    if (FPatient) static_cast<TeqInfoPanelPatient*>(FInfoPanel)->Fill(FPatient.get());
}

TeqLabelStudy::TeqLabelStudy(TeqLabelIni* settings) : TeqLabelInfo(settings, InfoPanelStudy) {}

TeqLabelStudy::~TeqLabelStudy() {
    if (FInfoPanel) FInfoPanel->Hide();
}

void TeqLabelStudy::SetStudy(const TeqStudyContainer* study) {
    FStudy.reset();
    if (!study) {
        SetCaption("");
        SetVisible(false);
        return;
    }
    FStudy = study->Clone();
    SetCaption("Study " + FStudy->GetField(TeqStudyContainer::Modalities));
    SetVisible(true);
}

void TeqLabelStudy::FFillInfo() {
    if (FStudy) static_cast<TeqInfoPanelStudy*>(FInfoPanel)->Fill(FStudy.get());
}

TeqLabelSeries::TeqLabelSeries(TeqLabelIni* settings) : TeqLabelInfo(settings, InfoPanelSeries) {}

TeqLabelSeries::~TeqLabelSeries() {
    // The panel is shared by the series labels and is hidden here whichever of them filled it
    // last.
    if (FInfoPanel) FInfoPanel->Hide();
}

void TeqLabelSeries::SetSeries(const TeqSeriesContainer* series) {
    FSeries.reset();
    if (!series) {
        SetCaption("");
        SetVisible(false);
        return;
    }
    // The copy lets a later hover fill the panel without relying on the caller's object still
    // existing.
    FSeries = series->Clone();
    SetCaption("# " + FSeries->GetField(TeqSeriesContainer::SeriesNumber));
    SetVisible(true);
}

void TeqLabelSeries::FFillInfo() {
    if (FSeries) static_cast<TeqInfoPanelSeries*>(FInfoPanel)->Fill(FSeries.get());
}

}  // namespace widgets
