// The edit frame: values in and out, the mends on birth date and sex, the
// ID's digits, and the history files.
#include "ui/browser/TeqEditFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

#include "platform/IniFile.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"
#include "ui/browser/TfmEditSeries.h"

namespace {

using namespace ui;
using NUV_dicom::TeqEditContainer;

// Dates in the list are written day/month/year: this one is 12 March 1965, which the frame gives
// back as 19650312.
TeqEditContainer ListValues() {
    TeqEditContainer c;
    c.PatientName = "DOE^JOHN";
    c.PatientID = "12345";
    c.PatientBirthDate = "12/03/1965";
    c.PatientSex = "M";
    c.AccessionNumber = "A77";
    c.ReferringPhysician = "Dr House";
    c.StudyDescription = "CT Chest";
    return c;
}

// The history files are named without a path, so the tests run inside a directory of their own.
// The scope takes its path from dir and must be declared after it; being destroyed first, it is
// gone before the directory is.
struct EditFrameTest : ::testing::Test {
    testsupport::TempDir dir;
    testsupport::CurrentDirScope scope{dir.path()};
};

// A valid list date is rewritten as year, month, day even when nobody touched it: 1/2/2001 is 1
// February and becomes 20010201. Anything that is not a valid list date, such as 31 February,
// passes through as it came.
TEST_F(EditFrameTest, UntouchedValuesComeBackAsTheyCame) {
    struct Case {
        const char* birth;
        const char* sex;
        const char* birthOut;
    };
    const Case cases[] = {
        {"12/03/1965", "M", "19650312"},
        {"1/2/2001", "F", "20010201"},
        {"", "O", ""},                    // empty date: unchanged, never today
        {"19650312", "", "19650312"},     // not a list date: unchanged
        {"31/02/1999", "O", "31/02/1999"},
    };
    for (const Case& c : cases) {
        TeqEditFrame frame(nullptr);
        frame.Initialization();
        TeqEditContainer in = ListValues();
        in.PatientBirthDate = c.birth;
        in.PatientSex = c.sex;
        // The order matters: Initialization prepares the lists, ReInitialization puts the values
        // into the controls, and FillEditContainer copies the controls back into the frame's own
        // container, which is what gets read.
        frame.ReInitialization(&in);
        frame.FillEditContainer();
        const TeqEditContainer& out = *frame.FGetEditContainer();
        EXPECT_EQ(out.PatientBirthDate, c.birthOut) << c.birth;
        EXPECT_EQ(out.PatientSex, c.sex) << c.birth;
        EXPECT_EQ(out.PatientName, "DOE^JOHN");
        EXPECT_EQ(out.PatientID, "12345");
        EXPECT_EQ(out.AccessionNumber, "A77");
        EXPECT_EQ(out.ReferringPhysician, "Dr House");
        EXPECT_EQ(out.StudyDescription, "CT Chest");
        // Changed holds one bit a field. The new spelling of the birth date does not set its bit,
        // so an edit that alters nothing asks for no writing.
        EXPECT_EQ(out.Changed, 0u) << "nothing changed, nothing to write: " << c.birth;
    }
}

// Begins from an empty birth date, so the digits can come only from the picker and not from the
// loaded text.
TEST_F(EditFrameTest, APickedBirthDateIsWrittenAsDigits) {
    TeqEditFrame frame(nullptr);
    frame.Initialization();
    TeqEditContainer in = ListValues();
    in.PatientBirthDate = "";
    frame.ReInitialization(&in);
    frame.GetBirthDate()->setDate(QDate(1965, 3, 12));
    frame.FillEditContainer();
    EXPECT_EQ(frame.FGetEditContainer()->PatientBirthDate, "19650312");
    // A day before 1900 is outside the picker's range and comes out as 1 January 1900.
    frame.GetBirthDate()->setDate(QDate(1899, 12, 29));
    frame.FillEditContainer();
    EXPECT_EQ(frame.FGetEditContainer()->PatientBirthDate, "19000101");
    // The sex list offers M and F first.
    EXPECT_EQ(frame.GetSex()->itemText(0), "M");
    EXPECT_EQ(frame.GetSex()->itemText(1), "F");
}

// The digit rule applies to what is entered, not to what is loaded. Characters are dropped one by
// one, so "12a3" leaves "123" and the rest of the input is still used.
TEST_F(EditFrameTest, TheIDTakesDigitsOnly) {
    TeqEditFrame frame(nullptr);
    QTest::keyClicks(frame.GetPatientID(), "12a3");
    EXPECT_EQ(frame.GetPatientID()->text(), "123");
    // Backspace carries no digit and must still get through the filter.
    QTest::keyClick(frame.GetPatientID(), Qt::Key_Backspace);
    EXPECT_EQ(frame.GetPatientID()->text(), "12");
    EXPECT_EQ(frame.GetPatientID()->maxLength(), 64);

    // A loaded ID with letters keeps them, and still takes digits only,
    // typed or pasted; the changed ID is marked for writing.
    frame.Initialization();
    TeqEditContainer in = ListValues();
    in.PatientID = "crlab";
    frame.ReInitialization(&in);
    QLineEdit* id = frame.GetPatientID();
    EXPECT_EQ(id->text(), "crlab");
    // Puts the cursor after the last character without selecting the text, as a selection would be
    // replaced by the next input.
    id->end(false);
    QTest::keyClicks(id, "x");
    QApplication::clipboard()->setText("4b-5");
    // Of "4b-5" the digits 4 and 5 stay, so a mixed paste is thinned out and not refused as a
    // whole.
    id->paste();
    EXPECT_EQ(id->text(), "crlab45");
    id->setCursorPosition(0);
    // insert() goes through the same filter and works at the cursor: "z9" at position 0 adds just
    // the 9 in front.
    id->insert("z9");
    EXPECT_EQ(id->text(), "9crlab45");
    frame.FillEditContainer();
    EXPECT_EQ(frame.FGetEditContainer()->PatientID, "9crlab45");
    // The bit's position is the field's number. Comparing the whole mask also shows that no other
    // field was marked.
    EXPECT_EQ(frame.FGetEditContainer()->Changed, 1u << TeqEditContainer::PatientIDField);
}

// Count is an upper limit and not the number of entries. With a billion in the file, a load that
// looked up each number in turn would be stuck here, and the gap at SD3 and SD4 must not stop it
// before SD5. The blank SD1 and the key SD02 are left out, so three entries remain.
TEST_F(EditFrameTest, HistoryListsLoadSortedAndSkipBlankAndMissingEntries) {
    testsupport::writeText(dir / "StudyDescription.ini",
                           "[StudyDescription]\r\nCount=1000000000\r\nSD0=Knee\r\nSD1=   \r\nSD2=abdomen\r\n"
                           "SD02=not a key\r\nSD5=Brain\r\n");
    testsupport::writeText(dir / "RefPhysicianName.ini", "[RefPhysicianName]\r\nCount=1\r\nRF0=Dr A\r\nRF1=Dr B\r\n");
    TeqEditFrame frame(nullptr);
    frame.Initialization();
    QComboBox* sd = frame.GetStudyDescription();
    ASSERT_EQ(sd->count(), 3);
    // The order ignores case: by plain character codes the small "abdomen" would come last.
    EXPECT_EQ(sd->itemText(0), "abdomen");
    EXPECT_EQ(sd->itemText(1), "Brain");
    EXPECT_EQ(sd->itemText(2), "Knee");
    EXPECT_EQ(sd->currentText(), "abdomen");
    ASSERT_EQ(frame.GetRefPhysicianName()->count(), 1);  // past "Count" is not read
    EXPECT_EQ(frame.GetRefPhysicianName()->currentText(), "Dr A");

    // A value missing from the list is added in its place and selected.
    TeqEditContainer in = ListValues();
    // "CT Chest" sorts between Brain and Knee, so it becomes entry 2 of 4.
    frame.ReInitialization(&in);
    EXPECT_EQ(sd->count(), 4);
    EXPECT_EQ(sd->itemText(1), "Brain");
    EXPECT_EQ(sd->itemText(2), "CT Chest");
    EXPECT_EQ(sd->currentText(), "CT Chest");
}

// A line break inside a value would split it over two lines of the ini file, and the second would
// be lost or read as something else. Breaks are therefore removed both from the loaded value and
// from the typed one, without a space in their place.
TEST_F(EditFrameTest, ApplyWritesNewHistoryEntriesAsOneLineEach) {
    testsupport::writeText(dir / "StudyDescription.ini", "[StudyDescription]\r\nCount=2\r\nSD0=Knee\r\nSD1=Abdomen\r\n");
    const auto sdFile = dir / "StudyDescription.ini";
    TfmEditSeries form(nullptr);
    TeqEditFrame* frame = form.FGetEditFrame();
    frame->Initialization();
    TeqEditContainer in = ListValues();
    in.StudyDescription = "CT\r\nChest";
    in.ReferringPhysician = "";
    frame->ReInitialization(&in);
    EXPECT_EQ(frame->GetStudyDescription()->currentText(), "CTChest");
    // A value from the list is not history: only a typed one is saved.
    frame->GetStudyDescription()->setEditText("Chest\r\nwith contrast");
    // Apply fills the container, saves the history and closes the form with result 1.
    form.FbtApplyClick(nullptr);
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(frame->FGetEditContainer()->StudyDescription, "Chestwith contrast");

    platform::IniFile ini(sdFile);
    // The two entries of the file, the loaded CTChest and the typed text make four. They are
    // numbered again from SD0 in sorted order, so Knee moves from SD0 to SD3.
    EXPECT_EQ(ini.ReadInteger("StudyDescription", "Count", 0), 4);
    EXPECT_EQ(ini.ReadString("StudyDescription", "SD0", ""), "Abdomen");
    EXPECT_EQ(ini.ReadString("StudyDescription", "SD1", ""), "Chestwith contrast");
    EXPECT_EQ(ini.ReadString("StudyDescription", "SD2", ""), "CTChest");
    EXPECT_EQ(ini.ReadString("StudyDescription", "SD3", ""), "Knee");
    // Looks at the raw text, since reading single keys would not show a stray second line.
    EXPECT_EQ(testsupport::readText(sdFile).find("contrast\r\nwith"), std::string::npos);
    // An empty referring physician writes no file.
    EXPECT_FALSE(std::filesystem::exists(dir / "RefPhysicianName.ini"));

    // Applying again with a known entry leaves the file as it is.
    const std::string before = testsupport::readText(sdFile);
    form.FbtApplyClick(nullptr);
    EXPECT_EQ(testsupport::readText(sdFile), before);
}

// Three ways out with three results: 1 for Apply, 2 for Cancel and 0 for Escape, so a caller has
// to test for 1 and not for any value but 0. Neither of the two here writes a history file.
TEST_F(EditFrameTest, CancelAndEscapeAreNotApply) {
    TfmEditSeries form(nullptr);
    form.FGetEditFrame()->Initialization();
    form.FbtCancelClick(nullptr);
    EXPECT_EQ(form.result(), 2);
    form.show();
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(form.result(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "StudyDescription.ini"));
    EXPECT_EQ(form.FGetEditFrame()->y(), 41);
}

}  // namespace
