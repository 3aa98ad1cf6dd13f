/*
 * Flattens a patient list into one vector of node panels and gives a window of them rows on the
 * host. Fill turns nodes into panels in tree order, and the visible panels from the first line on
 * borrow row widgets from a pool. Ticks, by click or by a Select method, end in FOnNodeSelected,
 * which passes them down or up the tree and keeps the counts of selected series. Glyph clicks end
 * in FOnNodeOpenClose, which changes which panels are visible. Both hold a Batch, so the layout
 * runs once, after the last nested change, and before the visible count is reported.
 */
#include "ui/seriestree/TeqProxyContainerContains.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "widgets/Colors.h"
#include "widgets/Fonts.h"
#include "widgets/TeqLabelBasis.h"

using namespace NUV_dicom;
using namespace widgets;

namespace ui {

// Only these exact widths get the smaller sizes. Any other value, such as 1280 or the 0 used when
// there is no screen, takes 14 and 28.
RowMetrics RowMetricsFor(int screenWidth) {
    switch (screenWidth) {
        case 800: return {8, 18};
        case 1024: return {10, 20};
        case 1152: return {12, 24};
        default: return {14, 28};
    }
}

// Row controls ------------------------------------------------------------------

NodeRowPool::NodeRowPool(QWidget* host, int fontSize) : FHost(host), FLabelIni(std::make_unique<TeqLabelIni>(host)) {
    // One settings object serves every row of the pool; each new row reads its font and colour
    // from here.
    FLabelIni->Font = widgets::Font("Arial", fontSize, true);
    FLabelIni->FontColor = widgets::clBlack;
    FLabelIni->Left = 0;
}

NodeRowPool::~NodeRowPool() {
    // The rows are children of the host, which may have deleted them already. Their QPointers are
    // then null, and deleting null does nothing.
    for (const QPointer<NodeRowWidget>& row : FAll) delete row.data();
}

NodeRowWidget* NodeRowPool::TakeRow(int kind) {
    if (!FHost || kind < kNodePatient || kind > kNodeSeries) return nullptr;
    auto& idle = FIdle[kind];
    // An idle row can have been destroyed together with the host, so null entries are dropped
    // until a live row turns up or the list is empty.
    while (!idle.empty()) {
        QPointer<NodeRowWidget> row = idle.back();
        idle.pop_back();
        if (row) return row;
    }
    auto* row = new NodeRowWidget(FHost, kind, FLabelIni.get());
    FAll.emplace_back(row);
    ++FMade;
    return row;
}

// The row stays a child of the host and keeps its old texts. Clearing Owner cuts its clicks off
// from the panel that used it, and the next panel to take it fills it anew.
void NodeRowPool::GiveBackRow(NodeRowWidget* row) {
    if (!row) return;
    row->hide();
    row->Owner = nullptr;
    FIdle[row->Kind()].emplace_back(row);
}

// Base --------------------------------------------------------------------------

TeqProxyPanelsContainerBasis::TeqProxyPanelsContainerBasis(QWidget* host, int lastRowIndex, int screenWidth)
    : FHost(host), FLastRowIndex(lastRowIndex) {
    if (screenWidth <= 0) {
        const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
        screenWidth = screen ? screen->geometry().width() : 0;
    }
    const RowMetrics metrics = RowMetricsFor(screenWidth);
    FFontSize = metrics.fontSize;
    FRowHeight = metrics.rowHeight;
    FNodeWidth = host ? 2 * host->width() : 0;
    FHostHeight = host ? host->height() : 0;
    if (host) {
        // Without a host there is no pool, so the panels get a null supply: they keep their open,
        // selected and row state but never have a widget.
        FRowPool = std::make_unique<NodeRowPool>(host, FFontSize);
        if (auto* frame = qobject_cast<QFrame*>(host)) frame->setFrameShape(QFrame::NoFrame);
    }
}

TeqProxyPanelsContainerBasis::~TeqProxyPanelsContainerBasis() {
    FShown.clear();
    FPanels.clear();
}

TeqProxyPanelsContainerBasis::Batch::Batch(TeqProxyPanelsContainerBasis* owner) : owner_(owner) {
    ++owner_->FBatchDepth;
}

TeqProxyPanelsContainerBasis::Batch::~Batch() {
    // Only the outermost Batch goes on; an inner one just lowers the depth. Each flag is cleared
    // before its call, so a handler that starts a Batch of its own does not trigger the same
    // report again. The rows come first, so OnChangeVisibleCount finds them laid out.
    if (--owner_->FBatchDepth > 0) return;
    if (owner_->FRowsPending) {
        owner_->FRowsPending = false;
        owner_->FShowRowsNow();
    }
    if (owner_->FCountPending) {
        owner_->FCountPending = false;
        owner_->OnChangeVisibleCount();
    }
}

// Resizes the panels in place without a new layout, since row positions depend on the height
// alone. Panels idle in the store are not reached here; they get the current width when
// FBuildPanels reuses them.
void TeqProxyPanelsContainerBasis::FitHostWidth() {
    if (!FHost) return;
    const int width = 2 * FHost->width();
    if (width == FNodeWidth) return;
    FNodeWidth = width;
    for (auto& panel : FPanels) panel->SetSize(FNodeWidth, FRowHeight);
}

void TeqProxyPanelsContainerBasis::SetFirstLine(int line) {
    // The line is not checked against the count of visible panels. One past the end makes
    // FGetFirstRowIndex return -1, which leaves the rows as they are.
    FFirstLine = line;
    FShowRows();
}

int TeqProxyPanelsContainerBasis::GetCountVisible() const {
    return int(std::count_if(FPanels.begin(), FPanels.end(), [](const auto& p) { return p->IsTreeVisible(); }));
}

int TeqProxyPanelsContainerBasis::FGetFirstRowIndex() {
    int count = 0;
    for (size_t i = 0; i < FPanels.size(); ++i) {
        // The count is raised only for visible panels. With visible panels at 0, 5 and 6 and a
        // first line of 1, the count is 1 at index 0 and 2 at index 5, so 5 is returned.
        if (FPanels[i]->IsTreeVisible() && ++count > FFirstLine) return int(i);
    }
    return -1;
}

void TeqProxyPanelsContainerBasis::FShowRows() {
    if (FBatchDepth > 0) {
        FRowsPending = true;
        return;
    }
    FShowRowsNow();
}

void TeqProxyPanelsContainerBasis::FVisibleCountChanged() {
    if (FBatchDepth > 0) {
        FCountPending = true;
        return;
    }
    OnChangeVisibleCount();
}

void TeqProxyPanelsContainerBasis::FShowRowsNow() {
    const int first = FGetFirstRowIndex();
    if (first < 0) {
        // Nothing from the first line on: the rows shown so far stay as
        // they are, as when the tree is scrolled past its end.
        return;
    }
    // Only the panels that had a row can have one to give up; the rows of
    // every other panel are -1 already.
    std::vector<TukProxyPanelNodeBasisContains*> shown;
    // FLastRowIndex is an index, not a count: with 9 the loop goes on while shown holds 0 to 9
    // panels and so collects up to ten.
    for (size_t i = size_t(first); i < FPanels.size() && int(shown.size()) <= FLastRowIndex; ++i)
        if (FPanels[i]->IsTreeVisible()) shown.push_back(FPanels[i].get());
    // Panels leaving the window give their rows back before the new ones ask for theirs, so
    // scrolling reuses widgets instead of making more.
    for (TukProxyPanelNodeBasisContains* panel : FShown)
        if (std::find(shown.begin(), shown.end(), panel) == shown.end()) panel->SetRow(-1);
    for (size_t row = 0; row < shown.size(); ++row) shown[row]->SetRow(int(row));
    FShown = std::move(shown);
    // Columns are lined up last, because a panel's texts can be measured only once it has a row.
    FAlignColumns();
}

// Pool --------------------------------------------------------------------------

void TqoProxyContainerContainsStorePanels::Store(std::vector<std::unique_ptr<TukProxyPanelNodeBasisContains>>& panels) {
    for (auto& panel : panels) {
        // The row is released before SetData(nullptr), so no widget is redrawn for an empty node.
        // ForgetSelection clears the tick without firing OnSelect, so storing a list reports no
        // series as deselected.
        panel->SetOpen(false);
        panel->SetRow(-1);
        panel->ForgetSelection();
        panel->Index = panel->End = -1;
        switch (panel->GetKind()) {
            case kNodePatient: {
                // Ownership moves to the typed list through release(), which leaves a null entry
                // in the vector until the clear() at the end. A patient's tree visibility is left
                // alone, as patients stay visible from construction on.
                auto* patient = static_cast<TukProxyPanelNodePatient*>(panel.release());
                patient->SetData(nullptr);
                FPatients.emplace_back(patient);
                break;
            }
            case kNodeStudy: {
                auto* study = static_cast<TukProxyPanelNodeStudy*>(panel.release());
                study->SetTreeVisible(false);
                study->SetData(nullptr);
                study->PatientPanel = nullptr;
                FStudies.emplace_back(study);
                break;
            }
            default: {
                auto* series = static_cast<TukProxyPanelNodeSeries*>(panel.release());
                series->SetTreeVisible(false);
                series->SetData(nullptr);
                series->StudyPanel = nullptr;
                FSeries.emplace_back(series);
                break;
            }
        }
    }
    panels.clear();
}

namespace {
template <typename T>
std::unique_ptr<T> TakeLast(std::vector<std::unique_ptr<T>>& list) {
    // Null tells the caller to make a new panel. Otherwise the panel stored last is handed out,
    // with its closures still bound.
    if (list.empty()) return nullptr;
    std::unique_ptr<T> panel = std::move(list.back());
    list.pop_back();
    return panel;
}
}  // namespace

std::unique_ptr<TukProxyPanelNodePatient> TqoProxyContainerContainsStorePanels::TakePatientPanel() {
    return TakeLast(FPatients);
}
std::unique_ptr<TukProxyPanelNodeStudy> TqoProxyContainerContainsStorePanels::TakeStudyPanel() {
    return TakeLast(FStudies);
}
std::unique_ptr<TukProxyPanelNodeSeries> TqoProxyContainerContainsStorePanels::TakeSeriesPanel() {
    return TakeLast(FSeries);
}

// Tree container ----------------------------------------------------------------

TeqProxyContainerContains::TeqProxyContainerContains(QWidget* host, int lastRowIndex, int screenWidth)
    : TeqProxyPanelsContainerBasis(host, lastRowIndex, screenWidth) {}

TeqProxyContainerContains::~TeqProxyContainerContains() {
    // The panels give their rows back to the pool of the base.
    FShown.clear();
    FPanels.clear();
}

// The panels keep raw pointers into the list, so it must stay alive and unchanged in structure
// until the next Fill. A null list just empties the tree. The first line is kept and
// OnChangeVisibleCount is not fired, so the caller resets any scroll position itself.
void TeqProxyContainerContains::Fill(TeqPatientList* list) {
    FList = list;
    FBuildPanels();
}

// Lays the tree out depth first and gives each patient and study the half-open range Index to End,
// its own place included. A patient with two studies of two series each has Index 0 and End 7; its
// studies span 1 to 4 and 4 to 7. The cascades walk from Index + 1 to End, so these ranges must
// match FPanels exactly.
void TeqProxyContainerContains::FBuildPanels() {
    // FShown holds raw pointers to panels that are about to move into the store, so it is emptied
    // first.
    FShown.clear();
    FStore.Store(FPanels);
    if (FList) {
        NodeRowSupply* supply = FRowPool.get();
        // Called for newly made panels only: a panel from the store was bound to this same
        // container when it was made. Series have nothing below them to open and so get no
        // OnOpenClose.
        auto bind = [this](TukProxyPanelNodeBasisContains* panel) {
            panel->OnSelect.Set<&TeqProxyContainerContains::FOnNodeSelected>(this);
            if (panel->GetKind() != kNodeSeries)
                panel->OnOpenClose.Set<&TeqProxyContainerContains::FOnNodeOpenClose>(this);
        };
        for (const auto& patientNode : FList->Patients) {
            std::unique_ptr<TukProxyPanelNodePatient> patient = FStore.TakePatientPanel();
            if (!patient) {
                patient = std::make_unique<TukProxyPanelNodePatient>(supply, FRowHeight, FNodeWidth);
                bind(patient.get());
            }
            patient->SetData(patientNode.get());
            // The raw pointer stays good when FPanels grows, because only the owning pointers move
            // and not the panels.
            TukProxyPanelNodePatient* patientPanel = patient.get();
            patientPanel->Index = int(FPanels.size());
            FPanels.push_back(std::move(patient));
            for (const auto& studyNode : patientNode->Studies) {
                std::unique_ptr<TukProxyPanelNodeStudy> study = FStore.TakeStudyPanel();
                if (!study) {
                    study = std::make_unique<TukProxyPanelNodeStudy>(supply, FRowHeight, FNodeWidth);
                    bind(study.get());
                }
                study->SetData(studyNode.get());
                study->PatientPanel = patientPanel;
                TukProxyPanelNodeStudy* studyPanel = study.get();
                studyPanel->Index = int(FPanels.size());
                FPanels.push_back(std::move(study));
                for (const auto& seriesNode : studyNode->Series) {
                    // A series without files gets no panel, so it can be neither shown nor
                    // selected. A study with only such series ends at Index + 1.
                    if (seriesNode->GetCountFiles() == 0) continue;
                    std::unique_ptr<TukProxyPanelNodeSeries> series = FStore.TakeSeriesPanel();
                    if (!series) {
                        series = std::make_unique<TukProxyPanelNodeSeries>(supply, FRowHeight, FNodeWidth);
                        bind(series.get());
                    }
                    series->SetData(seriesNode.get());
                    series->StudyPanel = studyPanel;
                    series->Index = int(FPanels.size());
                    FPanels.push_back(std::move(series));
                }
                studyPanel->End = int(FPanels.size());
            }
            patientPanel->End = int(FPanels.size());
        }
    }
    // A reused panel may still have the width of an earlier host size.
    for (auto& panel : FPanels) panel->SetSize(FNodeWidth, FRowHeight);
    FShowRows();
}

bool TeqProxyContainerContains::GetSelectedSeries(std::vector<TeqSeriesContainerNode*>* series) const {
    // The vector may already hold entries, so the result compares sizes rather than testing for
    // empty. Ticks on patients and studies are not looked at; only series count.
    const size_t before = series->size();
    for (const auto& panel : FPanels)
        if (panel->GetKind() == kNodeSeries && panel->IsSelected())
            series->push_back(static_cast<TukProxyPanelNodeSeries*>(panel.get())->GetData());
    return series->size() > before;
}

void TeqProxyContainerContains::GetSelectedPathList(std::vector<std::string>* paths) const {
    for (const auto& panel : FPanels)
        if (panel->GetKind() == kNodeSeries && panel->IsSelected())
            paths->push_back(static_cast<TukProxyPanelNodeSeries*>(panel.get())->GetData()->Folder);
}

std::string TeqProxyContainerContains::GetModality() const {
    for (const auto& panel : FPanels)
        if (panel->GetKind() == kNodeSeries && panel->IsSelected())
            return static_cast<TukProxyPanelNodeSeries*>(panel.get())->GetData()->GetField(TeqSeriesContainer::Modality);
    return "";
}

int TeqProxyContainerContains::GetCountSelected() const {
    return int(std::count_if(FPanels.begin(), FPanels.end(),
                             [](const auto& p) { return p->GetKind() == kNodeSeries && p->IsSelected(); }));
}

template <typename Panel>
Panel* TeqProxyContainerContains::FSelect(const void* node, int kind, bool selected) {
    for (const auto& panel : FPanels) {
        if (panel->GetKind() != kind) continue;
        auto* typed = static_cast<Panel*>(panel.get());
        // Nodes are matched by address, not by content. A node without a panel, such as a series
        // with no files, falls through to the null return and changes nothing.
        if (static_cast<const void*>(typed->GetData()) != node) continue;
        const Batch batch(this);
        typed->SetSelected(selected);
        return typed;
    }
    return nullptr;
}

void TeqProxyContainerContains::SelectPatient(const TeqPatientContainerNode* patient, bool selected) {
    FSelect<TukProxyPanelNodePatient>(patient, kNodePatient, selected);
}

void TeqProxyContainerContains::SelectStudy(const TeqStudyContainerNode* study, bool selected) {
    FSelect<TukProxyPanelNodeStudy>(study, kNodeStudy, selected);
}

void TeqProxyContainerContains::SelectSeries(const TeqSeriesContainerNode* series, bool selected) {
    FSelect<TukProxyPanelNodeSeries>(series, kNodeSeries, selected);
}

void TeqProxyContainerContains::SelectAll() {
    const Batch batch(this);
    // Only patients are ticked here; FOnNodeSelected carries each tick on to the studies and
    // series below and opens them.
    for (const auto& panel : FPanels)
        if (panel->GetKind() == kNodePatient) panel->SetSelected(true);
}

void TeqProxyContainerContains::UnSelectAll() {
    const Batch batch(this);
    // Every panel is visited, because a series can be ticked while its study and patient are not.
    // Those a cascade has already cleared return at once from SetSelected.
    for (const auto& panel : FPanels) panel->SetSelected(false);
}

void TeqProxyContainerContains::Collapse() {
    const Batch batch(this);
    for (const auto& panel : FPanels) {
        if (!panel->IsOpen()) continue;
        // SetOpen changes only the state and the icon, so the handler is called by hand to hide
        // what is below. Closing a patient closes its studies too, and the loop then skips them.
        panel->SetOpen(false);
        FOnNodeOpenClose(false, panel.get());
    }
}

void TeqProxyContainerContains::FOpenPatient(TukProxyPanelNodePatient* patient) {
    for (int i = patient->Index + 1; i < patient->End; ++i) {
        TukProxyPanelNodeBasisContains* panel = FPanels[size_t(i)].get();
        panel->SetTreeVisible(true);
        if (panel->GetKind() == kNodeStudy) panel->SetOpen(true);
    }
    FShowRows();
    FVisibleCountChanged();
}

// Panels call this after storing their new tick. SetSelected ignores an unchanged value, which
// ends the recursion when a cascade comes back to a panel it has been through. Ticking a patient
// with one study of two series ticks the study, then both series, and each series raises both
// counts by one, to 2.
void TeqProxyContainerContains::FOnNodeSelected(bool selected, TukProxyPanelNodeBasisContains* panel) {
    const Batch batch(this);
    switch (panel->GetKind()) {
        case kNodePatient: {
            auto* patient = static_cast<TukProxyPanelNodePatient*>(panel);
            for (int i = patient->Index + 1; i < patient->End; ++i) {
                TukProxyPanelNodeBasisContains* below = FPanels[size_t(i)].get();
                if (below->GetKind() == kNodeStudy) below->SetSelected(selected);
            }
            // Ticking opens a closed node so the user sees what was selected; unticking leaves
            // open nodes open.
            if (selected && !patient->IsOpen()) {
                patient->SetOpen(true);
                FOpenPatient(patient);
            }
            break;
        }
        case kNodeStudy: {
            auto* study = static_cast<TukProxyPanelNodeStudy*>(panel);
            // The patient is looked at before the study's series are changed.
            if (!selected && study->PatientPanel && study->PatientPanel->SelectedSeries == 0)
                study->PatientPanel->SetSelected(false);
            for (int i = study->Index + 1; i < study->End; ++i) FPanels[size_t(i)]->SetSelected(selected);
            if (selected && !study->IsOpen()) {
                study->SetOpen(true);
                for (int i = study->Index + 1; i < study->End; ++i) FPanels[size_t(i)]->SetTreeVisible(true);
                FShowRows();
                FVisibleCountChanged();
            }
            break;
        }
        default: {
            auto* series = static_cast<TukProxyPanelNodeSeries*>(panel);
            TukProxyPanelNodeStudy* study = series->StudyPanel;
            if (study) {
                const int change = selected ? 1 : -1;
                // The counts stay right only because a series reports real changes, never the same
                // value twice. Anything that sets a series' tick silently has to reset them too,
                // as ForgetSelection does.
                study->SelectedSeries += change;
                if (study->PatientPanel) study->PatientPanel->SelectedSeries += change;
                // Unticking the last selected series takes both counts from 1 to 0 and unticks the
                // study. That call finds the patient's count at 0 and unticks the patient as well.
                if (!selected && study->SelectedSeries == 0) study->SetSelected(false);
            }
            // Fired at once, inside the Batch: a listener sees the new counts, but rows that the
            // cascade opened may not be laid out yet.
            OnSeriesSelected(series->GetData(), selected);
            break;
        }
    }
}

// The panel's own open state is already set on entry. Opening a patient opens its studies as well,
// so all its series appear; opening a study shows just its own series.
void TeqProxyContainerContains::FOnNodeOpenClose(bool open, TukProxyPanelNodeBasisContains* panel) {
    const Batch batch(this);
    if (panel->GetKind() == kNodePatient) {
        for (int i = panel->Index + 1; i < panel->End; ++i) {
            TukProxyPanelNodeBasisContains* below = FPanels[size_t(i)].get();
            below->SetTreeVisible(open);
            if (below->GetKind() == kNodeStudy) below->SetOpen(open);
        }
    } else if (panel->GetKind() == kNodeStudy) {
        for (int i = panel->Index + 1; i < panel->End; ++i) FPanels[size_t(i)]->SetTreeVisible(open);
    }
    FShowRows();
    FVisibleCountChanged();
}

void TeqProxyContainerContains::FAlignColumns() {
    // The widths start at zero for each layout and grow to the widest shown text per kind and
    // column. If two shown studies have a column of 60 and 80 pixels, the next column starts 80
    // plus kColumnGap further right in both. Hidden rows do not count, so columns can shift while
    // scrolling.
    int widths[4][kMostColumns] = {};
    for (TukProxyPanelNodeBasisContains* panel : FShown) panel->FMeasureColumns(widths[panel->GetKind()]);
    for (TukProxyPanelNodeBasisContains* panel : FShown) panel->FPlaceColumns(widths[panel->GetKind()]);
}

}  // namespace ui
