// The rotation window's buttons and their codes, left to right.
#include "ui/toolwindows/TfmRotation.h"

#include <gtest/gtest.h>

#include <QToolButton>

#include "tests/support/QtTestApplication.h"

namespace {

using namespace ui;

// Binds a receiver to a fresh window's OnRotate, clicks the buttons from a table and compares the
// codes collected in fired with the table's. A last step switches off the two quarter turns and
// checks that the half turn stays usable.
struct Codes {
    std::vector<int32_t> fired;
    void OnRotate(int32_t code) { fired.push_back(code); }
};

TEST(RotationWindow, ButtonsFireTheirCodesAsTheirHintsSay) {
    TfmRotation window;
    Codes codes;
    window.OnRotate.Set<&Codes::OnRotate>(&codes);
    EXPECT_EQ(window.x(), 838);
    EXPECT_EQ(window.GetToolMode(), -1);
    struct Case { QToolButton* button; const char* hint; int32_t code; };
    // The code goes with the hint, not with the member name: tbFlipVertical shows "Flip
    // Horizontal" and fires 5.
    const Case cases[] = {{window.tbRotate180, "Rotate on 180*", 1},    {window.tbRotateLeft90, "Rotate on -90*", 2},
                          {window.tbRotateRight90, "Rotate on +90*", 3}, {window.tbFlipVertical, "Flip Horizontal", 5},
                          {window.tbFlipHorizontal, "Flip Vertical", 4}, {window.tbResetRotation, "Reset Rotations", 6}};
    for (const Case& c : cases) {
        // Emptied per button because the whole list is compared: a button that fired twice would
        // fail too.
        codes.fired.clear();
        c.button->click();
        EXPECT_EQ(codes.fired, std::vector<int32_t>{c.code}) << c.hint;
        EXPECT_EQ(c.button->toolTip(), c.hint);
    }
    window.SetRotate90Enabled(false);
    EXPECT_FALSE(window.tbRotateLeft90->isEnabled());
    EXPECT_FALSE(window.tbRotateRight90->isEnabled());
    EXPECT_TRUE(window.tbRotate180->isEnabled());
}

}  // namespace
