/*
 * Builds the image pop-up menu and turns its clicks into closure calls. Plain commands go straight
 * from the action to a closure with a fixed code, while check items pass through FCheckItem, which
 * undoes Qt's own toggle before reporting the wanted state. The setters carry the accepted state
 * back to the marks, so a click alone leaves a mark as it was.
 */
#include "ui/canvashost/TppmFrame.h"

#include <QAction>
#include <QMenu>
#include <QWidget>
#include <filesystem>

#include "platform_qt/FileDialogs.h"
#include "widgets/Glyphs.h"

namespace ui {

TppmFrame::TppmFrame(QWidget* owner) : QObject(owner), FOwner(owner) {
    // The menu belongs to the owner widget, not to this frame, so it goes with the owner.
    ppmToolsUsual = new QMenu(owner);
    ppmToolsUsual->setObjectName("ppmToolsUsual");
    ppmToolsUsual->setToolTipsVisible(true);
    QMenu* menu = ppmToolsUsual;

    mStackNavigator = FItem(menu, "Stack Navigator", "MENU_STACKNAVIGATOR");
    mLink = FItem(menu, "Link", "MENU_LINK", true);
    mMove = FItem(menu, "Move", "MENU_MOVE");
    mMeasurementMenu = new QMenu("Measurement", menu);
    mMeasurementMenu->setIcon(QIcon(widgets::Glyph("MENU_MEASUREMENT")));
    // addMenu returns the action that stands for the submenu in its parent: mMeasurement is that
    // entry, mMeasurementMenu the menu it opens. The rotation pair below works the same way.
    mMeasurement = menu->addMenu(mMeasurementMenu);
    mLine = FItem(mMeasurementMenu, "Line", "MENU_LINE");
    mAngle = FItem(mMeasurementMenu, "Angle", "MENU_ANGLE");
    mPixelsValue = FItem(mMeasurementMenu, "Pixel Value", "MENU_PIXELSVALUE");
    mEllipse = FItem(mMeasurementMenu, "Ellipse", "MENU_ELLIPSE");
    mMeasurementMenu->addSeparator();
    mDelete = FItem(mMeasurementMenu, "Delete", "MENU_DELETE");
    mClearActive = FItem(mMeasurementMenu, "Clear Active", "MENU_CLEARACTIVE");
    mClearAll = FItem(mMeasurementMenu, "Clear All", "MENU_CLEARALL");
    mWindowLevel = FItem(menu, "Window Level", "MENU_WINDOWLEVEL");
    menu->addSeparator();  // a new column in the original layout
    mZoom = FItem(menu, "Zoom", "MENU_ZOOM");
    mMagnifier = FItem(menu, "Magnifier", "MENU_MAGNIFIER");
    mRotationMenu = new QMenu("Rotation", menu);
    mRotationMenu->setIcon(QIcon(widgets::Glyph("MENU_ROTATION")));
    mRotation = menu->addMenu(mRotationMenu);
    mRotate180 = FItem(mRotationMenu, "Rotate on 180*", "MENU_ROTATE180");
    mRotateLeft90 = FItem(mRotationMenu, "Rotate on -90*", "MENU_ROTATELEFT90");
    mRotateRight90 = FItem(mRotationMenu, "Rotate on +90*", "MENU_ROTATERIGHT90");
    mFlipHorizontal = FItem(mRotationMenu, "Flip Horizontal", "MENU_FLIPHORIZONTAL");
    mFlipVertical = FItem(mRotationMenu, "Flip Vertical", "MENU_FLIPVERTICAL");
    mLocalizer = FItem(menu, "Localizer", "MENU_LOCALIZER");
    // Stays grey until SetLocalizerEnabled turns it on.
    mLocalizer->setEnabled(false);
    mInvert = FItem(menu, "Invert", "MENU_INVERT", true);
    mOkmera = FItem(menu, "Lung CAD", "MENU_OKMERA", true);
    mOkmera->setToolTip("Lung CAD objects");
    menu->addSeparator();  // a new column in the original layout
    mSynchronize = FItem(menu, "Synchronize", "MENU_SYNCHRONIZE", true);
    mReset = FItem(menu, "Reset", "MENU_RESET");
    mCinemNavigator = FItem(menu, "Cinema", "MENU_CINEMNAVIGATOR");
    mSavetoClipboard = FItem(menu, "Save to Clipboard", "MENU_SAVETOCLIPBOARD");
    mSavetoClipboard->setEnabled(false);
    mSaveToFile = FItem(menu, "Save To File", "MENU_SAVETOFILE");

    // The keys are shown beside the captions but not registered as
    // shortcuts: the key handler acts on them, once a press.
    mDelete->setText("Delete\tDel");
    // QMenu draws the text after the tab in its shortcut column.
    mClearActive->setText("Clear Active\tCtrl+Del");
    mClearAll->setText("Clear All\tShift+Del");

    // The lambdas read the closures at the click, so the owner may set them after construction.
    // The numbers are what the receivers act on and must stay in step with them.
    connect(mMove, &QAction::triggered, this, [this] { OnToolMode(1); });
    connect(mZoom, &QAction::triggered, this, [this] { OnToolMode(8); });
    connect(mDelete, &QAction::triggered, this, [this] { OnMeasurementCommand(1); });
    connect(mClearActive, &QAction::triggered, this, [this] { OnMeasurementCommand(2); });
    connect(mClearAll, &QAction::triggered, this, [this] { OnMeasurementCommand(3); });
    connect(mRotate180, &QAction::triggered, this, [this] { OnRotate(1); });
    connect(mRotateLeft90, &QAction::triggered, this, [this] { OnRotate(2); });
    connect(mRotateRight90, &QAction::triggered, this, [this] { OnRotate(3); });
    // The flips do not follow the menu order: horizontal sends 5, vertical 4.
    connect(mFlipHorizontal, &QAction::triggered, this, [this] { OnRotate(5); });
    connect(mFlipVertical, &QAction::triggered, this, [this] { OnRotate(4); });
    connect(mLocalizer, &QAction::triggered, this, [this] { OnLocalizer(); });
    connect(mReset, &QAction::triggered, this, [this] { OnReset(); });
    connect(mCinemNavigator, &QAction::triggered, this, [this] { OnCinema(); });
    connect(mSavetoClipboard, &QAction::triggered, this, [this] { OnSaveToClipboard(); });
    connect(mSaveToFile, &QAction::triggered, this, [this] { SaveToFile(); });
    // These four need FCheckItem because Qt has already flipped a checkable action by the time
    // triggered arrives.
    FCheckItem(mLink, &TppmFrame::FFireLink);
    FCheckItem(mInvert, &TppmFrame::FFireInvert);
    FCheckItem(mOkmera, &TppmFrame::FFireOkmera);
    FCheckItem(mSynchronize, &TppmFrame::FFireSynchronize);
}

TppmFrame::~TppmFrame() = default;

// Adds the action at the menu's end, so the order of the calls is the order on screen. The menu
// owns the action.
QAction* TppmFrame::FItem(QMenu* menu, const char* caption, const char* bitmap, bool checkable) {
    QAction* item = menu->addAction(QIcon(widgets::Glyph(bitmap)), caption);
    item->setCheckable(checkable);
    return item;
}

void TppmFrame::FCheckItem(QAction* item, void (TppmFrame::*fire)(bool)) {
    // Clicking an unmarked Link makes Qt mark it and pass true; the mark is taken off again and
    // FFireLink(true) runs. The mark must go back before the call: a setter called from inside the
    // closure would otherwise be overwritten. setChecked does not emit triggered, so this does not
    // call itself.
    connect(item, &QAction::triggered, this, [this, item, fire](bool toggled) {
        item->setChecked(!toggled);  // the mark the item had; only the setters change it
        (this->*fire)(toggled);
    });
}

// Setting a mark from code emits no triggered signal, so state pushed from outside is not sent out
// again as a command.
void TppmFrame::SetLinkChecked(bool checked) { mLink->setChecked(checked); }
void TppmFrame::SetLinkEnabled(bool enabled) { mLink->setEnabled(enabled); }
void TppmFrame::SetSynchronizeChecked(bool checked) { mSynchronize->setChecked(checked); }
void TppmFrame::SetSynchronizeEnabled(bool enabled) { mSynchronize->setEnabled(enabled); }
void TppmFrame::SetInvertChecked(bool checked) { mInvert->setChecked(checked); }
void TppmFrame::SetLocalizerEnabled(bool enabled) { mLocalizer->setEnabled(enabled); }
void TppmFrame::SetOkmeraChecked(bool checked) { mOkmera->setChecked(checked); }
void TppmFrame::SetOkmeraEnabled(bool enabled) { mOkmera->setEnabled(enabled); }

void TppmFrame::SetRotate90Enabled(bool enabled) {
    // Only the quarter turns are switched; the 180-degree turn and the flips keep their state.
    mRotateLeft90->setEnabled(enabled);
    mRotateRight90->setEnabled(enabled);
}

void TppmFrame::SetCinemaEnabled(bool enabled) {
    mCinemNavigator->setEnabled(enabled);
    if (!enabled) mCinemNavigator->setChecked(false);
}

void TppmFrame::SaveToFile() {
    // The owner widget is the dialog's parent. An empty name ends the command without firing
    // OnSaveToFile.
    const std::string name =
        platform::GetSaveFileName(FOwner, {"Save Image As Bitmap File", "Bitmaps (*.bmp)", "bmp", ""});
    if (!name.empty()) OnSaveToFile(name);
}

}  // namespace ui
