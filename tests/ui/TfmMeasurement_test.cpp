// The measurement window: choosing a kind (also through a pop-up item while
// the window is hidden), the calibration field's keys, Apply's number read
// with a point whatever the locale, and the length shown locale-free.
#include "ui/toolwindows/TfmMeasurement.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <limits>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <clocale>
#include <string>

#include "tests/support/QtTestApplication.h"
#include "ui/canvashost/TfmContainerCanvasManager.h"
#include "ui/adapters/uImageToolAdapters.h"

namespace {

using namespace ui;

// Collects what the window reports, one list per event, so that a check can tell both the values
// and how often an event fired.
struct MeasurementTest : ::testing::Test {
    TfmMeasurement window;
    std::vector<int32_t> types;
    std::vector<std::pair<float, std::string>> calibrations;
    std::vector<bool> monochrome;
    void OnType(int32_t type) { types.push_back(type); }
    void OnCalibration(float length, const std::string& units) { calibrations.emplace_back(length, units); }
    void OnMonochrome(bool on) { monochrome.push_back(on); }
    void SetUp() override {
        window.OnChangeMeasurementType.Set<&MeasurementTest::OnType>(this);
        window.OnApplyCalibration.Set<&MeasurementTest::OnCalibration>(this);
        window.OnChangeMonochrome.Set<&MeasurementTest::OnMonochrome>(this);
    }
    // The buttons stand in the order of their types: line, angle, pixels, ellipse for 3, 4, 5, 6.
    // Comparing the four together also proves that the others are released.
    std::vector<bool> Down() const {
        return {window.tbLine->isChecked(), window.tbAngle->isChecked(), window.tbPixelsValue->isChecked(),
                window.tbEllipse->isChecked()};
    }
};

// Switches LC_NUMERIC for one scope.
struct NumericLocale {
    // The name is copied into a string because a later setlocale() call may overwrite the buffer
    // it returns. This member must stay before set, whose initialiser already changes the locale.
    std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    bool set;
    // A null result means that the locale is not installed and the old one stays in force; the
    // test reads this in set.
    explicit NumericLocale(const char* name) : set(std::setlocale(LC_NUMERIC, name) != nullptr) {}
    ~NumericLocale() { std::setlocale(LC_NUMERIC, previous.c_str()); }
};

TEST_F(MeasurementTest, AngleChosenThroughItsItemWhileHiddenShowsTheWindowWithAngleDown) {
    QAction line, angle, pixels, ellipse;
    window.SetLineMenuItem(&line);
    window.SetAngleMenuItem(&angle);
    window.SetPixelsValueMenuItem(&pixels);
    window.SetEllipseMenuItem(&ellipse);
    // Line is the kind chosen from the start, so its item is checked as soon as it is attached.
    EXPECT_TRUE(line.isChecked());
    EXPECT_EQ(Down(), (std::vector<bool>{true, false, false, false}));
    ASSERT_FALSE(window.isVisible());

    // One trigger shows the window, moves the choice from line to angle on buttons and items
    // alike, and reports type 4 once; the tool mode is the same number.
    angle.trigger();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(Down(), (std::vector<bool>{false, true, false, false}));
    EXPECT_TRUE(angle.isChecked());
    EXPECT_FALSE(line.isChecked());
    EXPECT_EQ(window.GetToolMode(), 4);
    EXPECT_EQ(types, std::vector<int32_t>{4});

    window.tbEllipse->click();
    EXPECT_EQ(Down(), (std::vector<bool>{false, false, false, true}));
    EXPECT_TRUE(ellipse.isChecked());
    // The button path checks the attached item in turn, so items and buttons stay in step
    // whichever side is used.
    EXPECT_EQ(types, (std::vector<int32_t>{4, 6}));

    // The adapter: a type outside 3..6 releases all four.
    TfmContainerCanvasManager host;
    TurMeasurementManager adapter(window, host);
    adapter.SetMeasurementType(5);
    EXPECT_EQ(Down(), (std::vector<bool>{false, false, true, false}));
    EXPECT_TRUE(pixels.isChecked());
    adapter.SetMeasurementType(7);
    EXPECT_EQ(Down(), (std::vector<bool>{false, false, false, false}));
    EXPECT_FALSE(pixels.isChecked());
    // Still the two user choices: types set through the adapter change the buttons but are not
    // reported back.
    EXPECT_EQ(types.size(), 2u);
}

TEST_F(MeasurementTest, TheCalibrationFieldTakesDigitsAndOnePoint) {
    struct Case { const char* typed; const char* shown; };
    // A second point is dropped while its digits stay, a comma is no decimal point, a leading
    // point is allowed, and sign and exponent are left out, so "-3e2" becomes 32.
    const Case cases[] = {{"1.2.3", "1.23"}, {"a1b,2", "12"}, {"..5", ".5"}, {"-3e2", "32"}};
    for (const Case& c : cases) {
        window.edCalibr->clear();
        QTest::keyClicks(window.edCalibr, c.typed);
        EXPECT_EQ(window.edCalibr->text(), c.shown) << c.typed;
    }
    // The last case left 32 in the field. Backspace must get through the key filter and leave 3.
    QTest::keyClick(window.edCalibr, Qt::Key_Backspace);
    EXPECT_EQ(window.edCalibr->text(), "3");

    // Pasted text keeps the same rule; what is left must be a positive
    // finite length to be applied.
    struct Pasted { const char* text; const char* shown; bool fires; };
    // Filtering comes before the check for a positive number: "-5" loses its sign and is applied
    // as 5, "inf" has no characters left, and "0" is kept in the field but not applied.
    const Pasted pasted[] = {{"-5", "5", true}, {"inf", "", false}, {"nan", "", false}, {"0", "0", false},
                             {"1.5.2", "1.52", true}, {"0.0", "0.0", false}};
    for (const Pasted& p : pasted) {
        window.edCalibr->clear();
        QApplication::clipboard()->setText(p.text);
        window.edCalibr->paste();
        EXPECT_EQ(window.edCalibr->text(), p.shown) << p.text;
        const size_t before = calibrations.size();
        // The handler is called directly, because a click on a disabled button would do nothing
        // and hide whether the handler itself refuses the text.
        window.btApplyClick();
        EXPECT_EQ(calibrations.size(), before + (p.fires ? 1 : 0)) << p.text;
    }
    // A length the engine hands over is shown as it is, but only a positive finite one is applied again.
    for (float length : {-5.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        // The setter does not go through the filter for typed text, so Apply has to reject the
        // negative, infinite and NaN lengths on its own.
        window.SetCalibrationLength(length);
        const size_t before = calibrations.size();
        window.btApplyClick();
        EXPECT_EQ(calibrations.size(), before) << window.edCalibr->text().toStdString();
    }
}

TEST_F(MeasurementTest, ApplyReadsThePointWhateverTheLocaleAndEmptyOrPointAloneFireNothing) {
    // German writes a comma for the decimal point, so a reader that follows the locale would stop
    // at the point and make 1 of "1.5".
    NumericLocale german("de_DE.UTF-8");
    if (!german.set) GTEST_SKIP() << "no de_DE.UTF-8 locale (locales-all)";
    window.cbCalibr->setEditText("mm");
    window.edCalibr->setText("1.5");
    EXPECT_TRUE(window.btApply->isEnabled());
    window.btApply->click();
    // Return in the field applies just as the button does, which gives the second entry.
    QTest::keyClick(window.edCalibr, Qt::Key_Return);
    ASSERT_EQ(calibrations.size(), 2u);
    EXPECT_FLOAT_EQ(calibrations[0].first, 1.5f);
    EXPECT_EQ(calibrations[0].second, "mm");

    window.edCalibr->clear();
    // An empty field disables the button; Return takes another way and must be refused as well.
    EXPECT_FALSE(window.btApply->isEnabled());
    QTest::keyClick(window.edCalibr, Qt::Key_Return);
    // A point alone passes the rule for typed text but holds no number, so the count stays at 2.
    window.edCalibr->setText(".");
    window.btApply->click();
    EXPECT_EQ(calibrations.size(), 2u);

    struct Case { float length; const char* shown; };
    // The float is shown with up to 15 significant digits and no trailing zeros: 2.0 becomes "2",
    // and 0.1 shows the nearest float's real value. The point stays a point under the German
    // locale.
    const Case cases[] = {{1.5f, "1.5"}, {2.0f, "2"}, {0.1f, "0.100000001490116"}, {12345.25f, "12345.25"}};
    for (const Case& c : cases) {
        window.SetCalibrationLength(c.length);
        EXPECT_EQ(window.edCalibr->text(), c.shown);
    }
}

TEST_F(MeasurementTest, CalibrationPanelMonochromeAndTheEngineSide) {
    // The window has to be on the screen, since isVisible() is false for a child of a hidden
    // window.
    window.show();
    window.sbCalibration->click();
    EXPECT_TRUE(window.PanelBottom->isVisible());
    // Closing the panel by its own button must release the calibration button too, and opening it
    // by sbMaximize must press it again; the two show one state.
    window.sbMinimize->click();
    EXPECT_FALSE(window.PanelBottom->isVisible());
    EXPECT_FALSE(window.sbCalibration->isChecked());
    window.sbMaximize->click();
    EXPECT_TRUE(window.sbCalibration->isChecked());

    // With no line to calibrate the input controls give way to a hint, and they come back with the
    // old label when calibration is enabled again.
    window.SetCalibrationEnabled(false);
    EXPECT_FALSE(window.edCalibr->isVisible());
    EXPECT_FALSE(window.cbCalibr->isVisible());
    EXPECT_FALSE(window.btApply->isVisible());
    EXPECT_EQ(window.Label1->text(), "Make (activate) a line with a known distance");
    window.SetCalibrationEnabled(true);
    EXPECT_EQ(window.Label1->text(), "Length of line");
    EXPECT_TRUE(window.edCalibr->isVisible());

    EXPECT_TRUE(window.sbColor->isChecked());
    window.sbMonohrom->click();
    window.sbColor->click();
    // Each button reports the mode it turns on: true for sbMonohrom, false for sbColor.
    EXPECT_EQ(monochrome, (std::vector<bool>{true, false}));
    // Set from code, the mode switches the buttons but adds no third entry.
    window.SetMonochrome(true);
    EXPECT_TRUE(window.sbMonohrom->isChecked());
    EXPECT_FALSE(window.sbColor->isChecked());
    EXPECT_EQ(monochrome.size(), 2u);
}

}  // namespace
