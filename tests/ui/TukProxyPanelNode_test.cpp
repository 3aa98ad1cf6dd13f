// The tree's rows as drawn: their sizes and places, the status lamp, the
// glyph, the check box and the columns lined up over the shown rows.
#include "ui/seriestree/TukProxyPanelNode.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

#include "tests/support/QtTestApplication.h"
#include "tests/ui/TreeLists.h"
#include "ui/seriestree/TeqContainsFrame.h"
#include "widgets/Colors.h"
#include "widgets/Glyphs.h"
#include "widgets/TeqLabelBasis.h"

namespace {

using namespace NUV_dicom;
using namespace ui;
using treetest::List;

// Holds a tree frame on a shown form and records what the panels report. OnOpenClose and OnSelect
// are bound to a panel in place of the tree's own handlers, so they must pass the call on for the
// tree to act on it. Each call adds one mark, so a double report shows as a second mark.
class Rows : public ::testing::Test {
public:
    // Written down, then handed on to the tree.
    void OnOpenClose(bool open, TukProxyPanelNodeBasisContains* panel) {
        opens += open ? "open " : "close ";
        Tree()->FOnNodeOpenClose(open, panel);
    }
    void OnSelect(bool selected, TukProxyPanelNodeBasisContains* panel) {
        selects += selected ? "+" : "-";
        Tree()->FOnNodeSelected(selected, panel);
    }

protected:
    void SetUp() override {
        form.resize(900, 600);
        // At 1024 the rows are 20 pixels high, which the expected positions below build on.
        frame = new TeqContainsFrame(&form, 1024);
        form.show();
    }
    // The fixture keeps the list, because the frame gets a bare pointer and the nodes must outlive
    // their use in the tree.
    void Fill(std::unique_ptr<TeqPatientList> next) {
        list = std::move(next);
        frame->FillContainer(list.get());
    }
    TeqProxyContainerContains* Tree() { return frame->GetContainer(); }
    // The index counts panels in tree order, a patient before its studies and a study before its
    // series, including panels without a row. at() throws past the end, so a wrong index fails the
    // test.
    TukProxyPanelNodeBasisContains* Panel(int i) { return Tree()->GetPanels().at(size_t(i)).get(); }

    QWidget form;
    TeqContainsFrame* frame = nullptr;
    std::unique_ptr<TeqPatientList> list;
    std::string opens, selects;
};

// Icons have no comparison of their own, so both pictures are compared as images.
bool Shows(const QToolButton* glyph, const char* name) {
    return glyph->icon().pixmap(20, 20).toImage() == widgets::Glyph(name).toImage();
}

TEST_F(Rows, RowsOfTwentyPixelsAtAThousandTwentyFourWithTheSeriesCheckBoxAtSeventyTwo) {
    Fill(List({{"A",
                {{"s",
                  {{"CT", 1, kLocationLocal},
                   {"CT", 1, kLocationOnLine},
                   {"MR", 1, kLocationFar},
                   {"MR", 1, kLocationOffLine}}}}}}));
    frame->SelectedAll();  // opens everything
    EXPECT_EQ(Tree()->GetRowHeight(), 20);
    EXPECT_EQ(Tree()->GetFontSize(), 10);
    // In the order of the series given to List, so looks[i] belongs to panel 2 + i, after the
    // patient and the study.
    const struct {
        int color;
        const char* hint;
        bool enabled;
    } looks[] = {{widgets::clNavy, " Local ", true},
                 {0x008000, " OnLine ", true},
                 {widgets::clRed, " Far ", true},
                 {widgets::clBlack, " OffLine ", false}};
    for (int i = 0; i < 6; ++i) {
        NodeRowWidget* row = Panel(i)->GetPanel();
        ASSERT_NE(row, nullptr) << i;
        EXPECT_EQ(row->geometry(), QRect(0, 20 * i, row->width(), 20)) << i;
        EXPECT_TRUE(row->isVisibleTo(frame)) << i;
        // (20 - 15) / 2 is 2 in whole numbers: the 15-pixel box sits in the middle of the row,
        // rounded up towards its top.
        EXPECT_EQ(row->CheckBox->y(), (20 - 15) / 2) << i;
    }
    EXPECT_EQ(Panel(0)->GetPanel()->Glyph->x(), 5);
    EXPECT_EQ(Panel(0)->GetPanel()->CheckBox->x(), 37);
    EXPECT_EQ(Panel(1)->GetPanel()->Glyph->x(), 25);
    EXPECT_EQ(Panel(1)->GetPanel()->CheckBox->x(), 57);
    for (int i = 0; i < 4; ++i) {
        NodeRowWidget* row = Panel(2 + i)->GetPanel();
        const QRect box = row->CheckBox->geometry();
        const QRect lamp = row->Lamp->geometry();
        EXPECT_EQ(box.x(), 72) << i;
        EXPECT_FALSE(row->Glyph->isVisibleTo(row)) << i;
        EXPECT_EQ(lamp.width(), 10) << i;
        EXPECT_EQ(lamp.height(), 10) << i;
        // The lamp stands left of the box with a gap of 12: 72 - 10 - 12 = 50. Its top is 2 + 2 =
        // 4, which centres it on the box.
        EXPECT_EQ(lamp.x(), 72 - 10 - 12) << i;
        EXPECT_EQ(lamp.y(), box.y() + (15 - 10) / 2) << i;
        EXPECT_EQ(widgets::ToWinColor(row->Lamp->palette().color(row->Lamp->backgroundRole())), looks[i].color) << i;
        EXPECT_EQ(row->Lamp->toolTip().toStdString(), looks[i].hint) << i;
        EXPECT_EQ(row->CheckBox->isEnabled(), looks[i].enabled) << i;
        // SelectedAll leaves the off-line series unticked, so a checked box goes with an enabled
        // one here.
        EXPECT_EQ(row->CheckBox->isChecked(), looks[i].enabled) << i;
    }
}

TEST_F(Rows, TheGlyphOpensAndClosesAndTheCheckBoxMirrorsTheSelection) {
    Fill(List({{"A", {{"s", {{"CT"}, {"MR"}}}}}}));
    Panel(0)->GetPanel()->Glyph->click();  // opens the patient
    TukProxyPanelNodeBasisContains* study = Panel(1);
    ASSERT_NE(study->GetPanel(), nullptr);
    EXPECT_TRUE(study->IsOpen());  // a patient opens its studies
    study->GetPanel()->Glyph->click();
    EXPECT_FALSE(study->IsOpen());
    EXPECT_TRUE(Shows(study->GetPanel()->Glyph, "GLYPH_CLOSE"));

    // Bound only now, so the two clicks above leave no mark and the next one is the first in
    // opens.
    study->OnOpenClose.Set<&Rows::OnOpenClose>(this);
    study->GetPanel()->Glyph->click();
    EXPECT_EQ(opens, "open ");
    EXPECT_TRUE(Shows(study->GetPanel()->Glyph, "GLYPH_OPEN"));

    // A click on the check box ticks the study and its series.
    study->GetPanel()->CheckBox->click();
    EXPECT_TRUE(study->IsSelected());
    EXPECT_TRUE(Panel(2)->GetPanel()->CheckBox->isChecked());
    // The study and two series are ticked, yet the count is 2: it counts series.
    EXPECT_EQ(frame->FGetCountSelected(), 2);

    // The same selection again reports nothing; a change reports once.
    Panel(0)->OnSelect.Set<&Rows::OnSelect>(this);
    // Reports nothing, which also shows that ticking the study left its patient unselected;
    // otherwise a "-" would come before the "+".
    Panel(0)->SetSelected(false);
    Panel(0)->SetSelected(true);
    Panel(0)->SetSelected(true);
    EXPECT_EQ(selects, "+");
    EXPECT_TRUE(Panel(0)->GetPanel()->CheckBox->isChecked());
}

// The page is filled exactly: the first patient takes 6 rows (itself, two studies, three series),
// "Li" 3 and the eleven "F" patients 11, together 20. "Hidden" is therefore row 21 and its studies
// follow below the page.
TEST_F(Rows, EachColumnStartsTwelvePixelsRightOfTheWidestLabelOfTheColumnBeforeAmongShownRowsOfItsKind) {
    std::vector<treetest::StudyShape> studies = {
        {"short", {{"CT", 1}, {"MR", 123456}}},
        {"a much longer description", {{"OT", 22}}},
    };
    std::vector<treetest::PatientShape> patients = {{"Patient^Number^One", studies}, {"Li", {{"x", {{"CT"}}}}}};
    // Patients without studies up to row 19, then one whose rows lie below.
    for (int i = 0; i < 11; ++i) patients.push_back({"F", {}});
    treetest::PatientShape hidden{"Hidden", {}};
    for (int i = 0; i < 20; ++i) hidden.studies.push_back({"an extremely long description that is never shown", {}});
    patients.push_back(hidden);
    Fill(List(patients));
    frame->SelectedAll();

    // Worked out again here from the shown rows, by kind and column, as patients, studies and
    // series are lined up separately.
    int widest[4][kMostColumns] = {};
    std::vector<NodeRowWidget*> shown;
    for (const auto& panel : Tree()->GetPanels()) {
        // A negative row marks a panel outside the page; it must hold no control.
        if (panel->GetRow() < 0) {
            EXPECT_EQ(panel->GetPanel(), nullptr);
            continue;
        }
        NodeRowWidget* row = panel->GetPanel();
        shown.push_back(row);
        for (int i = 0; i < row->ColumnCount(); ++i)
            widest[row->Kind()][i] = std::max(widest[row->Kind()][i], row->ColumnWidth(i));
    }
    ASSERT_EQ(shown.size(), 20u);
    for (NodeRowWidget* row : shown) {
        // The first column starts 12 pixels right of the 15-pixel box, so for a series at 72 + 15
        // + 12 = 99.
        EXPECT_EQ(row->ColumnLeft(0), row->CheckBox->x() + 15 + 12);
        for (int i = 1; i < row->ColumnCount(); ++i)
            EXPECT_EQ(row->ColumnLeft(i), row->ColumnLeft(i - 1) + widest[row->Kind()][i - 1] + 12)
                << "kind " << row->Kind() << " column " << i;
    }
    // The long descriptions below the twentieth row widen nothing.
    EXPECT_LT(widest[kNodeStudy][2], QFontMetrics(shown[0]->font()).horizontalAdvance("an extremely long description"));
}

// Description and date of the same study are decoded differently: the description by the node's
// character set, the date as Windows-1252. Byte E9 would be a Cyrillic letter in ISO-8859-5, but
// the date must show "é".
TEST_F(Rows, TextsInTheirCharacterSetsAndTheModalityInAngleQuotes) {
    auto patients = List({{"A", {{"", {{"CT", 7}}}}}});
    TeqStudyContainerNode* study = patients->Patients[0]->Studies[0].get();
    study->SetField(TeqStudyContainer::CharacterSet, "ISO_IR 144");
    study->SetField(TeqStudyContainer::StudyDescription, "\xC1\xE0\xD7");  // Cyrillic in ISO-8859-5
    study->SetField(TeqStudyContainer::StudyDate, "\xE9t\xE9");          // Windows-1252
    TeqSeriesContainerNode* series = study->Series[0].get();
    // Set on the series as well, since List gives its nodes no character set.
    series->SetField(TeqSeriesContainer::CharacterSet, "ISO_IR 144");
    series->SetField(TeqSeriesContainer::SeriesDescription, "\xC1");
    series->SetField(TeqSeriesContainer::SeriesTime, "101500");
    Fill(std::move(patients));
    frame->SelectedAll();

    NodeRowWidget* studyRow = Panel(1)->GetPanel();
    EXPECT_EQ(studyRow->ColumnLabel(2)->text(), QString::fromUtf8("\xD0\xA1\xD1\x80\xD0\xB7"));  // "Срз"
    EXPECT_EQ(studyRow->ColumnLabel(1)->text(), QString::fromUtf8("\xC3\xA9t\xC3\xA9"));          // "été"
    NodeRowWidget* seriesRow = Panel(2)->GetPanel();
    // The literal is split because a hex escape takes in all hex digits that follow: "\xABCT"
    // would read the C as part of the number.
    EXPECT_EQ(seriesRow->ColumnLabel(1)->text(), QString::fromUtf8("\xC2\xAB" "CT" "\xC2\xBB"));
    EXPECT_EQ(seriesRow->ColumnLabel(2)->text(), "101500");
    EXPECT_EQ(seriesRow->ColumnLabel(3)->text(), "7");
    EXPECT_EQ(seriesRow->ColumnLabel(4)->text(), QString::fromUtf8("\xD0\xA1"));
    // The number comes from the counter in List, which starts at 1 for each list.
    EXPECT_EQ(seriesRow->Caption->GetLabel()->text(), "# 1");
}

TEST_F(Rows, OnlyShownRowsHaveControlsAndHiddenOnesAreReused) {
    std::vector<treetest::PatientShape> patients(200, {"P", {{"s", {{"CT"}}}}});
    Fill(List(patients));
    NodeRowPool* pool = Tree()->GetRowPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetCountMade(), 20);
    // 200 closed patients make 200 lines, so the last page starts at 180.
    for (int line = 0; line < 180; line += 20) frame->GetScrollBar()->setValue(line);
    frame->SelectedAll();  // 600 lines, one page shown
    for (int line = 0; line < 600; line += 20) frame->GetScrollBar()->setValue(line);
    // Leaves room for one page each of patient, study and series rows. Without reuse, paging
    // through 600 lines would make far more than 60.
    EXPECT_LE(pool->GetCountMade(), 3 * 20);
    Fill(List(patients));
    // Read through the pointer taken before the second Fill, so the pool must survive a change of
    // list and its rows must be used again.
    EXPECT_LE(pool->GetCountMade(), 3 * 20);
}

}  // namespace
