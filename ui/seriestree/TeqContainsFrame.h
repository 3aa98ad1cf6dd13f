#pragma once
// The scrollable patient/study/series tree of a browser tab: a host panel on
// which the tree container lays its rows, a scroll bar at the right whose
// position is the first line shown, and a mouse wheel that moves the tree one
// line per eleven notches in one direction. Every change of a series'
// selection is reported to the tab's content.
#include <QFrame>
#include <QScrollBar>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/uPatientList.h"
#include "platform/EventClosure.h"
#include "ui/seriestree/TeqProxyContainerContains.h"

namespace ui {

class TeqContainsFrame : public QFrame {
public:
    // screenWidth <= 0 asks the primary screen (font size and row height).
    explicit TeqContainsFrame(QWidget* parent = nullptr, int screenWidth = 0);
    ~TeqContainsFrame() override;

    // Shows the list (not owned) with nothing selected from the first line.
    void FillContainer(NUV_dicom::TeqPatientList* list);
    // Clears every selection without reporting it.
    void UnSelectedContainerContains();
    void Collapse();
    void SelectedAll();
    void SelectedSeries(const NUV_dicom::TeqSeriesContainerNode* series, bool selected);
    void SelectedPatient(const NUV_dicom::TeqPatientContainerNode* patient, bool selected);
    bool GetSelectedSeries(std::vector<NUV_dicom::TeqSeriesContainerNode*>* series) const;
    void GetSelectedPathList(std::vector<std::string>* paths) const;
    std::string FGetModality() const;
    int FGetCountSelected() const;
    void FSetVisible(bool visible);

    QFrame* GetPanel() const { return FPanel; }
    QScrollBar* GetScrollBar() const { return FScrollBar; }
    TeqProxyContainerContains* GetContainer() const { return FContainer.get(); }

    // Each series whose selection changes.
    platform::EventClosure<NUV_dicom::TeqSeriesContainerNode*> OnChangeStatusSelectedSeries;

    // One mouse-wheel message: delta > 0 is up, anything else down.
    void FrameMouseWheel(int wheelDelta);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FOnChangeStatusSelectedSeries(NUV_dicom::TeqSeriesContainerNode* series, bool selected);
    void FOnChangeVisiblePotential();
    void FSetPositionFScrollBar_0();
    void FScrollBarChange(int position);
    void FSetScrollMaximum();

    QFrame* FPanel;
    QScrollBar* FScrollBar;
    int FWheelDown = 0;
    int FWheelUp = 0;
    std::unique_ptr<TeqProxyContainerContains> FContainer;
};

}  // namespace ui
