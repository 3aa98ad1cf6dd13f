#pragma once
// The rows of the browser's series tree: one node panel per patient, study
// and series of a patient list. A node panel is a plain object that keeps the
// row's state (row index, whether the node lies in the open part of the tree,
// open, selected); the row's controls (glyph, check box, status lamp, caption
// label and column labels) exist only while the row is shown. They are taken
// from the container's supply when the row is shown and handed back when it
// is hidden, so that a tree of thousands of nodes holds one page of controls.
// Without a supply (a tree that is never drawn) no control is ever made.
#include <QWidget>
#include <memory>
#include <string>

#include "catalogue/uPatientList.h"
#include "platform/EventClosure.h"

class QCheckBox;
class QLabel;
class QToolButton;
namespace widgets {
class TeqLabelBasis;
class TeqLabelIni;
}  // namespace widgets

namespace ui {

class TukProxyPanelNodeBasisContains;

// Node kinds.
enum : int { kNodePatient = 1, kNodeStudy = 2, kNodeSeries = 3 };

// Column count of the widest kind.
inline constexpr int kMostColumns = 5;

// Gap between the controls and columns of a row, in pixels.
inline constexpr int kColumnGap = 12;

// The controls of one shown row of a kind.
class NodeRowWidget : public QWidget {
public:
    NodeRowWidget(QWidget* host, int kind, widgets::TeqLabelIni* settings);
    ~NodeRowWidget() override;

    int Kind() const { return FKind; }
    // Centres every control vertically in a row of that height.
    void CentreControls(int height);
    // The width of column i as shown (0 outside the row's columns).
    int ColumnWidth(int i) const;
    void SetColumnLeft(int i, int left);
    int ColumnLeft(int i) const;
    int ColumnCount() const { return FColumnCount; }
    // Column i > 0 (the caption label is column 0).
    QLabel* ColumnLabel(int i) const;

    QToolButton* Glyph = nullptr;
    QCheckBox* CheckBox = nullptr;
    QWidget* Lamp = nullptr;  // series only
    std::unique_ptr<widgets::TeqLabelBasis> Caption;
    // The node panel shown by this row now (null while idle).
    TukProxyPanelNodeBasisContains* Owner = nullptr;

private:
    void FGlyphClicked();
    void FCheckBoxClicked(bool checked);

    int FKind;
    int FColumnCount;
    QLabel* FColumns[kMostColumns] = {};
};

// Where node panels get the controls of a shown row and give them back.
class NodeRowSupply {
public:
    virtual ~NodeRowSupply() = default;
    // A hidden row of that kind on the host.
    virtual NodeRowWidget* TakeRow(int kind) = 0;
    virtual void GiveBackRow(NodeRowWidget* row) = 0;
};

class TukProxyPanelBasis {
public:
    // supply may be null: the panel then never has controls.
    TukProxyPanelBasis(NodeRowSupply* supply, int height, int width);
    virtual ~TukProxyPanelBasis();
    TukProxyPanelBasis(const TukProxyPanelBasis&) = delete;
    TukProxyPanelBasis& operator=(const TukProxyPanelBasis&) = delete;

    void SetTop(int top);
    int GetTop() const { return FTop; }
    int GetHeight() const { return FHeight; }
    int GetWidth() const { return FWidth; }
    // Shows the row (taking its controls when it has none) or hides it
    // (giving them back).
    void SetVisible(bool visible);
    void Hide() { SetVisible(false); }
    // A height that changes centres the row's controls again.
    void SetSize(int width, int height);
    // The row's controls; null while the row is not shown.
    NodeRowWidget* GetPanel() const { return FPanel; }

protected:
    // Takes the controls from the supply and shows this panel's node in them.
    virtual void FCreatePanel() = 0;
    void FReleasePanel();

    int FTop = 0;
    int FLeft = 0;
    int FHeight;
    int FWidth;
    int FColor;
    NodeRowSupply* FSupply;
    NodeRowWidget* FPanel = nullptr;
};

class TukProxyPanelNodeBasis : public TukProxyPanelBasis {
public:
    TukProxyPanelNodeBasis(NodeRowSupply* supply, int height, int width) : TukProxyPanelBasis(supply, height, width) {}

    int GetRow() const { return FRow; }
    // Row r >= 0 is placed at top r x height and shown; -1 hides the row.
    void SetRow(int row);
    bool IsTreeVisible() const { return FTreeVisible; }
    void SetTreeVisible(bool visible) { FTreeVisible = visible; }

    // Raises widths[i] to the shown width of column i.
    void FMeasureColumns(int widths[kMostColumns]) const;
    // Places the columns: the first where the glyph and check box end, each
    // next one the previous column's width plus the gap further right.
    virtual void FPlaceColumns(const int widths[kMostColumns]);

protected:
    // Places the glyph and the check box; returns the left of the first column.
    virtual int FPlaceControls() = 0;

    int FRow = -1;
    bool FTreeVisible = false;
    int FColumnCount = 0;
};

class TukProxyPanelNodeBasisContains : public TukProxyPanelNodeBasis {
public:
    using Closure = platform::EventClosure<bool, TukProxyPanelNodeBasisContains*>;

    TukProxyPanelNodeBasisContains(NodeRowSupply* supply, int height, int width, int kind);

    int GetKind() const { return FKind; }
    bool IsOpen() const { return FOpen; }
    // Shows "GLYPH_OPEN" or "GLYPH_CLOSE" when the row is shown; fires nothing.
    void SetOpen(bool open);
    bool IsSelected() const { return FSelected; }
    // Only a node that can be selected changes; a change fires OnSelect as a
    // click on the check box does, the same state again fires nothing.
    void SetSelected(bool selected);
    // Whether the check box is enabled (a series that is off line is not).
    virtual bool CanSelect() const { return true; }
    // Clears the selection without firing anything (a panel put away).
    void ForgetSelection();

    // The glyph and the check box of the shown row.
    void FGlyphClick();
    void FCheckBoxClick(bool checked);

    // (selected, panel)
    Closure OnSelect;
    // (open, panel)
    Closure OnOpenClose;

    // Where the panel stands in its container's list, and where the nodes
    // below it end (patients and studies); kept by the container.
    int Index = -1;
    int End = -1;
    // Selected series below this patient or study; kept by the container.
    int SelectedSeries = 0;

protected:
    void FCreatePanel() override;
    int FPlaceControls() override;
    // Shows the node's texts in the row's labels.
    virtual void FShowData() = 0;

    bool FOpen = false;
    bool FSelected = false;
    int FKind;
};

class TukProxyPanelNodePatient : public TukProxyPanelNodeBasisContains {
public:
    TukProxyPanelNodePatient(NodeRowSupply* supply, int height, int width);
    NUV_dicom::TeqPatientContainerNode* GetData() const { return FPatient; }
    void SetData(NUV_dicom::TeqPatientContainerNode* patient);

protected:
    void FShowData() override;

private:
    NUV_dicom::TeqPatientContainerNode* FPatient = nullptr;
};

class TukProxyPanelNodeStudy : public TukProxyPanelNodeBasisContains {
public:
    TukProxyPanelNodeStudy(NodeRowSupply* supply, int height, int width);
    NUV_dicom::TeqStudyContainerNode* GetData() const { return FStudy; }
    void SetData(NUV_dicom::TeqStudyContainerNode* study);

    // The patient panel above (kept by the container).
    TukProxyPanelNodePatient* PatientPanel = nullptr;

protected:
    void FShowData() override;

private:
    NUV_dicom::TeqStudyContainerNode* FStudy = nullptr;
};

class TukProxyPanelNodeSeries : public TukProxyPanelNodeBasisContains {
public:
    TukProxyPanelNodeSeries(NodeRowSupply* supply, int height, int width);
    NUV_dicom::TeqSeriesContainerNode* GetData() const { return FSeries; }
    void SetData(NUV_dicom::TeqSeriesContainerNode* series);
    // Any location status but off line.
    bool CanSelect() const override;
    // Also places the status lamp left of the check box.
    void FPlaceColumns(const int widths[kMostColumns]) override;

    // The study panel above (kept by the container).
    TukProxyPanelNodeStudy* StudyPanel = nullptr;

protected:
    void FShowData() override;

private:
    NUV_dicom::TeqSeriesContainerNode* FSeries = nullptr;
};

// Lamp colour (a Windows colour value) and hint of a location status.
struct LampLook {
    int color;
    const char* hint;
};
LampLook LampOf(int32_t locationStatus);

}  // namespace ui
