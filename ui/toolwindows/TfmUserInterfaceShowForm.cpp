/*
 * Lays out the tool bar strip and turns its clicks into calls on the tool windows or into On...
 * events for the owner. The constructor creates and wires the buttons; Initialization then sizes
 * the strip to FullScreenForm and hands buttons to the tool windows that drive them, so it has to
 * run once those windows exist. State comes back through the Set... methods, which use setChecked
 * and setEnabled. The handlers listen to clicked, which neither call emits, so a state pushed in
 * is not echoed as a new event. FPlaceTitle fits the title between the two button panels whenever
 * the width may have changed.
 */
#include "ui/toolwindows/TfmUserInterfaceShowForm.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <algorithm>
#include <iostream>

#include "platform_qt/Application.h"
#include "platform_qt/CursorPos.h"
#include "platform_qt/DocumentOpener.h"
#include "platform_qt/FileDialogs.h"
#include "ui/shell/ProgramFiles.h"
#include "ui/shell/TUserInterface.h"
#include "ui/shell/TeqMonitorSettings.h"
#include "ui/shell/TfmAbout.h"
#include "ui/toolwindows/TfmCanvasViewStatusForm.h"
#include "ui/canvashost/TfmContainerCanvasManager.h"
#include "ui/browser/TfmInfo.h"
#include "ui/toolwindows/TfmMPRAlgorithmForm.h"
#include "ui/toolwindows/TfmMagnifier.h"
#include "ui/toolwindows/TfmMatrixForm.h"
#include "ui/toolwindows/TfmMeasurement.h"
#include "ui/toolwindows/TfmNavigator.h"
#include "ui/toolwindows/TfmRotation.h"
#include "ui/toolwindows/TfmWindowLevel.h"
#include "ui/toolwindows/TfmZoom.h"
#include "ui/canvashost/TppmFrame.h"
#include "ui/adapters/uPylaxonUserInterfaceLib.h"
#include "widgets/Colors.h"
#include "widgets/Glyphs.h"

namespace ui {

namespace {

// Side of the square buttons in pixels. With the row margins of 3 above and 4 below it fills
// kHeight exactly: 3 + 30 + 4 = 37, so a change here needs the margins or kHeight changed too.
constexpr int kButton = 30;

// Adds a gap 3 pixels wide at the current end of the row and returns it, so that the caller can
// give it an object name.
QWidget* Separator(QWidget* parent, QHBoxLayout* row) {
    auto* panel = new QFrame(parent);
    panel->setFixedSize(3, kButton);
    row->addWidget(panel);
    return panel;
}

}  // namespace

TfmUserInterfaceShowForm::TfmUserInterfaceShowForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // Closing this window does not count as closing the last window, so Qt does not end the
    // application because of it.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle("NUV Pylaxon Work Station");
    widgets::SetBackgroundColor(this, widgets::clBlack);
    setFixedHeight(kHeight);

    Panel1 = new QWidget(this);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(2, 3, 2, 4);
    row->setSpacing(1);
    // Adds the button at the end of the row and hands it back, so the order of the statements
    // below is the order on screen. FButton creates the button as a child of the form; adding it
    // to this layout moves it to Panel1.
    auto add = [&](QToolButton* button) {
        row->addWidget(button);
        return button;
    };
    tbSelectPatient = add(FButton("tbSelectPatient", "Select Patient", "GLYPH_MAIN_PRESELECT"));
    tbLocationPackages = add(FButton("tbLocationPackages", "One/two screens", "GLYPH_VIEW_FOUR"));
    tbMatrix = add(FButton("tbMatrix", "Image Matrix", "TOOL_MATRIX"));
    Separator(Panel1, row)->setObjectName("Panel2");
    tbStackNavigator = add(FButton("tbStackNavigator", "Stack Navigator", "MENU_STACKNAVIGATOR", true));
    tbReset = add(FButton("tbReset", "Reset", "MENU_RESET"));
    tbInvert = add(FButton("tbInvert", "Invert", "MENU_INVERT", true));
    tbLocalizer = add(FButton("tbLocalizer", "Localizer", "MENU_LOCALIZER"));
    // This button stays disabled and hidden, and a hidden widget takes no room in the row. The
    // localizer is reached through sbLoco further right.
    tbLocalizer->setEnabled(false);
    tbLocalizer->hide();
    tbRotation = add(FButton("tbRotation", "Rotation", "MENU_ROTATION", true));
    tbMagnifier = add(FButton("tbMagnifier", "Magnifier", "MENU_MAGNIFIER", true));
    tbZoom = add(FButton("tbZoom", "Zoom", "MENU_ZOOM", true));
    tbWindowLevel = add(FButton("tbWindowLevel", "WindowLevel", "MENU_WINDOWLEVEL", true));
    tbMeasurement = add(FButton("tbMeasurement", "Measurement", "MENU_MEASUREMENT", true));
    tbMove = add(FButton("tbMove", "Move", "MENU_MOVE"));
    Separator(Panel1, row)->setObjectName("Panel3");
    tbSynchronize = add(FButton("tbSynchronize", "Synchronize", "MENU_SYNCHRONIZE", true));
    tbLink = add(FButton("tbLink", "Link", "MENU_LINK", true));
    tbCinemator = add(FButton("tbCinemator", "Cinema", "MENU_CINEMNAVIGATOR", true));
    Separator(Panel1, row)->setObjectName("Panel4");
    tbSaveToClip = add(FButton("tbSaveToClip", "Save to Clippboard", "MENU_SAVETOCLIPBOARD"));
    tbSaveToClip->setEnabled(false);
    tbSaveToFile = add(FButton("tbSaveToFile", "Save to File (*.JPG)", "MENU_SAVETOFILE"));
    Separator(Panel1, row)->setObjectName("Panel6");
    sbInfo = add(FButton("sbInfo", "", "TOOL_INFO", true));
    // Without a glyph the button would be blank, so it gets a text on the next line.
    tbMPR = add(FButton("tbMPR", "MPR Algorithm", nullptr, true));
    tbMPR->setText("MPR");
    sbLoco = add(FButton("sbLoco", "Localizer", "MENU_LOCALIZER"));
    tbOkmera = add(FButton("tbOkmera", "Lung CAD objects", "MENU_OKMERA", true));
    tbMPRAlgorithm = add(FButton("tbMPRAlgorithm", "MPR  Algotithm", nullptr));
    tbMPRAlgorithm->hide();
    // Fixes the panel's width from its layout. It comes after the hide calls so that hidden
    // buttons are not counted, and FPlaceTitle relies on the resulting width.
    Panel1->adjustSize();

    Panel5 = new QWidget(this);
    auto* right = new QHBoxLayout(Panel5);
    right->setContentsMargins(2, 3, 2, 4);
    right->setSpacing(1);
    sbMinimize = FButton("sbMinimize", "Minimize", "TOOL_MINIMIZE");
    sbClose = FButton("sbClose", "Close", "GLYPH_MAIN_CLOSE");
    sbHelp = FButton("sbHelp", "", nullptr);
    sbHelp->setText("?");
    for (QToolButton* button : {sbMinimize, sbClose, sbHelp}) right->addWidget(button);
    Panel5->adjustSize();

    PanelTitle = new QLabel("NUV Pylaxon Work Station", this);
    PanelTitle->setAlignment(Qt::AlignCenter);
    PanelTitle->setAutoFillBackground(true);
    widgets::SetBackgroundColor(PanelTitle, widgets::clNavy);
    widgets::SetFontColor(PanelTitle, widgets::clWhite);

    ppmHelp = new QMenu(this);
    mTopics = ppmHelp->addAction("Topics");
    ppmHelp->addSeparator();
    mAbout = ppmHelp->addAction("About");

    connect(tbSelectPatient, &QToolButton::clicked, this, [this] { OnSelectPatient(); });
    connect(tbLocationPackages, &QToolButton::clicked, this, [this] { tbLocationPackagesClick(); });
    connect(tbMatrix, &QToolButton::clicked, this, [this] { tbMatrixClick(); });
    connect(tbMove, &QToolButton::clicked, this, [this] { OnToolMode(1); });
    // A checkable button has already switched when clicked is emitted, so isChecked() gives the
    // new state here and in the similar handlers below.
    connect(tbLink, &QToolButton::clicked, this, [this] { OnLink(tbLink->isChecked()); });
    connect(tbInvert, &QToolButton::clicked, this, [this] { OnInvert(tbInvert->isChecked()); });
    connect(tbSynchronize, &QToolButton::clicked, this, [this] { OnSynchronize(tbSynchronize->isChecked()); });
    connect(tbOkmera, &QToolButton::clicked, this, [this] { OnOkmera(tbOkmera->isChecked()); });
    connect(tbReset, &QToolButton::clicked, this, [this] { OnReset(); });
    connect(tbSaveToFile, &QToolButton::clicked, this, [this] { tbSaveToFileClick(); });
    connect(sbLoco, &QToolButton::clicked, this, [this] { OnShowLocalizer(); });
    connect(sbMinimize, &QToolButton::clicked, this, [this] { sbMinimizeClick(); });
    connect(sbClose, &QToolButton::clicked, this, [this] { sbCloseClick(); });
    // Lines up the menu's right edge with the strip's right edge, just below the strip. With a
    // width of 1280 and a menu 100 wide it opens at x = 1180, y = 37 within the form.
    connect(sbHelp, &QToolButton::clicked, this,
            [this] { ppmHelp->popup(mapToGlobal(QPoint(width() - ppmHelp->sizeHint().width(), height()))); });
    connect(mTopics, &QAction::triggered, this, [this] { TopicsClick(); });
    connect(mAbout, &QAction::triggered, this, [this] { AboutClick(); });
}

// Creates a square button owned by the form but puts it in no layout; the caller does that. A null
// glyph leaves the icon out, and toggle makes the button stay down until it is clicked again.
QToolButton* TfmUserInterfaceShowForm::FButton(const char* name, const char* hint, const char* glyph, bool toggle) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setToolTip(hint);
    if (glyph) {
        button->setIcon(QIcon(widgets::Glyph(glyph)));
        button->setIconSize(QSize(20, 20));
    }
    button->setCheckable(toggle);
    // Keeps the tool bar out of the Tab order and leaves the keyboard focus where it was when a
    // button is clicked.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(kButton, kButton);
    return button;
}

// Places the strip at the top of the monitor area, or at 0 with a width of 800 when there is no
// FullScreenForm. Each tool window is tested for null, so a window that was not created is simply
// left unconnected.
void TfmUserInterfaceShowForm::Initialization() {
    const int left = FullScreenForm ? FullScreenForm->GetLeft() : 0;
    const int width = FullScreenForm ? FullScreenForm->GetWidth() : 800;
    setGeometry(left, 0, width, kHeight);
    // Qt holds back the resize event of a hidden widget until it is shown, so the title is placed
    // here directly.
    FPlaceTitle();

    // Without the canvas manager there is no popup menu; the tool windows then get their buttons
    // but no menu items.
    TppmFrame* popup = fmContainerCanvasManager ? fmContainerCanvasManager->ppmFrame1 : nullptr;
    // One tool bar button stands for the whole measurement window, while the popup menu has an
    // item for each of four tools.
    if (fmMeasurement) {
        fmMeasurement->SetToolButton(tbMeasurement);
        if (popup) {
            fmMeasurement->SetLineMenuItem(popup->mLine);
            fmMeasurement->SetAngleMenuItem(popup->mAngle);
            fmMeasurement->SetPixelsValueMenuItem(popup->mPixelsValue);
            fmMeasurement->SetEllipseMenuItem(popup->mEllipse);
        }
    }
    if (fmNavigator) {
        fmNavigator->SetToolButton(tbStackNavigator);
        if (popup) fmNavigator->SetMenuItem(popup->mStackNavigator);
        // The navigator window drives two buttons, the stack navigator and the cinema one, each
        // with its own menu item.
        fmNavigator->SetCineButton(tbCinemator);
        if (popup) fmNavigator->SetCineMenuItem(popup->mCinemNavigator);
    }
    if (fmWindowLevel) {
        fmWindowLevel->SetToolButton(tbWindowLevel);
        if (popup) fmWindowLevel->SetMenuItem(popup->mWindowLevel);
    }
    if (fmZoom) {
        fmZoom->SetToolButton(tbZoom);
        if (popup) fmZoom->SetMenuItem(popup->mZoom);
    }
    if (fmRotation) fmRotation->SetToolButton(tbRotation);
    if (fmMagnifier) {
        fmMagnifier->SetToolButton(tbMagnifier);
        if (popup) fmMagnifier->SetMenuItem(popup->mMagnifier);
    }
    if (fmInfo) fmInfo->SetToolButton(sbInfo);
    if (fmMPRAlgorithmForm) fmMPRAlgorithmForm->SetToolButton(tbMPR);
}

void TfmUserInterfaceShowForm::SetLinkDown(bool down) { tbLink->setChecked(down); }
void TfmUserInterfaceShowForm::SetLinkEnabled(bool enabled) { tbLink->setEnabled(enabled); }

// MPR and stack navigation are shown as alternatives: true presses the MPR button, releases the
// navigator and disables the cinema; false does the reverse. The MPR button can only be used while
// the mode is on.
void TfmUserInterfaceShowForm::SetMPRMode(bool mpr) {
    tbMPR->setEnabled(mpr);
    tbMPR->setChecked(mpr);
    tbCinemator->setEnabled(!mpr);
    tbStackNavigator->setChecked(!mpr);
}

void TfmUserInterfaceShowForm::SetSynchronizeDown(bool down) { tbSynchronize->setChecked(down); }
void TfmUserInterfaceShowForm::SetSynchronizeEnabled(bool enabled) { tbSynchronize->setEnabled(enabled); }
void TfmUserInterfaceShowForm::SetLocalizerEnabled(bool enabled) { sbLoco->setEnabled(enabled); }

// Disabling also releases the button, so it cannot stay pressed while it is out of reach. Enabling
// leaves the pressed state as it is.
void TfmUserInterfaceShowForm::SetCinematorEnabled(bool enabled) {
    tbCinemator->setEnabled(enabled);
    if (!enabled) tbCinemator->setChecked(false);
}

void TfmUserInterfaceShowForm::SetInvertDown(bool down) { tbInvert->setChecked(down); }
void TfmUserInterfaceShowForm::SetOkmeraDown(bool down) { tbOkmera->setChecked(down); }
void TfmUserInterfaceShowForm::SetOkmeraEnabled(bool enabled) { tbOkmera->setEnabled(enabled); }

// Opens the status form directly below its button.
void TfmUserInterfaceShowForm::tbLocationPackagesClick() {
    if (!fmCanvasViewStatusForm) return;
    const QPoint at = tbLocationPackages->mapToGlobal(QPoint(0, tbLocationPackages->height()));
    fmCanvasViewStatusForm->move(at);
    // Moves the cursor down by one button height, from the button onto the rows of the form. A
    // click 10 pixels below the button's top ends 40 below it, which is 10 pixels under the form's
    // top edge.
    platform::SetCursorPos(QCursor::pos() + QPoint(0, tbLocationPackages->height()));
    fmCanvasViewStatusForm->show();
}

// The form opens over the button itself, with both top-left corners at the same point.
void TfmUserInterfaceShowForm::tbMatrixClick() {
    if (!fmMatrixForm) return;
    fmMatrixForm->move(tbMatrix->mapToGlobal(QPoint(0, 0)));
    fmMatrixForm->show();
}

void TfmUserInterfaceShowForm::tbSaveToFileClick() {
    const std::string name = platform::GetSaveFileName(this, {"Save Image ", "JPEGs (*.jpg)", "jpg", ""});
    // An empty name means there is nothing to save to, so no event is fired.
    if (!name.empty()) OnSaveToFile(name);
}

// Minimizes the application's visible top-level windows together, tool windows included. Hidden
// ones have to be skipped because showMinimized would also make them visible.
void TfmUserInterfaceShowForm::sbMinimizeClick() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) window->showMinimized();
}

void TfmUserInterfaceShowForm::sbCloseClick() { platform::Terminate(0); }

// Both failures, a guide that is not found and a desktop that cannot open it, only write a line to
// the error stream; the viewer goes on.
void TfmUserInterfaceShowForm::TopicsClick() {
    const std::string guide = FindProgramFile(kGuide);
    if (guide.empty()) {
        std::cerr << "pylaxon: " << kGuide << " is neither in the current folder nor beside the program" << std::endl;
        return;
    }
    if (!platform::OpenDocument(guide)) std::cerr << "pylaxon: the desktop could not open " << guide << std::endl;
}

void TfmUserInterfaceShowForm::AboutClick() {
    if (fmAbout) fmAbout->show();
}

void TfmUserInterfaceShowForm::showEvent(QShowEvent* event) {
    FPlaceTitle();
    QWidget::showEvent(event);
}

void TfmUserInterfaceShowForm::resizeEvent(QResizeEvent* event) {
    FPlaceTitle();
    QWidget::resizeEvent(event);
}

// Panel1 keeps to the left edge, Panel5 to the right, and the title takes the rest with a gap of
// one pixel on each side. With a width of 1280, Panel1 at 700 and Panel5 at 96, the title starts
// at 701 and is 1280 - 700 - 96 - 2 = 482 wide. The lower limit of 0 avoids a negative width on a
// narrow strip.
void TfmUserInterfaceShowForm::FPlaceTitle() {
    Panel1->move(0, 0);
    Panel5->move(width() - Panel5->width(), 0);
    PanelTitle->setGeometry(Panel1->width() + 1, 3, std::max(0, width() - Panel1->width() - Panel5->width() - 2),
                            kHeight - 7);
}

}  // namespace ui
