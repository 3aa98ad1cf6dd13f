#pragma once
// The browser's series tree as a column of node panels: every patient, study
// and series of a patient list in tree order, of which a window of rows from
// a first line is shown. The container builds the panels (reusing those of
// the previous list through a pool), carries the rules by which ticking and
// opening one node changes the others, and lines the columns up over the
// shown rows of each kind.
//
// The rules run in cascades (ticking a patient ticks and opens everything
// below it); the rows are laid out and the change of the visible count is
// reported once, when the outermost change is done.
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/uPatientList.h"
#include "platform/EventClosure.h"
#include "ui/seriestree/TukProxyPanelNode.h"

namespace widgets {
class TeqLabelIni;
}  // namespace widgets

namespace ui {

// Font size (points) and row height (pixels) for a screen width.
struct RowMetrics {
    int fontSize;
    int rowHeight;
};
RowMetrics RowMetricsFor(int screenWidth);

// The shown rows' controls: made on the host when first needed and kept idle
// for the next row of their kind.
class NodeRowPool : public NodeRowSupply {
public:
    NodeRowPool(QWidget* host, int fontSize);
    ~NodeRowPool() override;

    NodeRowWidget* TakeRow(int kind) override;
    void GiveBackRow(NodeRowWidget* row) override;
    widgets::TeqLabelIni* GetLabelIni() const { return FLabelIni.get(); }
    // Rows made so far.
    int GetCountMade() const { return FMade; }

private:
    QPointer<QWidget> FHost;
    std::unique_ptr<widgets::TeqLabelIni> FLabelIni;
    std::vector<QPointer<NodeRowWidget>> FIdle[4];
    std::vector<QPointer<NodeRowWidget>> FAll;
    int FMade = 0;
};

class TeqProxyPanelsContainerBasis {
public:
    // host may be null (a tree that is never drawn); screenWidth <= 0 asks
    // the primary screen.
    TeqProxyPanelsContainerBasis(QWidget* host, int lastRowIndex, int screenWidth = 0);
    virtual ~TeqProxyPanelsContainerBasis();
    TeqProxyPanelsContainerBasis(const TeqProxyPanelsContainerBasis&) = delete;
    TeqProxyPanelsContainerBasis& operator=(const TeqProxyPanelsContainerBasis&) = delete;

    void SetFirstLine(int line);
    int GetFirstLine() const { return FFirstLine; }
    // Node panels in the open part of the tree.
    int GetCountVisible() const;
    int GetRowHeight() const { return FRowHeight; }
    int GetFontSize() const { return FFontSize; }
    // Rows are twice as wide as the host: called when the host was resized,
    // so that the rows keep covering it once it is laid out.
    void FitHostWidth();
    int GetNodeWidth() const { return FNodeWidth; }
    // The node panels in tree order.
    const std::vector<std::unique_ptr<TukProxyPanelNodeBasisContains>>& GetPanels() const { return FPanels; }
    // Null for a tree that is never drawn.
    NodeRowPool* GetRowPool() const { return FRowPool.get(); }

    // Fired after nodes were opened or closed.
    platform::EventClosure<> OnChangeVisibleCount;

protected:
    virtual int FGetFirstRowIndex();
    // Lays the rows out now, or once the current cascade is done.
    void FShowRows();
    virtual void FAlignColumns() {}
    void FVisibleCountChanged();

    // Holds layout and reports back until the outermost change is done.
    class Batch {
    public:
        explicit Batch(TeqProxyPanelsContainerBasis* owner);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        TeqProxyPanelsContainerBasis* owner_;
    };

    std::unique_ptr<NodeRowPool> FRowPool;
    std::vector<std::unique_ptr<TukProxyPanelNodeBasisContains>> FPanels;
    QPointer<QWidget> FHost;
    int FRowHeight;
    int FFontSize;
    int FFirstLine = 0;
    int FLastRowIndex;
    int FNodeWidth;
    int FHostHeight;
    // The panels that have a row now, in row order.
    std::vector<TukProxyPanelNodeBasisContains*> FShown;

private:
    void FShowRowsNow();

    int FBatchDepth = 0;
    bool FRowsPending = false;
    bool FCountPending = false;
};

// The idle node panels of earlier lists.
class TqoProxyContainerContainsStorePanels {
public:
    // Closes and hides each panel; studies and series leave the open part of
    // the tree; every panel forgets its node and its selection.
    void Store(std::vector<std::unique_ptr<TukProxyPanelNodeBasisContains>>& panels);
    std::unique_ptr<TukProxyPanelNodePatient> TakePatientPanel();
    std::unique_ptr<TukProxyPanelNodeStudy> TakeStudyPanel();
    std::unique_ptr<TukProxyPanelNodeSeries> TakeSeriesPanel();
    int GetCount() const { return int(FPatients.size() + FStudies.size() + FSeries.size()); }

private:
    std::vector<std::unique_ptr<TukProxyPanelNodePatient>> FPatients;
    std::vector<std::unique_ptr<TukProxyPanelNodeStudy>> FStudies;
    std::vector<std::unique_ptr<TukProxyPanelNodeSeries>> FSeries;
};

class TeqProxyContainerContains : public TeqProxyPanelsContainerBasis {
public:
    TeqProxyContainerContains(QWidget* host, int lastRowIndex, int screenWidth = 0);
    ~TeqProxyContainerContains() override;

    // Shows the list (not owned): its patients, closed.
    void Fill(NUV_dicom::TeqPatientList* list);
    // Appends the series node of every selected series, in tree order; true
    // when it appended any.
    bool GetSelectedSeries(std::vector<NUV_dicom::TeqSeriesContainerNode*>* series) const;
    // Appends the folder of every selected series, in tree order.
    void GetSelectedPathList(std::vector<std::string>* paths) const;
    // The modality of the first selected series; "" when none is selected.
    std::string GetModality() const;
    int GetCountSelected() const;

    // Set the selection of the first panel showing that node, as a click does.
    void SelectPatient(const NUV_dicom::TeqPatientContainerNode* patient, bool selected);
    void SelectStudy(const NUV_dicom::TeqStudyContainerNode* study, bool selected);
    void SelectSeries(const NUV_dicom::TeqSeriesContainerNode* series, bool selected);
    void SelectAll();
    void UnSelectAll();
    // Closes every open node.
    void Collapse();

    const TqoProxyContainerContainsStorePanels& GetStore() const { return FStore; }

    // (series, selected): every series whose selection changes.
    platform::EventClosure<NUV_dicom::TeqSeriesContainerNode*, bool> OnSeriesSelected;

    // The panels' closures.
    void FOnNodeSelected(bool selected, TukProxyPanelNodeBasisContains* panel);
    void FOnNodeOpenClose(bool open, TukProxyPanelNodeBasisContains* panel);

protected:
    void FAlignColumns() override;

private:
    void FBuildPanels();
    void FOpenPatient(TukProxyPanelNodePatient* patient);
    template <typename Panel>
    Panel* FSelect(const void* node, int kind, bool selected);

    NUV_dicom::TeqPatientList* FList = nullptr;
    TqoProxyContainerContainsStorePanels FStore;
};

}  // namespace ui
