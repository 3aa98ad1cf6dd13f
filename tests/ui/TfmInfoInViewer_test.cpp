// The information window in the whole viewer, offscreen, over the
// demonstration file set: View the CT axial series, open the window, and it
// lists the current image's file as `dicomtool list --header` does; the next
// image refills it on the same tag.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <sstream>

#include "catalogue/uPatientList.h"
#include "platform/Timer.h"
#include "platform_qt/AnsiText.h"
#include "platform_qt/MessageService.h"
#include "sources/SourceManagerLinks.h"
#include "sources/TeqSourceDicomFileManager.h"
#include "sources/TeqViewerManager.h"
#include "sources/TojFileSetReader.h"
#include "sources/UserInterfaceComponent.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/BrowserFileSet.h"
#include "ui/browser/TContainsFrameViewer.h"
#include "ui/browser/TDicomFileInfoFrame.h"
#include "ui/browser/TPreselectFrame.h"
#include "ui/seriestree/TeqContainsFrame.h"
#include "ui/browser/TeqPatientListManager.h"
#include "ui/browser/TfmInfo.h"
#include "ui/adapters/uPylaxonUserInterfaceLib.h"
#include "viewer/packages/uAvailableDicomObjectUsual.h"
#include "viewer/packages/uDicomPackage.h"
#include "viewer/slots/uShowDicomPackage.h"
#include "viewer/slots/uShowDicomPackageManager.h"

namespace {

using NUV_dicom::TeqSeriesContainerNode;

// Stands in for the main window that the viewer manager asks for; the calls do nothing because no
// main window exists in this test.
struct FakeMainForm : sources::MainFormLink {
    void BeginClose() override {}
    void ShowForm() override {}
    void HideForm() override {}
};

struct Row { std::string tag, name, value; };

// `dicomtool list` of a file's header (what the viewer asks for: the file
// up to its pixel data): tag, name and value of each row.
std::vector<Row> DicomtoolRows(const std::string& path) {
    // Both parts are quoted because the command goes through a shell, where a blank in a path
    // would split it.
    const auto listed = testsupport::run(testsupport::shellQuote(testsupport::dicomtool()) + " list " +
                                         testsupport::shellQuote(path) + " --header");
    std::vector<Row> rows;
    std::istringstream lines(listed.output);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
        // getline yields no cell after a trailing tab, so a row with an empty value comes out one
        // field short. Padding to 5 keeps fields[4] valid and makes that value empty; the row uses
        // fields 0, 2 and 4.
        fields.resize(5);
        rows.push_back({fields[0], fields[2], fields[4]});
    }
    return rows;
}

// The ASSERT macros return from this helper only, so the calling test goes on after a mismatch and
// is still marked as failed.
void ExpectListed(const ui::TDicomFileInfoFrame& frame, const std::string& path) {
    const std::vector<Row> expected = DicomtoolRows(path);
    // If the tool fails and prints nothing, an empty list would match an empty grid; asking for
    // more than 10 rows rules that out.
    ASSERT_GT(expected.size(), 10u) << path;
    // Compares the counts before any cell is read, so the loop stays within the grid's rows.
    ASSERT_EQ(frame.GetRowCount(), static_cast<int32_t>(expected.size())) << path;
    for (size_t i = 0; i < expected.size(); ++i) {
        const int32_t row = static_cast<int32_t>(i);
        ASSERT_EQ(frame.GetCell(row, 0), " " + platform::FromAnsi(expected[i].tag)) << path << " row " << i;
        ASSERT_EQ(frame.GetCell(row, 1), " " + platform::FromAnsi(expected[i].name)) << path << " row " << i;
        ASSERT_EQ(frame.GetCell(row, 2), " " + platform::FromAnsi(expected[i].value)) << path << " row " << i;
    }
}

struct InfoInViewerTest : ::testing::Test {
    testsupport::TempDir dir;
    // Optional because it can start only once the demonstration set exists. Declared after dir, it
    // is destroyed first, while dir is still there.
    std::optional<testsupport::CurrentDirScope> scope;
    platform::ManualClock clock;
    platform::RecordedMessages messages;
    viewer::TyxAvailableDicomObjectFactory images;

    void SetUp() override {
        NUV_REQUIRE_PYTHON_MODULES("pydicom");
        // MakeDemo returns an error text, empty on success, so a failure shows its reason in the
        // test output.
        ASSERT_EQ(browsertest::MakeDemo(dir / "demo"), "");
        scope.emplace(dir / "demo");
        // These settings are shared by the whole process and not passed to the viewer manager, so
        // they have to be in place before a test constructs one.
        sources::SourceManagerUILink::SetCurrent(std::make_shared<ui::BrowserLink>());
        sources::TojDicomDirReader::SetCurrent(std::make_shared<sources::TojFileSetReader>());
        sources::UserInterfaceComponent::CurrentMaker() = [] {
            return std::make_unique<ui::TurPylaxonUserInterfaseComponent>();
        };
        sources::TeqViewerManager::SetImageMaker(&images);
    }
    void TearDown() override {
        // images belongs to this fixture, so the shared pointer to it must be cleared before the
        // fixture goes; the other settings are reset so that the next test starts without them.
        sources::TeqViewerManager::SetImageMaker(nullptr);
        sources::UserInterfaceComponent::CurrentMaker() = nullptr;
        sources::SourceManagerUILink::SetCurrent(nullptr);
        sources::TojDicomDirReader::SetCurrent(nullptr);
    }
    // Timers and events until `done`, for at most `steps` 20 ms steps.
    bool Pump(const std::function<bool()>& done, int steps = 500) {
        for (int i = 0; i < steps; ++i) {
            // Checks before the first step, so a condition that already holds costs no time, and
            // once more after the last step. By default the wait covers 500 * 20 ms = 10 s of the
            // manual clock, not of real time.
            if (done()) return true;
            clock.Advance(20);
            // Runs after the clock has moved, so events that a timer has just posted are handled
            // in the same step.
            QApplication::processEvents();
        }
        return done();
    }
};

std::string CurrentFile(viewer::TyxShowDicomPackage* slot) {
    viewer::TyxAvailableDicomObjectBasis* image = slot->GetDicomPackage()->GetCurrentAvailableDicomObject();
    const NUV_dicom::TeqDICOMFileInfo* record = image->GetFileInfo();
    // The parts are joined without a separator, so Folder has to end with one. The slot needs a
    // package with a current image.
    return record->Owner->Folder + record->FileName;
}

TEST_F(InfoInViewerTest, ListsTheCurrentImageAsDicomtoolAndTheNextOneOnTheSameTag) {
    FakeMainForm form;
    sources::TeqViewerManager manager(form);
    ASSERT_EQ(manager.Initialization(), "");
    // The cast is unchecked; it holds because the interface component set in SetUp is the one that
    // supplies the frame.
    auto& frame = static_cast<ui::TPreselectFrame&>(manager.GetSourceManager()->GetFrame());
    ui::TeqPatientListManager* tab = frame.GetTab(0);
    // The list is filled through timers and events, so it is still empty right after
    // Initialization.
    ASSERT_TRUE(Pump([&] { return !tab->GetPatientList().Patients.empty(); }));

    TeqSeriesContainerNode* axial = nullptr;
    // Picks the series by modality and file count, not by position, so the order of the list does
    // not matter. Without a break the last match would win.
    for (const auto& patient : tab->GetPatientList().Patients)
        for (const auto& study : patient->Studies)
            for (const auto& series : study->Series)
                if (series->GetField(NUV_dicom::TeqSeriesContainer::Modality) == "CT" && series->GetCountFiles() == 40)
                    axial = series.get();
    ASSERT_NE(axial, nullptr);
    ui::TContainsFrameViewer* content = tab->GetContainsFrame();
    content->GetTree()->SelectedSeries(axial, true);
    // Calls the handler of the View button directly; the series ticked just before is what it
    // opens.
    content->FViewClick("View", 1);
    viewer::TeqShowDicomPackageManager* display = manager.GetShowDicomPackageManager();
    // Opening runs on through timers too, and GetActive stays null until a slot shows something.
    ASSERT_TRUE(Pump([&] { return display->GetActive() != nullptr; })) << "the series was not shown";
    viewer::TyxShowDicomPackage* slot = display->GetActive();

    ASSERT_NE(ui::fmInfo, nullptr);
    ui::TDicomFileInfoFrame& grid = *ui::fmInfo->DicomFileInfoFrame1;
    // Showing the window is what asks for the listing; nothing here hands it a file.
    ui::fmInfo->show();
    ASSERT_TRUE(Pump([&] { return grid.GetRowCount() > 0; })) << "the window was not filled";
    const std::string first = CurrentFile(slot);
    ExpectListed(grid, first);

    // Selects a row whose value differs from one image to the next, so that a refill can be seen
    // in it. The search text is in lower case although the names are not.
    ASSERT_TRUE(grid.FindString("instance number"));
    const QString tag = grid.GetCell(grid.GetSelectedRow(), 0);
    const QString value = grid.GetCell(grid.GetSelectedRow(), 2);
    sources::UserInterfaseComponent->GetManager()->GetStackNavigatorManager()->OnStep(1);
    // The slot can move to the next image before the grid is refilled, so both are awaited:
    // another current file, and another value in the selected row.
    ASSERT_TRUE(Pump([&] { return CurrentFile(slot) != first && grid.GetCell(grid.GetSelectedRow(), 2) != value; }))
        << "the next image did not refill the window";
    ExpectListed(grid, CurrentFile(slot));
    // A changed value alone could also come from a selection that jumped to another row; the equal
    // tag shows that it stayed on the same element.
    EXPECT_EQ(grid.GetCell(grid.GetSelectedRow(), 0), tag);
    // Message boxes are recorded instead of shown, and the whole run must not have raised one.
    EXPECT_TRUE(messages.messages.empty());
}

}  // namespace
