// Drawn press buttons: they fire on the way down, show the glyph of their
// state, and survive a click handler that deletes the form holding them.
#include "widgets/TukProxyButton.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <memory>

#include "tests/support/QtTestApplication.h"
#include "widgets/Glyphs.h"

namespace {

using namespace widgets;

// Counts the clicks and remembers what the button showed when it fired.
struct Clicks {
    int count = 0;
    std::string glyphAtClick;
    // Not owned. The handler is bound before the button exists, so the test sets this right after
    // creation; a click before that would go through a null pointer.
    TezProxyButtonPress* button = nullptr;
    void OnClick(TukProxyButtonBasis*) {
        ++count;
        // Read inside the callback, which shows that the pressed glyph is set before the click is
        // reported and not after it.
        glyphAtClick = button->GetShownGlyph();
    }
};

// An active form whose focus starts on an edit box.
std::unique_ptr<QWidget> ShownForm() {
    auto form = std::make_unique<QWidget>();
    form->resize(200, 100);
    auto* edit = new QLineEdit(form.get());
    edit->setGeometry(100, 60, 80, 20);
    form->show();
    // Qt gives focus only within the active window, so the form is activated before the edit box
    // takes it. Starting there leaves the button without focus and showing its unfocused glyph.
    form->activateWindow();
    // EXPECT and not ASSERT, since ASSERT needs a function that returns void.
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    edit->setFocus();
    return form;
}

TEST(Glyphs, ANameGivesItsPictureAndAnUnknownNameAnEmptyOne) {
    // The digits in a name give the height first: 20X80 is 80 wide and 20 high.
    const struct {
        const char* name;
        int width, height;
    } cases[] = {
        {"GLYPH_PRESS_FOCUS_ON_20X50", 50, 20}, {"GLYPH_PRESS_FOCUS_OFF_20X80", 80, 20},
        {"GLYPH_PRESS_PRESS_20X80", 80, 20},     {"ACTIVEBUTTON", 50, 20},
        {"NONACTIVEBUTTON", 50, 20},             {"PRESSBUTTON", 50, 20},
        {"GLYPH_CLOSE_LIT", 13, 13},             {"GLYPH_MAIN_CLOSE", 24, 24},
        {"GLYPH_MAIN_PRESELECT", 24, 24},
    };
    for (const auto& c : cases) {
        const QPixmap glyph = widgets::Glyph(c.name);
        EXPECT_EQ(glyph.size(), QSize(c.width, c.height)) << c.name;
    }
    EXPECT_TRUE(widgets::Glyph("NO_SUCH_GLYPH").isNull());
    EXPECT_TRUE(widgets::Glyph("").isNull());
    // ACTIVEBUTTON alone is a known name, but with a path in front it gives nothing.
    EXPECT_TRUE(widgets::Glyph("../glyphs/ACTIVEBUTTON").isNull());
}

TEST(TezProxyButtonPress, ALeftPressFiresBeforeTheReleaseAndShowsThePressedGlyph) {
    auto form = ShownForm();
    TeqProxyButtonContainer description;
    description.Owner = form.get();
    description.Tag = 7;
    description.Top = 10;
    description.Left = 20;
    description.Height = 20;
    description.Width = 50;
    description.Caption = "View";
    description.GlyphFocusOn = "GLYPH_PRESS_FOCUS_ON_20X50";
    description.GlyphFocusOff = "GLYPH_PRESS_FOCUS_OFF_20X50";
    description.GlyphPressed = "GLYPH_PRESS_PRESS_20X50";
    Clicks clicks;
    description.OnClick.Set<&Clicks::OnClick>(&clicks);
    std::unique_ptr<TezProxyButtonPress> button = CreateProxyButtonPress(&description);
    clicks.button = button.get();

    EXPECT_EQ(button->GetTag(), 7);
    EXPECT_EQ(button->GetPanel()->geometry(), QRect(20, 10, 50, 20));
    EXPECT_EQ(button->GetShownGlyph(), "GLYPH_PRESS_FOCUS_OFF_20X50");
    QLabel* caption = button->GetCaptionLabel();
    // isVisibleTo asks whether the label would show once its panel does, so the answer doesn't
    // depend on the panel being on the screen.
    EXPECT_TRUE(caption->isVisibleTo(button->GetPanel()));
    const QPoint centred = caption->pos();
    // The halves are integer divisions: a label 25 wide would stand at (50 - 25) / 2 = 12.
    EXPECT_EQ(centred, QPoint((50 - caption->width()) / 2, (20 - caption->height()) / 2));

    QTest::mousePress(button->GetPanel(), Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseRelease(button->GetPanel(), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count, 0);
    EXPECT_EQ(button->GetShownGlyph(), "GLYPH_PRESS_FOCUS_OFF_20X50");

    QTest::mousePress(button->GetPanel(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count, 1);
    EXPECT_EQ(clicks.glyphAtClick, "GLYPH_PRESS_PRESS_20X50");
    EXPECT_EQ(caption->pos(), centred + QPoint(0, 1));
    EXPECT_EQ(button->GetPanel()->hasFocus(), true);
    // The press gave the panel the focus, so the release brings the focused glyph and not the one
    // from the start, and moves the caption back up by one pixel without a second click.
    QTest::mouseRelease(button->GetPanel(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count, 1);
    EXPECT_EQ(button->GetShownGlyph(), "GLYPH_PRESS_FOCUS_ON_20X50");
    EXPECT_EQ(caption->pos(), centred);

    // The keyboard: Enter clicks on the way down, the space bar on the way up.
    QTest::keyPress(button->GetPanel(), Qt::Key_Return);
    EXPECT_EQ(clicks.count, 2);
    QTest::keyRelease(button->GetPanel(), Qt::Key_Return);
    // The space bar shows the pressed glyph at once but counts on release: 2 stays 2 here and
    // becomes 3 below.
    QTest::keyPress(button->GetPanel(), Qt::Key_Space);
    EXPECT_EQ(clicks.count, 2);
    EXPECT_EQ(button->GetShownGlyph(), "GLYPH_PRESS_PRESS_20X50");
    QTest::keyRelease(button->GetPanel(), Qt::Key_Space);
    EXPECT_EQ(clicks.count, 3);
    EXPECT_EQ(button->GetShownGlyph(), "GLYPH_PRESS_FOCUS_ON_20X50");
    QTest::keyClick(button->GetPanel(), Qt::Key_A);
    EXPECT_EQ(clicks.count, 3);

    button->SetCaption("");
    EXPECT_FALSE(caption->isVisibleTo(button->GetPanel()));
}

// A form that deletes itself, with its button, from the button's click.
class ClosingForm : public QWidget {
public:
    ClosingForm() {
        resize(120, 60);
        button = std::make_unique<TezProxyButtonPress>(this);
        button->SetWidth(50);
        button->SetHeight(20);
        button->OnClick.Set<&ClosingForm::Close>(this);
    }
    // Runs inside the button's own press handling, so the form, the button and its panel are gone
    // when it returns, and the button must touch no member after the call. The form has to come
    // from new.
    void Close(TukProxyButtonBasis*) { delete this; }
    // Owned by the form as a member, so it goes before the QWidget base deletes its children, the
    // panel among them.
    std::unique_ptr<TezProxyButtonPress> button;
};

TEST(TezProxyButtonPress, AClickHandlerMayDeleteTheFormHoldingTheButton) {
    auto* form = new ClosingForm;
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // QPointer turns null when the form is destroyed; form and panel themselves dangle after the
    // press, which is why no release is sent.
    QPointer<QWidget> watch(form);
    QWidget* panel = form->button->GetPanel();
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(watch.isNull());

    // The same from the keyboard.
    form = new ClosingForm;
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    watch = form;
    form->button->SetFocus();
    QTest::keyPress(form->button->GetPanel(), Qt::Key_Return);
    EXPECT_TRUE(watch.isNull());
}

TEST(TezProxyButtonPress, TheButtonOutlivesItsPanelAndTheAdministratorStyleIsGrey) {
    auto form = ShownForm();
    TukProxyButtonPressAdministrator administrator(form.get());
    EXPECT_EQ(administrator.GetWidth(), 50);
    EXPECT_EQ(administrator.GetHeight(), 20);
    EXPECT_EQ(administrator.GetShownGlyph(), "NONACTIVEBUTTON");
    EXPECT_EQ(administrator.GetPanel()->palette().color(QPalette::Window), QColor(128, 128, 128));
    QTest::mousePress(administrator.GetPanel(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(administrator.GetShownGlyph(), "PRESSBUTTON");
    QTest::mouseRelease(administrator.GetPanel(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(administrator.GetShownGlyph(), "ACTIVEBUTTON");

    // The parent deletes the panel first; the button then touches nothing.
    form.reset();
    EXPECT_EQ(administrator.GetPanel(), nullptr);
    administrator.SetCaption("Ok");
    // Asking for visibility has no effect without a panel: it still reads back as false.
    administrator.SetVisible(true);
    EXPECT_FALSE(administrator.GetVisible());
}

}  // namespace
