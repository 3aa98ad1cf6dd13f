/*
 * Draws one tree node and turns its clicks into state changes. A panel holds the lasting state
 * (open, selected, row, node), while a row widget is lent to it only while it is shown, so state
 * must go to the panel first and be copied to the widget if there is one. SetRow borrows or
 * returns the widget, FCreatePanel loads it with the panel's state, and clicks come back through
 * the widget's Owner. Code that ticks a panel runs the same path as a click, while opening by code
 * stays silent.
 */
#include "ui/seriestree/TukProxyPanelNode.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

#include "platform_qt/AnsiText.h"
#include "widgets/Colors.h"
#include "widgets/Glyphs.h"
#include "widgets/TeqLabelBasis.h"

using namespace NUV_dicom;
using namespace widgets;

namespace ui {

namespace {

constexpr int kGlyphSize = 20;
constexpr int kCheckBoxSize = 15;
constexpr int clGreen = 0x008000;
constexpr int clBtnFace = 0xF0F0F0;  // the system's button face

// Column 0 is the caption, so a patient has one text label, a study three and a series four. Row
// widgets and panels both take their count from here, and each FShowData fills exactly the labels
// up to it.
int ColumnsOf(int kind) { return kind == kNodePatient ? 2 : kind == kNodeStudy ? 4 : 5; }
int ColorOf(int kind) {
    return kind == kNodePatient ? widgets::clGray : kind == kNodeStudy ? widgets::clSilver : clBtnFace;
}
// The left edge of the glyph indents each level of the tree. Series hide the glyph but keep its
// space, where the lamp goes.
int GlyphLeftOf(int kind) { return kind == kNodePatient ? 5 : kind == kNodeStudy ? 25 : 40; }

QPixmap OpenCloseGlyph(bool open) { return widgets::Glyph(open ? "GLYPH_OPEN" : "GLYPH_CLOSE"); }

}  // namespace

LampLook LampOf(int32_t locationStatus) {
    switch (locationStatus) {
        case kLocationLocal: return {widgets::clNavy, " Local "};
        case kLocationOnLine: return {clGreen, " OnLine "};
        case kLocationFar: return {widgets::clRed, " Far "};
        case kLocationOffLine: return {widgets::clBlack, " OffLine "};
        // An unknown status gives a silver lamp with an empty hint.
        default: return {widgets::clSilver, ""};
    }
}

// Row controls ------------------------------------------------------------------

NodeRowWidget::NodeRowWidget(QWidget* host, int kind, TeqLabelIni* settings)
    : QWidget(host), FKind(kind), FColumnCount(ColumnsOf(kind)) {
    hide();
    setAutoFillBackground(true);
    widgets::SetBackgroundColor(this, ColorOf(kind));

    Glyph = new QToolButton(this);
    Glyph->setAutoRaise(true);  // flat
    Glyph->setFixedSize(kGlyphSize, kGlyphSize);
    Glyph->setIconSize(QSize(kGlyphSize, kGlyphSize));
    Glyph->setFocusPolicy(Qt::NoFocus);
    // Series rows have the button too, only hidden, so code that sets its icon or position needs
    // no test of the kind.
    Glyph->setVisible(kind != kNodeSeries);
    connect(Glyph, &QToolButton::clicked, this, [this] { FGlyphClicked(); });

    CheckBox = new QCheckBox(this);
    CheckBox->setFixedSize(kCheckBoxSize, kCheckBoxSize);
    CheckBox->setFocusPolicy(Qt::NoFocus);
    // Qt emits clicked for user clicks and not for setChecked, so ticks set by code do not come
    // back through this connection.
    connect(CheckBox, &QCheckBox::clicked, this, [this](bool checked) { FCheckBoxClicked(checked); });

    // Qt returns -1 as the point size of a font set in pixels; 10 then stands in. The number of
    // points is used as the lamp's side in pixels.
    const int size = settings->Font.pointSize() > 0 ? settings->Font.pointSize() : 10;
    if (kind == kNodeSeries) {
        Lamp = new QWidget(this);
        Lamp->setAutoFillBackground(true);
        Lamp->setFixedSize(size, size);
    }

    // The settings are shared by all rows of the pool, so they name this row as parent only while
    // its caption is made, then let go of it.
    settings->Parent = this;
    if (kind == kNodePatient)
        Caption = std::make_unique<TeqLabelPatient>(settings);
    else if (kind == kNodeStudy)
        Caption = std::make_unique<TeqLabelStudy>(settings);
    else
        Caption = std::make_unique<TeqLabelSeries>(settings);
    settings->Parent = nullptr;

    // Slot 0 is left to Caption, which is why the column methods below treat index 0 apart.
    for (int i = 1; i < FColumnCount; ++i) {
        auto* label = new QLabel(this);
        label->setFont(settings->Font);  // the settings' name, style and size
        widgets::SetFontColor(label, settings->FontColor);
        FColumns[i] = label;
    }
}

// The caption goes while the row and its child widgets still exist; QWidget deletes the children
// later.
NodeRowWidget::~NodeRowWidget() { Caption.reset(); }

void NodeRowWidget::CentreControls(int height) {
    // Moves the direct children vertically only. At a height of 28 the glyph lands at (28 - 20) /
    // 2 = 4 and the check box at 13 / 2 = 6, rounded down.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->move(child->x(), (height - child->height()) / 2);
}

int NodeRowWidget::ColumnWidth(int i) const {
    if (i == 0) return Caption->GetWidth();
    return i < FColumnCount ? FColumns[i]->width() : 0;
}

int NodeRowWidget::ColumnLeft(int i) const {
    if (i == 0) return Caption->GetLeft();
    return i < FColumnCount ? FColumns[i]->x() : 0;
}

void NodeRowWidget::SetColumnLeft(int i, int left) {
    if (i == 0)
        Caption->SetLeft(left);
    else if (i < FColumnCount)
        FColumns[i]->move(left, FColumns[i]->y());
}

QLabel* NodeRowWidget::ColumnLabel(int i) const { return i > 0 && i < FColumnCount ? FColumns[i] : nullptr; }

void NodeRowWidget::FGlyphClicked() {
    // An idle row has no owner, and a click on it is dropped.
    if (Owner) Owner->FGlyphClick();
}

void NodeRowWidget::FCheckBoxClicked(bool checked) {
    if (Owner) Owner->FCheckBoxClick(checked);
}

// Panel ------------------------------------------------------------------------

TukProxyPanelBasis::TukProxyPanelBasis(NodeRowSupply* supply, int height, int width)
    : FHeight(height), FWidth(width), FColor(widgets::clSilver), FSupply(supply) {}

// The row goes back on destruction, so the supply has to outlive its panels.
TukProxyPanelBasis::~TukProxyPanelBasis() { FReleasePanel(); }

void TukProxyPanelBasis::FReleasePanel() {
    if (!FPanel) return;
    // Owner and FPanel are both cleared, so neither side keeps a pointer to the other and a second
    // call does nothing.
    FPanel->Owner = nullptr;
    if (FSupply) FSupply->GiveBackRow(FPanel);
    FPanel = nullptr;
}

void TukProxyPanelBasis::SetTop(int top) {
    // The position is kept even without a row; FCreatePanel applies it when one is taken.
    FTop = top;
    if (FPanel) FPanel->move(FLeft, FTop);
}

// Hiding returns the row to the supply rather than keeping it hidden. Showing may still leave the
// panel without a row, when it has no supply or TakeRow returns null.
void TukProxyPanelBasis::SetVisible(bool visible) {
    if (!visible) {
        FReleasePanel();
        return;
    }
    if (!FPanel && FSupply) FCreatePanel();
    if (FPanel) FPanel->show();
}

void TukProxyPanelBasis::SetSize(int width, int height) {
    const bool heightChanged = height != FHeight;
    FWidth = width;
    FHeight = height;
    if (!FPanel) return;
    FPanel->resize(width, height);
    // Width does not affect vertical centring, so the controls are moved only for a new height.
    if (heightChanged) FPanel->CentreControls(height);
}

// Node panel --------------------------------------------------------------------

void TukProxyPanelNodeBasis::SetRow(int row) {
    FRow = row;
    if (row < 0) {
        // The top is set directly because the row is about to be given back; it then lies just
        // above the host.
        FTop = -FHeight;
        Hide();
        return;
    }
    // The top is set before showing so that a newly taken row appears in its place: row 3 at
    // height 28 starts at 84.
    SetTop(FHeight * row);
    SetVisible(true);
}

void TukProxyPanelNodeBasis::FMeasureColumns(int widths[kMostColumns]) const {
    if (!FPanel) return;
    for (int i = 0; i < FColumnCount; ++i) widths[i] = std::max(widths[i], FPanel->ColumnWidth(i));
}

void TukProxyPanelNodeBasis::FPlaceColumns(const int widths[kMostColumns]) {
    if (!FPanel) return;
    int x = FPlaceControls();
    for (int i = 0; i < FColumnCount; ++i) {
        FPanel->SetColumnLeft(i, x);
        // The step is the shared width of the column, not this row's own, which puts the next
        // column at the same place in every row of the kind.
        x += widths[i] + kColumnGap;
    }
}

TukProxyPanelNodeBasisContains::TukProxyPanelNodeBasisContains(NodeRowSupply* supply, int height, int width, int kind)
    : TukProxyPanelNodeBasis(supply, height, width), FKind(kind) {
    FColumnCount = ColumnsOf(kind);
    FColor = ColorOf(kind);
}

void TukProxyPanelNodeBasisContains::FCreatePanel() {
    FPanel = FSupply->TakeRow(FKind);
    if (!FPanel) return;
    // A row from the pool still shows its last owner's node, so geometry, icon, tick and texts are
    // all set again here. Centring comes last, because FShowData changes the labels' heights.
    FPanel->Owner = this;
    FPanel->setGeometry(FLeft, FTop, FWidth, FHeight);
    FPanel->Glyph->setIcon(OpenCloseGlyph(FOpen));
    {
        const QSignalBlocker blocker(FPanel->CheckBox);
        FPanel->CheckBox->setEnabled(CanSelect());
        FPanel->CheckBox->setChecked(FSelected);
    }
    FShowData();
    FPlaceControls();
    FPanel->CentreControls(FHeight);
}

// Returns where the first column starts: for a study 25 + 20 + 15 = 60 plus two gaps, for a
// patient 40 plus two gaps.
int TukProxyPanelNodeBasisContains::FPlaceControls() {
    if (!FPanel) return 0;
    const int glyphLeft = GlyphLeftOf(FKind);
    FPanel->Glyph->move(glyphLeft, FPanel->Glyph->y());
    const int checkLeft = glyphLeft + FPanel->Glyph->width() + kColumnGap;
    FPanel->CheckBox->move(checkLeft, FPanel->CheckBox->y());
    return checkLeft + FPanel->CheckBox->width() + kColumnGap;
}

// Does not fire OnOpenClose; the caller sets the visibility of the nodes below. Only FGlyphClick
// reports.
void TukProxyPanelNodeBasisContains::SetOpen(bool open) {
    FOpen = open;
    if (FPanel) FPanel->Glyph->setIcon(OpenCloseGlyph(open));
}

void TukProxyPanelNodeBasisContains::SetSelected(bool selected) {
    // Stops the cascades from going round in circles and keeps the series counts right. An
    // off-line series ignores ticking and unticking alike.
    if (!CanSelect() || selected == FSelected) return;
    if (FPanel) {
        const QSignalBlocker blocker(FPanel->CheckBox);
        FPanel->CheckBox->setChecked(selected);
    }
    FCheckBoxClick(selected);
}

void TukProxyPanelNodeBasisContains::ForgetSelection() {
    // Silent on purpose: neither OnSelect nor the counts of the nodes above are touched, so it
    // suits only panels leaving the tree together.
    FSelected = false;
    SelectedSeries = 0;
    if (FPanel) {
        const QSignalBlocker blocker(FPanel->CheckBox);
        FPanel->CheckBox->setChecked(false);
    }
}

void TukProxyPanelNodeBasisContains::FGlyphClick() {
    SetOpen(!FOpen);
    OnOpenClose(FOpen, this);
}

void TukProxyPanelNodeBasisContains::FCheckBoxClick(bool checked) {
    // Stored before the report, so a cascade that returns to this panel with the same value stops
    // in SetSelected.
    FSelected = checked;
    OnSelect(checked, this);
}

// Kinds -------------------------------------------------------------------------

TukProxyPanelNodePatient::TukProxyPanelNodePatient(NodeRowSupply* supply, int height, int width)
    : TukProxyPanelNodeBasisContains(supply, height, width, kNodePatient) {
    // Nothing lies above a patient that could close over it, so it belongs to the open part from
    // the start.
    FTreeVisible = true;
}

void TukProxyPanelNodePatient::SetData(TeqPatientContainerNode* patient) {
    FPatient = patient;
    if (FPanel) FShowData();
}

// Needs a row; the callers check for one. adjustSize fits the label to its text, and that width is
// what the column alignment measures.
void TukProxyPanelNodePatient::FShowData() {
    auto* caption = static_cast<TeqLabelPatient*>(FPanel->Caption.get());
    caption->SetPatient(FPatient);
    QLabel* id = FPanel->ColumnLabel(1);
    id->setText(FPatient ? platform::FromCharSet(FPatient->GetField(TeqPatientContainer::PatientID),
                                                 FPatient->GetFontCharSet())
                         : QString());
    id->adjustSize();
}

TukProxyPanelNodeStudy::TukProxyPanelNodeStudy(NodeRowSupply* supply, int height, int width)
    : TukProxyPanelNodeBasisContains(supply, height, width, kNodeStudy) {}

void TukProxyPanelNodeStudy::SetData(TeqStudyContainerNode* study) {
    FStudy = study;
    if (FPanel) FShowData();
}

void TukProxyPanelNodeStudy::FShowData() {
    static_cast<TeqLabelStudy*>(FPanel->Caption.get())->SetStudy(FStudy);
    // Slot 0 stays empty so that the index matches the column. The description is free text and is
    // converted with the study's character set; date and accession number go through the plain
    // conversion.
    QString texts[4];
    if (FStudy) {
        texts[1] = platform::FromAnsi(FStudy->GetField(TeqStudyContainer::StudyDate));
        texts[2] =
            platform::FromCharSet(FStudy->GetField(TeqStudyContainer::StudyDescription), FStudy->GetFontCharSet());
        texts[3] = platform::FromAnsi(FStudy->GetField(TeqStudyContainer::AccessionNumber));
    }
    for (int i = 1; i < 4; ++i) {
        FPanel->ColumnLabel(i)->setText(texts[i]);
        FPanel->ColumnLabel(i)->adjustSize();
    }
}

TukProxyPanelNodeSeries::TukProxyPanelNodeSeries(NodeRowSupply* supply, int height, int width)
    : TukProxyPanelNodeBasisContains(supply, height, width, kNodeSeries) {}

void TukProxyPanelNodeSeries::SetData(TeqSeriesContainerNode* series) {
    FSeries = series;
    if (FPanel) {
        // Whether the box can be ticked depends on the node's location, so it is set again with
        // each node.
        FPanel->CheckBox->setEnabled(CanSelect());
        FShowData();
    }
}

// A panel without a node, as in the store, cannot be selected either.
bool TukProxyPanelNodeSeries::CanSelect() const { return FSeries && FSeries->LocationStatus != kLocationOffLine; }

void TukProxyPanelNodeSeries::FShowData() {
    static_cast<TeqLabelSeries*>(FPanel->Caption.get())->SetSeries(FSeries);
    QString texts[5];
    if (FSeries) {
        const LampLook lamp = LampOf(FSeries->LocationStatus);
        widgets::SetBackgroundColor(FPanel->Lamp, lamp.color);
        FPanel->Lamp->setToolTip(QString::fromLatin1(lamp.hint));
        const int charSet = FSeries->GetFontCharSet();
        // The modality between the Windows-1252 angle quotation marks.
        texts[1] = platform::FromAnsi("\xAB" + FSeries->GetField(TeqSeriesContainer::Modality) + "\xBB");
        texts[2] = platform::FromAnsi(FSeries->GetField(TeqSeriesContainer::SeriesTime));
        texts[3] = QString::number(FSeries->GetCountFiles());
        texts[4] = platform::FromCharSet(FSeries->GetField(TeqSeriesContainer::SeriesDescription), charSet);
    }
    for (int i = 1; i < 5; ++i) {
        FPanel->ColumnLabel(i)->setText(texts[i]);
        FPanel->ColumnLabel(i)->adjustSize();
    }
}

void TukProxyPanelNodeSeries::FPlaceColumns(const int widths[kMostColumns]) {
    TukProxyPanelNodeBasisContains::FPlaceColumns(widths);
    // The base method returns early without a row, so this has to be tested again before the lamp
    // is used.
    if (!FPanel) return;
    QWidget* lamp = FPanel->Lamp;
    QCheckBox* box = FPanel->CheckBox;
    // The lamp ends one gap left of the check box, inside the hidden glyph's space: with the glyph
    // at 40 to 60, a 14-pixel lamp starts at 46. It is centred on the box rather than on the row.
    lamp->move(box->x() - lamp->width() - kColumnGap, box->y() + (box->height() - lamp->height()) / 2);
}

}  // namespace ui
