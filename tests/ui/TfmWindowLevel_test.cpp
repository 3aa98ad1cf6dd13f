// The window/level window: the preset menu built from the image's preset
// count and "PresetWL.ini" in the current folder, the items' events, and the
// two edits (digits with one leading minus; Enter or leaving sends).
#include "ui/toolwindows/TfmWindowLevel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <fstream>

#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"
#include "ui/toolwindows/TeqPopupMenuPresetWL.h"

namespace {

using namespace ui;
using Log = std::vector<std::string>;

// The presets: each record is modality, caption, window, level.
void WriteTable(const std::filesystem::path& folder, const std::vector<std::vector<std::string>>& records) {
    // Opening truncates the file, so a later call replaces the earlier table instead of adding to
    // it.
    std::ofstream out(folder / "PresetWL.ini");
    // Section 0 has only empty values and is written even without records. A table with nothing
    // else is reported as empty, so this section does not count as a preset.
    out << "[0]\ns_modality=\ns_caption=\ns_window=\ns_level=\n";
    // Records are numbered from 1, after section 0: the first one passed in becomes [1].
    int id = 1;
    for (const auto& r : records)
        out << "[" << id++ << "]\ns_modality=" << r[0] << "\ns_caption=" << r[1] << "\ns_window=" << r[2]
            << "\ns_level=" << r[3] << "\n";
}

// The captions of a menu's items; a submenu as "caption{its items}".
std::string Captions(const QMenu* menu) {
    std::string text;
    for (QAction* item : menu->actions()) {
        // The blank goes before the second and later items only, so a menu with Reset and a CT
        // submenu reads "Reset CT{Lung Abdomen}", without a blank at either end.
        if (!text.empty()) text += " ";
        text += item->text().toStdString();
        if (item->menu()) text += "{" + Captions(item->menu()) + "}";
    }
    return text;
}

// Searches depth first and returns the first match; an item's own caption is compared before its
// submenu is entered. The tests trigger the result without a null check, so the caption they ask
// for must be in the menu.
QAction* Item(const QMenu* menu, const std::string& caption) {
    for (QAction* item : menu->actions()) {
        if (item->text().toStdString() == caption) return item;
        if (item->menu())
            if (QAction* inner = Item(item->menu(), caption)) return inner;
    }
    return nullptr;
}

// Make is left to the tests instead of SetUp, because the table in the current folder has to be
// written, or left out, before the window is built. The window is declared last and so is
// destroyed before the folder scope ends.
struct WindowLevelTest : ::testing::Test {
    testsupport::TempDir dir;
    testsupport::CurrentDirScope current{dir.path()};
    Log log;
    std::unique_ptr<TfmWindowLevel> window;

    void Fired(const std::string& what) { log.push_back(what); }
    void OnChangeWindow(int32_t v) { Fired("window " + std::to_string(v)); }
    void OnChangeLevel(int32_t v) { Fired("level " + std::to_string(v)); }
    void OnSelectPreset(int32_t v) { Fired("preset " + std::to_string(v)); }
    void OnResetWindowLevel() { Fired("reset"); }

    void Make() {
        window = std::make_unique<TfmWindowLevel>();
        window->OnChangeWindow.Set<&WindowLevelTest::OnChangeWindow>(this);
        window->OnChangeLevel.Set<&WindowLevelTest::OnChangeLevel>(this);
        window->OnSelectPreset.Set<&WindowLevelTest::OnSelectPreset>(this);
        window->OnResetWindowLevel.Set<&WindowLevelTest::OnResetWindowLevel>(this);
    }
    QMenu* Menu() { return window->FPresetMenu; }
};

TEST_F(WindowLevelTest, MenusForTheImagePresetCountAndTheModalitySubmenu) {
    // The lower-case "ct" is a modality of its own: its Bone preset must not turn up under "CT".
    WriteTable(dir.path(), {{"CT", "Lung", "1500", "-600"}, {"CT", "Abdomen", "400", "40"}, {"ct", "Bone", "2000", "500"},
                            {"MR", "Brain", "80", "40"}});
    Make();
    struct Case {
        const char* modality;
        int32_t count;
        const char* captions;
    };
    // A count of 0 gives Reset, 1 a single Preset, 3 numbered items, and -1 none of these, leaving
    // just the submenu. "US" has no records and so no submenu. The last row repeats the first, to
    // show that nothing of the menus in between remains.
    const Case cases[] = {
        {"CT", 0, "Reset CT{Lung Abdomen}"},
        {"CT", 1, "Preset CT{Lung Abdomen}"},
        {"CT", 3, "Preset1 Preset2 Preset3 CT{Lung Abdomen}"},
        {"US", 0, "Reset"},
        {"ct", -1, "ct{Bone}"},
        {"CT", 0, "Reset CT{Lung Abdomen}"},
    };
    for (const Case& c : cases) {
        window->SetPresets(c.modality, c.count);
        EXPECT_EQ(Captions(Menu()), c.captions) << c.modality << " " << c.count;
    }
    // The same presets again (each time the load queue goes idle) leave the menu's items as they are.
    const QList<QAction*> shown = Menu()->actions();
    window->SetPresets("CT", 0);
    // Compares action pointers, not captions, so a menu rebuilt with the same texts does not pass.
    EXPECT_EQ(Menu()->actions(), shown);

    window->SetPresets("CT", 3);
    Item(Menu(), "Preset2")->trigger();
    Item(Menu(), "Abdomen")->trigger();
    window->SetPresets("CT", 0);
    Item(Menu(), "Reset")->trigger();
    Item(Menu(), "Lung")->trigger();
    // Image presets are sent by an index from 0, so "Preset2" fires 1. A table preset sends its
    // window first and then its level, as Abdomen does with 400 and 40.
    EXPECT_EQ(log, (Log{"preset 1", "window 400", "level 40", "reset", "window 1500", "level -600"}));
}

TEST_F(WindowLevelTest, AMissingTableGivesNoSubmenuAndABadRecordEndsTheLoading) {
    Make();
    window->SetPresets("CT", 0);
    EXPECT_EQ(Captions(Menu()), "Reset");
    // A menu apart from the window's, so that the text returned by LoadPresets can be read
    // directly.
    TeqPopupMenuPresetWL menu(nullptr);
    EXPECT_EQ(menu.LoadPresets(), "Not Open Data Base " + (dir / "PresetWL.ini").string());

    WriteTable(dir.path(), {});
    EXPECT_EQ(menu.LoadPresets(), "Data Base " + (dir / "PresetWL.ini").string() + " is empty");

    // "4x0" is not a number, so loading stops at the second record: Lung, read before it, stays,
    // and the MR record after it is not reached.
    WriteTable(dir.path(), {{"CT", "Lung", "1500", "-600"}, {"CT", "Bad", "4x0", "40"}, {"MR", "Brain", "80", "40"}});
    EXPECT_NE(menu.LoadPresets(), "");
    menu.SetPresets("CT", 0);
    EXPECT_EQ(Captions(&menu), "Reset CT{Lung}");
    EXPECT_EQ(menu.FindPackage("MR"), nullptr);
}

TEST_F(WindowLevelTest, EditsTakeDigitsAndOneLeadingMinusAndSendOnEnterOrLeaving) {
    Make();
    window->show();
    window->SetWindow(400);
    window->SetLevel(-40);
    EXPECT_EQ(window->edWindow->text(), "400");
    EXPECT_EQ(window->edLevel->text(), "-40");

    struct Case {
        QLineEdit* edit;
        const char* typed;
        const char* shown;
        Log fired;
    };
    // A minus that is not leading is dropped, so "6-0" becomes 60. A lone minus or an empty text
    // sends nothing. 99999999999 is above the int32_t limit of 2147483647: the text stays in the
    // edit, but no event is fired.
    const Case cases[] = {
        {window->edLevel, "-600", "-600", {"level -600"}},
        {window->edLevel, "6-0", "60", {"level 60"}},
        {window->edWindow, "1a5x0", "150", {"window 150"}},
        {window->edWindow, "-", "-", {}},
        {window->edWindow, "", "", {}},
        {window->edLevel, "99999999999", "99999999999", {}},
    };
    for (const Case& c : cases) {
        c.edit->setFocus();
        c.edit->clear();
        QTest::keyClicks(c.edit, c.typed);
        // Cleared after the focus change and the typing, since leaving the previous edit may send
        // its value; what remains is the effect of Enter.
        log.clear();
        QTest::keyClick(c.edit, Qt::Key_Return);
        EXPECT_EQ(c.edit->text().toStdString(), c.shown) << c.typed;
        EXPECT_EQ(log, c.fired) << c.typed;
    }

    // Leaving an edit with a text sends it; leaving an empty one does not.
    window->edLevel->setText("35");
    log.clear();
    // Sent straight to the edits, so the test does not depend on the window system moving the
    // focus.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(window->edLevel, &out);
    window->edWindow->clear();
    QCoreApplication::sendEvent(window->edWindow, &out);
    window->tbResetWL->click();
    EXPECT_EQ(log, (Log{"level 35", "reset"}));
}

TEST_F(WindowLevelTest, DisablingReleasesTheWindowAndItsButton) {
    Make();
    QToolButton button;
    button.setCheckable(true);
    window->SetToolButton(&button);
    button.click();
    EXPECT_TRUE(window->isVisible());
    // Disabling has to close the open window and release the button as well, or the button would
    // stay down with no window.
    window->SetEnabled(false);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FALSE(button.isChecked());
    window->SetEnabled(true);
    EXPECT_TRUE(button.isEnabled());
    // Enabling gives the button back but does not reopen the window that disabling closed.
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
