// The dialog box: width from the text, the buttons centred under it, the
// modal result of each button, and the replaceable modal runner.
#include "widgets/TDialogBoxForm.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "tests/support/QtTestApplication.h"
#include "widgets/RunModal.h"

namespace {

using namespace widgets;

TEST(TDialogBoxForm, ButtonsStayCentredUnderTheText) {
    QWidget owner;
    owner.setGeometry(100, 100, 800, 600);
    for (const char* text : {"Short", "A much longer question that widens the dialog box a great deal?"}) {
        TDialogBoxForm form(&owner);
        EXPECT_EQ(form.Initialization(text, "Yes", "No"), "");
        const int width = form.GetQuestion()->width() + 50;
        EXPECT_EQ(form.width(), width) << text;
        EXPECT_EQ(form.height(), 110);
        // Two buttons of 50 with a gap of 40 take 140 pixels, and half of what remains lies left
        // of Ok. A form 240 wide puts them at 50 and 140.
        const int x = (width - 50 - 50 - 40) / 2;
        EXPECT_EQ(form.GetOk()->GetLeft(), x) << text;
        EXPECT_EQ(form.GetCancel()->GetLeft(), x + 50 + 40) << text;
        EXPECT_TRUE(form.GetCancel()->GetVisible());
        // Halving both sides allows for rounding: the owner's centre is (100 + 899) / 2 = 499, and
        // 498 passes as well.
        EXPECT_EQ(form.geometry().center().x() / 2, owner.geometry().center().x() / 2) << text;
    }
}

// The empty caption both hides Cancel and changes the layout, so Ok is centred alone.
TEST(TDialogBoxForm, AnEmptyCancelCaptionLeavesOneButtonInTheMiddle) {
    TDialogBoxForm form(nullptr);
    form.Initialization("Series deleted", "Ok", "");
    EXPECT_FALSE(form.GetCancel()->GetVisible());
    EXPECT_EQ(form.GetOk()->GetLeft(), (form.width() - 50) / 2);
    EXPECT_EQ(form.GetOk()->GetCaptionLabel()->text(), "Ok");
}

TEST(TDialogBoxForm, EachButtonGivesItsModalResultThroughTheRunner) {
    for (const int pressed : {1, 2}) {
        QWidget* shown = nullptr;
        // While this runner is in scope RunModal calls it instead of blocking in a modal loop. The
        // cast holds because only this form is run here, and the recorded address shows that the
        // caller's own dialog was passed on.
        ScopedModalRunner runner([&](QDialog& dialog) {
            auto& form = static_cast<TDialogBoxForm&>(dialog);
            shown = &dialog;
            form.show();
            QWidget* button = (pressed == 1 ? form.GetOk() : form.GetCancel())->GetPanel();
            QTest::mouseClick(button, Qt::LeftButton);
            form.hide();
            return form.result();
        });
        TDialogBoxForm form(nullptr);
        form.Initialization("Delete?", "Ok", "Cancel");
        EXPECT_EQ(RunModal(form), pressed);
        EXPECT_EQ(shown, &form);
    }
}

TEST(TDialogBoxForm, TheFocusGoesToCancelWhenItIsShown) {
    TDialogBoxForm form(nullptr);
    form.Initialization("Delete?", "Ok", "Cancel");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    // Called directly, so the test does not depend on the window system activating the form.
    // focusWidget() names the form's focus child even when the window is inactive.
    form.FormActivate();
    EXPECT_EQ(form.focusWidget(), form.GetCancel()->GetPanel());
    // The same form is set up again without Cancel, and the focus must then move to Ok rather than
    // stay on a hidden button.
    form.Initialization("Done", "Ok", "");
    form.FormActivate();
    EXPECT_EQ(form.focusWidget(), form.GetOk()->GetPanel());
}

TEST(TDialogBoxForm, ShowDialogBoxRunsOneOkBox) {
    std::vector<std::string> texts;
    // ShowDialogBox makes its own form, so the runner is the only place to look at it; the text is
    // copied out for the check after the call.
    ScopedModalRunner runner([&](QDialog& dialog) {
        auto& form = static_cast<TDialogBoxForm&>(dialog);
        texts.push_back(form.GetQuestion()->text().toStdString());
        EXPECT_FALSE(form.GetCancel()->GetVisible());
        return 1;
    });
    ShowDialogBox(nullptr, "Series is empty");
    EXPECT_EQ(texts, std::vector<std::string>{"Series is empty"});
}

}  // namespace
