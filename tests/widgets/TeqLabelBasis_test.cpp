// The tree's caption labels: their captions, the white copy under the mouse,
// and the information panel they pop up beside themselves.
#include "widgets/TeqLabelBasis.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <memory>

#include "platform/Timer.h"
#include "platform_qt/CursorPos.h"
#include "tests/support/QtTestApplication.h"
#include "widgets/Fonts.h"
#include "widgets/TeqInfoPanel.h"

namespace {

using namespace NUV_dicom;
using namespace widgets;

// The browser's three panels over a form as large as the screen, a host
// panel for the tree and a row panel on it, on a manual clock with a cursor
// of the test's own.
class Labels : public ::testing::Test {
protected:
    void SetUp() override {
        // The form fills the screen, so form coordinates reach the screen's bottom edge, which the
        // test of the panel's placement there relies on.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        form.setGeometry(screen);
        host = new QWidget(&form);
        host->setGeometry(0, 0, screen.width(), screen.height());
        row = new QWidget(host);
        row->setGeometry(0, 100, 400, 20);
        patientPanel = std::make_unique<TeqInfoPanelPatient>(&form);
        studyPanel = std::make_unique<TeqInfoPanelStudy>(&form);
        seriesPanel = std::make_unique<TeqInfoPanelSeries>(&form);
        // The labels are never given a panel. They find it through these three globals, which
        // therefore have to be set before a label is hovered or clicked.
        InfoPanelPatient = patientPanel.get();
        InfoPanelStudy = studyPanel.get();
        InfoPanelSeries = seriesPanel.get();
        settings = std::make_unique<TeqLabelIni>(host);
        // The labels are created on the row, not on the host passed to the constructor, and Left
        // and Top become their position in it.
        settings->Parent = row;
        settings->Font = widgets::Font("Arial", 10, true);
        settings->Left = 20;
        settings->Top = 2;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    void TearDown() override {
        // The panels are destroyed with the fixture right after this, so the globals are cleared
        // first. Otherwise they would point at freed panels when the next test begins.
        InfoPanelPatient = nullptr;
        InfoPanelStudy = nullptr;
        InfoPanelSeries = nullptr;
    }
    QPoint On(QWidget* w, QPoint p) { return w->mapToGlobal(p); }

    platform::ManualClock clock;
    platform::FakeCursorPos cursor;
    QWidget form;
    QWidget* host = nullptr;
    QWidget* row = nullptr;
    std::unique_ptr<TeqInfoPanelPatient> patientPanel;
    std::unique_ptr<TeqInfoPanelStudy> studyPanel;
    std::unique_ptr<TeqInfoPanelSeries> seriesPanel;
    // Declared last and so destroyed first, while the row and the panels still exist. The labels
    // are locals of the tests and are gone before it, which matters because a label stops the
    // timer held here when it is deleted.
    std::unique_ptr<TeqLabelIni> settings;
};

TEST_F(Labels, CaptionsNameThePatientTheStudysModalitiesAndTheSeriesNumber) {
    TeqPatientContainer patient;
    patient.SetField(TeqPatientContainer::PatientName, " Doe^John=`X\" ");
    TeqStudyContainer study;
    study.SetField(TeqStudyContainer::Modalities, "CT,MR");
    TeqStudyContainer noModalities;
    TeqSeriesContainer series;
    series.SetField(TeqSeriesContainer::SeriesNumber, "12");

    TeqLabelPatient patientLabel(settings.get());
    TeqLabelStudy studyLabel(settings.get());
    TeqLabelSeries seriesLabel(settings.get());
    patientLabel.SetPatient(&patient);
    studyLabel.SetStudy(&study);
    seriesLabel.SetSeries(&series);
    // The outer blanks go, the caret becomes a blank, and the equals sign and the backquote become
    // one blank each, hence the two before the X. The closing quote leaves nothing behind.
    EXPECT_EQ(patientLabel.GetLabel()->text(), "Doe John  X");
    EXPECT_EQ(studyLabel.GetLabel()->text(), "Study CT,MR");
    EXPECT_EQ(seriesLabel.GetLabel()->text(), "# 12");
    EXPECT_EQ(patientLabel.GetLabel()->pos(), QPoint(20, 2));
    EXPECT_TRUE(patientLabel.GetLabel()->isVisible());
    EXPECT_EQ(patientLabel.GetLabel()->parentWidget(), row);
    // A label can be given another study at any time. Without modalities the word stays, with its
    // trailing blank.
    studyLabel.SetStudy(&noModalities);
    EXPECT_EQ(studyLabel.GetLabel()->text(), "Study ");

    // The label keeps its own copy.
    series.SetField(TeqSeriesContainer::SeriesNumber, "99");
    cursor.MoveTo(On(seriesLabel.GetLabel(), QPoint(1, 1)));
    // The handler is called directly, without a Qt event. It only starts the hover delay, and as
    // the clock stands still the panel stays hidden until the click opens it at once.
    seriesLabel.FLabelMouseMove();
    EXPECT_FALSE(seriesPanel->IsShown());
    seriesLabel.FLabelClick();
    // The series itself says "99" by now. The panel is filled from the label's copy, so it agrees
    // with the caption on screen.
    EXPECT_EQ(seriesPanel->GetValues()[0]->text(), "12");
    EXPECT_TRUE(seriesPanel->IsShown());

    // Null is allowed: it empties the caption and hides the label.
    seriesLabel.SetSeries(nullptr);
    EXPECT_EQ(seriesLabel.GetLabel()->text(), "");
    EXPECT_FALSE(seriesLabel.GetLabel()->isVisible());
}

TEST_F(Labels, AHebrewNameShowsHebrewLettersInTheLabelAndThePanelValues) {
    TeqPatientContainer patient;
    patient.SetField(TeqPatientContainer::PatientName, "\xF9\xEC\xE5\xED^\xE0");
    patient.SetField(TeqPatientContainer::PatientID, "ID\xE0");
    patient.SetField(TeqPatientContainer::CharacterSet, "ISO_IR 138");
    TeqLabelPatient label(settings.get());
    label.SetPatient(&patient);
    EXPECT_EQ(label.GetLabel()->text(), QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD \u05D0"));

    // The test's cursor and Qt's mouse are separate. The first answers the timed position checks,
    // the second delivers the move event, so both have to be placed on the label.
    cursor.MoveTo(On(label.GetLabel(), QPoint(2, 2)));
    QTest::mouseMove(&form, QPoint(5, 5));  // Qt drops a move to where the mouse already is
    QTest::mouseMove(label.GetLabel(), QPoint(2, 2));
    // The clock has not advanced, so the panel is filled when the mouse moves over the label and
    // not when it opens. Each value is decoded, the ID as well as the name, while the captions
    // stay as they are.
    EXPECT_EQ(patientPanel->GetValues()[0]->text(), QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD \u05D0"));
    EXPECT_EQ(patientPanel->GetValues()[1]->text(), QString::fromUtf8("ID\u05D0"));
    EXPECT_EQ(patientPanel->GetCaptions()[0]->text(), "Name");
    EXPECT_EQ(patientPanel->GetCaptions()[1]->text(), "ID");
}

TEST_F(Labels, HoverShowsAWhiteCopyAndThePanelBelowTheLabelAndLeavingHidesTheCopyWithinFiftyMs) {
    TeqSeriesContainer series;
    series.SetField(TeqSeriesContainer::SeriesNumber, "3");
    TeqLabelSeries label(settings.get());
    label.SetSeries(&series);
    QLabel* text = label.GetLabel();

    cursor.MoveTo(On(text, QPoint(2, 2)));
    QTest::mouseMove(&form, QPoint(5, 5));  // Qt drops a move to where the mouse already is
    QTest::mouseMove(text, QPoint(3, 2));
    // The copy belongs to the settings, so the labels built on them share a single one.
    QLabel* copy = settings->HoverLabel();
    ASSERT_TRUE(copy->isVisible());
    EXPECT_EQ(copy->parentWidget(), row);
    EXPECT_EQ(copy->pos(), text->pos() + QPoint(1, 1));
    EXPECT_EQ(copy->text(), "# 3");
    // Qt draws later siblings over earlier ones, so the label has to come after its copy in the
    // row's child list.
    EXPECT_EQ(copy->palette().color(QPalette::WindowText), QColor(Qt::white));
    // The dark text lies above its copy.
    EXPECT_GT(row->children().indexOf(text), row->children().indexOf(copy));

    // The panel waits for the hover delay, just below the label, four pixels in.
    const QPoint labelOnForm = form.mapFromGlobal(On(text, QPoint(0, 0)));
    // The label sits on the row and the panel on the form, so the label's corner is converted
    // through global coordinates before the two are compared.
    EXPECT_EQ(seriesPanel->GetPanel()->pos(), labelOnForm + QPoint(4, text->height()));
    EXPECT_FALSE(seriesPanel->IsShown());
    clock.Advance(2000);
    EXPECT_TRUE(seriesPanel->IsShown());

    // The cursor leaves: the copy is gone within 50 ms.
    cursor.MoveTo(On(&form, QPoint(700, 10)));
    clock.Advance(50);
    EXPECT_FALSE(copy->isVisible());
}

TEST_F(Labels, NearTheScreenBottomThePanelEndsAtTheLabelsBottomEdge) {
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    // The label now starts 18 pixels above the screen's bottom, which leaves no room for a panel
    // below it.
    row->move(0, screenHeight - 20);
    TeqStudyContainer study;
    study.SetField(TeqStudyContainer::Modalities, "CT");
    TeqLabelStudy label(settings.get());
    label.SetStudy(&study);
    QLabel* text = label.GetLabel();
    cursor.MoveTo(On(text, QPoint(1, 1)));
    label.FLabelMouseMove();
    const QPoint labelOnForm = form.mapFromGlobal(On(text, QPoint(0, 0)));
    const QRect panel = studyPanel->GetPanel()->geometry();
    // The panel opens upwards instead. On a screen 600 high with a label of 15, the label spans
    // 582 to 597 and the panel ends at 597. Top plus height is used because QRect::bottom() is one
    // less.
    EXPECT_EQ(panel.top() + panel.height(), labelOnForm.y() + text->height());
    EXPECT_EQ(panel.left(), labelOnForm.x() + 4);
}

TEST_F(Labels, ALabelDeletedWhileHoveredStopsTheSharedTimer) {
    TeqSeriesContainer series;
    auto label = std::make_unique<TeqLabelSeries>(settings.get());
    label->SetSeries(&series);
    cursor.MoveTo(On(label->GetLabel(), QPoint(1, 1)));
    label->FLabelMouseMove();
    EXPECT_TRUE(settings->HoverTimer.Enabled());
    // The timer is shared and outlives the label, so a tick after this would reach a deleted
    // object. The destructor therefore stops it, hides the copy and cancels the panel's pending
    // opening.
    label.reset();
    EXPECT_FALSE(settings->HoverTimer.Enabled());
    EXPECT_FALSE(settings->HoverLabel()->isVisible());
    EXPECT_FALSE(seriesPanel->IsShown());
    // Longer than the 2000 ms delay, so an opening that was still pending would show up here.
    clock.Advance(3000);
    EXPECT_FALSE(seriesPanel->IsShown());
}

}  // namespace
