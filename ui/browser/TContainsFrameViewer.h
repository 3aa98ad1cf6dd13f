#pragma once
// The content pane of one browser tab: the series tree above a panel of
// action buttons. The selection made with the tree's check boxes decides,
// through the button manager of the tab's mode, which slot cells and buttons
// are offered; each action goes to the tab as one event carrying the
// selected series in tree order. The lists live for the call only.
#include <QFrame>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/uEditContainer.h"
#include "catalogue/uPatientList.h"
#include "platform/EventClosure.h"
#include "platform/Timer.h"
#include "sources/SourceManagerLinks.h"

namespace widgets {
class TukProxyButtonBasis;
class TezProxyButtonPress;
class TeqProxyButtonsPanel;
}  // namespace widgets

namespace ui {

class TeqButtonsManager;
class TeqContainsFrame;

using SeriesList = sources::SeriesList;

// The screen cursor number of the hourglass shown while the browser works.
inline constexpr int kHourglassCursor = 14;

class TContainsFrameViewer : public QFrame {
public:
    // screenWidth as for the series tree.
    explicit TContainsFrameViewer(QWidget* owner, int screenWidth = 0);
    ~TContainsFrameViewer() override;

    // mode: 0 Pylaxon, 1 disc, 2 remote database, 3 local database; text1
    // the user, text2 the user-mode text. Returns "".
    std::string Initialization(int mode, const std::string& text1, const std::string& text2);
    void SetParametersForButtons(const std::string& parameters);
    void AnalizeSelection();
    void FillContainer(NUV_dicom::TeqPatientList* list);
    void BeforeClearingPatientList();
    // Selects every patient and views the selection in slot 1 20 ms later.
    void SendSinglePatientToView(NUV_dicom::TeqPatientContainerNode* patient);

    void FViewClick(const std::string& caption, int slot);
    void FEditClick(widgets::TukProxyButtonBasis* sender = nullptr);
    void FDeleteClick(widgets::TukProxyButtonBasis* sender = nullptr);
    void FBurnClick(widgets::TukProxyButtonBasis* sender = nullptr);
    void FSendToLocalDBClick(widgets::TukProxyButtonBasis* sender = nullptr);
    void FUpLoadOffLineClick(widgets::TukProxyButtonBasis* sender = nullptr);
    void FSelectAllClick(widgets::TukProxyButtonBasis* sender = nullptr);
    void FUnSelectAllClick(widgets::TukProxyButtonBasis* sender = nullptr);

    int GetMode() const { return FMode; }
    TeqContainsFrame* GetTree() const { return FTree; }
    TeqButtonsManager* GetManager() const { return FManager.get(); }
    QFrame* GetButtonPanel() const { return pnlButton; }
    // View, M P R, Localizer.
    widgets::TeqProxyButtonsPanel* GetSlotWidget(int index) const { return FWidgets[size_t(index)].get(); }
    // Edit, Delete, Burn CD, Store Local, UpLoad Off Line, Select All, UnSelect All.
    widgets::TezProxyButtonPress* GetButton(int index) const { return FButtons[size_t(index)].get(); }
    bool IsInterfaceEnabled() const;

    platform::EventClosure<const SeriesList&, int, bool> OnView;
    platform::EventClosure<const SeriesList&, int> OnLocalizer;
    platform::EventClosure<const SeriesList&, NUV_dicom::TeqEditContainer*> OnEdit;
    platform::EventClosure<const SeriesList&> OnDelete;
    platform::EventClosure<const SeriesList&> OnBurnCD;
    platform::EventClosure<const SeriesList&> OnSendToLocalDB;
    platform::EventClosure<const SeriesList&> OnUpLoadOffLine;
    platform::EventClosure<bool> OnEnableInterface;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FCreateButtons();
    void FFViewClick(int slot, bool mpr, bool localizer);
    void FOnFirstViewClick();
    void FSetVisible(bool enabled);
    void FUnSelectedContainerContains();
    void FOnChangeSelected(NUV_dicom::TeqSeriesContainerNode* series);
    bool FComparePatientModality(const NUV_dicom::TeqSeriesContainerNode* series);
    bool FCreatePasswordDialog(widgets::TezProxyButtonPress* button);
    SeriesList FSelected() const;
    // Fills each value of the container as every series of the list has it,
    // or empty where they differ; true when they are of one patient (name,
    // ID, birth date and sex alike).
    static bool FSharedValues(const SeriesList& series, NUV_dicom::TeqEditContainer& values);

    QFrame* pnlButton;
    int FMode = -1;
    TeqContainsFrame* FTree;
    std::unique_ptr<TeqButtonsManager> FManager;
    std::array<std::unique_ptr<widgets::TeqProxyButtonsPanel>, 3> FWidgets;
    std::array<std::unique_ptr<widgets::TezProxyButtonPress>, 7> FButtons;
    std::string FPatientName;
    std::string FPatientID;
    std::string FModality;
    platform::DeferredCalls FDeferred;
};

}  // namespace ui
