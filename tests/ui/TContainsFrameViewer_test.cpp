// The browser content frame: slot cells and buttons fire their events with
// the selection, the mode-0 selection rule, the password step, the edit form
// through the modal runner, and a list arriving while the form is open.
#include "ui/browser/TContainsFrameViewer.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/Timer.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/TreeLists.h"
#include "ui/seriestree/TeqContainsFrame.h"
#include "ui/browser/TeqEditFrame.h"
#include "ui/browser/TfmEditSeries.h"
#include "widgets/RunModal.h"
#include "widgets/TPasswordDlg.h"
#include "widgets/TukProxyButton.h"

namespace {

using namespace NUV_dicom;
using namespace ui;
using treetest::List;

// Stands in for the owner of the frame: each handler appends a copy of what its event carried, so
// a test can check the number, order and content of events after the frame has changed its
// selection. View and Localizer events share one list and are told apart by the localizer flag.
struct Recorder {
    struct View {
        SeriesList series;
        int slot;
        bool mpr;
        bool localizer;
    };
    std::vector<View> views;
    std::vector<std::pair<SeriesList, TeqEditContainer>> edits;
    std::vector<SeriesList> deletes;
    std::vector<bool> enables;
    void OnView(const SeriesList& s, int slot, bool mpr) { views.push_back({s, slot, mpr, false}); }
    void OnLocalizer(const SeriesList& s, int slot) { views.push_back({s, slot, false, true}); }
    // The container is copied out of the pointer, so the checks made after the click don't depend
    // on how long the sender keeps it.
    void OnEdit(const SeriesList& s, TeqEditContainer* c) { edits.emplace_back(s, *c); }
    void OnDelete(const SeriesList& s) { deletes.push_back(s); }
    void OnEnable(bool e) { enables.push_back(e); }
};

// Members are destroyed in reverse order, which matters here: the frame goes before the list whose
// nodes it was given and before the tab it was built on, and the current directory scope ends
// before its temporary directory does.
struct ContentTest : ::testing::Test {
    testsupport::TempDir dir;
    testsupport::CurrentDirScope scope{dir.path()};
    platform::ManualClock clock;
    QWidget tab;
    // Patient A has one study with two CT series and an MR, patient B one study with a single CT.
    // So Series(0, 2) is the MR, Series(1, 0) belongs to the other patient, and there are four
    // series in all.
    std::unique_ptr<TeqPatientList> list = List({{"A", {{"s", {{"CT"}, {"CT"}, {"MR"}}}}}, {"B", {{"t", {{"CT"}}}}}});
    std::unique_ptr<TContainsFrameViewer> frame;
    Recorder r;

    // Brings a frame to the state in which a user could click: events bound first, then mode,
    // buttons and list, and last the selection analysed. It may be called again within a test; the
    // new frame is then built on the tab before the assignment deletes the old one.
    void Make(int mode) {
        tab.resize(532, 600);
        frame = std::make_unique<TContainsFrameViewer>(&tab, 1024);
        frame->OnView.Set<&Recorder::OnView>(&r);
        frame->OnLocalizer.Set<&Recorder::OnLocalizer>(&r);
        frame->OnEdit.Set<&Recorder::OnEdit>(&r);
        frame->OnDelete.Set<&Recorder::OnDelete>(&r);
        frame->OnEnableInterface.Set<&Recorder::OnEnable>(&r);
        frame->Initialization(mode, "", mode == 3 ? "local" : "");
        frame->SetParametersForButtons("70010");
        frame->FillContainer(list.get());
        frame->AnalizeSelection();
    }
    // Both indexes count from zero, and the series is taken from the patient's first study.
    TeqSeriesContainerNode* Series(int patient, int series) {
        return list->Patients[size_t(patient)]->Studies[0]->Series[size_t(series)].get();
    }
    SeriesList Selected() {
        SeriesList s;
        frame->GetTree()->GetSelectedSeries(&s);
        return s;
    }
};

// Every click consumes the selection, so a series is selected again before each of the next two
// clicks. The three events must then arrive in click order with slots 1, 2 and 3.
TEST_F(ContentTest, SlotCellsViewTheSelectionAndClearIt) {
    Make(0);
    frame->GetTree()->SelectedSeries(Series(0, 0), true);
    frame->FViewClick("View", 1);
    frame->GetTree()->SelectedSeries(Series(0, 1), true);
    frame->FViewClick("M P R", 2);
    frame->GetTree()->SelectedSeries(Series(0, 1), true);
    frame->FViewClick("Localizer", 3);
    ASSERT_EQ(r.views.size(), 3u);
    EXPECT_EQ(r.views[0].series, SeriesList{Series(0, 0)});
    EXPECT_EQ(r.views[0].slot, 1);
    EXPECT_FALSE(r.views[0].mpr);
    EXPECT_EQ(r.views[1].slot, 2);
    EXPECT_TRUE(r.views[1].mpr);
    EXPECT_EQ(r.views[2].slot, 3);
    EXPECT_TRUE(r.views[2].localizer);
    EXPECT_TRUE(Selected().empty());
    // Viewing leaves the interface enabled, unlike a sent edit or delete, which disables it.
    EXPECT_TRUE(frame->IsInterfaceEnabled());
}

// A series that doesn't fit the selection is not refused but replaces it. The second CT of patient
// A joins the first, giving two; the MR then leaves itself alone selected, and patient B's CT in
// turn displaces the MR.
TEST_F(ContentTest, ModeZeroKeepsOnePatientAndModality) {
    Make(0);
    frame->GetTree()->SelectedSeries(Series(0, 0), true);
    frame->GetTree()->SelectedSeries(Series(0, 1), true);
    EXPECT_EQ(Selected().size(), 2u);
    frame->GetTree()->SelectedSeries(Series(0, 2), true);  // MR of the same patient
    EXPECT_EQ(Selected(), SeriesList{Series(0, 2)});
    frame->GetTree()->SelectedSeries(Series(1, 0), true);  // another patient
    EXPECT_EQ(Selected(), SeriesList{Series(1, 0)});
}

// Two conditions decide the visibility: a mode other than 0 and a list with patients. Each mode
// starts from the filled list, then gets the empty one, which must hide a button that was shown.
TEST_F(ContentTest, SelectAllButtonsShowOnlyWithPatientsOutsideModeZero) {
    auto empty = List({});
    for (int mode : {0, 1, 2, 3}) {
        Make(mode);
        EXPECT_EQ(frame->GetButton(5)->GetVisible(), mode != 0) << mode;
        EXPECT_EQ(frame->GetButton(6)->GetVisible(), mode != 0) << mode;
        frame->FillContainer(empty.get());
        EXPECT_FALSE(frame->GetButton(5)->GetVisible()) << mode;
    }
}

TEST_F(ContentTest, TheFirstViewComesTwentyMillisecondsLater) {
    Make(0);
    frame->SendSinglePatientToView(list->Patients[0].get());
    EXPECT_TRUE(r.views.empty());
    // The clock is moved by hand, so the limit is tested exactly: nothing at 19 ms, the event at
    // 19 + 1 = 20.
    clock.Advance(19);
    EXPECT_TRUE(r.views.empty());
    clock.Advance(1);
    ASSERT_EQ(r.views.size(), 1u);
    EXPECT_EQ(r.views[0].slot, 1);
    EXPECT_FALSE(r.views[0].mpr);
    EXPECT_FALSE(r.views[0].series.empty());
}

// The password dialog answered with a typed word, the edit form with a result.
struct Answers {
    // Called by the modal runner in place of running a dialog. Tests pass it through std::ref, so
    // that the counters rise in their own object and not in a copy, and one object can serve
    // several runners in turn.
    std::string password;
    int editResult = 1;
    std::function<void(TfmEditSeries&)> whileEditing;
    int passwords = 0;
    int forms = 0;
    int operator()(QDialog& dialog) {
        // The pointer cast yields null for any other dialog, which then falls through to the edit
        // form.
        if (auto* p = dynamic_cast<widgets::TPasswordDlg*>(&dialog)) {
            ++passwords;
            // The word is typed and Ok clicked as a user would, so the result returned is the one
            // the dialog set itself.
            QTest::keyClicks(p->GetPassword(), QString::fromStdString(password));
            p->GetOk()->click();
            return p->result();
        }
        // A reference cast throws std::bad_cast if some third kind of dialog turns up, so it can't
        // pass unnoticed.
        auto& form = dynamic_cast<TfmEditSeries&>(dialog);
        ++forms;
        if (whileEditing) whileEditing(form);
        // Result 1 goes through the form's own apply handler before it is returned; other results
        // leave the form unapplied. The whileEditing hook has run by then, so its changes are part
        // of what is applied.
        if (editResult == 1) form.FbtApplyClick(nullptr);
        return editResult;
    }
};

// In mode 2 both edit and delete ask for the password first. A word that gives no level stops them
// before the edit form, sends nothing and keeps the selection, so the user can try again.
TEST_F(ContentTest, RemoteEditNeedsALevelOfOneOrMore) {
    Make(2);
    frame->GetTree()->SelectedSeries(Series(0, 0), true);
    Answers answers;
    answers.password = "kelo";
    {
        widgets::ScopedModalRunner runner(std::ref(answers));
        frame->FEditClick();
        frame->FDeleteClick();
    }
    // One question for each of the two clicks: the answer to the first is not remembered for the
    // second.
    EXPECT_EQ(answers.passwords, 2);
    EXPECT_EQ(answers.forms, 0);
    EXPECT_TRUE(r.edits.empty());
    EXPECT_TRUE(r.deletes.empty());
    EXPECT_EQ(Selected(), SeriesList{Series(0, 0)});

    answers.password = "VANDORIPS";
    {
        widgets::ScopedModalRunner runner(std::ref(answers));
        frame->FDeleteClick();
    }
    ASSERT_EQ(r.deletes.size(), 1u);
    EXPECT_EQ(r.deletes[0], SeriesList{Series(0, 0)});
    EXPECT_FALSE(frame->IsInterfaceEnabled());  // until the next list
    // AnalizeSelection is the step that enables the interface again after a delete was sent.
    frame->AnalizeSelection();
    EXPECT_TRUE(frame->IsInterfaceEnabled());
}

// Mode 3 asks for no password. The cases run from dismissing the form, through applying it
// untouched, to applying one change, and just the last may send an event.
TEST_F(ContentTest, LocalEditSendsOnlyOnApply) {
    Make(3);
    Series(0, 0)->Parent->SetField(TeqStudyContainer::StudyDescription, "Chest");
    list->Patients[0]->SetField(TeqPatientContainer::BirthDate, "12/03/1965");
    list->Patients[0]->SetField(TeqPatientContainer::Sex, "O");
    for (int result : {2, 0}) {
        frame->GetTree()->SelectedSeries(Series(0, 0), true);
        Answers answers;
        answers.editResult = result;
        widgets::ScopedModalRunner runner(std::ref(answers));
        frame->FEditClick();
        EXPECT_EQ(answers.passwords, 0);
        EXPECT_EQ(answers.forms, 1);
        EXPECT_TRUE(r.edits.empty()) << result;
        // A dismissed form leaves the series selected.
        EXPECT_EQ(Selected(), SeriesList{Series(0, 0)});
    }
    // Applied without a change: there is nothing to write.
    {
        Answers answers;
        widgets::ScopedModalRunner runner(std::ref(answers));
        frame->FEditClick();
        EXPECT_TRUE(r.edits.empty());
    }
    Answers answers;
    answers.whileEditing = [](TfmEditSeries& form) {
        form.FGetEditFrame()->GetStudyDescription()->setEditText("Chest CT");
    };
    widgets::ScopedModalRunner runner(std::ref(answers));
    // Nothing is selected anew here: the series is still selected from the loop above, as neither
    // a dismissed form nor an unchanged one clears it.
    frame->FEditClick();
    ASSERT_EQ(r.edits.size(), 1u);
    EXPECT_EQ(r.edits[0].first, SeriesList{Series(0, 0)});
    const TeqEditContainer& sent = r.edits[0].second;
    EXPECT_EQ(sent.PatientName, "A");
    EXPECT_EQ(sent.PatientID, "IDA");
    // The list holds the date day first, the edit carries it year first without separators:
    // 12/03/1965 becomes 19650312.
    EXPECT_EQ(sent.PatientBirthDate, "19650312");
    EXPECT_EQ(sent.PatientSex, "O");
    EXPECT_EQ(sent.StudyDescription, "Chest CT");
    // Changed is a bit mask with one bit per field number. The other values above travel along as
    // the form showed them, but their bits stay clear.
    EXPECT_EQ(sent.Changed, 1u << TeqEditContainer::StudyDescriptionField) << "only the changed value is written";
    EXPECT_TRUE(Selected().empty());
    EXPECT_FALSE(frame->IsInterfaceEnabled());
}

// Select All over two patients: the form offers the study values only, shows
// no patient's values, and the edit names the one value the user changed.
TEST_F(ContentTest, AnEditOfSeveralPatientsChangesOnlyWhatTheUserChanged) {
    Make(3);
    for (int patient : {0, 1}) {
        list->Patients[size_t(patient)]->SetField(TeqPatientContainer::BirthDate, patient ? "01/01/1950" : "12/03/1965");
        list->Patients[size_t(patient)]->SetField(TeqPatientContainer::Sex, patient ? "F" : "M");
    }
    frame->FSelectAllClick();
    // Three series of patient A and one of patient B.
    ASSERT_EQ(Selected().size(), 4u);
    Answers answers;
    bool patientLocked = false;
    // Starts as something other than the expected empty text, so the check below also proves that
    // the form was opened and read.
    std::string shownName = "?";
    answers.whileEditing = [&](TfmEditSeries& form) {
        TeqEditFrame* edit = form.FGetEditFrame();
        patientLocked = !edit->GetPatientName()->isEnabled() && !edit->GetPatientID()->isEnabled() &&
                        !edit->GetBirthDate()->isEnabled() && !edit->GetSex()->isEnabled();
        shownName = edit->GetPatientName()->text().toStdString();
        edit->GetStudyDescription()->setEditText("Both");
    };
    {
        widgets::ScopedModalRunner runner(std::ref(answers));
        frame->FEditClick();
    }
    EXPECT_TRUE(patientLocked);
    EXPECT_EQ(shownName, "") << "no one patient's values are shown for both";
    ASSERT_EQ(r.edits.size(), 1u);
    EXPECT_EQ(r.edits[0].first.size(), 4u);
    const TeqEditContainer& sent = r.edits[0].second;
    EXPECT_EQ(sent.Changed, 1u << TeqEditContainer::StudyDescriptionField);
    EXPECT_EQ(sent.StudyDescription, "Both");
    EXPECT_EQ(sent.PatientName, "");
    EXPECT_EQ(sent.PatientID, "");

    // Two series of one patient: the patient values can change.
    frame->AnalizeSelection();
    frame->GetTree()->SelectedSeries(Series(0, 0), true);
    // A CT and an MR can be selected together here because the one-modality rule belongs to mode
    // 0.
    frame->GetTree()->SelectedSeries(Series(0, 2), true);
    // The second form gets its own hook. patientLocked is still true from the first, so finding it
    // false afterwards shows that this hook ran.
    answers.whileEditing = [&](TfmEditSeries& form) {
        TeqEditFrame* edit = form.FGetEditFrame();
        patientLocked = !edit->GetPatientName()->isEnabled();
        edit->GetPatientName()->setText("A^Corrected");
    };
    {
        widgets::ScopedModalRunner runner(std::ref(answers));
        frame->FEditClick();
    }
    EXPECT_FALSE(patientLocked);
    // The recorder keeps adding up, so the second edit is entry 1.
    ASSERT_EQ(r.edits.size(), 2u);
    EXPECT_EQ(r.edits[1].second.Changed, 1u << TeqEditContainer::PatientNameField);
    EXPECT_EQ(r.edits[1].second.PatientName, "A^Corrected");
}

// The form is applied, not dismissed, yet no edit may go out: the series it was opened for no
// longer exist by then.
TEST_F(ContentTest, AListArrivingWhileTheFormIsOpenMeansNothingIsSent) {
    Make(3);
    frame->GetTree()->SelectedSeries(Series(0, 0), true);
    Answers answers;
    answers.whileEditing = [&](TfmEditSeries&) {
        // The tab clears and refills its list: the old nodes are gone.
        frame->BeforeClearingPatientList();
        auto fresh = List({{"C", {{"u", {{"CT"}}}}}});
        frame->FillContainer(fresh.get());
        // The assignment destroys the old list, and with it the series selected before the form
        // opened. It comes last, after the frame was told of the clearing and given the new list.
        // Moving the pointer leaves the new list at its address, so what the frame was given stays
        // valid.
        list = std::move(fresh);
    };
    widgets::ScopedModalRunner runner(std::ref(answers));
    frame->FEditClick();
    // The form did open, so the missing edit is not due to a click that did nothing.
    EXPECT_EQ(answers.forms, 1);
    EXPECT_TRUE(r.edits.empty());
}

}  // namespace
