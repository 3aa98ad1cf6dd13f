/*
 * Shows a package's localizer images in a small floating window wrapped around a canvas.
 * SetLocalizerPackage decides whether a package has anything to show and loads it into the canvas;
 * Show places the window and opens it. The buttons change the canvas or the tool panel, and
 * whatever changes a size ends in FLayout, which fits the frames and the form around the canvas.
 * FPackage is a plain pointer that this window doesn't own, so ForgetDicomPackage must be called
 * before a package it holds is deleted.
 */
#include "ui/toolwindows/TfmLocalizer.h"

#include <QAction>
#include <QEvent>
#include <QMouseEvent>
#include <algorithm>
#include <string>

#include "platform_qt/Screens.h"
#include "ui/shell/TUserInterface.h"
#include "ui/shell/TeqMonitorSettings.h"
#include "viewer/packages/uAvailableDicomObject.h"
#include "viewer/packages/uDicomPackage.h"
#include "viewer/pixels/uDicomProcessing.h"
#include "widgets/Colors.h"
#include "widgets/Fonts.h"
#include "widgets/Glyphs.h"

namespace ui {

namespace {

QToolButton* ToolButton(QWidget* parent, int left, const char* hint, const char* glyph) {
    auto* button = new QToolButton(parent);
    button->setGeometry(left, 4, 28, 28);
    button->setToolTip(hint);
    button->setIcon(widgets::Glyph(glyph));
    button->setIconSize(QSize(20, 20));
    return button;
}

// An empty monitor list falls back to 1024 x 768, so the placement sums have a size to work with.
platform::ScreenRect PrimaryScreen() {
    const std::vector<platform::ScreenRect> monitors = platform::Monitors();
    return monitors.empty() ? platform::ScreenRect{0, 0, 1024, 768} : monitors.front();
}

}  // namespace

TfmLocalizer::TfmLocalizer(int left, int top) : TfmToolsBasisLocalizer(left, top) {
    const platform::ScreenRect screen = PrimaryScreen();
    FScreenWidth = screen.width;
    FScreenHeight = screen.height;
    // The primary screen serves as the display area until SetDisplayArea gives another, as Create
    // does when FullScreenForm exists.
    FDisplayLeft = screen.left;
    FDisplayHeight = screen.height;

    setWindowTitle("Localizer");
    widgets::SetBackgroundColor(this, widgets::clSilver);
    pnlClose->setGeometry(0, 0, width(), 19);
    pnlClose->setText(" Localizer");
    pnlClose->setFrameStyle(QFrame::Panel | QFrame::Raised);
    widgets::SetBackgroundColor(pnlClose, widgets::clNavy);
    for (QToolButton* button : {sbClose, sbUp, sbMinimize, sbMaximize}) button->move(button->x(), 2);

    ppmLocalizer = new QMenu(this);
    ppmLocalizer->addAction("lll")->setObjectName("lll1");

    Panel2 = new QFrame(this);
    Panel2->setGeometry(0, pnlClose->height() + 1, 180, 36);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    widgets::SetBackgroundColor(Panel2, widgets::clSilver);
    Panel2->hide();
    sbInvert = ToolButton(Panel2, 4, "Invert", "LOCALIZER_INVERT");
    sbStyle = ToolButton(Panel2, 34, "Style", "STYLE2");
    sbZoom = ToolButton(Panel2, 64, "", "LOCALIZER_ZOOM");
    sbLocalizer = ToolButton(Panel2, 94, "Advance Panel", "LOCALIZER_OPEN");
    pnlLocalizer = new QLabel("Localizer", Panel2);
    pnlLocalizer->setToolTip("Localizer");
    pnlLocalizer->setFont(widgets::Font("MS Sans Serif", 8, true));
    pnlLocalizer->setAlignment(Qt::AlignCenter);
    pnlLocalizer->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlLocalizer->setGeometry(124, 4, 52, 28);
    // A label has no clicked signal, so its mouse releases are caught in eventFilter and treated
    // as a click on the button beside it.
    pnlLocalizer->installEventFilter(this);

    Panel3 = new QFrame(this);
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel3->setLineWidth(1);
    Panel3->setGeometry(0, pnlClose->height() + 1, 282, 36);
    // Panel3 is a sunken frame behind Panel1, not its parent. Panel1 lies one pixel inside it, so
    // the two have to be moved and sized together.
    Panel3->lower();
    Panel1->setGeometry(1, Panel3->y() + 1, 280, 34);

    connect(sbMaximize, &QToolButton::clicked, this, [this] { sbMaximizeClick(); });
    connect(sbMinimize, &QToolButton::clicked, this, [this] { sbMinimizeClick(); });
    connect(sbInvert, &QToolButton::clicked, this, [this] { sbInvertClick(); });
    connect(sbStyle, &QToolButton::clicked, this, [this] { sbStyleClick(); });
    connect(sbZoom, &QToolButton::clicked, this, [this] { sbZoomClick(); });
    connect(sbLocalizer, &QToolButton::clicked, this, [this] { sbLocalizerClick(); });
    // This comes last because it puts the canvas into Panel1 and positions the panels made above.
    FormCreate();
}

TfmLocalizer::~TfmLocalizer() {
    if (FCanvas != nullptr) {
        // The canvas's handlers point at this window, so they are cut before the canvas goes;
        // nothing it does while being destroyed can then call back into a half-destroyed form. The
        // canvas itself goes before the base class takes down the panel it was made on.
        FCanvas->OnSliceSelected.Clear();
        FCanvas->OnInvert.Clear();
        FCanvas->OnRefreshMemory.Clear();
    }
    FCanvas.reset();
}

std::unique_ptr<TfmLocalizer> TfmLocalizer::Create() {
    const platform::ScreenRect screen = PrimaryScreen();
    auto window = std::make_unique<TfmLocalizer>(screen.width / 2, screen.height / 2);
    if (FullScreenForm != nullptr) window->SetDisplayArea(FullScreenForm->GetLeft(), FullScreenForm->GetHeight());
    return window;
}

void TfmLocalizer::FormCreate() {
    FCanvas = std::make_unique<viewer::TyxCanvasLocalizerOld>(Panel1);
    FCanvas->OnSliceSelected.Set<&TfmLocalizer::FOnSliceSelected>(this);
    FCanvas->OnInvert.Set<&TfmLocalizer::FOnInvert>(this);
    FCanvas->OnRefreshMemory.Set<&TfmLocalizer::FOnRefreshMemory>(this);
    FCanvas->SetLeft(2);
    FCanvas->SetTop(2);
    Panel3->move(Panel3->x(), pnlClose->height() + 1);
    Panel1->move(Panel1->x(), Panel3->y() + 1);
    FStyleTag = 2;
    FSetStyleGlyph("STYLE2");
}

// These bounds are used by FLayout to keep the window on the screen, while those of SetDisplayArea
// decide where Show places it.
void TfmLocalizer::SetScreenSize(int width, int height) {
    FScreenWidth = width;
    FScreenHeight = height;
}

void TfmLocalizer::SetDisplayArea(int left, int height) {
    FDisplayLeft = left;
    FDisplayHeight = height;
}

void TfmLocalizer::FSetStyleGlyph(const char* name) {
    FStyleGlyph = name;
    sbStyle->setIcon(widgets::Glyph(name));
}

bool TfmLocalizer::IsLocalizerLoaded() {
    // The cast gives null both for no package and for one of another kind, so either counts as not
    // loaded.
    auto* usual = dynamic_cast<viewer::TyxDicomPackageUsual*>(FPackage);
    return usual != nullptr && usual->GetLocalizerCount() > 0;
}

void TfmLocalizer::SetLocalizerPackage(viewer::TyxDicomPackageBasis* package, bool force) {
    auto* usual = dynamic_cast<viewer::TyxDicomPackageUsual*>(package);
    if (usual == nullptr || !usual->IsModalityInList() || usual->GetLocalizerCount() <= 0) {
        // The canvas lets go of the old package too: it may be deleted
        // before the window is shown again.
        FPackage = nullptr;
        FCanvas->LoadPackage(nullptr);
        hide();
        return;
    }
    // The same package again costs no reload; only the line of the current slice is redrawn, and
    // only if it can be seen. Force loads it anew.
    if (package == FPackage && !force) {
        if (isVisible()) FCanvas->DrawCurrentLine();
        return;
    }
    FPackage = package;
    if (!IsLocalizerLoaded()) return;
    FCanvas->LoadPackage(usual);
    // With a single localizer there is nothing to choose, so the button and its label are hidden.
    const bool several = usual->GetLocalizerCount() >= 2;
    sbLocalizer->setVisible(several);
    pnlLocalizer->setVisible(several);
    viewer::TyxAvailableDicomObjectBasis* localizer = usual->GetCurrentLocalizerObject();
    viewer::TukShowPortBasis* port = localizer != nullptr ? localizer->GetShowPort() : nullptr;
    const viewer::TyxDicomProcessingBasis* geometry = port != nullptr ? port->GetDicomProcessing() : nullptr;
    // The tag, the tool tip and the canvas take over the zoom the localizer already has. Both 1.0
    // and 0.5 are exact as floats, so comparing for equality works; at any other zoom all three
    // stay as they were.
    if (geometry != nullptr && geometry->GetZoom() == 1.0f) {
        FZoomTag = 0;
        FCanvas->Zoom100();
        sbZoom->setToolTip("Zoom 100 %");
    } else if (geometry != nullptr && geometry->GetZoom() == 0.5f) {
        FZoomTag = 1;
        FCanvas->Zoom50();
        sbZoom->setToolTip("Zoom  50 %");
    }
    FLayout();
}

void TfmLocalizer::SetMemoryManager(viewer::TyxMemoryManager* manager) { FCanvas->SetMemoryManager(manager); }

void TfmLocalizer::Show() {
    if (isVisible()) {
        raise();
        return;
    }
    // Each show starts at 50 % with the tool panel closed.
    FZoomTag = 0;
    // The click handler toggles, so the tag set to 0 just before makes it choose 50 %.
    sbZoomClick();
    sbMinimizeClick();
    // The position needs the final height, so it follows the two calls that lay the window out. In
    // an area 1024 high, a window of 300 opens at 724, against the lower edge; a very tall one
    // starts at 10.
    move(FDisplayLeft + 1, std::max(10, FDisplayHeight - height()));
    FCanvas->DrawCurrentLine();
    show();
    // Staying on top needs a window manager; without one the viewer's
    // windows shown in the same turn (the canvas host) would cover it.
    FDeferred.Post(0, [this] {
        // The window may have been hidden again before this runs.
        if (isVisible()) raise();
    });
}

void TfmLocalizer::Close() { close(); }

void TfmLocalizer::ClearCanvas() { FCanvas->Clear(); }

void TfmLocalizer::ForgetDicomPackage(const viewer::TyxDicomPackageBasis* package) {
    // Only the addresses are compared and nothing is read from the package. Forgetting one that
    // isn't held changes nothing.
    if (package == nullptr || package != FPackage) return;
    FPackage = nullptr;
    FCanvas->LoadPackage(nullptr);
    FCanvas->Clear();
    hide();
}

void TfmLocalizer::sbMaximizeClick() {
    sbMaximize->hide();
    sbMinimize->show();
    Panel2->show();
    // The tool panel at 20 is 36 high, so the frame moves down to 56 and Panel1 to 57;
    // sbMinimizeClick takes them back to 20 and 21.
    Panel3->move(Panel3->x(), Panel2->y() + Panel2->height());
    Panel1->move(Panel1->x(), Panel3->y() + 1);
    FLayout();
}

void TfmLocalizer::sbMinimizeClick() {
    sbMinimize->hide();
    sbMaximize->show();
    Panel2->hide();
    Panel3->move(Panel3->x(), Panel2->y());
    Panel1->move(Panel1->x(), Panel3->y() + 1);
    FLayout();
}

void TfmLocalizer::sbInvertClick() { FCanvas->Invert(); }

void TfmLocalizer::sbStyleClick() {
    // The icon shows the style the next click will draw: under STYLE2 a click calls DrawStyle2 and
    // the icon turns to STYLE3. After the third style it starts over.
    switch (FStyleTag) {
        case 1:
            FStyleTag = 2;
            FSetStyleGlyph("STYLE2");
            FCanvas->DrawStyle1();
            break;
        case 2:
            FStyleTag = 3;
            FSetStyleGlyph("STYLE3");
            FCanvas->DrawStyle2();
            break;
        case 3:
            FStyleTag = 1;
            FSetStyleGlyph("STYLE1");
            FCanvas->DrawStyle3();
            break;
        default:
            break;
    }
}

void TfmLocalizer::sbZoomClick() {
    // A tag other than 0 means the canvas is at 50 %, so the click goes to 100 %, and the other
    // way round.
    if (FZoomTag != 0) {
        FZoomTag = 0;
        FCanvas->Zoom100();
        sbZoom->setToolTip("Zoom 100 %");
    } else {
        FZoomTag = 1;
        FCanvas->Zoom50();
        sbZoom->setToolTip("Zoom  50 %");
    }
    FLayout();
}

void TfmLocalizer::sbLocalizerClick() {
    // The list is rebuilt on each opening, because the number of localizers depends on the loaded
    // package.
    ppmLocalizer->clear();
    for (int32_t i = 0; i < FCanvas->GetLocalizerCount(); ++i) {
        QAction* item = ppmLocalizer->addAction(QString::number(i));
        item->setObjectName("menuitem" + QString::number(i));
        item->setData(i);
        connect(item, &QAction::triggered, this, [this, i] {
            // The old picture is wiped before the chosen localizer is selected.
            FCanvas->Clear();
            FCanvas->SelectLocalizer(i);
        });
    }
    // The menu opens directly below the label: 19 for the caption, 4 and 28 for the label's top
    // and height, and 1 for the gap above the tool panel make 52 below the window's top.
    ppmLocalizer->popup(QPoint(Panel2->x() + x() + pnlLocalizer->x() + 1,
                               pnlClose->height() + y() + pnlLocalizer->y() + pnlLocalizer->height() + 1));
}

void TfmLocalizer::FLayout() {
    // Sizes grow outwards from the canvas, which sits 2 pixels inside Panel1. A canvas of 256 x
    // 256 gives a Panel1 of 260, a Panel3 of 262 and a form of 263 x 282, or 318 high with the
    // tool panel open.
    Panel1->resize(FCanvas->GetWidth() + 4, FCanvas->GetHeight() + 4);
    Panel3->resize(Panel1->width() + 2, Panel1->height() + 2);
    int h = Panel3->height() + pnlClose->height() + 1;
    // Show lays the form out while it is still hidden, when isVisible would be false for all its
    // children. isVisibleTo tells whether the panel will appear once the form does.
    if (Panel2->isVisibleTo(this)) h += Panel2->height();
    const int w = Panel3->width() + 1;
    resize(w, h);
    pnlClose->resize(w, pnlClose->height());
    Panel2->move(w - Panel2->width() - 2, Panel2->y());
    sbClose->move(pnlClose->width() - sbClose->width() - 2, sbClose->y());
    sbMaximize->move(sbClose->x() - sbMaximize->width() - 2, sbMaximize->y());
    // The two buttons share one place, as opening or closing the tool panel shows one and hides
    // the other.
    sbMinimize->move(sbMaximize->pos());
    // Kept on the screen.
    int left = std::max(0, x()), top = std::max(0, y());
    // On a screen 1280 wide, a form of 263 at 1100 moves back to 1017. One wider than the screen
    // stays at 0, so that its left edge can be reached.
    if (left + w > FScreenWidth) left = std::max(0, FScreenWidth - w);
    if (top + h > FScreenHeight) top = std::max(0, FScreenHeight - h);
    move(left, top);
}

bool TfmLocalizer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnlLocalizer && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        sbLocalizerClick();
        // The release is used up here and doesn't reach the label.
        return true;
    }
    return TfmToolsBasisLocalizer::eventFilter(watched, event);
}

}  // namespace ui
