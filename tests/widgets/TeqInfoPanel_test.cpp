// Information panels: the browser's patient, study and series panels, the
// package overlay read from "InfoCaption.ini", and the closer that pops a
// panel up and hides it once the cursor has left.
#include "widgets/TeqInfoPanel.h"

#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "platform/Timer.h"
#include "platform_qt/CursorPos.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace NUV_dicom;
using namespace widgets;
using testsupport::TempDir;
using testsupport::writeText;

// Copies the labels' texts in list order, so one comparison with an expected vector checks the
// number of rows, their order and their wording together.
std::vector<std::string> Texts(const std::vector<widgets::InfoLabel*>& labels) {
    std::vector<std::string> texts;
    for (const widgets::InfoLabel* label : labels) texts.push_back(label->text().toStdString());
    return texts;
}

// A patient, a study and a series whose every field names itself.
struct Tree {
    // Each value is a prefix plus its field index, so a test can tell from a label which field it
    // was read from: "st2" is field 2 of the study and "se0" field 0 of the series. Each node is
    // moved into its parent, which leaves the local pointer empty, so the pointer returned by the
    // Add call is the one used from then on.
    Tree() {
        auto p = std::make_unique<TeqPatientContainerNode>();
        for (int i = 0; i < 5; ++i) p->SetField(i, "p" + std::to_string(i));
        // Must follow the loop, which would otherwise overwrite the name. The caret lets the tests
        // see the name converted for display, as "Doe John".
        p->SetField(TeqPatientContainer::PatientName, "Doe^John");
        patient = list.AddPatient(std::move(p));
        auto s = std::make_unique<TeqStudyContainerNode>();
        for (int i = 0; i < 9; ++i) s->SetField(i, "st" + std::to_string(i));
        study = patient->AddStudy(std::move(s));
        auto r = std::make_unique<TeqSeriesContainerNode>(1, 0);
        for (int i = 0; i < 8; ++i) r->SetField(i, "se" + std::to_string(i));
        series = study->AddSeries(std::move(r));
    }
    TeqPatientList list{0};
    TeqPatientContainerNode* patient;
    TeqStudyContainerNode* study;
    TeqSeriesContainerNode* series;
};

// A row needs a star in its value. "Patient" has none and gets no row, " Date *" loses its outer
// blanks and becomes "Date", and "Number*x" is cut at the star and becomes "Number".
TEST(TeqInfoPanelPylaxonPackage, OnlyTheFieldsWithAStarGetRowsAtTheirFontSize) {
    TempDir dir;
    writeText(dir / "InfoCaption.ini",
              "[InfoCaption]\r\nFontSize=12\r\nPatientName=Patient\r\nStudyDate= Date *\r\nSeriesNumber=Number*x\r\n");
    QWidget slot;
    slot.resize(400, 300);
    TeqInfoPanelPylaxonPackage overlay(&slot, dir.path());
    ASSERT_EQ(Texts(overlay.GetCaptions()), (std::vector<std::string>{"Date", "Number"}));
    ASSERT_EQ(overlay.GetValues().size(), 2u);
    EXPECT_EQ(overlay.GetValues()[0]->y(), 5);
    EXPECT_EQ(overlay.GetValues()[1]->y(), 24);  // trunc(12 x 1 x 1.6 + 5)
    EXPECT_EQ(overlay.GetCaptions()[1]->y(), 24);

    Tree tree;
    overlay.Fill(tree.series);
    // The overlay is given the series alone, yet the first value is the study's field 2, so Fill
    // also reads the nodes above the series.
    EXPECT_EQ(Texts(overlay.GetValues()), (std::vector<std::string>{"st2", "se0"}));
    QWidget* panel = overlay.GetPanel();
    // The height is the last row's top, plus that row's height, plus a margin of 10. The widths
    // depend on the filled values, so the panel and its Hide button are measured only after Fill.
    EXPECT_EQ(panel->height(), 24 + overlay.GetValues()[1]->height() + 10);
    EXPECT_EQ(overlay.GetHideButton()->x(), panel->width() - 17 - 6);
    // This position is in the slot's coordinates, unlike the rows' y above: the panel ends 6
    // pixels before the slot's right edge at 400.
    EXPECT_EQ(panel->pos(), QPoint(400 - panel->width() - 6, 24));

    EXPECT_FALSE(overlay.IsVisible());
    // A Qt child counts as visible only while its ancestors are shown, so the slot has to be shown
    // before the overlay's visibility means anything.
    slot.show();
    overlay.Show();
    EXPECT_TRUE(overlay.IsVisible());
    // A click on the panel does not hide the overlay; its Hide button does, for good.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(overlay.IsVisible());
    overlay.GetHideButton()->click();
    EXPECT_FALSE(overlay.IsVisible());
    overlay.Show();
    EXPECT_FALSE(overlay.IsVisible());
}

TEST(TeqInfoPanelPylaxonPackage, EveryKeyShowsItsOwnField) {
    TempDir dir;
    std::string ini = "[InfoCaption]\r\nFontSize=8\r\n";
    // Every key is its own caption and carries a star. Eighteen keys are written but seventeen
    // rows are expected, because SeriesModality is ignored. StudyInstitutionName is filled from
    // the series, as "se6", and not from the study.
    for (const char* key : {"PatientName", "PatientID", "PatientSex", "PatientBirthday", "StudyUID", "StudyDate",
                            "StudyTime", "StudyModalityList", "StudyDescription", "StudyAccessionNumber",
                            "StudyReferingPhysician", "StudyInstitutionName", "SeriesNumber", "SeriesUID",
                            "SeriesDate", "SeriesTime", "SeriesModality", "SeriesDescription"})
        ini += std::string(key) + "=" + key + "*\r\n";
    writeText(dir / "InfoCaption.ini", ini);
    QWidget slot;
    slot.resize(600, 600);
    TeqInfoPanelPylaxonPackage overlay(&slot, dir.path());
    Tree tree;
    overlay.Fill(tree.series);
    // The series' modality has no key and never shows.
    EXPECT_EQ(Texts(overlay.GetValues()),
              (std::vector<std::string>{"Doe John", "p0", "p3", "p2", "st1", "st2", "st3", "st4", "st5", "st6",
                                        "st7", "se6", "se0", "se1", "se2", "se3", "se5"}));
    EXPECT_EQ(overlay.GetCaptions().size(), 17u);
    // The ignored key leaves no gap, so the series description is row 16: 8 x 16 x 1.6 + 5 =
    // 209.8, cut to 209.
    EXPECT_EQ(overlay.GetValues()[16]->y(), static_cast<int>(8 * 16 * 1.6 + 5));
}

TEST(TeqInfoPanelPylaxonPackage, WithoutTheFileThereIsNoOverlayAndWithoutStarsNoRows) {
    TempDir dir;
    QWidget slot;
    slot.resize(400, 300);
    slot.show();
    Tree tree;
    {
        // Without the file no Hide button is made, and Fill and Show must still be harmless. The
        // braces destroy this overlay before the next one is built on the same slot.
        TeqInfoPanelPylaxonPackage overlay(&slot, dir.path());
        overlay.Fill(tree.series);
        overlay.Show();
        EXPECT_FALSE(overlay.IsVisible());
        EXPECT_EQ(overlay.GetHideButton(), nullptr);
    }
    // A font size out of all reason is kept within bounds.
    writeText(dir / "InfoCaption.ini", "[InfoCaption]\r\nFontSize=2147483647\r\nSeriesUID=UID*\r\nSeriesDate=*\r\n");
    {
        TeqInfoPanelPylaxonPackage huge(&slot, dir.path());
        EXPECT_EQ(huge.GetFontSize(), TeqInfoPanelPylaxonPackage::kMostFontSize);
        // The limited size is used for the layout too: row 1 lies at 200 x 1 x 1.6 + 5 = 325. The
        // unlimited size would give a position far beyond the range of an int.
        EXPECT_EQ(huge.GetValues()[1]->y(), static_cast<int>(200 * 1.6 + 5));
        // A star with nothing before it still makes a row, just with an empty caption.
        EXPECT_EQ(huge.GetCaptions()[1]->text(), "");
    }
    writeText(dir / "InfoCaption.ini", "[InfoCaption]\r\nPatientName=Patient\r\n");
    // The file is read in the constructor, so each change to it needs a new overlay. This one has
    // no FontSize and falls back to 12. With a file but no stars the panel has no rows, keeps a
    // height of 40 and can still be shown, unlike the case without a file.
    TeqInfoPanelPylaxonPackage overlay(&slot, dir.path());
    EXPECT_EQ(overlay.GetFontSize(), 12);
    overlay.Fill(tree.series);
    EXPECT_TRUE(overlay.GetValues().empty());
    EXPECT_EQ(overlay.GetHeight(), 40);
    overlay.Show();
    EXPECT_TRUE(overlay.IsVisible());
}

TEST(TeqInfoPanel, TheBrowserPanelsLayTheirValuesOutBesideTheWidestCaption) {
    QWidget form;
    form.resize(600, 400);
    TeqInfoPanelPatient patientPanel(&form);
    TeqInfoPanelStudy studyPanel(&form);
    TeqInfoPanelSeries seriesPanel(&form);
    EXPECT_EQ(Texts(patientPanel.GetCaptions()), (std::vector<std::string>{"Name", "ID", "Gender", "Birthday"}));
    EXPECT_EQ(Texts(studyPanel.GetCaptions()),
              (std::vector<std::string>{"UID", "Date", "Time", "Modality", "Description", "Access Number",
                                        "Refering Physician"}));
    EXPECT_EQ(Texts(seriesPanel.GetCaptions()),
              (std::vector<std::string>{"Number", "UID", "Date", "Time", "Modality"}));

    Tree tree;
    patientPanel.Fill(tree.patient);
    studyPanel.Fill(tree.study);
    seriesPanel.Fill(tree.series);
    EXPECT_EQ(Texts(patientPanel.GetValues()), (std::vector<std::string>{"Doe John", "p0", "p3", "p2"}));
    EXPECT_EQ(Texts(studyPanel.GetValues()),
              (std::vector<std::string>{"st1", "st2", "st3", "st4", "st5", "st6", "st7"}));
    EXPECT_EQ(Texts(seriesPanel.GetValues()), (std::vector<std::string>{"se0", "se1", "se2", "se3", "se4"}));

    int widestCaption = 0, widestValue = 0;
    for (const auto* c : studyPanel.GetCaptions()) widestCaption = std::max(widestCaption, c->width());
    for (const auto* v : studyPanel.GetValues()) widestValue = std::max(widestValue, v->width());
    // The values share one left edge: a margin of 10, the widest caption, then a gap of 20. The
    // panel's width adds the widest value and another 10, so both widths have to be measured over
    // all the rows.
    const int x = 10 + widestCaption + 20;
    for (const auto* v : studyPanel.GetValues()) EXPECT_EQ(v->x(), x);
    // Rows here are a fixed 15 pixels apart, whatever the font: row 6 starts at 6 x 15 + 5 = 95.
    EXPECT_EQ(studyPanel.GetValues()[6]->y(), 6 * 15 + 5);
    EXPECT_EQ(studyPanel.GetPanel()->size(),
              QSize(x + widestValue + 10, studyPanel.GetValues()[6]->y() + studyPanel.GetValues()[6]->height() + 10));

    // Kept inside the parent.
    studyPanel.SetPosition(390, 590);
    // SetPosition takes the top before the left. At 390 and 590 the panel would run over both
    // edges of the 600 x 400 form, so it is pulled back until 2 pixels remain on the right and at
    // the bottom.
    EXPECT_EQ(studyPanel.GetPanel()->pos(),
              QPoint(600 - studyPanel.GetPanel()->width() - 2, 400 - studyPanel.GetHeight() - 2));
}

TEST(TeqInfoPanel, ValuesAreShownInTheCharacterSetOfTheNodeAndCaptionsAreNot) {
    QWidget form;
    TeqInfoPanelPatient panel(&form);
    TeqPatientContainer patient;
    // The raw bytes are stored before the character set is known, so decoding has to wait for
    // Fill. Under ISO_IR 138 the byte F9 is the letter U+05E9, and the caret becomes a blank.
    patient.SetField(TeqPatientContainer::PatientName, "\xF9\xEC\xE5\xED^\xE0");
    patient.SetField(TeqPatientContainer::CharacterSet, "ISO_IR 138");
    panel.Fill(&patient);
    EXPECT_EQ(panel.GetValues()[0]->text(), QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD \u05D0"));
    EXPECT_EQ(panel.GetValues()[0]->CharSet(), 177);
    EXPECT_EQ(panel.GetCaptions()[0]->text(), "Name");
    EXPECT_EQ(panel.GetCaptions()[0]->CharSet(), 1);

    // The next patient in the default character set reads as Windows-1252 again.
    patient.SetField(TeqPatientContainer::CharacterSet, "");
    // The bytes are unchanged and only the character set differs: F9 now gives U+00F9. A set
    // remembered from the previous Fill would still show Hebrew letters here.
    panel.Fill(&patient);
    EXPECT_EQ(panel.GetValues()[0]->text(), QString::fromUtf8("\u00F9\u00EC\u00E5\u00ED \u00E0"));
}

// A form with a trigger label and a filled panel, on a manual clock with a
// cursor of the test's own.
class Closer : public ::testing::Test {
protected:
    void SetUp() override {
        form.setGeometry(0, 0, 400, 300);
        trigger = new QLabel("Trigger", &form);
        trigger->setGeometry(10, 10, 60, 15);
        panel = std::make_unique<TeqInfoPanelSeries>(&form);
        // The tree is gone when SetUp returns, so the panel must live on what Fill put into its
        // labels and not on the nodes.
        Tree tree;
        panel->Fill(tree.series);
        // Taken before the first opening, because the panel changes its size while it grows.
        full = panel->GetPanel()->size();
        // Top 25 is the trigger's 10 plus its height of 15, and left 14 is the trigger's 10 plus
        // 4.
        panel->SetPosition(25, 14);  // just below the trigger
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    QPoint Global(QWidget* w, QPoint p) { return w->mapToGlobal(p); }

    // Nobody hands the clock or the cursor to the panel, so they have to exist before it and
    // outlive it. Members are destroyed in reverse order, which also removes the panel before the
    // form that is its parent.
    platform::ManualClock clock;
    platform::FakeCursorPos cursor;
    QWidget form;
    QLabel* trigger = nullptr;
    std::unique_ptr<TeqInfoPanelSeries> panel;
    QSize full;
};

TEST_F(Closer, OpensAfterTheHoverDelayGrowsInFifthsAndStaysWhileTheCursorMovesOntoThePanel) {
    // Below 5 pixels a fifth of the width would round down to 0 and the growth could not be seen.
    ASSERT_GE(full.width(), 5);
    cursor.MoveTo(Global(trigger, QPoint(5, 5)));
    panel->ShowAt(trigger);
    clock.Advance(1999);
    EXPECT_FALSE(panel->IsShown());
    clock.Advance(1);
    ASSERT_TRUE(panel->IsShown());
    EXPECT_EQ(panel->GetPanel()->size(), QSize(0, 0));
    for (int step = 1; step <= 5; ++step) {
        clock.Advance(50);
        // A step is a whole number of pixels, so five steps can fall short: a width of 203 grows
        // by 40 each time and reaches 200. The sixth tick below sets the exact size.
        EXPECT_EQ(panel->GetPanel()->size(), QSize(step * (full.width() / 5), step * (full.height() / 5))) << step;
    }
    clock.Advance(50);
    EXPECT_EQ(panel->GetPanel()->size(), full);

    // From the label onto the panel: it stays.
    cursor.MoveTo(Global(trigger, QPoint(30, 15)));  // the label's bottom edge counts
    // The trigger is 15 high, so y = 15 is one past its last pixel row. That is form y 25, where
    // the panel begins, so the cursor crosses no gap between the two.
    clock.Advance(50);
    cursor.MoveTo(Global(panel->GetPanel(), QPoint(full.width() / 2, full.height() / 2)));
    clock.Advance(500);
    EXPECT_TRUE(panel->IsShown());
    // Outside both: hidden within 50 ms.
    cursor.MoveTo(Global(&form, QPoint(390, 290)));
    clock.Advance(50);
    EXPECT_FALSE(panel->IsShown());
    // Closing must also end the repeated cursor check, or a timer would run on for a hidden panel.
    EXPECT_EQ(clock.PendingCount(), 0u);
}

TEST_F(Closer, ACursorThatLeftBeforeTheDelayShowsNothing) {
    cursor.MoveTo(Global(trigger, QPoint(5, 5)));
    panel->ShowAt(trigger);
    cursor.MoveTo(Global(&form, QPoint(300, 200)));
    // Well past the 2000 ms delay. No leave event is sent, so the closer has to find out from the
    // cursor's position that it has gone, and then drop the wait as well.
    clock.Advance(5000);
    EXPECT_FALSE(panel->IsShown());
    EXPECT_EQ(clock.PendingCount(), 0u);
}

TEST_F(Closer, ATriggerDeletedWhileThePanelIsOpenHidesIt) {
    cursor.MoveTo(Global(trigger, QPoint(5, 5)));
    panel->ShowAt(trigger);
    // The delay, five steps of growth and the sixth tick that sets the full size.
    clock.Advance(2000 + 6 * 50);
    ASSERT_EQ(panel->GetPanel()->size(), full);
    // A cursor on the panel would normally keep it open, so only the loss of the trigger can hide
    // it here.
    cursor.MoveTo(Global(panel->GetPanel(), QPoint(3, 3)));
    delete trigger;  // a disc tab closed under the cursor
    clock.Advance(50);
    EXPECT_FALSE(panel->IsShown());

    // Deleted while waiting for the delay: nothing shows.
    trigger = new QLabel("Again", &form);
    trigger->setGeometry(10, 10, 60, 15);
    cursor.MoveTo(Global(trigger, QPoint(5, 5)));
    panel->ShowAt(trigger);
    // The cursor still rests where the label was, so remembered coordinates would wrongly let the
    // panel open. The closer has to notice the deletion itself and must not touch the old pointer.
    delete trigger;
    clock.Advance(2000);
    EXPECT_FALSE(panel->IsShown());
}

TEST_F(Closer, AClickShowsThePanelUntilTheCursorLeavesAndAClickOnItHidesIt) {
    cursor.MoveTo(Global(panel->GetPanel(), QPoint(3, 3)));
    // Show needs no trigger and opens at once, without the hover delay. The cursor is put on the
    // panel first because its position is checked from then on.
    panel->Show();
    EXPECT_TRUE(panel->IsShown());
    clock.Advance(500);
    EXPECT_TRUE(panel->IsShown());
    QTest::mouseClick(panel->GetPanel(), Qt::LeftButton, {}, QPoint(3, 3));
    // The click hides the panel immediately, with no tick of the clock in between. On the package
    // overlay a click like this does nothing.
    EXPECT_FALSE(panel->IsShown());
    EXPECT_EQ(clock.PendingCount(), 0u);
}

}  // namespace
