/*
 * Turns calls on the viewer's user interface into lines of text that a test can compare. A setter
 * passes its arguments to Push, which formats them through Args and Text and appends one line to a
 * log the test owns; getters answer from constants or from public fields that a test can preset,
 * and do not log. The adapters are bundled behind one fake user interface, while the image maker
 * fits each image with a logging show port. Because all of them write to the same log, the order
 * of calls across different objects can be checked too. The log has to outlive everything that
 * writes to it.
 */
#pragma once
// Recording fakes of the tool adapters, the canvas managers, the localizer
// window and the screen cursor. Every push is logged in order, as
// "Adapter.Operation(arguments)", into one shared log; the closures are
// fired by the tests. The image objects' show ports log their canvas
// bindings, repaints and saves into the same log.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/viewer/PackageFixture.h"
#include "viewer/slots/uCanvasManager.h"
#include "viewer/localizer/uLocalizerObject.h"
#include "viewer/slots/uPylaxonUserInterface.h"
#include "viewer/slots/uToolsInterface.h"

namespace tooltest {

using namespace viewer;
using Log = std::vector<std::string>;

// The variadic form below needs at least one argument, so this overload serves calls without any:
// Push("Show") ends in "Show()".
inline std::string Args() { return {}; }
// Uses default stream formatting, which expected log lines must match: a float 1.0 appears as "1"
// and 1.5 as "1.5".
template <typename T>
std::string Text(const T& v) {
    std::ostringstream out;
    out << v;
    return out.str();
}
// Preferred over the template for a bool, which would otherwise be printed as 1 or 0.
inline std::string Text(bool v) { return v ? "true" : "false"; }
// The quotes keep an empty string visible in the log and set the text "1" apart from the number 1.
inline std::string Text(const std::string& v) { return "\"" + v + "\""; }
// Catches string literals and the results of conditional expressions on them; without it they
// would go to the template and appear unquoted.
inline std::string Text(const char* v) { return Text(std::string(v)); }
// Joins the arguments with commas and no spaces, left to right, so Args(1, true, "x") gives
// 1,true,"x". The Text overloads have to be declared above this point: for built-in types such as
// bool, a later overload would not be found and the template would be used instead.
template <typename T, typename... R>
std::string Args(const T& first, const R&... rest) {
    std::string text = Text(first);
    ((text += "," + Text(rest)), ...);
    return text;
}

// The log is borrowed, not owned, and must outlive the recorder. The name is the prefix of each
// entry, so expected lines in tests depend on its exact spelling.
struct Recorder {
    explicit Recorder(Log* log, std::string name) : FLog(log), FName(std::move(name)) {}
    template <typename... A>
    void Push(const char* op, const A&... args) {
        // For example, the name "Matrix" with operation "SetMatrix" and arguments 1, 1, 2, 2 gives
        // "Matrix.SetMatrix(1,1,2,2)".
        FLog->push_back(FName + "." + op + "(" + Args(args...) + ")");
    }
    Log* FLog;
    std::string FName;
};

class FakeGeneral : public TurIGeneral, public Recorder {
public:
    explicit FakeGeneral(Log* log) : Recorder(log, "General") {}
    void SetLink(bool v) override { Push("SetLink", v); }
    void SetLinkEnabled(bool v) override { Push("SetLinkEnabled", v); }
    void SetMPRMode(bool v) override { Push("SetMPRMode", v); }
    void SetSynchronize(bool v) override { Push("SetSynchronize", v); }
    void SetSynchronizeEnabled(bool v) override { Push("SetSynchronizeEnabled", v); }
    void SetLocalizerEnabled(bool v) override { Push("SetLocalizerEnabled", v); }
    void SetAboutVisible(bool v) override { Push("SetAboutVisible", v); }
};

// Stays silent and has no slots to offer: every manager is null and the location is fixed at 0.
// Tests that need working slots have to supply another host by overriding GetCanvasManager.
class FakeCanvasHost : public TurICanvas {
public:
    SlotFrame* GetCanvasManager1() override { return nullptr; }
    SlotFrame* GetCanvasManager2() override { return nullptr; }
    SlotFrame* GetCanvasManager3() override { return nullptr; }
    SlotFrame* GetCanvasManager4() override { return nullptr; }
    void SetLocation(int32_t) override {}
    int32_t GetLocation() override { return 0; }
    void SetCanvasMask(const std::string&) override {}
    void SetUsualCanvas1() override {}
    void SetUsualCanvas2() override {}
    void SetUsualCanvas3() override {}
    void SetUsualCanvas4() override {}
    void SetMPRCanvas1() override {}
    void SetMPRCanvas2() override {}
    void SetMPRCanvas3() override {}
    void SetMPRCanvas4() override {}
};

class FakeMatrix : public TurIMatrix, public Recorder {
public:
    explicit FakeMatrix(Log* log) : Recorder(log, "Matrix") {}
    void SetMatrix(int32_t t, int32_t l, int32_t r, int32_t c) override { Push("SetMatrix", t, l, r, c); }
};

class FakeNavigator : public TurINavigator, public Recorder {
public:
    explicit FakeNavigator(Log* log) : Recorder(log, "Navigator") {}
    void SetFirstEnabled(bool v) override { Push("SetFirstEnabled", v); }
    void SetPreviousPageEnabled(bool v) override { Push("SetPreviousPageEnabled", v); }
    void SetPreviousEnabled(bool v) override { Push("SetPreviousEnabled", v); }
    void SetNextEnabled(bool v) override { Push("SetNextEnabled", v); }
    void SetNextPageEnabled(bool v) override { Push("SetNextPageEnabled", v); }
    void SetLastEnabled(bool v) override { Push("SetLastEnabled", v); }
    void SetPosition(int32_t v) override { Push("SetPosition", v); }
    // Does not follow SetPosition: code that reads the position back gets 0, so a test has to look
    // for the pushed value in the log.
    int32_t GetPosition() override { return 0; }
    void SetCount(int32_t v) override { Push("SetCount", v); }
};

class FakeCinemator : public TurICinemator, public Recorder {
public:
    // Entries start with "Cine", not with the name of the class or of the member that holds it.
    explicit FakeCinemator(Log* log) : Recorder(log, "Cine") {}
    void SetForward(bool v) override { Push("SetForward", v); }
    void SetLoop(bool v) override { Push("SetLoop", v); }
    void SetSpeed(int32_t v) override { Push("SetSpeed", v); }
    void SetEnabled(bool v) override { Push("SetEnabled", v); }
    void SetStopped(bool v) override { Push("SetStopped", v); }
};

class FakeImageProcessing : public TurIImageProcessing, public Recorder {
public:
    explicit FakeImageProcessing(Log* log) : Recorder(log, "ImageProcessing") {}
    // The zoom is a float in default stream format, so a factor of 2 is logged as
    // "ImageProcessing.SetZoom(2)", without decimals.
    void SetZoom(float v) override { Push("SetZoom", v); }
    void SetZoomFixed(int32_t v) override { Push("SetZoomFixed", v); }
    void SetInvert(bool v) override { Push("SetInvert", v); }
    void SetRotate90Enabled(bool v) override { Push("SetRotate90Enabled", v); }
    void SetOkmera(bool v) override { Push("SetOkmera", v); }
    void SetOkmeraEnabled(bool v) override { Push("SetOkmeraEnabled", v); }
};

class FakeWindowLevel : public TurIWindowLevel, public Recorder {
public:
    explicit FakeWindowLevel(Log* log) : Recorder(log, "WindowLevel") {}
    void SetWindow(int32_t v) override { Push("SetWindow", v); }
    void SetLevel(int32_t v) override { Push("SetLevel", v); }
    void SetEnabled(bool v) override { Push("SetEnabled", v); }
    // Mixes both formats: the text is quoted and the number is not, as in
    // WindowLevel.SetPresets("CT",2).
    void SetPresets(const std::string& m, int32_t n) override { Push("SetPresets", m, n); }
};

class FakeMeasurementWindow : public TurIMeasurement, public Recorder {
public:
    explicit FakeMeasurementWindow(Log* log) : Recorder(log, "Measurement") {}
    void SetMeasurementType(int32_t v) override { Push("SetMeasurementType", v); }
    void SetPixelsValueEnabled(bool v) override { Push("SetPixelsValueEnabled", v); }
    void SetCalibrationEnabled(bool v) override { Push("SetCalibrationEnabled", v); }
    void SetMonochrome(bool v) override { Push("SetMonochrome", v); }
    void SetCalibrationLength(float v) override { Push("SetCalibrationLength", v); }
    void SetCalibrationUnits(const std::string& v) override { Push("SetCalibrationUnits", v); }
    void SetDeleteEnabled(bool v) override { Push("SetDeleteEnabled", v); }
    void SetClearActiveEnabled(bool v) override { Push("SetClearActiveEnabled", v); }
    void SetClearAllEnabled(bool v) override { Push("SetClearAllEnabled", v); }
};

class FakeMagnifierWindow : public TurIMagnifier, public Recorder {
public:
    explicit FakeMagnifierWindow(Log* log) : Recorder(log, "Magnifier") {}
    void SetMagnification(int32_t v) override { Push("SetMagnification", v); }
    void SetSize(int32_t v) override { Push("SetSize", v); }
    void SetOptimization(bool v) override { Push("SetOptimization", v); }
    TyxMagnifierView* GetMagnifierImage() override { return Image; }
    // Borrowed and null until a test sets it; the getter hands it out without logging.
    TyxMagnifierView* Image = nullptr;
};

// Inherits everything and logs nothing; "Localizer" entries come from FakeLocalizerWindow instead.
class FakeLocalizerAdapter : public TurILocalizer {};

class FakeInfo : public TurIInfo, public Recorder {
public:
    explicit FakeInfo(Log* log) : Recorder(log, "Info") {}
    bool IsVisible() override { return Visible; }
    // Logs only whether a listing was passed, since an address would differ from run to run. The
    // content of the listing cannot be checked through the log.
    void ShowDicomFileInfo(TurDicomFileObjectInfo* listing) override {
        Push("ShowDicomFileInfo", listing != nullptr ? "listing" : "null");
    }
    // Preset by the test to choose what IsVisible answers; showing a listing does not change it.
    bool Visible = false;
};

class FakeMPRWindow : public TojIMPRProcessing, public Recorder {
public:
    explicit FakeMPRWindow(Log* log) : Recorder(log, "MPRWindow") {}
    // The comparison makes the argument a bool, so a container is logged as true and null as
    // false, not as the words used for listings and packages.
    void SetTopAlgorithm(TojMPRSingleAlgorithmContainer* r) override { Push("SetTopAlgorithm", r != nullptr); }
    void SetFrontAlgorithm(TojMPRSingleAlgorithmContainer* r) override { Push("SetFrontAlgorithm", r != nullptr); }
    void SetSideAlgorithm(TojMPRSingleAlgorithmContainer* r) override { Push("SetSideAlgorithm", r != nullptr); }
};

class FakeUserInterface : public TurPylaxonUserInterface {
public:
    // Hands the one log to all adapters except Canvas and Localizer, which do not record.
    explicit FakeUserInterface(Log* log)
        : General(log), Matrix(log), Navigator(log), Cinemator(log), ImageProcessing(log), WindowLevel(log),
          Measurement(log), Magnifier(log), Info(log), MPR(log) {}

    // The accessors return addresses of members, so the pointers stay the same for the life of
    // this object and must not be deleted or used after it. Tests can reach the same adapters
    // directly through the public members.
    TurIGeneral* GetGeneralManager() override { return &General; }
    TurICanvas* GetCanvasManager() override { return &Canvas; }
    TurIMatrix* GetMatrixManager() override { return &Matrix; }
    TurINavigator* GetStackNavigatorManager() override { return &Navigator; }
    TurIImageProcessing* GetImageProcessingManager() override { return &ImageProcessing; }
    TurIMeasurement* GetMeasurementManager() override { return &Measurement; }
    TurIWindowLevel* GetWindowLevelManager() override { return &WindowLevel; }
    TurIMagnifier* GetMagnifierManager() override { return &Magnifier; }
    TurILocalizer* GetLocalizerManager() override { return &Localizer; }
    TurICinemator* GetCinematorManager() override { return &Cinemator; }
    TurIInfo* GetInfoManager() override { return &Info; }
    TojIMPRProcessing* GetMPRProcessingManager() override { return &MPR; }
    // These three calls leave no trace in the log, so a test cannot tell from it whether they were
    // made.
    void Initialization() override {}
    void Show() override {}
    void HideAll() override {}

    FakeGeneral General;
    FakeCanvasHost Canvas;
    FakeMatrix Matrix;
    FakeNavigator Navigator;
    FakeCinemator Cinemator;
    FakeImageProcessing ImageProcessing;
    FakeWindowLevel WindowLevel;
    FakeMeasurementWindow Measurement;
    FakeMagnifierWindow Magnifier;
    FakeLocalizerAdapter Localizer;
    FakeInfo Info;
    FakeMPRWindow MPR;
};

class FakeCell : public MPRPlaneCell, public Recorder {
public:
    // The index becomes part of the name, so the first cell logs as "Cell0". Cells with the same
    // index in different managers therefore look alike in the log.
    FakeCell(Log* log, int32_t index) : Recorder(log, "Cell" + std::to_string(index)) {}
    void SetCaption(const std::string& v) override { Push("SetCaption", v); }
    void SetIndicatorPosition(int32_t v) override { Push("SetIndicatorPosition", v); }
    void SetVerticalLine(int32_t v) override { Push("SetVerticalLine", v); }
    void SetHorizontalLine(int32_t v) override { Push("SetHorizontalLine", v); }
};

// A canvas manager of either kind; the ordinary kind never answers MPR calls.
class FakeCanvasManager : public MPRSlotFrame, public Recorder {
public:
    // Cells are created once and never rebuilt by SetMatrix, which only logs. A test that needs
    // indices beyond 29 has to pass a larger cell count.
    FakeCanvasManager(Log* log, int32_t kind, int32_t cells = 30) : Recorder(log, "Canvas"), Kind(kind) {
        for (int32_t i = 0; i < cells; ++i) Cells.push_back(std::make_unique<FakeCell>(log, i));
    }
    // Both kinds share this one C++ type, so a cast to MPRSlotFrame succeeds for either; the
    // returned kind is what tells them apart.
    int32_t GetKind() override { return Kind; }
    void SetVisible(bool v) override { Push("SetVisible", v); }
    void SetActive(bool v) override { Push("SetActive", v); }
    void SetMatrix(int32_t r, int32_t c, int32_t v) override { Push("SetMatrix", r, c, v); }
    // Narrows the return type so that tests get a FakeCell without a cast. Indices outside the
    // range give null: with 30 cells, 0 to 29 are valid, while -1 and 30 are not.
    FakeCell* GetCanvas(int32_t i) override {
        return i >= 0 && i < int32_t(Cells.size()) ? Cells[size_t(i)].get() : nullptr;
    }
    void SetCurrentCanvas(int32_t i) override { Push("SetCurrentCanvas", i); }
    void SetCaptions(const std::string& a, const std::string& b, const std::string& c) override {
        Push("SetCaptions", a, b, c);
    }
    void SetCharset(const std::string& v) override { Push("SetCharset", v); }
    // Records the presence of a series but not which one it was.
    void SetInfo(TeqSeriesContainerNode* s) override { Push("SetInfo", s != nullptr ? "series" : "null"); }
    void SetImageCount(int32_t v) override { Push("SetImageCount", v); }
    void SetScroll(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) override { Push("SetScroll", a, b, c, d, e); }
    void SetScrollPosition(int32_t v) override { Push("SetScrollPosition", v); }
    void RedrawLines() override { Push("RedrawLines"); }

    int32_t Kind;
    std::vector<std::unique_ptr<FakeCell>> Cells;
};

class FakeLocalizerWindow : public LocalizerWindow, public Recorder {
public:
    explicit FakeLocalizerWindow(Log* log) : Recorder(log, "Localizer") {}
    // Answers what the test put in Loaded. SetLocalizerPackage, Close and ClearCanvas leave it
    // alone, so a test that needs the state to follow those calls must change it itself.
    bool IsLocalizerLoaded() override { return Loaded; }
    void SetLocalizerPackage(TyxDicomPackageBasis* p, bool force) override {
        // Both arguments are kept, so a forced call with a package reads
        // Localizer.SetLocalizerPackage("package",true).
        Push("SetLocalizerPackage", p != nullptr ? "package" : "null", force);
    }
    void SetMemoryManager(TyxMemoryManager* m) override { Push("SetMemoryManager", m != nullptr); }
    void Show() override { Push("Show"); }
    void Close() override { Push("Close"); }
    void ClearCanvas() override { Push("ClearCanvas"); }
    void ForgetDicomPackage(const TyxDicomPackageBasis* p) override {
        Push("ForgetDicomPackage", p != nullptr ? "package" : "null");
    }
    bool Loaded = false;
};

class FakeCursor : public TyxScreenCursor, public Recorder {
public:
    explicit FakeCursor(Log* log) : Recorder(log, "Cursor") {}
    int16_t GetCursor() override { return Current; }
    // The value is stored as well as logged, so code that reads the cursor, changes it and later
    // puts the old one back sees a consistent state. Before the first call GetCursor answers 5.
    void SetCursor(int16_t c) override {
        Current = c;
        Push("SetCursor", c);
    }
    int16_t Current = 5;
};

// A show port that logs its canvas binding, repaints and saves.
class LoggingPort : public packagetest::FakePort, public Recorder {
public:
    // The name is fixed here from the record's instance number, so the port of instance "3" logs
    // as "Port3" even if the record changes later. The record is read at once and must not be
    // null.
    LoggingPort(Log* log, TeqDICOMFileInfo* record, TyxScreenBuffer* screen)
        : FakePort(record, screen, nullptr), Recorder(log, "Port" + record->InstanceNumber) {}
    void SetCanvas(CanvasCell* cell) override {
        // Logs the name of the cell, as in Port1.SetCanvas("Cell0"), or "null" on unbinding. A
        // non-null cell must be a FakeCell, because the cast result is used unchecked. The call is
        // not passed on to the base class.
        Push("SetCanvas", cell != nullptr ? dynamic_cast<FakeCell*>(cell)->FName : std::string("null"));
    }
    void Redraw() override { Push("Redraw"); }
    void SaveToFile(const std::string& f) override { Push("SaveToFile", f); }
};

class LoggingMaker : public packagetest::FakeMaker {
public:
    explicit LoggingMaker(Log* log) : FLog(log) {}
    std::unique_ptr<TyxAvailableDicomObjectBasis> MakeUsual(TojDICOMFileInfoWithPixelRepresentation* record,
                                                            TyxScreenBuffer* screen) override {
        auto image = std::make_unique<packagetest::FakeImage>(record, screen);
        // Set before the image is returned, so that calls made by the receiver are logged from the
        // first one on.
        image->Port = std::make_unique<LoggingPort>(FLog, record, screen);
        return image;
    }

private:
    Log* FLog;
};

// Repaint requests and stop requests of a tool interface.
struct ToolEvents {
    // Adds one entry per notification, so both the number of repaint requests and the flag of each
    // can be checked in order.
    void Changed(bool all) { changes.push_back(all); }
    void Stop() { ++stops; }
    // Both closures are bound to this object's address, so it must not be moved or destroyed while
    // the tool can still fire them.
    void Attach(TukToolsInterface& tool) {
        tool.OnToolChanged.Set<&ToolEvents::Changed>(this);
        tool.OnStopCinemator.Set<&ToolEvents::Stop>(this);
    }
    std::vector<bool> changes;
    int32_t stops = 0;
};

// Offers handlers for closures with and without a slot number. Both raise the same count and the
// slot is dropped, so use separate counters where the source matters.
struct Counter {
    void On() { ++count; }
    void OnSlot(int32_t) { ++count; }
    int32_t count = 0;
};

// The manual clock, screen buffer, log, adapters and image maker of a test.
class ToolTest : public ::testing::Test {
protected:
    platform::ManualClock clock;
    TyxScreenBuffer screen;
    // Declared before ui and maker, which take its address, so it is also destroyed after them.
    // GoogleTest creates a new fixture object for each test, so every test starts with an empty
    // log.
    Log log;
    FakeUserInterface ui{&log};
    LoggingMaker maker{&log};
};

}  // namespace tooltest
