/*
 * Creates the viewer's windows, puts an adapter between them and the engine, and takes both down
 * again. Initialization does this in a fixed order: windows, saved places, adapters, their
 * connections, and last the key filter, which relies on all of these. From then on user actions
 * reach the engine through the adapters, while tool modes and previewed keys pass through the
 * manager first. The destructor goes the other way, dropping the filter and the adapters before
 * FTeardown saves the places and deletes the windows. The windows are kept in global pointers that
 * this code tests for null wherever it may run without them.
 */
#include "ui/adapters/uPylaxonUserInterfaceLib.h"

#include <unistd.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <filesystem>
#include <iostream>
#include <vector>

#include "platform/IniFile.h"
#include "platform/UserFolders.h"
#include "platform_qt/Screens.h"
#include "ui/canvashost/TMagnifierImage.h"
#include "ui/toolwindows/TfmCanvasViewStatusForm.h"
#include "ui/canvashost/TfmContainerCanvasManager.h"
#include "ui/browser/TfmInfo.h"
#include "ui/toolwindows/TfmMPRAlgorithmForm.h"
#include "ui/toolwindows/TfmMagnifier.h"
#include "ui/toolwindows/TfmMeasurement.h"
#include "ui/toolwindows/TfmRotation.h"
#include "ui/toolwindows/TfmZoom.h"
#include "ui/shell/TfmAbout.h"
#include "ui/toolwindows/TfmMatrixForm.h"
#include "ui/toolwindows/TfmNavigator.h"
#include "ui/toolwindows/TfmUserInterfaceShowForm.h"
#include "ui/toolwindows/TfmWindowLevel.h"
#include "ui/canvashost/TppmFrame.h"
#include "ui/browser/TurInfoManager.h"
#include "ui/adapters/uImageToolAdapters.h"
#include "ui/adapters/uToolAdapters.h"

namespace ui {

// These are null until Initialization and again after FTeardown, which deletes the windows. Other
// code may use them but must not delete them.
TfmZoom* fmZoom = nullptr;
TfmAbout* fmAbout = nullptr;
TfmMatrixForm* fmMatrixForm = nullptr;
TfmCanvasViewStatusForm* fmCanvasViewStatusForm = nullptr;
TfmNavigator* fmNavigator = nullptr;
TfmWindowLevel* fmWindowLevel = nullptr;
TfmMPRAlgorithmForm* fmMPRAlgorithmForm = nullptr;
TfmMeasurement* fmMeasurement = nullptr;
TfmMagnifier* fmMagnifier = nullptr;
TfmRotation* fmRotation = nullptr;
TfmInfo* fmInfo = nullptr;
TfmContainerCanvasManager* fmContainerCanvasManager = nullptr;
TfmUserInterfaceShowForm* fmUserInterfaceShowForm = nullptr;

namespace {

// The tool windows whose places "PositionForms.pfs" keeps, in its order.
struct PositionSection {
    // The section name is the key under which loading and saving find each other's values, so
    // renaming one loses the place saved under the old name.
    const char* section;
    // A function and not a pointer value, because the table is filled before any window exists;
    // the call reads the global as it is at that moment.
    QWidget* (*window)();
};
// The casts give each lambda the exact return type that the function pointer needs. A window
// without an entry here has its place neither saved nor restored.
const PositionSection kPositionSections[] = {
    {"Zoom", [] { return static_cast<QWidget*>(fmZoom); }},
    {"Navigator", [] { return static_cast<QWidget*>(fmNavigator); }},
    {"WindowLevel", [] { return static_cast<QWidget*>(fmWindowLevel); }},
    {"MPRAlgorithmForm", [] { return static_cast<QWidget*>(fmMPRAlgorithmForm); }},
    {"Measurement", [] { return static_cast<QWidget*>(fmMeasurement); }},
    {"Magnifier", [] { return static_cast<QWidget*>(fmMagnifier); }},
    {"Rotation", [] { return static_cast<QWidget*>(fmRotation); }},
};

// The tool windows that preview keys and report their tool mode, in the binding order.
std::vector<TfmToolsBasis*> KeyedToolWindows() {
    // A fresh copy of the globals on each call, so entries are null before Initialization.
    // PreviewsKeysOf and FTeardown test for that; Initialization need not, having just made the
    // windows.
    return {fmNavigator, fmMeasurement, fmWindowLevel, fmZoom, fmMagnifier, fmRotation, fmMPRAlgorithmForm};
}

// The size a window will have when shown: its layout fixes it.
QSize WindowSize(QWidget* window) {
    // A window that has not been shown may not have been laid out yet, and size() would then give
    // a value from before the layout. FLoadPositions needs the real size for its screen check.
    if (window->layout()) window->layout()->activate();
    return window->size();
}

// Takes the pointer by reference so that the global itself becomes null. A window passed here must
// not delete itself on close, or the delete below would be a second one.
template <typename Window>
void DestroyWindow(Window*& window) {
    if (!window) return;
    // Closing first lets the window's own close handling run while the object is still whole; in
    // the QWidget destructor the derived handlers are already gone.
    if (window->isVisible()) window->close();
    delete window;
    window = nullptr;
}

// The casts accept derived classes too. QTextEdit and QPlainTextEdit are not related to each
// other, so both are named, and a spin box counts because it takes typed text.
bool IsTextEdit(const QObject* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

}  // namespace

// One application-wide filter: the keys aimed at the windows the handler
// previews (any of their controls), and at the tool bar itself. It never
// eats a key. A key that a control passes on to its parent is seen once.
class TurPylaxonUserInterfaceManager::TKeyPreview : public QObject {
public:
    explicit TKeyPreview(TurPylaxonUserInterfaceManager& manager) : FManager(manager) {
        // Needs a living QApplication, both here and in the destructor, so the manager has to be
        // destroyed before the application object.
        qApp->installEventFilter(this);
    }
    ~TKeyPreview() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease) {
            // Presses are told apart by address alone, and a later event may reuse an address.
            // Forgetting it on release keeps a new press from passing for the old one.
            FLastEvent = nullptr;
            return false;
        }
        // An application-wide filter also sees the events of objects that are not widgets, such as
        // the native window object that gets a key before its widget does. Those are skipped,
        // which also makes the cast below valid.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        // The same press passed from a control to its parent.
        const bool passedOn =
            event == FLastEvent && FLastReceiver && widget != FLastReceiver && widget->isAncestorOf(FLastReceiver);
        // Updated for passed-on presses as well, so each step up is compared with the receiver
        // just below it: from edit to panel, then from panel to window.
        FLastEvent = event;
        FLastReceiver = widget;
        // Without this, a key that an edit field ignores, such as Page Up, would arrive again at
        // its parent, which is no text edit, and would turn the page.
        if (passedOn) return false;
        // The tool bar counts only as the direct receiver, while for the other windows
        // widget->window() covers every control inside them.
        const bool toolBar = fmUserInterfaceShowForm && widget == fmUserInterfaceShowForm;
        if (!toolBar && !FManager.PreviewsKeysOf(widget->window())) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        FManager.KeyHandler(key->key(), key->modifiers(), IsTextEdit(widget));
        return false;
    }

private:
    TurPylaxonUserInterfaceManager& FManager;
    // Used only for comparing addresses; the event itself is gone once its delivery ends.
    const QEvent* FLastEvent = nullptr;
    QWidget* FLastReceiver = nullptr;
};

// Makes no window yet; until Initialization the getters return null.
TurPylaxonUserInterfaceManager::TurPylaxonUserInterfaceManager(QWidget* owner) : FOwner(owner) {}

TurPylaxonUserInterfaceManager::~TurPylaxonUserInterfaceManager() {
    // Without Initialization there are no windows, and saving places or deleting would have
    // nothing to work on.
    if (!FInitialized) return;
    // The filter goes first because it calls KeyHandler, which uses the adapters without testing
    // them. The adapters follow, since they hold references to windows that FTeardown deletes.
    FKeyPreview.reset();
    FGeneralManager.reset();
    FCanvasManager.reset();
    FMatrixManager.reset();
    FStackNavigatorManager.reset();
    FImageProcessingManager.reset();
    FMeasurementManager.reset();
    FWindowLevelManager.reset();
    FMagnifierManager.reset();
    FLocalizerManager.reset();
    FCinematorManager.reset();
    FInfoManager.reset();
    FMPRProcessingManager.reset();
    FTeardown();
}

// The manager keeps ownership of what this and the following getters return. The pointers are
// valid from Initialization until the destructor starts.
viewer::TurIGeneral* TurPylaxonUserInterfaceManager::GetGeneralManager() { return FGeneralManager.get(); }
viewer::TurICanvas* TurPylaxonUserInterfaceManager::GetCanvasManager() { return FCanvasManager.get(); }
viewer::TurIMatrix* TurPylaxonUserInterfaceManager::GetMatrixManager() { return FMatrixManager.get(); }
viewer::TurINavigator* TurPylaxonUserInterfaceManager::GetStackNavigatorManager() {
    return FStackNavigatorManager.get();
}
viewer::TurIImageProcessing* TurPylaxonUserInterfaceManager::GetImageProcessingManager() {
    return FImageProcessingManager.get();
}
viewer::TurIMeasurement* TurPylaxonUserInterfaceManager::GetMeasurementManager() { return FMeasurementManager.get(); }
viewer::TurIWindowLevel* TurPylaxonUserInterfaceManager::GetWindowLevelManager() { return FWindowLevelManager.get(); }
viewer::TurIMagnifier* TurPylaxonUserInterfaceManager::GetMagnifierManager() { return FMagnifierManager.get(); }
viewer::TurILocalizer* TurPylaxonUserInterfaceManager::GetLocalizerManager() { return FLocalizerManager.get(); }
viewer::TurICinemator* TurPylaxonUserInterfaceManager::GetCinematorManager() { return FCinematorManager.get(); }
viewer::TurIInfo* TurPylaxonUserInterfaceManager::GetInfoManager() { return FInfoManager.get(); }
viewer::TojIMPRProcessing* TurPylaxonUserInterfaceManager::GetMPRProcessingManager() {
    return FMPRProcessingManager.get();
}

void TurPylaxonUserInterfaceManager::Initialization() {
    // A second call does nothing. The flag is set before the work starts, so a call that comes
    // back in while the windows are being built returns here too.
    if (FInitialized) return;
    FInitialized = true;
    // 1. The windows, each placing itself.
    fmZoom = new TfmZoom(FOwner);
    fmAbout = new TfmAbout(FOwner);
    fmMatrixForm = new TfmMatrixForm(FOwner);
    fmCanvasViewStatusForm = new TfmCanvasViewStatusForm(FOwner);
    fmNavigator = new TfmNavigator(FOwner);
    fmWindowLevel = new TfmWindowLevel(FOwner);
    fmMPRAlgorithmForm = new TfmMPRAlgorithmForm(FOwner);
    fmMeasurement = new TfmMeasurement(FOwner);
    fmMagnifier = new TfmMagnifier(FOwner);
    fmRotation = new TfmRotation(FOwner);
    fmInfo = new TfmInfo(FOwner);
    fmContainerCanvasManager = new TfmContainerCanvasManager(FOwner);
    fmUserInterfaceShowForm = new TfmUserInterfaceShowForm(FOwner);
    // The pop-up belongs to the canvas host and lives only as long as it does. The general, image
    // processing and cinemator adapters share it.
    TppmFrame& popup = *fmContainerCanvasManager->ppmFrame1;

    // 2.
    FLoadPositions();

    // 3. The adapters, in field order.
    FGeneralManager = std::make_unique<TurGeneralManager>(*fmUserInterfaceShowForm, popup, *fmCanvasViewStatusForm,
                                                          fmAbout, *fmNavigator, fmMPRAlgorithmForm);
    // Most adapters take references, made by dereferencing the globals, so every window they use
    // has to exist by now.
    FCanvasManager = std::make_unique<TurCanvasManager>(*fmContainerCanvasManager);
    FMatrixManager = std::make_unique<TurMatrixManager>(*fmMatrixForm);
    FStackNavigatorManager = std::make_unique<TurStackNavigatorManager>(*fmNavigator, *fmContainerCanvasManager);
    FImageProcessingManager = std::make_unique<TurImageProcessingManager>(
        *fmZoom, *fmRotation, *fmUserInterfaceShowForm, popup, *fmContainerCanvasManager);
    FMeasurementManager = std::make_unique<TurMeasurementManager>(*fmMeasurement, *fmContainerCanvasManager);
    FWindowLevelManager = std::make_unique<TurWindowLevelManager>(*fmWindowLevel, *fmContainerCanvasManager);
    FMagnifierManager = std::make_unique<TurMagnifierManager>(*fmMagnifier, *fmContainerCanvasManager,
                                                              fmContainerCanvasManager->imMagnfierImage);
    FLocalizerManager = std::make_unique<TurLocalizerManager>();
    // Works on the same navigator window as the stack navigator adapter, and also on the tool bar
    // and the pop-up.
    FCinematorManager = std::make_unique<TurCinematorManager>(*fmNavigator, *fmUserInterfaceShowForm, popup);
    FInfoManager = std::make_unique<TurInfoManager>(*fmInfo);
    FMPRProcessingManager = std::make_unique<TojMPRProcessingManager>(*fmMPRAlgorithmForm);

    // 4. The connect steps: General, Canvas, Matrix, Navigator, ImageProcessing,
    //    Measurement, WindowLevel, Magnifier, Localizer, Cinemator, Info, MPR
    //    (those without a window yet bind nothing).
    FGeneralManager->Connect();
    FCanvasManager->Connect();
    FMatrixManager->Connect();
    FStackNavigatorManager->Connect();
    FImageProcessingManager->Connect();
    FMeasurementManager->Connect();
    FWindowLevelManager->Connect();
    FMagnifierManager->Connect();
    FCinematorManager->Connect();
    FInfoManager->Connect();
    FMPRProcessingManager->Connect();

    // 5. - 8.
    fmUserInterfaceShowForm->Initialization();
    // The tool bar, the pop-up and the keyed tool windows all report to the same handler, so the
    // canvas host gets its tool mode from one place.
    fmUserInterfaceShowForm->OnToolMode.Set<&TurPylaxonUserInterfaceManager::FOnToolMode>(this);
    fmContainerCanvasManager->Initialization();
    popup.OnToolMode.Set<&TurPylaxonUserInterfaceManager::FOnToolMode>(this);
    // The pop-up's delete and clear items act as their keys do.
    popup.OnMeasurementCommand.Set<&TurPylaxonUserInterfaceManager::FOnMeasurementCommand>(this);

    // 9. - 10. The tool windows report their tool mode; the key handler
    // previews their keys, the canvas host's and the tool bar's.
    for (TfmToolsBasis* window : KeyedToolWindows())
        window->OnToolMode.Set<&TurPylaxonUserInterfaceManager::FOnToolMode>(this);
    // Installed last: from here on a key press can reach KeyHandler, which expects the adapters
    // and the tool bar to exist.
    FKeyPreview = std::make_unique<TKeyPreview>(*this);
}

bool TurPylaxonUserInterfaceManager::PreviewsKeysOf(const QWidget* window) const {
    if (!window) return false;
    // The canvas host is not in the list of keyed tool windows, so it has its own test.
    if (window == fmContainerCanvasManager) return true;
    // Entries may be null, and the test on keyed skips them.
    for (TfmToolsBasis* keyed : KeyedToolWindows())
        if (keyed && window == keyed) return true;
    return false;
}

// Shows only the tool bar and the canvas host; the tool windows stay as they are. Before
// Initialization both pointers are null and nothing happens.
void TurPylaxonUserInterfaceManager::Show() {
    if (fmUserInterfaceShowForm && !fmUserInterfaceShowForm->isVisible()) fmUserInterfaceShowForm->show();
    if (fmContainerCanvasManager && !fmContainerCanvasManager->isVisible()) fmContainerCanvasManager->show();
}

void TurPylaxonUserInterfaceManager::HideAll() {
    QWidget* const windows[] = {fmUserInterfaceShowForm, fmContainerCanvasManager, fmNavigator, fmWindowLevel,
                                fmZoom,                  fmMeasurement,            fmMagnifier, fmRotation,
                                fmAbout,                 fmInfo,                   fmMPRAlgorithmForm};
    // Closing runs the windows' own close handling, and FTeardown still does the deleting. Windows
    // that are null or already hidden are passed over.
    for (QWidget* window : windows)
        if (window && window->isVisible()) window->close();
}

void TurPylaxonUserInterfaceManager::FOnToolMode(int32_t mode) {
    // A negative mode keeps the current tool, while 0 is a valid mode and is passed on.
    if (mode >= 0 && fmContainerCanvasManager) fmContainerCanvasManager->SetToolMode(mode);
}

void TurPylaxonUserInterfaceManager::FOnMeasurementCommand(int32_t command) {
    // FTeardown clears only the tool windows' closures, so the pop-up stays bound to this method
    // after the adapters are gone; the test covers that time. Commands other than 1, 2 and 3 do
    // nothing.
    if (!FMeasurementManager) return;
    if (command == 1) FMeasurementManager->OnDelete();
    else if (command == 2) FMeasurementManager->OnClearActive();
    else if (command == 3) FMeasurementManager->OnClearAll();
}

void TurPylaxonUserInterfaceManager::KeyHandler(int key, Qt::KeyboardModifiers shift, bool textEditFocused) {
    if (!FInitialized) return;
    // Tested before the text edit check, so it also works while typing. Only the Control bit has
    // to be set, so Ctrl+Shift+F10 counts too.
    if (key == Qt::Key_F10 && (shift & Qt::ControlModifier)) {
        // Covers every visible top-level window of the application, not just those this manager
        // made.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible()) window->showMinimized();
        // Fires the tool bar's own event, so whoever is bound to it learns of the minimizing just
        // as after a click there.
        fmUserInterfaceShowForm->OnMinimize();
        return;
    }
    // In a text field, Delete, Home, End and the arrows edit the text and must not delete
    // measurements or change the image.
    if (textEditFocused) return;
    switch (key) {
        case Qt::Key_Delete:
            // Control is tested first and wins over Shift: Ctrl+Shift+Delete clears the active
            // ones, Shift+Delete clears all, and Delete alone deletes.
            if (shift & Qt::ControlModifier) FMeasurementManager->OnClearActive();
            else if (shift & Qt::ShiftModifier) FMeasurementManager->OnClearAll();
            else FMeasurementManager->OnDelete();
            break;
        // The navigation keys ignore modifiers, so Ctrl+Home acts like Home.
        case Qt::Key_Home: FStackNavigatorManager->OnFirst(); break;
        case Qt::Key_PageUp: FStackNavigatorManager->OnPreviousPage(); break;
        case Qt::Key_Left: FStackNavigatorManager->OnStep(-1); break;
        case Qt::Key_Right: FStackNavigatorManager->OnStep(1); break;
        case Qt::Key_PageDown: FStackNavigatorManager->OnNextPage(); break;
        case Qt::Key_End: FStackNavigatorManager->OnLast(); break;
        default: break;
    }
}

// The two parts are joined without adding a separator. FSavePositions joins them the same way, and
// both have to keep naming the same file.
std::string TurPylaxonUserInterfaceManager::PositionsFile() { return platform::ConfigFolder() + kPositionsFile; }

void TurPylaxonUserInterfaceManager::FLoadPositions() {
    std::error_code error;
    const std::string path = PositionsFile();
    // The error_code form does not throw: a missing or unreadable path simply gives false, and the
    // windows keep the places they chose themselves.
    if (!std::filesystem::is_regular_file(path, error)) return;
    const auto monitors = platform::Monitors();
    if (monitors.empty()) return;
    // Saved places are checked against the size of the first monitor alone.
    const platform::ScreenRect& screen = monitors.front();
    platform::IniFile ini(path);
    for (const PositionSection& entry : kPositionSections) {
        QWidget* window = entry.window();
        if (!window) continue;
        // The default serves for a missing entry: a Left of -100 fails the test against 0 below,
        // so the window keeps its own x.
        const int32_t top = ini.ReadInteger(entry.section, "Top", -100);
        const int32_t left = ini.ReadInteger(entry.section, "Left", -100);
        const QSize size = WindowSize(window);
        // Each coordinate is applied only when the whole window stays on the screen.
        const int x = left >= 0 && left < screen.width - size.width() ? left : window->x();
        // The axes are tested apart, so a rejected Top does not stop a good Left. The upper limit
        // is strict: with a screen 1080 high and a window 180 high, 899 is taken and 900 is not.
        const int y = top >= kLowestTop && top < screen.height - size.height() ? top : window->y();
        window->move(x, y);
    }
}

void TurPylaxonUserInterfaceManager::FSavePositions() {
    // A folder the program may not write to (a read-only configuration)
    // keeps what it has; nothing is said.
    const std::string folder = platform::ConfigFolder();
    // access returns 0 when writing is allowed; any other result, including a missing folder, ends
    // the saving here.
    if (::access(folder.c_str(), W_OK) != 0) return;
    platform::IniFile ini(folder + kPositionsFile);
    try {
        for (const PositionSection& entry : kPositionSections) {
            QWidget* window = entry.window();
            if (!window) continue;
            // x() and y() include the window frame, as move() does in FLoadPositions, so a place
            // is restored without drifting by the frame's width.
            ini.WriteStrings(entry.section,
                             {{"Top", std::to_string(window->y())}, {"Left", std::to_string(window->x())}});
        }
    } catch (const platform::IniFileError& e) {
        // The failure is reported and not passed on, because this runs inside the manager's
        // destructor, where an escaping exception would end the program.
        std::cerr << "pylaxon: the tool windows' positions were not saved: " << e.what() << std::endl;
    }
}

void TurPylaxonUserInterfaceManager::FTeardown() {
    // Comes first because the places are read from the living windows; after the deletions below,
    // each entry would be null and skipped.
    FSavePositions();
    // A window may report a tool mode while it closes. With the closure cleared, that no longer
    // reaches FOnToolMode during the teardown.
    for (TfmToolsBasis* window : KeyedToolWindows())
        if (window) window->OnToolMode.Clear();
    DestroyWindow(fmCanvasViewStatusForm);
    DestroyWindow(fmNavigator);
    DestroyWindow(fmWindowLevel);
    DestroyWindow(fmMPRAlgorithmForm);
    DestroyWindow(fmZoom);
    DestroyWindow(fmMeasurement);
    DestroyWindow(fmMagnifier);
    DestroyWindow(fmRotation);
    DestroyWindow(fmAbout);
    DestroyWindow(fmMatrixForm);
    DestroyWindow(fmInfo);
    // Goes after the tool windows and takes the pop-up with it; nothing below may use ppmFrame1.
    DestroyWindow(fmContainerCanvasManager);
    DestroyWindow(fmUserInterfaceShowForm);
}

// Only creates the manager; the windows appear after a separate call to its Initialization.
TurPylaxonUserInterfaseComponent::TurPylaxonUserInterfaseComponent(QWidget* owner)
    : FManager(std::make_unique<TurPylaxonUserInterfaceManager>(owner)) {}

// Destroying FManager saves the places and deletes the windows, provided Initialization has run.
TurPylaxonUserInterfaseComponent::~TurPylaxonUserInterfaseComponent() = default;

}  // namespace ui
