/*
 * Drives the viewer through a random walk of user actions on a hand-moved clock and stops at the
 * first broken rule. The constructor installs hooks for the user interface, the file reader, the
 * images, fatal errors and the gate. Start then creates the manager and finds the four series the
 * actions use, so it has to succeed before Run. Run repeats three stages for each step: one random
 * action, some clock time with the event loop, and the checks that are switched on. The actions
 * draw from one seeded dice and leave notes for History, while FSent and the timing fields carry
 * what later checks compare against. The destructor takes the viewer down first and the hooks
 * after it.
 */
#include "tools/viewer-walk/Walk.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "catalogue/uPatientList.h"
#include "sources/SourceManagerLinks.h"
#include "sources/TeqDicomPackageManager.h"
#include "sources/TeqQueueLoadFromFile.h"
#include "sources/TeqSendToViewPreparator.h"
#include "sources/TeqSourceDicomFileManager.h"
#include "sources/TeqViewerManager.h"
#include "sources/TojFileSetReader.h"
#include "sources/UserInterfaceComponent.h"
#include "tools/viewer-walk/WalkGate.h"
#include "ui/browser/TContainsFrameViewer.h"
#include "ui/canvashost/THostedCanvasManager.h"
#include "ui/browser/TPreselectFrame.h"
#include "ui/seriestree/TeqContainsFrame.h"
#include "ui/browser/TeqPatientListManager.h"
#include "ui/canvashost/TfmContainerCanvasManager.h"
#include "ui/toolwindows/TfmLocalizer.h"
#include "ui/toolwindows/TfmNavigator.h"
#include "ui/toolwindows/TfmRotation.h"
#include "ui/adapters/uPylaxonUserInterfaceLib.h"
#include "canvases/TeqCanvasBasis.h"
#include "viewer/packages/uDicomPackage.h"
#include "viewer/slots/uInfoCaption.h"
#include "viewer/packages/uMemoryManager.h"
#include "viewer/packages/uMemoryManagerInterface.h"
#include "viewer/pixels/uMultiFrame.h"
#include "viewer/packages/uNavigatorManager.h"
#include "viewer/pixels/uPixelsBuffer.h"
#include "viewer/pixels/uSaturate.h"
#include "viewer/pixels/uScreenBuffer.h"
#include "viewer/slots/uShowDicomPackage.h"
#include "viewer/slots/uShowDicomPackageManager.h"
#include "viewer/slots/uShowPort.h"
#include "viewer/pixels/uWindowLevel.h"
#include "widgets/TfmLoadingMPR.h"

namespace walk {

namespace {

using NUV_dicom::TeqSeriesContainer;
using NUV_dicom::TeqSeriesContainerNode;

// The memory budget of the walk: a few dozen large frames, so that the
// memory manager frees and reads frames again.
constexpr int64_t kBudget = 24 * 1024 * 1024;
// How long the loading form may stay up once nothing is outstanding.
constexpr int64_t kLoadingGrace = 500;

// A render target of its own: the render the cell should hold.
class Scratch : public viewer::TyxRenderTarget {
public:
    // Hands out rows from the bottom up: the pointer is to the last line and the stride is
    // negative. For 100 by 50 at 3 bytes a pixel, a line is 400 bytes, the pointer lies 19600
    // bytes into the image, the stride is -400 and the pixel step is 4, as RGB32 has an unused
    // byte. A size or depth that cannot be drawn gives empty rows.
    viewer::TyxScreenRows GetRenderRows(int32_t width, int32_t height, int32_t bytesPerPixel) override {
        if (width <= 0 || height <= 0 || (bytesPerPixel != 3 && bytesPerPixel != 1)) return {};
        image = QImage(width, height, bytesPerPixel == 3 ? QImage::Format_RGB32 : QImage::Format_Indexed8);
        image.fill(0);
        // QImage pads lines to four bytes, so the stride must come from the image: 101 pixels of
        // one byte take 104.
        const qsizetype line = image.bytesPerLine();
        return {image.bits() + (height - 1) * line, -ptrdiff_t(line), image.depth() / 8};
    }
    // Owns the memory the returned rows point into, so the scratch has to outlive its use as a
    // target.
    QImage image;
};

// Counts colour 0, or index 0 in an 8-bit picture, as black. A picture without pixels is black
// too, as neither loop runs.
bool AllBlack(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (image.depth() == 32 ? (reinterpret_cast<const uint32_t*>(line)[x] & 0xFFFFFFu) != 0 : line[x] != 0)
                return false;
        }
    }
    return true;
}

// The orientation letters are drawn into the cell's picture, at most this
// far from its edges.
constexpr int kLetterBorder = 18;

// How many pixels of two images of one size differ inside the letters'
// border (the unused byte of 32-bit pixels aside); -1 when their sizes differ.
int64_t DifferentPixels(const QImage& a, const QImage& b) {
    // Pictures of different depth give -1 as well, because their bytes cannot be compared.
    // FCheckCells treats anything but 0 as a failure, so -1 is reported too.
    if (a.size() != b.size() || a.depth() != b.depth()) return -1;
    int64_t count = 0;
    // Of 100 rows, 18 to 81 are compared. A picture of 36 pixels or less in either direction has
    // nothing inside the border and yields 0.
    for (int y = kLetterBorder; y < a.height() - kLetterBorder; ++y) {
        const uchar* left = a.constScanLine(y);
        const uchar* right = b.constScanLine(y);
        for (int x = kLetterBorder; x < a.width() - kLetterBorder; ++x) {
            // The unused byte is masked out after the exclusive or, so two pixels differ just when
            // a colour byte does.
            if (a.depth() == 32)
                count += ((reinterpret_cast<const uint32_t*>(left)[x] ^ reinterpret_cast<const uint32_t*>(right)[x]) &
                          0xFFFFFFu) != 0;
            else
                count += left[x] != right[x];
        }
    }
    return count;
}

// Gives null for a missing image or one without a file record, which lets callers pass on whatever
// a package returns.
TeqSeriesContainerNode* SeriesOf(viewer::TyxAvailableDicomObjectBasis* image) {
    const viewer::TeqDICOMFileInfo* record = image != nullptr ? image->GetFileInfo() : nullptr;
    return record != nullptr ? record->Owner : nullptr;
}

// Used in failure texts, so it has to yield a name even when the image, its record or its series
// is absent.
std::string ImageName(viewer::TyxAvailableDicomObjectBasis* image) {
    const viewer::TeqDICOMFileInfo* record = image != nullptr ? image->GetFileInfo() : nullptr;
    TeqSeriesContainerNode* series = SeriesOf(image);
    if (record == nullptr || series == nullptr) return "(none)";
    return series->GetField(TeqSeriesContainer::SeriesDescription) + " " + record->FileName;
}

// Delivers the event before returning, so the widget has handled it when the caller goes on.
// sendEvent does not take ownership, which is why the event can live on the stack.
void SendMouse(QWidget* widget, QEvent::Type type) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    // A release names the left button as its cause but reports no button as still down; a press
    // reports it in both places.
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

// These are the names FCheck and FCheckCells pass to FOn. "frames" has no entry in FCheck's table:
// it is asked for inside the cell check, so leaving out "cells" leaves it out too.
const std::vector<std::string>& Walk::Invariants() {
    static const std::vector<std::string> names{"cells", "frames", "slots", "loading", "stuck", "tools", "memory", "ends"};
    return names;
}

// Installs the hooks before any manager exists, so that Start builds the viewer on them. The
// values SetCurrent, SetFatalHandler and SetMaker return are kept for the destructor to put back.
Walk::Walk(uint32_t seed, int32_t timeOut, platform::ManualClock& clock, std::set<std::string> skipped,
           std::string fates)
    : FDice(seed), FTimeOut(timeOut), FClock(clock), FSkipped(std::move(skipped)), FFates(std::move(fates)) {
    FPreviousLink = sources::SourceManagerUILink::SetCurrent(std::make_shared<ui::BrowserLink>());
    FPreviousReader = sources::TojDicomDirReader::SetCurrent(std::make_shared<sources::TojFileSetReader>());
    sources::UserInterfaceComponent::CurrentMaker() = [] {
        return std::make_unique<ui::TurPylaxonUserInterfaseComponent>();
    };
    // The viewer gets the address of a member here, and the fatal handler and gate maker below
    // capture this, so the walk must not be moved or destroyed while they are installed.
    sources::TeqViewerManager::SetImageMaker(&FImages);
    sources::TeqViewerManager::SetLocalizerWindowMaker([] { return ui::TfmLocalizer::Create(); });
    FPreviousFatal =
        sources::SetFatalHandler([this](const std::string& text, const std::string&) { FFatal.push_back(text); });
    // The folder client of the set reads through the walk's gate.
    FPreviousGate = sources::TojLocalGate::SetMaker([this] {
        // The gate takes one draw from the walk's own dice, so making a gate shifts the draws of
        // all later actions.
        auto gate = std::make_unique<WalkGate>(FDice(), FTimeOut, FFates);
        // Just a plain pointer is kept; ownership goes to the caller. If another gate is made,
        // FGate follows the newest one.
        FGate = gate.get();
        return gate;
    });
}

// A held button is let go while the navigator still exists, so that the viewer is not taken down
// in the middle of a press.
Walk::~Walk() {
    if (FHolding && ui::fmNavigator != nullptr)
        SendMouse(FHoldingPrevious ? ui::fmNavigator->tbPrevious : ui::fmNavigator->tbNext, QEvent::MouseButtonRelease);
    // The manager has to go before the hooks: until it is destroyed it may still call handlers
    // that refer to this walk.
    FManager.reset();
    sources::TojLocalGate::SetMaker(FPreviousGate);
    sources::SetFatalHandler(FPreviousFatal);
    // The window, image and component makers are cleared, not put back, since no earlier value was
    // kept for them.
    sources::TeqViewerManager::SetLocalizerWindowMaker(nullptr);
    sources::TeqViewerManager::SetImageMaker(nullptr);
    sources::UserInterfaceComponent::CurrentMaker() = nullptr;
    sources::SourceManagerUILink::SetCurrent(FPreviousLink);
    sources::TojDicomDirReader::SetCurrent(FPreviousReader);
}

// Returns an empty text on success and otherwise the reason. Run relies on FTab, FGate, FSeries
// and FManager, which are not all set after a failure.
std::string Walk::Start() {
    FManager = std::make_unique<sources::TeqViewerManager>(FForm);
    const std::string started = FManager->Initialization();
    if (!started.empty()) return started;
    // The cast is unchecked: the source manager's frame has to be a TPreselectFrame.
    auto& frame = static_cast<ui::TPreselectFrame&>(FManager->GetSourceManager()->GetFrame());
    if (frame.TabCount() != 1) return "not one tab";
    FTab = frame.GetTab(0);
    // Listing needs both clock time and events, so each turn gives 50 ms and then runs the event
    // loop. It ends as soon as three patients are there, or after 200 turns, which is 10000 ms on
    // the manual clock.
    for (int i = 0; i < 200 && FTab->GetPatientList().Patients.size() != 3; ++i) {
        FClock.Advance(50);
        QApplication::processEvents();
    }
    if (FTab->GetPatientList().Patients.size() != 3) return "the three patients were not listed";

    // The clock and the checks use FGate without testing it again, so a missing gate has to stop
    // the walk here.
    if (FGate == nullptr) return "the folder client has not the walk's gate";

    // A budget of a few dozen large frames.
    viewer::TyxMainMemoryManager* memory = FManager->GetMemoryManager();
    // A 512 by 512 frame with two bytes a sample takes 524288 bytes, so the cap of 25165824 bytes
    // has room for 48 of them.
    memory->SetBudgetCap(kBudget);
    memory->Initialization(0);

    // Looks for the first series with this modality and exactly this number of files. The pointer
    // it returns stays owned by the patient list, so FSeries is good only as long as that list
    // keeps its series.
    const auto find = [&](const std::string& modality, int32_t files) -> TeqSeriesContainerNode* {
        for (const auto& patient : FTab->GetPatientList().Patients)
            for (const auto& study : patient->Studies)
                for (const auto& series : study->Series)
                    if (series->GetField(TeqSeriesContainer::Modality) == modality && series->GetCountFiles() == files)
                        return series.get();
        return nullptr;
    };
    // The order is a contract with FAct, which reads the entries as scout, axial, head and stack.
    // Three of them are CT, so the file count is what tells those apart.
    FSeries = {find("CT", 1), find("CT", 40), find("MR", 20), find("CT", 200)};
    // FPress uses the nodes without a null test, so a single missing series fails the start.
    if (std::count(FSeries.begin(), FSeries.end(), nullptr) != 0) return "a series of the set is missing";
    return "";
}

// Returns the first broken rule, leaving FStep at the step that broke it, or an empty text once
// all steps have passed. The clock runs between action and check, so the checks see what the
// action led to.
std::string Walk::Run(int32_t steps) {
    for (FStep = 1; FStep <= steps; ++FStep) {
        FAct();
        FRunClock();
        if (std::string broken = FCheck(); !broken.empty()) return broken;
    }
    // The loop leaves FStep one past the end, for example 101 after 100 steps; this sets it back
    // to the last step done.
    FStep = steps;
    return "";
}

// Each step notes exactly one action, so within a first Run the number printed equals the step
// number.
std::string Walk::History() const {
    std::ostringstream out;
    for (size_t i = 0; i < FActions.size(); ++i) out << "  " << (i + 1) << ". " << FActions[i] << '\n';
    if (FGate != nullptr)
        out << "answers (I in time, L late, T twice, O out of order, N never): " << FGate->GetFates() << '\n';
    return out.str();
}

// Actions are noted before they are carried out, and the trace is flushed at once, so the last
// line names the action even if the program dies in it.
void Walk::FNote(const std::string& action) {
    FActions.push_back(action);
    if (Trace) std::cerr << FStep << ". " << action << std::endl;
}

// Sends series to a random visible position by way of the browser, as a user would. The browser
// counts positions from 1 among the slots on show, while the checks need the absolute slot.
void Walk::FPress(const std::vector<TeqSeriesContainerNode*>& series, const std::string& caption) {
    viewer::TeqShowDicomPackageManager& display = *FManager->GetShowDicomPackageManager();
    const int32_t visible = ui::TfmContainerCanvasManager::VisibleSlots(display.GetLocation());
    const int32_t position = 1 + FRandom(visible);
    // With slot 3 shown first, position 2 is slot 4.
    const int32_t slot = display.GetFirstShownCanvas() + position - 1;
    std::string names;
    for (TeqSeriesContainerNode* node : series) {
        // Entries are added and not taken out again, so FCheckSlots also accepts a series sent to
        // this slot earlier in the walk, which may still be there while the new one loads.
        FSent[slot].insert(node->GetField(TeqSeriesContainer::SeriesInstanceUID));
        names += (names.empty() ? "" : "+") + node->GetField(TeqSeriesContainer::SeriesDescription);
    }
    FNote(caption + " " + names + " at position " + std::to_string(position) + " (slot " + std::to_string(slot) +
          ")");
    ui::TContainsFrameViewer* content = FTab->GetContainsFrame();
    // The click gets no series, just a caption and a position, so the series have to be selected
    // in the tree beforehand.
    for (TeqSeriesContainerNode* node : series) content->GetTree()->SelectedSeries(node, true);
    content->FViewClick(caption, position);
}

// Carries out one random action. The draws are part of the walk: adding, removing or reordering
// one changes what a given seed does from there on.
void Walk::FAct() {
    viewer::TeqShowDicomPackageManager& display = *FManager->GetShowDicomPackageManager();
    ui::TfmContainerCanvasManager& host = *ui::fmContainerCanvasManager;
    ui::TfmNavigator& navigator = *ui::fmNavigator;
    TeqSeriesContainerNode* const scout = FSeries[0];
    TeqSeriesContainerNode* const axial = FSeries[1];
    TeqSeriesContainerNode* const head = FSeries[2];
    TeqSeriesContainerNode* const stack = FSeries[3];
    // Drawn on each step, whether or not the chosen action uses a slot.
    const int32_t slot = 1 + FRandom(4);
    // A held step button is let go of sooner or later.
    if (FHolding && FRandom(4) == 0) {
        // While a button is held, each step has a one in four chance of coming here. Without a
        // held button the condition makes no draw.
        FHolding = false;
        FNote("release the held step button");
        SendMouse(FHoldingPrevious ? navigator.tbPrevious : navigator.tbNext, QEvent::MouseButtonRelease);
        return;
    }
    // Of the 20 values, 0 and 1 both press View and 7 and 8 both use the navigator, which doubles
    // their share. 18 and 19 fall to the default and just let time pass.
    switch (FRandom(20)) {
        case 0:
        case 1: {
            // The stack is listed twice, so two in five of these presses send it.
            const std::vector<TeqSeriesContainerNode*> choices[] = {{axial}, {head}, {stack}, {scout, axial}, {stack}};
            FPress(choices[FRandom(5)], "View");
            break;
        }
        case 2: {
            const std::vector<TeqSeriesContainerNode*> choices[] = {{axial}, {stack}, {head}};
            FPress(choices[FRandom(3)], "M P R");
            break;
        }
        case 3:
            FPress({scout, axial}, "Localizer");
            break;
        case 4:
            FNote("close slot " + std::to_string(slot));
            display.FOnCloseCanvas(slot);
            break;
        case 5: {
            // Any link of this chain may be missing. A cell is found only through a canvas
            // manager, so once cell is not null, hosted is not null either, and the IsVisible
            // calls below depend on that.
            ui::THostedCanvasManager* hosted = host.GetCanvasManager(slot);
            viewer::SlotFrame* engine = hosted != nullptr ? hosted->Engine() : nullptr;
            const int32_t index = FRandom(4);
            auto* cell = engine != nullptr ? dynamic_cast<viewer::qt::TeqCanvasProcess*>(engine->GetCanvas(index))
                                           : nullptr;
            FNote("click cell " + std::to_string(index) + " of slot " + std::to_string(slot) +
                  (cell == nullptr || !hosted->IsVisible() ? " (none there)" : ""));
            // With no cell, or a hidden slot, the step does nothing but is still noted, so the
            // numbering in History holds.
            if (cell != nullptr && hosted->IsVisible()) cell->OnPress(index);
            break;
        }
        case 6: {
            const int32_t direction = FRandom(2);
            FNote(direction == 0 ? "wheel away" : "wheel toward");
            host.OnWheel(direction);
            break;
        }
        case 7:
        case 8: {
            // Buttons and names are matched by index, so both lists have to keep the same order
            // and length.
            QToolButton* const buttons[] = {navigator.tbFirst, navigator.tbPreviousPage, navigator.tbPrevious,
                                            navigator.tbNext,  navigator.tbNextPage,     navigator.tbLast};
            const char* const names[] = {"first", "previous page", "previous", "next", "next page", "last"};
            const int32_t which = FRandom(6);
            FNote(std::string("navigator ") + names[which]);
            // click presses and releases in one call, so no clock time passes with the button
            // down; the held press is a separate action below.
            buttons[which]->click();
            break;
        }
        case 9:
            // Only one button is held at a time. A second press would overwrite FHoldingPrevious,
            // and the first button would not be released.
            if (FHolding) {
                FNote("wait (a step button is held)");
                break;
            }
            // Remembers which button is down, so that FAct or the destructor sends the release to
            // the same one.
            FHoldingPrevious = FRandom(2) == 0;
            FHolding = true;
            FNote(FHoldingPrevious ? "hold previous" : "hold next");
            SendMouse(FHoldingPrevious ? navigator.tbPrevious : navigator.tbNext, QEvent::MouseButtonPress);
            break;
        case 10:
            if (FRandom(2) == 0) {
                FNote("cine on");
                navigator.sbResumeForward->click();
            } else {
                FNote("cine off");
                navigator.sbStop->click();
            }
            break;
        case 11: {
            const bool on = !display.IsLinked();
            FNote(on ? "link on" : "link off");
            display.FOnLink(on);
            break;
        }
        case 12: {
            const int32_t layout = FRandom(9);
            FNote("layout " + std::to_string(layout));
            display.FOnChangeLocation(layout);
            break;
        }
        case 13: {
            // Each value lies between -100 and 100. The declarations are evaluated from left to
            // right, so dv takes the first draw.
            const int32_t dv = FRandom(201) - 100, dh = FRandom(201) - 100;
            FNote("window/level drag " + std::to_string(dv) + "," + std::to_string(dh));
            host.OnWindowLevel(dv, dh);
            break;
        }
        case 14: {
            // Gives -0.30 to 0.30 in steps of a hundredth: a draw of 45 becomes 0.15.
            const float delta = float(FRandom(61) - 30) / 100.0f;
            FNote("zoom drag " + std::to_string(delta));
            host.OnZoom(delta);
            break;
        }
        case 15: {
            ui::TfmRotation& rotation = *ui::fmRotation;
            QToolButton* const buttons[] = {rotation.tbRotate180,     rotation.tbRotateLeft90,
                                            rotation.tbRotateRight90, rotation.tbFlipVertical,
                                            rotation.tbFlipHorizontal, rotation.tbResetRotation};
            const char* const names[] = {"rotate 180", "rotate left", "rotate right",
                                         "flip vertical", "flip horizontal", "reset rotation"};
            const int32_t which = FRandom(6);
            FNote(names[which]);
            buttons[which]->click();
            break;
        }
        case 16: {
            const int32_t x = FRandom(300), y = FRandom(300);
            FNote("magnifier press at " + std::to_string(x) + "," + std::to_string(y));
            // Press, move and release happen within one step, so neither the clock nor the event
            // loop runs while the magnifier is down.
            host.OnMagnifierDown(x, y);
            host.OnMagnifierMove(x + 5, y + 5);
            host.OnMagnifierUp();
            break;
        }
        case 17: {
            ui::THostedCanvasManager* hosted = host.GetCanvasManager(slot);
            // Only an MPR frame has a slab to scroll; the cast gives null for other kinds of slot
            // and the step is then just noted.
            auto* mpr = hosted != nullptr ? dynamic_cast<viewer::MPRSlotFrame*>(hosted->Engine()) : nullptr;
            const int32_t position = FRandom(200);
            FNote("slab scroll of slot " + std::to_string(slot) + " to " + std::to_string(position) +
                  (mpr == nullptr ? " (no MPR frame)" : ""));
            if (mpr != nullptr) mpr->OnScrollEnd(position);
            break;
        }
        default:
            FNote("wait");
            break;
    }
}

void Walk::FRunClock() {
    const int32_t dice = FRandom(100);
    // Six steps in ten last 0 to 59 ms, three last 60 to 459 ms and one lasts 500 to 2999 ms, so
    // actions arrive both during loading and after it. A dice of 75 and a second draw of 100 give
    // 160 ms.
    const int32_t ms = dice < 60 ? FRandom(60) : dice < 90 ? 60 + FRandom(400) : 500 + FRandom(2500);
    // The clock runs in small steps, with the event loop's own events between them.
    for (int32_t left = ms; left > 0; left -= 20) {
        // The last piece is what remains: 70 ms run as 20, 20, 20 and 10.
        FClock.Advance(std::min(left, 20));
        QApplication::processEvents();
        // Asked after the events of each piece, so the gate hears that the queue is idle within
        // the step and not just at its end.
        if (!FManager->GetQueue()->IsBusy()) FGate->QueueIdle();
    }
    // A step of 0 ms skips the loop, and this still lets the events the action posted be handled.
    QApplication::processEvents();
    if (!FActions.empty()) FActions.back() += ", " + std::to_string(ms) + " ms";
}

// Runs the checks in the table's order and returns the first failure with its name in front.
// "ends" comes first, so a fatal error is reported ahead of whatever damage it caused elsewhere.
std::string Walk::FCheck() {
    for (const auto& [name, check] : std::initializer_list<std::pair<const char*, std::string (Walk::*)()>>{
             {"ends", &Walk::FCheckEnds},
             {"stuck", &Walk::FCheckStuck},
             {"slots", &Walk::FCheckSlots},
             {"cells", &Walk::FCheckCells},
             {"loading", &Walk::FCheckLoading},
             {"tools", &Walk::FCheckTools},
             {"memory", &Walk::FCheckMemory}}) {
        if (!FOn(name)) continue;
        const std::string broken = (this->*check)();
        if (!broken.empty()) return std::string(name) + ": " + broken;
    }
    return "";
}

// Nothing ends the program, and the only message is that of a preparation
// whose whole file never came.
std::string Walk::FCheckEnds() {
    if (!FFatal.empty()) return "the program would have ended: " + FFatal.front();
    if (!FTerminate.exitCodes.empty()) return "the program would have ended";
    // FMessagesSeen is kept between steps, so a message that was accepted is not judged again.
    for (; FMessagesSeen < FMessages.messages.size(); ++FMessagesSeen) {
        const std::string& text = FMessages.messages[FMessagesSeen].text;
        // Each dropped file excuses one such message. With two files dropped and one preparation
        // ended, the next message passes and brings the count to two; another one fails unless a
        // further file has been dropped.
        if (text.find("gave no answer within") != std::string::npos && FGate->GetFilesDropped() > FPreparationsEnded) {
            ++FPreparationsEnded;
            continue;
        }
        return "a message was shown: " + text;
    }
    return "";
}

// A preparation ends: its reads are answered or time out.
std::string Walk::FCheckStuck() {
    const sources::TeqSendToViewPreparator* preparation = FManager->GetSourceManager()->GetPreparator();
    if (preparation == nullptr || !preparation->IsWorking()) {
        // Forgetting the pointer matters: a later preparation may get the same address and must
        // start with a fresh time.
        FPreparation = nullptr;
        return "";
    }
    if (preparation != FPreparation) {
        // Timing starts at the check that first sees this preparation, not at the moment it began.
        FPreparation = preparation;
        FPreparingSince = FClock.Now();
    }
    // Widened before multiplying so that a large time-out cannot overflow. With a time-out of
    // 3000, a preparation may take 30000 ms and fails at 30001.
    const int64_t limit = 10 * int64_t(FTimeOut);
    if (FClock.Now() - FPreparingSince <= limit) return "";
    return "a view preparation has been under way for " + std::to_string(FClock.Now() - FPreparingSince) + " ms";
}

// Every slot holds and shows only series sent to it.
std::string Walk::FCheckSlots() {
    sources::TeqDicomPackageManager& packages = *FManager->GetDicomPackageManager();
    viewer::TeqShowDicomPackageManager& display = *FManager->GetShowDicomPackageManager();
    for (int32_t slot = 1; slot <= 4; ++slot) {
        // The package a slot holds and the one it shows are fetched from different managers and
        // may differ, so both are examined.
        viewer::TyxShowDicomPackage* shown = display.GetSlot(slot);
        for (viewer::TyxDicomPackageBasis* package :
             {packages.GetDicomPackage(slot), shown != nullptr ? shown->GetDicomPackage() : nullptr}) {
            if (package == nullptr) continue;
            for (int32_t i = 0; i < package->GetImageCount(); ++i) {
                TeqSeriesContainerNode* series = SeriesOf(package->GetImage(i));
                // An image without a series cannot be judged and passes. A slot nothing was sent
                // to has an empty set, so any series found in it fails.
                if (series == nullptr ||
                    FSent[slot].count(series->GetField(TeqSeriesContainer::SeriesInstanceUID)) != 0)
                    continue;
                return "slot " + std::to_string(slot) + (package == packages.GetDicomPackage(slot) ? " holds" : " shows") +
                       " series \"" + series->GetField(TeqSeriesContainer::SeriesDescription) +
                       "\", which was never sent to it";
            }
        }
    }
    return "";
}

// Reads a frame's raw samples from the file, once for each path and offset. The length is not part
// of the key, so a given offset has to be asked for with the same length each time.
const std::vector<uint16_t>& Walk::FFileFrame(const std::string& path, int32_t offset, int32_t length) {
    const std::string key = path + ":" + std::to_string(offset);
    auto found = FFrames.find(key);
    if (found != FFrames.end()) return found->second;
    // The entry is made before reading, so a file that cannot be read in full is remembered as
    // empty and not tried again.
    std::vector<uint16_t>& values = FFrames[key];
    std::ifstream file(path, std::ios::binary);
    file.seekg(offset);
    std::vector<char> bytes(size_t(std::max(length, 0)));
    if (file.read(bytes.data(), std::streamsize(bytes.size()))) {
        values.resize(bytes.size() / 2);
        // Samples are put together low byte first, whatever the machine's own order: bytes 0x34
        // and 0x12 make 0x1234, which is 4660.
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = uint16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
    }
    return values;
}

// Every cell of a shown ordinary slot belongs to the image its caption
// names, and shows that image's render once its frame is in; the frame
// holds the file's values.
std::string Walk::FCheckCells() {
    viewer::TeqShowDicomPackageManager& display = *FManager->GetShowDicomPackageManager();
    viewer::TyxScreenBuffer* screen = FManager->GetMemoryManager()->GetScreenBuffer();
    viewer::TukInfoCaption captions;
    for (int32_t slot = 1; slot <= 4; ++slot) {
        viewer::TyxShowDicomPackage* shown = display.GetSlot(slot);
        viewer::TyxDicomPackageBasis* package = shown != nullptr ? shown->GetDicomPackage() : nullptr;
        ui::THostedCanvasManager* hosted = ui::fmContainerCanvasManager->GetCanvasManager(slot);
        // MPR slots and slots still being shown are left out, since their cells need not match
        // single images at this moment.
        if (package == nullptr || package->IsMPR() || hosted == nullptr || shown->IsShowing()) continue;
        viewer::SlotFrame* engine = hosted->Engine();
        viewer::TyxNavigatorManagerBasis* navigator = package->GetNavigator();
        if (engine == nullptr || navigator == nullptr || engine->GetKind() != viewer::SlotFrame::kUsual)
            continue;
        const std::string where = "slot " + std::to_string(slot) + " cell ";
        // i counts images in the package, while cells count from the first visible one: with
        // images 12 to 15 on show, image 14 belongs in cell 2. A negative first index means no
        // turn at all.
        for (int32_t i = navigator->GetFirstVisible(); i >= 0 && i <= navigator->GetLastVisible(); ++i) {
            viewer::TyxAvailableDicomObjectBasis* image = package->GetAvailableDicomObject(i);
            auto* port = image != nullptr ? dynamic_cast<viewer::TukShowPortCommon*>(image->GetShowPort()) : nullptr;
            auto* cell = dynamic_cast<viewer::qt::TeqCanvasBasis*>(engine->GetCanvas(i - navigator->GetFirstVisible()));
            if (port == nullptr || cell == nullptr) continue;
            const std::string at = where + std::to_string(i - navigator->GetFirstVisible()) + " (image " +
                                   ImageName(image) + ")";
            // Ownership is tested first, because the comparisons of caption and picture mean
            // something only if this cell belongs to this image.
            if (port->GetCanvasCell() != cell)
                return at + ": the image's port does not own the cell (the port " +
                       (port->GetCanvasCell() == nullptr ? "has no cell" : "has another cell") + ", page " +
                       std::to_string(navigator->GetFirstVisible()) + ".." + std::to_string(navigator->GetLastVisible()) +
                       ")";
            const std::string caption = captions.GetImageLine(*image->GetFileInfo());
            if (cell->GetCaption() != caption)
                return at + ": the caption reads \"" + cell->GetCaption() + "\", the image's is \"" + caption + "\"";
            viewer::TyxPixelsBuffer* pixels = port->GetPixelsBuffer();
            if (pixels == nullptr || pixels->GetMainBuffer() == nullptr ||
                pixels->GetState() != viewer::TyxPixelsBuffer::kPrepared || pixels->IsBlack())
                continue;  // waiting for its frame
            // The frame holds the file's values.
            const viewer::TeqDICOMFileInfo* record = image->GetFileInfo();
            // The file can be compared directly only when its samples are stored uncompressed in
            // two bytes; otherwise they would have to be decoded first.
            if (FOn("frames") && record->Compression == NUV_dicom::kUncompressed && record->BytesPerSample == 2 &&
                record->Owner != nullptr) {
                viewer::TyxMultiFrame* frames = port->GetMultiFrame();
                const std::vector<uint16_t>& values = FFileFrame(record->Owner->Folder + record->FileName,
                                                                 frames->GetFrameOffset(), frames->GetFrameLength());
                const double slope = viewer::TyxWindowLevel::ReadSlope(record->RescaleSlope);
                const double intercept = viewer::TyxWindowLevel::ReadIntercept(record->RescaleIntercept);
                const int32_t columns = record->Columns, rows = record->Rows;
                // An unreadable or short frame leaves too few values, and the comparison is then
                // skipped.
                if (values.size() >= size_t(columns) * size_t(rows)) {
                    // Samples a grid instead of all pixels: 512 rows give a step of 32 and so 16
                    // rows. The lower limit of 1 keeps the loop moving for images with fewer than
                    // 16 rows.
                    for (int32_t r = 0; r < rows; r += std::max(1, rows / 16)) {
                        for (int32_t c = 0; c < columns; c += std::max(1, columns / 16)) {
                            // The port gives rescaled values, so the stored one is rescaled too:
                            // 1000 with slope 1 and intercept -1024 should be held as -24.
                            const int32_t expected =
                                viewer::TruncInt(values[size_t(r) * size_t(columns) + size_t(c)] * slope + intercept);
                            // The port may have no value for a point, and such a point is passed
                            // over.
                            const std::optional<int32_t> held = port->GetPixelValue(c, r);
                            if (held && *held != expected)
                                return at + ": the frame holds " + std::to_string(*held) + " at (" +
                                       std::to_string(c) + "," + std::to_string(r) + "), the file " +
                                       std::to_string(expected);
                        }
                    }
                }
            }
            // The cell holds the image's render, or is black while its slot waits for a package.
            if (AllBlack(*cell->GetBitmap())) continue;
            Scratch scratch;
            // Worked out afresh from the cell's present size, so a cell that kept a picture from
            // an earlier size or zoom shows up as a difference.
            const viewer::TRect rect =
                port->GetDicomProcessing()->ComputeVisibleRect(cell->GetAvailableWidth(), cell->GetAvailableHeight());
            // The screen buffer is shared, so it is turned to the scratch just for this one
            // render, leaving the cell's own picture untouched for the comparison.
            screen->SetTarget(&scratch);
            const bool rendered = pixels->SetVisibleRect(rect.left, rect.top, rect.right, rect.bottom);
            // Has to come before any way out of this turn, as the buffer would otherwise keep
            // pointing at a scratch that no longer exists.
            screen->SetTarget(nullptr);
            if (!rendered) continue;
            const QImage& bitmap = *cell->GetBitmap();
            const int64_t differ = DifferentPixels(scratch.image, bitmap);
            if (differ != 0)
                return at + ": the cell does not show the image's render (cell " + std::to_string(bitmap.width()) +
                       "x" + std::to_string(bitmap.height()) + ", render " + std::to_string(scratch.image.width()) +
                       "x" + std::to_string(scratch.image.height()) + ", " + std::to_string(differ) +
                       " pixels differ)";
        }
    }
    return "";
}

// The loading form is up only while a preparation or a read is outstanding.
// A package that has read everything is shown within a few ticks of its
// timers: the form may stay up that long.
std::string Walk::FCheckLoading() {
    sources::TeqSourceDicomFileManager& source = *FManager->GetSourceManager();
    widgets::TfmLoadingMPR* form = source.GetLoadingForm();
    if (form == nullptr || !form->isVisible() || source.GetPreparator() != nullptr ||
        FManager->GetQueue()->IsBusy()) {
        // -1 means that no idle time is being measured. Any check that finds the form hidden or
        // work outstanding starts the grace anew.
        FIdleSince = -1;
        return "";
    }
    // The first idle check just sets the start. If that is at 1000, the form may still be up at
    // 1500 and fails from 1501.
    if (FIdleSince < 0) FIdleSince = FClock.Now();
    if (FClock.Now() - FIdleSince <= kLoadingGrace) return "";
    return "the loading form has been up for " + std::to_string(FClock.Now() - FIdleSince) +
           " ms with no preparation and no read outstanding";
}

// The navigator shows the active slot's series once the viewer is idle.
std::string Walk::FCheckTools() {
    viewer::TeqShowDicomPackageManager& display = *FManager->GetShowDicomPackageManager();
    viewer::TyxShowDicomPackage* active = display.GetActive();
    viewer::TyxDicomPackageBasis* package = active != nullptr ? active->GetDicomPackage() : nullptr;
    // While the slot is being shown or frames are still being read, the label may lag behind, so
    // it is compared only when both are done.
    if (package == nullptr || package->IsMPR() || active->IsShowing() || FManager->GetQueue()->IsBusy()) return "";
    viewer::TyxNavigatorManagerBasis* navigator = package->GetNavigator();
    if (navigator == nullptr) return "";
    // The label must match to the character, including the leading space, for example " of 40".
    const std::string count = " of " + std::to_string(navigator->GetCount());
    const std::string label = ui::fmNavigator->Label3->text().toStdString();
    if (label != count)
        return "the navigator reads \"" + label + "\", the active slot " + std::to_string(active->GetSlotNumber()) +
               " has \"" + count + "\"";
    return "";
}

// The memory managers count exactly the frame memory the packages hold:
// the main manager that of the slots' packages, less those of the slave
// managers while the link is on, each of which counts its own package's.
std::string Walk::FCheckMemory() {
    viewer::TeqShowDicomPackageManager& display = *FManager->GetShowDicomPackageManager();
    sources::TeqDicomPackageManager& packages = *FManager->GetDicomPackageManager();
    viewer::TyxMainMemoryManager& main = *FManager->GetMemoryManager();
    // The images the memory managers look after: the main list and the second one.
    const auto heldBy = [](viewer::TyxDicomPackageBasis* package) {
        // A package without the interface counts as holding nothing, as does an image that has no
        // port or no buffer yet.
        viewer::TukMemoryManagerInterface* hooks = package != nullptr ? package->GetMemoryManagerInterface() : nullptr;
        int64_t bytes = 0;
        if (hooks == nullptr) return bytes;
        for (const viewer::TyxImageList* list : {&hooks->GetImages(), &hooks->GetExtraImages()})
            for (const auto& image : *list) {
                viewer::TukShowPortBasis* port = image != nullptr ? image->GetShowPort() : nullptr;
                viewer::TyxPixelsBuffer* pixels = port != nullptr ? port->GetPixelsBuffer() : nullptr;
                if (pixels != nullptr) bytes += int64_t(pixels->GetHeldMemorySize());
            }
        return bytes;
    };
    // Filled before the main manager is checked, because packages counted by a slave manager must
    // be left out of the main sum. A null package may get in and does no harm: empty slots are
    // skipped before the lookup.
    std::set<viewer::TyxDicomPackageBasis*> ofSlaves;
    for (int32_t i = 0; i < 3; ++i) {
        viewer::TyxSlaveMemoryManager* slave = display.GetSlaveMemoryManager(i);
        if (slave == nullptr) continue;
        viewer::TyxDicomPackageBasis* package = slave->GetCurrentPackage();
        ofSlaves.insert(package);
        // What a manager counts is its budget less what is available: 25165824 with 24117248 left
        // is 1048576 bytes, and the package's buffers must add up to exactly that.
        const int64_t counted = slave->GetBudget() - slave->GetAvailable();
        if (counted != heldBy(package))
            return "slave memory manager " + std::to_string(i + 1) + " counts " + std::to_string(counted) +
                   " bytes, its package holds " + std::to_string(heldBy(package));
    }
    const int64_t counted = main.GetBudget() - main.GetAvailable();
    int64_t held = 0;
    std::string bySlot;
    for (int32_t slot = 1; slot <= 4; ++slot) {
        viewer::TyxDicomPackageBasis* package = packages.GetDicomPackage(slot);
        if (package == nullptr || package->GetMemoryManagerInterface() == nullptr || ofSlaves.count(package) != 0)
            continue;
        const int64_t inSlot = heldBy(package);
        held += inSlot;
        // Collects the share of each slot, so that a failure shows where the two sums part.
        bySlot += " slot " + std::to_string(slot) + " " + std::to_string(inSlot) + (package->IsMPR() ? " (MPR)" : "");
    }
    if (counted != held)
        return "the memory manager counts " + std::to_string(counted) + " bytes, the packages hold " +
               std::to_string(held) + ":" + bySlot;
    return "";
}

}  // namespace walk
