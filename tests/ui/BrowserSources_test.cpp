// The browser over the real source manager in the demonstration file set:
// one "Current Local" tab lists the patients of its DICOMDIR, and the slot
// cells of ticked series hand them to the source manager's preparation.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTabWidget>
#include <algorithm>
#include <optional>

#include "platform/Timer.h"
#include "platform_qt/MessageService.h"
#include "sources/TeqSourceDicomFileManager.h"
#include "sources/TojFileSetReader.h"
#include "tests/localdb/LocalDBTestSupport.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/BrowserFileSet.h"
#include "ui/browser/TContainsFrameViewer.h"
#include "ui/browser/TPreselectFrame.h"
#include "ui/seriestree/TeqContainsFrame.h"
#include "ui/browser/TeqEditFrame.h"
#include "ui/browser/TeqPatientListManager.h"
#include "ui/browser/TfmEditSeries.h"
#include "localdb/uLocalDBLoader.h"
#include "widgets/RunModal.h"
#include "widgets/TeqInfoPanel.h"
#include "widgets/TeqProxyButtonsPanel.h"

namespace {

using NUV_dicom::TeqSeriesContainerNode;
using ui::SeriesList;

// The source manager with its preparation recorded.
struct Manager : sources::TeqSourceDicomFileManager {
    struct Request {
        SeriesList series;
        int slot;
        bool mpr;
        bool view;
    };
    std::vector<Request> requests;
    // The recorder takes the place where preparation would start, so a click in the browser ends
    // up as an entry in requests. The lambda holds this, so the object must not be copied or moved
    // while it is in use.
    Manager() {
        GetViewActions().SetPreparationStart([this](const SeriesList& series, int slot, bool mpr, bool view) {
            requests.push_back({series, slot, mpr, view});
        });
    }
};

struct BrowserSourcesTest : ::testing::Test {
    testsupport::TempDir dir;
    // Optional, because the folder exists only once SetUp has made it. Declared after dir, it is
    // destroyed first, while the folder is still there.
    std::optional<testsupport::CurrentDirScope> scope;
    platform::ManualClock clock;
    std::shared_ptr<sources::SourceManagerUILink> previous;
    std::shared_ptr<const sources::TojDicomDirReader> previousReader;

    void SetUp() override {
        NUV_REQUIRE_PYTHON_MODULES("pydicom");
        ASSERT_EQ(browsertest::MakeDemo(dir / "demo"), "");
        scope.emplace(dir / "demo");
        // SetCurrent hands back the object it replaces. Link and reader are shared by the whole
        // process, so both old ones are kept for TearDown to put back.
        previous = sources::SourceManagerUILink::SetCurrent(std::make_shared<ui::BrowserLink>());
        previousReader = sources::TojDicomDirReader::SetCurrent(std::make_shared<sources::TojFileSetReader>());
    }
    void TearDown() override {
        // GoogleTest calls TearDown even after a skip or a fatal failure in SetUp. A null pointer
        // then means that nothing was replaced yet, and restoring would install null objects.
        if (!previous) return;  // skipped
        sources::SourceManagerUILink::SetCurrent(previous);
        sources::TojDicomDirReader::SetCurrent(previousReader);
    }
};

TEST_F(BrowserSourcesTest, TheDemonstrationPatientsAreListedAndTheCellsReachTheSourceManager) {
    Manager manager;
    ASSERT_EQ(manager.Initialization("Pylaxon"), "");
    EXPECT_NE(widgets::InfoPanelPatient, nullptr);
    // The cast is unchecked and relies on the BrowserLink installed in SetUp, whose frame is a
    // TPreselectFrame.
    auto& frame = static_cast<ui::TPreselectFrame&>(manager.GetFrame());
    ASSERT_EQ(frame.TabCount(), 1);
    EXPECT_EQ(frame.GetPageControl()->tabText(0), "Current Local");

    manager.DefaultLoading();
    // Loading goes on in timer steps, and the manual clock moves only when told to. Ten small
    // steps let a timer that is started in one of them fire in a later one.
    for (int i = 0; i < 10; ++i) clock.Advance(20);
    ui::TeqPatientListManager* tab = frame.GetTab(0);
    NUV_dicom::TeqPatientList& list = tab->GetPatientList();
    ASSERT_EQ(list.Patients.size(), 2u);
    std::vector<std::string> names;
    for (const auto& patient : list.Patients) names.push_back(patient->GetField(NUV_dicom::TeqPatientContainer::PatientName));
    // Both lists are sorted, so the test does not depend on the order in which the tab shows its
    // patients.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, browsertest::PydicomPatientNames(dir / "demo"));

    // The CT axial series: 40 images.
    TeqSeriesContainerNode* axial = nullptr;
    // The search does not stop at a hit, so the last matching series would win; the assertion
    // after it covers the case of none.
    for (const auto& patient : list.Patients)
        for (const auto& study : patient->Studies)
            for (const auto& series : study->Series)
                if (series->GetField(NUV_dicom::TeqSeriesContainer::Modality) == "CT" && series->GetCountFiles() == 40)
                    axial = series.get();
    ASSERT_NE(axial, nullptr);
    ui::TContainsFrameViewer* content = tab->GetContainsFrame();
    auto selected = [&] {
        SeriesList s;
        content->GetTree()->GetSelectedSeries(&s);
        return s;
    };

    content->GetTree()->SelectedSeries(axial, true);
    // isVisibleTo asks whether the panel would show if content were shown, which works although
    // the test never opens the window. Slot widgets count from 0 and click slots from 1: widget 0
    // belongs to slot 1.
    EXPECT_TRUE(content->GetSlotWidget(0)->GetPanel()->isVisibleTo(content));
    content->FViewClick("View", 1);
    ASSERT_EQ(manager.requests.size(), 1u);
    EXPECT_EQ(manager.requests[0].series, SeriesList{axial});
    EXPECT_EQ(manager.requests[0].slot, 1);
    EXPECT_FALSE(manager.requests[0].mpr);
    EXPECT_TRUE(manager.requests[0].view);
    // The click has also cleared the ticks, which is why the series is ticked again before each of
    // the next clicks.
    EXPECT_TRUE(selected().empty());

    manager.SetParametersForButtons("70010");
    content->GetTree()->SelectedSeries(axial, true);
    EXPECT_TRUE(content->GetSlotWidget(1)->GetPanel()->isVisibleTo(content));
    content->FViewClick("M P R", 2);
    content->GetTree()->SelectedSeries(axial, true);
    EXPECT_TRUE(content->GetSlotWidget(2)->GetPanel()->isVisibleTo(content));
    content->FViewClick("Localizer", 3);
    ASSERT_EQ(manager.requests.size(), 3u);
    // "M P R" sets both flags, whereas "Localizer" in the next request must leave view off.
    EXPECT_EQ(manager.requests[1].slot, 2);
    EXPECT_TRUE(manager.requests[1].mpr);
    EXPECT_TRUE(manager.requests[1].view);
    EXPECT_EQ(manager.requests[2].series, SeriesList{axial});
    EXPECT_EQ(manager.requests[2].slot, 3);
    EXPECT_FALSE(manager.requests[2].view);
    EXPECT_TRUE(frame.IsEnabled());
}

// The local database tab of the controller edition over the real sources,
// gate, editor and file sets: two patients ticked by Select All, the study
// description changed in the edit form; every file of both patients keeps
// every other element as it was (pydicom), and each keeps its own patient.
TEST(BrowserLocalDB, AnEditOfTwoPatientsChangesOnlyTheStudyDescription) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    platform::ManualClock clock;
    localdbtest::Database db;
    localdbtest::FileSetCatalogueScope catalogue;
    platform::RecordedMessages messages;
    {
        // The loader lives only in this block, so it is gone before the browser opens the database
        // it has filled.
        sources::TLocalDBLoader loader;
        ASSERT_TRUE(loader.Initialization(db.requests, db.table, db.root));
        localdbtest::WriteSeries(db.requests + "REQ1", "P1", "1.2.3", "1.2.3.4", 2);
        localdbtest::WriteSeries(db.requests + "REQ2", "P2", "1.2.5", "1.2.5.6", 2, "IMG", 7);
        testsupport::writeText(db.requests + "REQ1.0", "");
        testsupport::writeText(db.requests + "REQ2.0", "");
        loader.Scan();
        loader.Scan();
    }
    testsupport::writeText(db.dir / "WorkStation.ini", "[LocalDB]\r\nLocalDBPath=" + db.table + "\r\nLoaderPath=" +
                                                           db.requests + "\r\nSeriesPath=" + db.root +
                                                           "\r\n[CopyFilesToLocalDB]\r\nRequestFolder=" + db.requests +
                                                           "\r\n");
    const std::string script = (db.dir / "list.py").string();
    // Prints one line per file: patient ID, instance number, study description or "-", then the
    // remaining elements. Tag 0008,1030 is the study description itself and is left out of that
    // list, as it is the one value meant to change. The two index files are skipped.
    testsupport::writeText(script, R"PY(
import os, sys, pydicom
for root, dirs, files in sorted(os.walk(sys.argv[1])):
    for name in sorted(files):
        if name in ("DICOMDIR", "StatInfo.dat"):
            continue
        ds = pydicom.dcmread(os.path.join(root, name))
        print(ds.PatientID, int(ds.InstanceNumber), ds.get("StudyDescription", "-"),
              [(str(e.tag), str(e.value)) for e in ds if e.tag != 0x00081030])
)PY");
    // Sorting the lines makes the listing independent of the folders the files lie in. Python
    // errors join the text, so they show up in the comparison.
    auto files = [&] {
        auto listed = testsupport::run(testsupport::shellQuote(testsupport::python3()) + " " +
                                       testsupport::shellQuote(script) + " " + testsupport::shellQuote(db.root) +
                                       " 2>&1 | sort");
        return listed.output;
    };
    // Two patients of the same name, told apart by their IDs.
    const std::string before = files();
    // Makes sure that the listing really holds image 2 of P2 without a description; two empty
    // listings would prove nothing about the edit.
    ASSERT_NE(before.find("P2 2 - ["), std::string::npos) << before;

    // The browser as the program makes it, without a remote server to ask for.
    struct LocalOnly : ui::BrowserLink {
        std::unique_ptr<sources::ConnectionDialogLink> CreateConnectionDialog() override { return nullptr; }
    };
    auto previous = sources::SourceManagerUILink::SetCurrent(std::make_shared<LocalOnly>());
    {
        sources::TeqSourceDicomFileManager manager;
        ASSERT_EQ(manager.Initialization("QZ"), "");
        auto& frame = static_cast<ui::TPreselectFrame&>(manager.GetFrame());
        ui::TeqPatientListManager* tab = nullptr;
        // The tab is found by its caption rather than by position, and a missing one ends the test
        // below.
        for (int i = 0; i < frame.TabCount(); ++i)
            if (frame.GetPageControl()->tabText(i) == "Local DB") tab = frame.GetTab(i);
        ASSERT_NE(tab, nullptr);
        // GetField gives access to the filter's own text, so the assignments change all directly.
        // The wide range of dates keeps both patients in the result.
        NUV_dicom::TeqFiltersContainer all("");
        *all.GetField(NUV_dicom::TeqFiltersContainer::DateFrom) = "01/01/2000";
        *all.GetField(NUV_dicom::TeqFiltersContainer::DateTo) = "01/01/2030";
        tab->Query(all);
        // The query's result is read only after the clock has moved, since its timers don't run by
        // themselves.
        clock.Advance(100);
        ASSERT_EQ(tab->GetPatientList().Patients.size(), 2u);
        ui::TContainsFrameViewer* content = tab->GetContainsFrame();
        content->FSelectAllClick();

        // Plays the user in the edit form. The cast to a reference throws if some other dialog
        // opens, and 1 is the value of QDialog::Accepted.
        auto answer = [](QDialog& dialog) {
            auto& form = dynamic_cast<ui::TfmEditSeries&>(dialog);
            form.FGetEditFrame()->GetStudyDescription()->setEditText("Both");
            form.FbtApplyClick(nullptr);
            return 1;
        };
        {
            // The runner must be in place before the click, which opens the form modally and would
            // otherwise wait for a user. Its block ends right after, so no later dialog gets this
            // answer.
            widgets::ScopedModalRunner runner(answer);
            content->FEditClick();
        }
        clock.Advance(100);
        // The text after << is evaluated only when the check fails, and then messages[0] exists.
        EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    }
    // The manager was destroyed with the block above, so the link is not exchanged while it is in
    // use.
    sources::SourceManagerUILink::SetCurrent(previous);

    std::string expected = before;
    // Builds the wanted listing from the old one: "P2 2 - [" becomes "P2 2 Both [". Only the three
    // characters before the bracket are replaced, and the new text no longer matches, so the loop
    // moves on and ends.
    for (size_t at = 0; (at = expected.find(" - [", at)) != std::string::npos;) expected.replace(at, 3, " Both ");
    EXPECT_EQ(files(), expected) << "before:\n" << before;
}

}  // namespace
