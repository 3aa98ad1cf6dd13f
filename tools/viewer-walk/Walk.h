#pragma once
// The seeded walk through the whole viewer: the viewer manager with the
// browser, the tool windows and the localizer window, as the program wires
// them, over the demonstration set in the current folder, offscreen and on
// a manual clock, with the walk's source between the load queue and the
// files. Each step is one random user action followed by a random run of
// the clock; after every step the invariants are checked. The program's
// ends (the fatal exit, message boxes, the end of the process) are recorded
// while the walk lives.
#include <QImage>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/Timer.h"
#include "platform_qt/Application.h"
#include "platform_qt/MessageService.h"
#include "sources/FatalExit.h"
#include "sources/MainFormLink.h"
#include "sources/TojBasisLocalGate.h"
#include "viewer/packages/uAvailableDicomObjectUsual.h"

namespace NUV_dicom {
class TeqSeriesContainerNode;
}

namespace sources {
class TeqViewerManager;
class SourceManagerUILink;
class TojDicomDirReader;
}  // namespace sources

namespace ui {
class TeqPatientListManager;
}

namespace walk {

class WalkGate;

class Walk {
public:
    // The invariants by name; any of them can be left out.
    static const std::vector<std::string>& Invariants();

    // fates: the letters of the answers the gate may give (see WalkGate).
    // timeOut: the load queue's read time-out in the set's settings.
    Walk(uint32_t seed, int32_t timeOut, platform::ManualClock& clock, std::set<std::string> skipped,
         std::string fates);
    ~Walk();
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // Starts the viewer in the current folder; an error text, empty on success.
    std::string Start();
    // Takes the steps; the first broken invariant's text, empty when all held.
    std::string Run(int32_t steps);
    // The actions so far, one a line, numbered from 1.
    std::string History() const;
    int32_t GetStep() const { return FStep; }

    // Each action also goes to standard error as it is taken.
    bool Trace = false;

private:
    struct MainForm : sources::MainFormLink {
        void BeginClose() override {}
        void ShowForm() override {}
        void HideForm() override {}
    };

    void FAct();
    void FRunClock();
    std::string FCheck();
    std::string FCheckCells();
    std::string FCheckSlots();
    std::string FCheckLoading();
    std::string FCheckTools();
    std::string FCheckMemory();
    std::string FCheckEnds();
    std::string FCheckStuck();
    bool FOn(const std::string& invariant) const { return FSkipped.count(invariant) == 0; }

    void FPress(const std::vector<NUV_dicom::TeqSeriesContainerNode*>& series, const std::string& caption);
    int32_t FRandom(int32_t count) { return int32_t(FDice() % uint32_t(count)); }
    void FNote(const std::string& action);
    // The stored values of a frame as the file holds them; empty when the
    // frame is compressed or cannot be read.
    const std::vector<uint16_t>& FFileFrame(const std::string& path, int32_t offset, int32_t length);

    std::mt19937 FDice;
    int32_t FTimeOut;
    platform::ManualClock& FClock;
    std::set<std::string> FSkipped;
    std::string FFates;
    MainForm FForm;
    viewer::TyxAvailableDicomObjectFactory FImages;
    std::shared_ptr<sources::SourceManagerUILink> FPreviousLink;
    std::shared_ptr<const sources::TojDicomDirReader> FPreviousReader;
    std::unique_ptr<sources::TeqViewerManager> FManager;
    ui::TeqPatientListManager* FTab = nullptr;
    WalkGate* FGate = nullptr;
    sources::TojLocalGate::Maker FPreviousGate;
    std::vector<NUV_dicom::TeqSeriesContainerNode*> FSeries;  // scout, axial, head, stack
    // The series folders sent to each slot (1..4).
    std::map<int32_t, std::set<std::string>> FSent;
    std::map<std::string, std::vector<uint16_t>> FFrames;
    std::vector<std::string> FActions;
    bool FHolding = false;
    bool FHoldingPrevious = false;
    int32_t FStep = 0;
    int64_t FIdleSince = -1;
    // The program's ends, recorded instead: the fatal exit, the message
    // boxes and the end of the process.
    std::vector<std::string> FFatal;
    sources::FatalHandler FPreviousFatal;
    platform::RecordedMessages FMessages;
    platform::FakeTerminate FTerminate;
    size_t FMessagesSeen = 0;
    int32_t FPreparationsEnded = 0;  // by a whole file never answered
    const void* FPreparation = nullptr;
    int64_t FPreparingSince = 0;  // since when the loading form has been up with nothing outstanding
};

}  // namespace walk
