#pragma once
// The element listing of one DICOM file as a three-column grid (tag, name,
// value) with a text search. A fill copies the listing's rows (the frame
// keeps no pointer to the listing), decoding each text in the listing's
// character set, fits the columns to their texts and keeps the selection on
// the tag that was selected before when the new listing has it.
#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>

class QTableView;

namespace NUV_dicom {
class TurDicomFileObjectInfo;
}

namespace ui {

class TDicomFileInfoModel;

class TDicomFileInfoFrame : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 20;

    explicit TDicomFileInfoFrame(QWidget* owner = nullptr);
    ~TDicomFileInfoFrame() override;

    // "" on success; "Unknown file name!" for a listing without rows, which
    // leaves the grid as it was.
    std::string SetDicomFileInfo(NUV_dicom::TurDicomFileObjectInfo* listing);
    // Selects the first row whose tag, name or value holds the text, in any
    // case; false (selection unchanged) without one. An empty text finds nothing.
    bool FindString(const QString& text);
    // The next row holding the last searched text; at the end false, and the
    // call after starts again at the top.
    bool FindNext();
    void SetVisible(bool visible);
    // The value column takes the width the first two leave.
    void FrameResize();

    int32_t GetRowCount() const;
    // The cell text as shown (with its leading blank).
    QString GetCell(int32_t row, int32_t column) const;
    // The selected row; -1 without one.
    int32_t GetSelectedRow() const;
    int32_t GetTopRow() const;

    QTableView* StrGr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FSelectRow(int32_t row);
    bool FSearchFrom(int32_t first);
    void FFitColumns();
    int32_t FVisibleRows() const;

    TDicomFileInfoModel* FModel;
    int32_t FNextRow = -1;
    QString FSearchText;
};

}  // namespace ui
