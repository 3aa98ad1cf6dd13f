/*
 * Copies a listing into a table model and lets the user search it row by row. SetDicomFileInfo
 * decodes the rows, hands them to the model, fits the columns and then uses the search itself to
 * find the earlier position again. FindString and FindNext both go through FSearchFrom, and a hit
 * ends in FSelectRow, which scrolls, selects and sets FNextRow, the row where FindNext continues.
 * FSearchText is kept in upper case because the model compares it with upper-case copies of the
 * cells.
 */
#include "ui/browser/TDicomFileInfoFrame.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "dicom/factories/uDicomFileObjectInfo.h"
#include "platform_qt/AnsiText.h"
#include "widgets/Colors.h"

namespace ui {

// The rows of the last fill: the shown texts and their upper-case forms, which the search reads.
class TDicomFileInfoModel : public QAbstractTableModel {
public:
    using Row = std::array<QString, 3>;

    explicit TDicomFileInfoModel(QObject* parent) : QAbstractTableModel(parent) {}

    // FRows and FUpper always have the same length and order, so one row number serves both. The
    // reset makes the view drop its current index, so a caller that wants to restore it must read
    // it beforehand.
    void SetRows(std::vector<Row> rows) {
        beginResetModel();
        FRows = std::move(rows);
        FUpper.clear();
        FUpper.reserve(FRows.size());
        for (const Row& row : FRows) FUpper.push_back({row[0].toUpper(), row[1].toUpper(), row[2].toUpper()});
        endResetModel();
    }
    const std::vector<Row>& Rows() const { return FRows; }
    // Expects a valid row and text already in upper case. The cells include their leading blank,
    // so " PAT" finds a cell that begins with "Patient".
    bool RowHolds(int32_t row, const QString& upperText) const {
        const Row& cells = FUpper[static_cast<size_t>(row)];
        return cells[0].contains(upperText) || cells[1].contains(upperText) || cells[2].contains(upperText);
    }

    // A table has no child rows, so a valid parent gets 0, as Qt expects of flat models.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(FRows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        if (role == Qt::DisplayRole) return FRows[static_cast<size_t>(index.row())][static_cast<size_t>(index.column())];
        // The tag column is the grid's fixed column.
        if (role == Qt::BackgroundRole && index.column() == 0) return widgets::WinColor(widgets::clSilver);
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignTop);
        return {};
    }

private:
    std::vector<Row> FRows;
    std::vector<Row> FUpper;
};

namespace {

// Text widths in the grid's font, summed from the characters' own advances
// (the grid draws without kerning), so that thousands of cells are measured
// without shaping each one.
class CellWidths {
public:
    explicit CellWidths(const QFont& font) : FMetrics(font) {
        // Advances of the first 256 characters are measured once here, so most texts need only
        // additions.
        for (int c = 0; c < 256; ++c) FAdvance[c] = FMetrics.horizontalAdvance(QChar(c));
    }
    int Width(const QString& text) const {
        int width = 0;
        for (const QChar c : text) {
            // One character above 0xFF discards the partial sum and has the whole text measured by
            // Qt.
            if (c.unicode() > 0xFF) return FMetrics.horizontalAdvance(text);
            width += FAdvance[c.unicode()];
        }
        return width;
    }

private:
    QFontMetrics FMetrics;
    int FAdvance[256];
};

}  // namespace

TDicomFileInfoFrame::TDicomFileInfoFrame(QWidget* owner) : QWidget(owner) {
    QFont font("Arial", 8);
    // CellWidths adds up single advances, which matches the drawn width only without kerning.
    font.setKerning(false);
    setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    StrGr = new QTableView(this);
    FModel = new TDicomFileInfoModel(this);
    StrGr->setModel(FModel);
    StrGr->horizontalHeader()->hide();
    StrGr->verticalHeader()->hide();
    StrGr->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // FVisibleRows divides by this height, so the rows must stay fixed at it.
    StrGr->verticalHeader()->setDefaultSectionSize(kRowHeight);
    StrGr->verticalHeader()->setMinimumSectionSize(1);
    StrGr->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // With scrolling per item the scroll bar's value is a row number, which GetTopRow and
    // FSelectRow rely on.
    StrGr->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    StrGr->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StrGr->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StrGr->setSelectionBehavior(QAbstractItemView::SelectRows);
    StrGr->setSelectionMode(QAbstractItemView::SingleSelection);
    StrGr->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StrGr->setWordWrap(false);
    StrGr->setShowGrid(true);
    StrGr->setColumnWidth(0, 86);
    StrGr->setColumnWidth(1, 318);
    StrGr->setColumnWidth(2, 334);
    layout->addWidget(StrGr);
    // Stays hidden until a listing with rows has been set.
    SetVisible(false);
}

TDicomFileInfoFrame::~TDicomFileInfoFrame() = default;

std::string TDicomFileInfoFrame::SetDicomFileInfo(NUV_dicom::TurDicomFileObjectInfo* listing) {
    // Also guards FFitColumns, which reads the first row without checking that there is one.
    if (listing == nullptr || listing->GetCount() == 0) return "Unknown file name!";
    const int charSet = listing->GetFlag();
    // Position and search text are saved before SetRows, which resets the view, and before
    // FSearchText is cleared below.
    const int32_t current = GetSelectedRow();
    const QString tag = current >= 0 ? GetCell(current, 0) : QString();
    const QString search = FSearchText;
    const int32_t bottom = std::max(current, 0);

    std::vector<TDicomFileInfoModel::Row> rows;
    rows.reserve(static_cast<size_t>(listing->GetCount()));
    for (int32_t i = 0; i < listing->GetCount(); ++i) {
        // Moves the listing's own index, which is left on the last row.
        listing->SetIndex(i);
        rows.push_back({" " + platform::FromCharSet(listing->GetTag(), charSet),
                        " " + platform::FromCharSet(listing->GetName(), charSet),
                        " " + platform::FromCharSet(listing->GetValue(), charSet)});
    }
    FModel->SetRows(std::move(rows));
    StrGr->verticalScrollBar()->setValue(0);
    FNextRow = -1;
    FSearchText.clear();
    FFitColumns();
    SetVisible(true);
    // Must follow FFitColumns: it replaces the fitted value column width with the space that is
    // left.
    FrameResize();

    // Back to where the user was: the same tag, else the same search, else the same row.
    if (!FindString(tag) && !FindString(search)) FSelectRow(std::min(bottom, GetRowCount() - 1));
    // FindString has overwritten the search text with the tag, so the user's own search is put
    // back for FindNext.
    FSearchText = search.toUpper();
    return "";
}

// The text is remembered even when nothing is found; FindNext then starts from the top.
bool TDicomFileInfoFrame::FindString(const QString& text) {
    FSearchText = text.toUpper();
    if (FSearchFrom(0)) return true;
    FNextRow = -1;
    return false;
}

bool TDicomFileInfoFrame::FindNext() {
    if (FSearchFrom(std::max(FNextRow, 0))) return true;
    FNextRow = 0;
    return false;
}

bool TDicomFileInfoFrame::FSearchFrom(int32_t first) {
    // QString::contains is true for an empty text, so without this check every row would match.
    if (FSearchText.isEmpty()) return false;
    for (int32_t row = first; row < GetRowCount(); ++row) {
        if (FModel->RowHolds(row, FSearchText)) {
            FSelectRow(row);
            return true;
        }
    }
    return false;
}

void TDicomFileInfoFrame::FSelectRow(int32_t row) {
    if (row < 0 || row >= GetRowCount()) return;
    const int32_t visible = FVisibleRows();
    const int32_t count = GetRowCount();
    // Scrolls only when the row is at least a page away from the top row. With 10 visible of 100
    // rows and the top at 20, row 50 becomes the top row, while row 95 sets the top to 90 so that
    // the last page is full. Nearer rows are left to the view's own scrolling.
    if (std::abs(row - GetTopRow()) >= visible)
        StrGr->verticalScrollBar()->setValue(visible > count - row ? count - visible : row);
    StrGr->setCurrentIndex(FModel->index(row, 1));
    StrGr->selectRow(row);
    FNextRow = row + 1;
}

void TDicomFileInfoFrame::FFitColumns() {
    const CellWidths widths(StrGr->font());
    // The width of one "U" serves as the margin in every column.
    const int u = widths.Width("U");
    const auto& rows = FModel->Rows();
    // The tag column is sized by a single tag, the second if there is one; the other tags are not
    // measured.
    const size_t tagRow = rows.size() > 1 ? 1 : 0;
    StrGr->setColumnWidth(0, widths.Width(rows[tagRow][0]) + u);
    int name = 0;
    int value = 0;
    for (const auto& row : rows) {
        name = std::max(name, widths.Width(row[1]) + u);
        value = std::max(value, widths.Width(row[2]) + u);
    }
    StrGr->setColumnWidth(1, name);
    StrGr->setColumnWidth(2, value);
}

void TDicomFileInfoFrame::FrameResize() {
    // With a viewport of 738 and columns of 86 and 318, the value column gets 334; when nothing is
    // left it gets 0.
    const int rest = StrGr->viewport()->width() - StrGr->columnWidth(0) - StrGr->columnWidth(1);
    StrGr->setColumnWidth(2, std::max(rest, 0));
    const int32_t current = GetSelectedRow();
    // Selecting the row again scrolls it back into view if the resize moved it a page away, and
    // sets FNextRow to the row after it.
    if (current >= 0) FSelectRow(current);
}

void TDicomFileInfoFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FrameResize();
}

void TDicomFileInfoFrame::SetVisible(bool visible) {
    setVisible(visible);
    StrGr->setVisible(visible);
}

int32_t TDicomFileInfoFrame::GetRowCount() const { return FModel->rowCount(); }

// A row or column out of range gives an empty text, never an error.
QString TDicomFileInfoFrame::GetCell(int32_t row, int32_t column) const {
    if (row < 0 || row >= GetRowCount() || column < 0 || column > 2) return {};
    return FModel->Rows()[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

int32_t TDicomFileInfoFrame::GetSelectedRow() const {
    const QModelIndex current = StrGr->currentIndex();
    return current.isValid() ? current.row() : -1;
}

int32_t TDicomFileInfoFrame::GetTopRow() const { return StrGr->verticalScrollBar()->value(); }

// Counts whole rows only: a viewport 310 high holds 15. At least 1 is returned, even for a
// viewport lower than a row.
int32_t TDicomFileInfoFrame::FVisibleRows() const { return std::max(StrGr->viewport()->height() / kRowHeight, 1); }

}  // namespace ui
