// The filter frame and form: the fields written into the container, the
// relative and absolute dates against a fixed today, loading a container,
// Enter applying, and the series UID that needs a study UID.
#include "ui/browser/TeqFilterFrame.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "platform_qt/AnsiText.h"
#include "tests/support/QtTestApplication.h"
#include "ui/browser/TFiltersForm.h"
#include "ui/browser/Today.h"
#include "widgets/Colors.h"

namespace {

using namespace ui;
using Filters = NUV_dicom::TeqFiltersContainer;

// The order of the members matters: today and the date source are in place before the form is
// built, so its first dates already use the fixed day. SetToday returns the source it replaces,
// and the destructor puts that back for the tests that follow.
struct FilterTest : ::testing::Test {
    // The last day of a 31-day month, just after a leap February, so that going back one month has
    // to be clipped.
    QDate today{2024, 3, 31};
    TodaySource previous = SetToday([this] { return today; });
    ~FilterTest() override { SetToday(previous); }
    TFiltersForm form{nullptr};
    TeqFilterFrame* frame = form.FGetFilterFrame();
    std::vector<std::vector<std::string>> applied;
    // Copies the strings out, as GetField gives pointers into a container that belongs to the
    // sender.
    void OnApply(Filters* filters) {
        std::vector<std::string> fields;
        for (int i = 0; i < filters->GetCountFields(); ++i) fields.push_back(*filters->GetField(i));
        applied.push_back(fields);
    }
    // Asks the frame for its container on every call, so a test can change a control and read the
    // field at once, with no Apply in between.
    std::string Field(int index) { return *frame->FGetContainer()->GetField(index); }
};

TEST_F(FilterTest, FieldsAreWrittenTrimmedWithTheIDAsASubstring) {
    QTest::keyClicks(frame->GetPatientName(), "  DOE ");
    QTest::keyClicks(frame->GetPatientID(), "123");
    frame->GetStudyModality()->setText(" CT");
    frame->GetVerify()->setCurrentIndex(1);
    EXPECT_EQ(Field(Filters::PatientName), "DOE");
    // The star in front makes the ID match anywhere. It is written even when the box is empty, so
    // a cleared ID reads "*" and not an empty string.
    EXPECT_EQ(Field(Filters::PatientID), "*123");
    EXPECT_EQ(Field(Filters::ModalityList), "CT");
    EXPECT_EQ(Field(Filters::Verify), "Verified");
    EXPECT_EQ(Field(Filters::StudyUID), "");

    form.FbtClearClick(nullptr);
    EXPECT_EQ(Field(Filters::PatientID), "*");
    EXPECT_EQ(Field(Filters::Verify), "All");
    EXPECT_EQ(Field(Filters::PatientName), "");
}

TEST_F(FilterTest, RelativeAndAbsoluteDates) {
    struct Case {
        bool month;
        int count;
        const char* from;
    };
    // The index in the list is the number itself, entry 0 showing "0". From 31 March 2024, 31 days
    // back is 29 February; one month back would be 31 February and is clipped to that same day,
    // while twelve months back needs no clipping.
    const Case cases[] = {
        {false, 0, "31/03/2024"},
        {false, 31, "29/02/2024"},
        {true, 1, "29/02/2024"},  // clipped to the month's last day
        {true, 12, "31/03/2023"},
    };
    for (const Case& c : cases) {
        // Clear also returns the unit to days, so a month case does not affect the one after it
        // and a single click always switches to months.
        frame->Clear();
        if (c.month) frame->lblDayMonthClick();
        EXPECT_EQ(frame->GetDayMonth()->text(), c.month ? "month" : "days");
        (c.month ? frame->GetMonth() : frame->GetDay())->setCurrentIndex(c.count);
        EXPECT_EQ(Field(Filters::DateFrom), c.from) << c.month << " " << c.count;
        EXPECT_EQ(Field(Filters::DateTo), "31/03/2024");
    }
    // Absolute: the pickers, whatever the lists show.
    frame->btMode2Click();
    // This click leaves the absolute panel showing, and from here on the two date fields come from
    // the pickers.
    frame->btMode1Click();
    EXPECT_TRUE(frame->GetAbsolutePanel()->isVisibleTo(frame));
    frame->GetDateBegin()->setDate(QDate(2020, 1, 2));
    frame->GetDateEnd()->setDate(QDate(2021, 5, 6));
    EXPECT_EQ(Field(Filters::DateFrom), "02/01/2020");
    EXPECT_EQ(Field(Filters::DateTo), "06/05/2021");
}

TEST_F(FilterTest, ClearingShowsTheRelativeModeWithAMonthInThePickers) {
    frame->Clear();
    // The form is not shown in these tests, so isVisible() would be false for every panel.
    // isVisibleTo(frame) tells whether the panel would appear along with the frame.
    EXPECT_TRUE(frame->GetRelativePanel()->isVisibleTo(frame));
    EXPECT_FALSE(frame->GetAbsolutePanel()->isVisibleTo(frame));
    EXPECT_EQ(frame->GetDateEnd()->date(), today);
    EXPECT_EQ(frame->GetDateBegin()->date(), QDate(2024, 2, 29));
    EXPECT_EQ(frame->GetDay()->currentText(), "0");
    EXPECT_EQ(frame->GetVerify()->currentText(), "All");
    // The flag reads the other way round from its name: it is true when some control differs from
    // the cleared values, as the sex field shows next.
    EXPECT_FALSE(frame->FGetCleared());  // nothing differs from the cleared values
    frame->GetPatientSex()->setText("F");
    EXPECT_TRUE(frame->FGetCleared());
    frame->Clear();
    EXPECT_FALSE(frame->FGetCleared());
}

TEST_F(FilterTest, LoadingAContainerShowsItsValuesAndAbsoluteDates) {
    Filters filters("");
    *filters.GetField(Filters::PatientName) = "SMITH";
    *filters.GetField(Filters::PatientID) = "*0042";
    *filters.GetField(Filters::StudyDescription) = "Knee";
    *filters.GetField(Filters::Verify) = "Notverified";
    *filters.GetField(Filters::DateFrom) = "01/01/1990";
    *filters.GetField(Filters::DateTo) = "not a date";
    // A known day in the end picker, so the unreadable DateTo can be seen to leave it alone.
    frame->GetDateEnd()->setDate(QDate(2000, 6, 7));
    frame->ReInitialization(&filters);
    EXPECT_EQ(frame->GetPatientName()->text(), "SMITH");
    // The star is taken off for display and put back on reading, so load and read give the same
    // field and no second star builds up. The leading zeros survive because the ID is handled as
    // text.
    EXPECT_EQ(frame->GetPatientID()->text(), "0042");
    EXPECT_EQ(frame->GetStudyDescription()->text(), "Knee");
    EXPECT_EQ(frame->GetVerify()->currentText(), "Notverified");
    // A loaded filter carries fixed days, which the relative lists cannot express, so the frame
    // switches to the pickers.
    EXPECT_TRUE(frame->GetAbsolutePanel()->isVisibleTo(frame));
    EXPECT_EQ(frame->GetDateBegin()->date(), QDate(1990, 1, 1));
    EXPECT_EQ(frame->GetDateEnd()->date(), QDate(2000, 6, 7));  // unreadable: left as it was
    EXPECT_EQ(Field(Filters::PatientID), "*0042");
}

// Enter must work in each kind of control: plain edits, a list and a date picker, which handle
// keys in their own ways. Four presses make exactly four calls, so none of them applies twice.
TEST_F(FilterTest, EnterInAnyFieldAppliesTheFilter) {
    form.OnApply.Set<&FilterTest::OnApply>(this);
    frame->GetPatientSex()->setText("M");
    for (QWidget* field : std::initializer_list<QWidget*>{frame->GetPatientName(), frame->GetSeriesUID(),
                                                          frame->GetVerify(), frame->GetDateBegin()})
        QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(applied.size(), 4u);
    EXPECT_EQ(applied[0][Filters::PatientSex], "M");
    // An ordinary key goes into the text and must not apply the filter.
    QTest::keyClick(frame->GetPatientName(), Qt::Key_A);
    EXPECT_EQ(applied.size(), 4u);
    form.FbtApplyClick(nullptr);
    EXPECT_EQ(applied.size(), 5u);
}

TEST_F(FilterTest, TheSeriesUIDNeedsAStudyUIDWhenAsked) {
    // The first flag ties the series UID to the study UID, and the second, being false, hides the
    // Verify list.
    frame->Initialization(true, false);
    // Set and then cleared on purpose: clearing a box that is already empty sends no change
    // signal, so the rule would not be run.
    frame->GetStudyUID()->setText("1.2");
    frame->GetStudyUID()->clear();
    EXPECT_FALSE(frame->GetSeriesUID()->isEnabled());
    EXPECT_EQ(widgets::ToWinColor(frame->GetSeriesUIDLabel()->palette().color(QPalette::WindowText)), widgets::clGray);
    EXPECT_FALSE(frame->GetVerify()->isVisibleTo(frame));
    frame->GetStudyUID()->setText("1.2");
    EXPECT_TRUE(frame->GetSeriesUID()->isEnabled());
}

// The third flag selects the Hebrew code page, with one byte a letter. Alef, U+05D0, is E0 and the
// others follow in step: U+05E9 lies 0x19 further on, giving F9. The loading half checks the way
// back.
TEST_F(FilterTest, AHebrewNameIsSentInTheHebrewCodePage) {
    frame->Initialization(false, true, true);
    frame->GetPatientName()->setText(QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD"));
    EXPECT_EQ(Field(Filters::PatientName), "\xF9\xEC\xE5\xED");
    Filters filters("");
    *filters.GetField(Filters::PatientName) = "\xE0";
    frame->ReInitialization(&filters);
    EXPECT_EQ(frame->GetPatientName()->text(), QString::fromUtf8("\u05D0"));
}

// The switch on the form has to reach the frame's fields as well as the form's own buttons, and
// turning it on again must undo it.
TEST_F(FilterTest, DisablingTheFormDisablesItsFieldsAndButtons) {
    form.FSetInterfaceEnable(false);
    EXPECT_FALSE(form.FGetInterfaceEnable());
    EXPECT_FALSE(frame->GetPatientName()->isEnabled());
    EXPECT_FALSE(form.GetApply()->GetPanel()->isEnabled());
    form.FSetInterfaceEnable(true);
    EXPECT_TRUE(frame->GetPatientName()->isEnabled());
    EXPECT_EQ(frame->y(), 41);
}

}  // namespace
