// The button managers: the category of a selection, the slot cells offered
// for it and the action buttons each mode and user-mode text shows.
#include "ui/browser/TeqButtonsManager.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/TreeLists.h"
#include "widgets/TeqProxyButtonsPanel.h"
#include "widgets/TukProxyButton.h"

namespace {

using namespace NUV_dicom;
using namespace ui;
using treetest::List;
using Series = std::vector<TeqSeriesContainerNode*>;

// Every series of a list, in tree order.
Series AllSeries(const TeqPatientList& list) {
    // The pointers are borrowed from the list, so the list must outlive the result.
    Series all;
    for (const auto& p : list.Patients)
        for (const auto& s : p->Studies)
            for (const auto& r : s->Series) all.push_back(r.get());
    return all;
}

TEST(Analyser, CategoriesOfSelections) {
    // The category first depends on how far the selection spreads and then on its modalities. Two
    // studies of one patient give 3 with one modality and 4 with two; two patients give 5 and 6.
    // Within one study, several series give 2 even when their modalities differ.
    const struct {
        const char* name;
        std::vector<treetest::PatientShape> shape;
        int category;
    } cases[] = {
        {"nothing", {}, 0},
        {"one series", {{"A", {{"s", {{"CT"}}}}}}, 1},
        {"two series of one study, two modalities", {{"A", {{"s", {{"CT"}, {"MR"}}}}}}, 2},
        {"two studies of one patient, one modality", {{"A", {{"s", {{"CT"}}}, {"t", {{"CT"}}}}}}, 3},
        {"two studies of one patient, CT and MR", {{"A", {{"s", {{"CT"}}}, {"t", {{"MR"}}}}}}, 4},
        {"two patients, one modality", {{"A", {{"s", {{"CT"}}}}}, {"B", {{"s", {{"CT"}}}}}}, 5},
        {"two patients, two modalities", {{"A", {{"s", {{"CT"}}}}}, {"B", {{"s", {{"US"}, {"CT"}}}}}}, 6},
    };
    // One analyser serves all the cases in turn, so a result left over from the selection before
    // would show up as a wrong category.
    TeqSelectedSeriesAnalyzerButtonManager analyser;
    for (const auto& c : cases) {
        auto list = List(c.shape);
        EXPECT_EQ(analyser.GetCategory(AllSeries(*list)), c.category) << c.name;
    }
}

// A manager of each kind over real buttons and slot widgets, in a folder of
// the test's own (where "Passwords.ini" is looked for).
class Managers : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto& b : buttons) b = std::make_unique<widgets::TezProxyButtonPress>(&form);
        for (auto& w : panels) w = std::make_unique<widgets::TeqProxyButtonsPanel>(&form);
    }
    std::unique_ptr<TeqButtonsManager> Make(int mode, const std::string& text2) {
        std::unique_ptr<TeqButtonsManager> m;
        // Mode 0 is the plain manager, 1 the CD, 2 the remote database, and any other number the
        // local database.
        switch (mode) {
            case 0: m = std::make_unique<TeqPylaxonButtonsManager>(); break;
            case 1: m = std::make_unique<TeqControllerCDButtonsManager>(); break;
            case 2: m = std::make_unique<TeqControllerRemoteDBButtonsManager>(); break;
            default: m = std::make_unique<TeqControllerLocalDBButtonsManager>(); break;
        }
        // The order of the arguments fixes the meaning of the indexes used below: buttons 0 to 6
        // follow the letters E D B S U A N, and panels 0 to 2 are the view, MPR and localizer
        // slots.
        m->Initialization(buttons[0].get(), buttons[1].get(), buttons[2].get(), buttons[3].get(), buttons[4].get(),
                          buttons[5].get(), buttons[6].get(), panels[0].get(), panels[1].get(), panels[2].get(), "user",
                          text2);
        // Everything is made visible after Initialization, so a button found hidden later was
        // hidden by a call that followed, such as Analyse.
        for (auto& b : buttons) b->SetVisible(true);
        return m;
    }
    // The shown buttons, by caption letter: E D B S U A N.
    std::string Shown() {
        std::string s;
        // Letter i stands for button i, so this text must keep the order in which Make passes the
        // buttons.
        for (int i = 0; i < 7; ++i)
            if (buttons[size_t(i)]->GetVisible()) s += "EDBSUAN"[i];
        return s;
    }
    // Asks for isHidden because the form is never shown: isVisible would then be false for each
    // panel, whereas isHidden reports only whether the panel itself was hidden.
    bool SlotShown(int i) { return !panels[size_t(i)]->GetPanel()->isHidden(); }

    testsupport::TempDir dir;
    testsupport::CurrentDirScope here{dir.path()};
    // Declared before the buttons and panels, which are its children but are owned by the unique
    // pointers. Those are destroyed first and leave the form, so nothing is deleted twice.
    QWidget form;
    std::unique_ptr<widgets::TezProxyButtonPress> buttons[7];
    std::unique_ptr<widgets::TeqProxyButtonsPanel> panels[3];
};

TEST_F(Managers, SlotCellsForTheSelectionTheLayoutAndTheCanvasMask) {
    // The number is the count of images. In tree order, index 0 is the CT with one image, 1 the MR
    // with two, 2 the US with five, and 3 the MR of the second study.
    auto list = List({{"A", {{"s", {{"CT", 1}, {"MR", 2}, {"US", 5}}}, {"t", {{"MR"}}}}}});
    const Series all = AllSeries(*list);
    // The layout digit limits how many slots are offered, and the localizer mask keeps only those
    // that also hold an image. For "40011" three slots are shown, so the view mask is 1110; images
    // in slots 3 and 4, 0011, leave 0010 because slot 4 is not shown. MPR is offered for the MR of
    // two images but not for the CT of one or for the US series.
    const struct {
        const char* name;
        Series selection;
        const char* parameters;
        const char* view;
        const char* mpr;
        const char* localizer;
    } cases[] = {
        {"one CT of one image", {all[0]}, "00000", "1000", "0000", "0000"},
        {"one CT of one image, slot 1 holds an image", {all[0]}, "01000", "1000", "0000", "1000"},
        {"one MR of two images, layout 7, images in 1 and 3", {all[1]}, "71010", "1111", "1111", "1010"},
        {"one MR, three slots shown, images in 3 and 4", {all[1]}, "40011", "1110", "1110", "0010"},
        {"one US series", {all[2]}, "21111", "1100", "0000", "0000"},
        {"two series of one study", {all[0], all[2]}, "61111", "1111", "0000", "0000"},
        {"two studies, CT and MR", {all[0], all[3]}, "61111", "0000", "0000", "0000"},
        {"nothing", {}, "71111", "0000", "0000", "0000"},
    };
    for (const auto& c : cases) {
        // A new manager for each case, so that masks from the case before cannot carry over.
        auto m = Make(0, "");
        m->SetParameters(c.parameters);
        m->Analyse(c.selection);
        EXPECT_EQ(m->FGetViewMask(), c.view) << c.name;
        EXPECT_EQ(m->FGetMPRMask(), c.mpr) << c.name;
        EXPECT_EQ(m->FGetLocalizerMask(), c.localizer) << c.name;
        // A slot widget is shown only if its mask offers at least one cell.
        EXPECT_EQ(SlotShown(0), std::string(c.view) != "0000") << c.name;
        EXPECT_EQ(SlotShown(1), std::string(c.mpr) != "0000") << c.name;
        EXPECT_EQ(SlotShown(2), std::string(c.localizer) != "0000") << c.name;
    }
}

TEST_F(Managers, ParameterTextsOtherThanOneDigitAndFourBitsChangeNothing) {
    auto m = Make(0, "");
    m->SetParameters("71010");
    // Wrong texts of several kinds: empty, too short, too long, a first character that is no
    // layout digit, a 9, and a 2, a space or a sign in a place where it does not belong. Each must
    // leave both values as they were, not just the broken half.
    for (const char* text : {"", "7101", "710100", "x1010", "91010", "7102 ", "-1010", "7 010"}) {
        m->SetParameters(text);
        EXPECT_EQ(m->GetLayout(), 7) << text;
        EXPECT_EQ(m->GetCanvasMask(), "1010") << text;
    }
}

TEST_F(Managers, ButtonsByModeAndUserModeText) {
    auto list = List({{"A", {{"s", {{"CT", 3}, {"MR", 3}}}}}});
    const Series one = {AllSeries(*list)[0]};
    // The text decides about E, D and B, whatever its case: "local" and "mirda" give all three,
    // "vox" only B, and "kelo", an unknown text or none at all give nothing. The mode decides
    // about S, which modes 1 and 2 show and mode 3 does not. Mode 0 shows no button.
    const struct {
        int mode;
        const char* text2;
        const char* shown;  // after a selection of one series
    } cases[] = {
        {0, "", ""},
        {1, "", "SAN"},
        {2, "local", "EDBSAN"},
        {2, "KELO", "SAN"},
        {2, "mirda", "EDBSAN"},
        {2, "Vox", "BSAN"},
        {2, "other", "SAN"},
        {2, "", "SAN"},
        {3, "local", "EDBAN"},
        {3, "vox", "BAN"},
        {3, "kelo", "AN"},
    };
    for (const auto& c : cases) {
        auto m = Make(c.mode, c.text2);
        m->SetParameters("71111");
        m->Analyse(one);
        EXPECT_EQ(Shown(), c.shown) << c.mode << " " << c.text2;
        // Mode 1 never offers a slot cell.
        EXPECT_EQ(SlotShown(0), c.mode != 1) << c.mode;
        // Without a selection the five actions are hidden, the others stay.
        m->Analyse({});
        // npos means that none of the five letters was found.
        EXPECT_EQ(Shown().find_first_of("EDBSU"), std::string::npos) << c.mode << " " << c.text2;
    }
}

TEST_F(Managers, OtherAccessWordsInThePasswordsFileTakeTheDefaultsAway) {
    NUV_REQUIRE_PYTHON_MODULES("hashlib");
    const std::string script = (testsupport::sourceDir() / "tools" / "password_hash.py").string();
    std::string ini = "[Passwords]\n";
    int number = 0;
    for (const char* word : {"alpha", "beta", "gamma"}) {
        const testsupport::CommandResult r = testsupport::run(testsupport::python3() + " " + script + " " + word);
        ASSERT_EQ(r.status, 0);
        // No line end is added here, so each entry relies on the one that ends the script's
        // output.
        ini += "AccessWord" + std::to_string(++number) + "=" + r.output;
    }
    // Has to be in place before Make, because the role is worked out from the access words in this
    // file.
    testsupport::writeText(dir / "Passwords.ini", ini);
    auto list = List({{"A", {{"s", {{"CT"}}}}}});
    // A word's number decides its role: the second gives Editor and the third Burner. The default
    // words now count as unknown and give None, while "local" is no access word and keeps its role
    // whatever the file says.
    const struct {
        const char* text2;
        UserRole role;
        const char* shown;
    } cases[] = {{"MIRDA", UserRole::None, "AN"},
                 {"VOX", UserRole::None, "AN"},
                 {"Beta", UserRole::Editor, "EDBAN"},
                 {"GAMMA", UserRole::Burner, "BAN"},
                 {"local", UserRole::Local, "EDBAN"}};
    for (const auto& c : cases) {
        auto m = Make(3, c.text2);
        EXPECT_EQ(m->GetRole(), c.role) << c.text2;
        m->Analyse(AllSeries(*list));
        EXPECT_EQ(Shown(), c.shown) << c.text2;
    }
}

}  // namespace
