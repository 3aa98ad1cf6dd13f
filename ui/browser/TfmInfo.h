#pragma once
// The information window: the element listing of the current image's file,
// searched as the user types, in a window resized by dragging its right
// edge, its bottom edge or its corner. Showing the window asks the engine
// for the listing (OnShowInfo), which answers through ShowDicomFileInfo.
#include <cstdint>

#include "ui/toolwindows/TfmToolsBasis.h"

class QLineEdit;
class QPushButton;

namespace NUV_dicom {
class TurDicomFileObjectInfo;
}

namespace ui {

class TDicomFileInfoFrame;

class TfmInfo : public TfmToolsBasis {
    Q_OBJECT

public:
    static constexpr int kClientWidth = 680;
    static constexpr int kClientHeight = 338;
    static constexpr int kSizerWidth = 5;

    explicit TfmInfo(QWidget* owner = nullptr);

    // Fills the frame; a listing it refuses shows "Invalid DICOM file
    // parameters!", otherwise the search field takes the name column's width.
    void ShowDicomFileInfo(NUV_dicom::TurDicomFileObjectInfo* listing);

    // The search button: the first match while it reads "Search", the next
    // one while it reads "Next".
    void sbSearchClick();

    // The window's content size (below the caption bar), changed by the sizing panels.
    QSize GetClientSize() const;

    // Components.
    QWidget* Panel1;
    TDicomFileInfoFrame* DicomFileInfoFrame1;
    QWidget* PanelInstruments;
    QPushButton* sbSearch;
    QLineEdit* EditSearch;
    QWidget* PanelSizeW;
    QWidget* PanelSizeH;
    QWidget* PanelSizeWH;

    platform::EventClosure<> OnShowInfo;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FOnSearchChange(const QString& text);
    void FOnSearchEnter();
    // Moves an edge of the window by the cursor's movement; a shrink is
    // refused while the grid would get narrower than its first column + 22,
    // or lower than its first row (second at the corner) + 5.
    void FSizeTo(const QPoint& cursor);
    void FSetClientSize(int width, int height);
    void FLayOut();

    bool FSizingWidth = false;
    bool FSizingHeight = false;
    int32_t FLastX = 0;
    int32_t FLastY = 0;
    int32_t FClientWidth = kClientWidth;
    int32_t FClientHeight = kClientHeight;
};

}  // namespace ui
