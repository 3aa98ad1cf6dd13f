// The password dialog: levels from the built-in and the configured
// passwords, letter case, Cancel, and the typed text not kept.
#include "widgets/TPasswordDlg.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace widgets;

// "orchid", as tools/password_hash.py stores it.
constexpr char kOrchid[] =
    "pbkdf2-sha256$20000$c48a3c849b136dd3fe0b49b5093b0ae6$"
    "ebaac5dc83ba64322e3b60e06f7e12c8a592fc2081515cd0254063fffac1f90e";

// Plays one complete attempt: show, type, press Ok, read the level. Tests call it repeatedly on
// one dialog, so an attempt must not be affected by the one before.
int Type(TPasswordDlg& dialog, const char* text) {
    dialog.FormShow();
    QTest::keyClicks(dialog.GetPassword(), text);
    dialog.GetOk()->click();
    return dialog.FGetTypePassword();
}

TEST(TPasswordDlg, TheDefaultPasswordsGiveTheirLevelsInAnyLetterCase) {
    testsupport::TempDir dir;
    struct Case {
        const char* typed;
        int level;
    };
    const Case cases[] = {{"pimsu", 100}, {"kelo", 0}, {"vandorips", 1}, {"VANDORIPS", 1},
                          {"VanDorips", 1}, {"vandorip", -1}, {"", -1}, {"vandorips ", -1}};
    for (const Case& c : cases) {
        // The new folder holds no Passwords.ini, so the built-in passwords apply.
        TPasswordDlg dialog(nullptr, dir / "Passwords.ini");
        EXPECT_EQ(Type(dialog, c.typed), c.level) << c.typed;
        // Ok closes with result 1 even for a wrong password; only the level, -1 for no match,
        // tells a caller whether access was given.
        EXPECT_EQ(dialog.result(), 1);
        EXPECT_TRUE(dialog.GetPassword()->text().isEmpty()) << c.typed;
        // An emptied field could still give the text back through undo, so the undo history has to
        // be gone too.
        EXPECT_FALSE(dialog.GetPassword()->isUndoAvailable()) << c.typed;
    }
}

TEST(TPasswordDlg, ConfiguredPasswordsReplaceTheDefaults) {
    testsupport::TempDir dir;
    testsupport::writeText(dir / "Passwords.ini", std::string("[Passwords]\nLevel1=") + kOrchid +
                                                      "\nLevel0=damaged\n");
    TPasswordDlg dialog(nullptr, dir / "Passwords.ini");
    EXPECT_EQ(Type(dialog, "vandorips"), -1);
    // Typed with a capital although the hash was made from the lower-case word, so letter case is
    // ignored for configured passwords as well.
    EXPECT_EQ(Type(dialog, "Orchid"), 1);
    EXPECT_EQ(Type(dialog, "kelo"), -1);     // a damaged value matches nothing
    EXPECT_EQ(Type(dialog, "pimsu"), 100);  // a missing key keeps its default
}

TEST(TPasswordDlg, CancelGivesNoLevelAndEmptiesTheField) {
    testsupport::TempDir dir;
    TPasswordDlg dialog(nullptr, dir / "Passwords.ini");
    // Leaves a level behind on purpose, so the -1 below proves that Cancel clears an earlier
    // success.
    EXPECT_EQ(Type(dialog, "vandorips"), 1);
    QTest::keyClicks(dialog.GetPassword(), "vandorips");
    dialog.GetCancel()->click();
    EXPECT_EQ(dialog.FGetTypePassword(), -1);
    EXPECT_EQ(dialog.result(), 2);
    EXPECT_TRUE(dialog.GetPassword()->text().isEmpty());
    // Escape cancels too.
    QTest::keyClicks(dialog.GetPassword(), "pimsu");
    // QDialog handles the Escape key through reject(), so calling it takes the same path.
    dialog.reject();
    EXPECT_EQ(dialog.FGetTypePassword(), -1);
    EXPECT_TRUE(dialog.GetPassword()->text().isEmpty());
}

TEST(TPasswordDlg, TheFieldEchoesStars) {
    TPasswordDlg dialog(nullptr);
    EXPECT_EQ(dialog.GetPassword()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.size(), QSize(124, 82));
    // As the default button, Ok is also pressed by Enter in the field.
    EXPECT_TRUE(dialog.GetOk()->isDefault());
}

}  // namespace
