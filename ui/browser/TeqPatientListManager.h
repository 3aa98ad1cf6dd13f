#pragma once
// One tab of the browser: the patients, studies and series of one source.
// The tab keeps its filter and patient list, asks its source through
// `OnQuery`, watches the answer with a time-out, shows arriving lists in its
// content frame and relays the frame's actions with its ids added.
#include <QFrame>
#include <memory>
#include <string>

#include "catalogue/uEditContainer.h"
#include "catalogue/uFiltersContainer.h"
#include "catalogue/uPatientList.h"
#include "catalogue/uTimeOutTimer.h"
#include "platform/EventClosure.h"
#include "platform/Timer.h"
#include "ui/browser/TContainsFrameViewer.h"

class QToolButton;

namespace ui {

class TFiltersForm;

// The visual part of a tab: a thin navy header with an optional close
// button above the content frame, filling the tab sheet.
class TPatientListManagerUIFrame : public QFrame {
public:
    TPatientListManagerUIFrame(QWidget* tabSheet, bool closeVisible);

    TContainsFrameViewer* GetContainsFrameViewer() const { return FContainsFrame; }
    QToolButton* GetClose() const { return sbClose; }

    platform::EventClosure<> OnClose;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QFrame* pnlHeader;
    QToolButton* sbClose;
    TContainsFrameViewer* FContainsFrame;
};

class TeqPatientListManager {
public:
    // Tab ids are "hhnnsszzz" of the creation time; a value another live tab
    // holds is moved on to the next free one. `tabId` < 0 takes the clock's.
    TeqPatientListManager(QWidget* tabSheet, bool closeVisible, int32_t clientId, int32_t tabId = -1);
    virtual ~TeqPatientListManager();
    TeqPatientListManager(const TeqPatientListManager&) = delete;
    TeqPatientListManager& operator=(const TeqPatientListManager&) = delete;

    // Takes the filter of the form's frame; the content frame gets the mode
    // and the user texts.
    void Initialization(TFiltersForm* filtersForm, int buttonMode, const std::string& user,
                        const std::string& userMode);
    // Merges an arriving list (trimmed to the visible-record limit; the
    // caller keeps it) and shows it.
    virtual void FillPatientList(const NUV_dicom::TeqPatientList& list);
    // Empties the tab and asks again with these filters, watched by the time-out.
    void Query(const NUV_dicom::TeqFiltersContainer& filters);
    // Asks again with the tab's filter 20 ms from now.
    void Refresh();
    void SetActive(bool active);
    void SetParametersForButtons(const std::string& text);
    void SendFirstPatientToView(NUV_dicom::TeqPatientList& list);
    // The list and the display emptied.
    void ClearList();

    int32_t GetClientId() const { return FClientId; }
    void SetClientId(int32_t id) { FClientId = id; }
    int32_t GetRemoteClientId() const { return FRemoteClientId; }
    void SetRemoteClientId(int32_t id) { FRemoteClientId = id; }
    const std::string& GetServerAddress() const { return FServerAddress; }
    void SetServerAddress(const std::string& address) { FServerAddress = address; }
    int32_t GetTabId() const { return FTabId; }
    bool IsActive() const { return FActive; }
    const NUV_dicom::TeqFiltersContainer& GetFilters() const { return *FFilters; }
    NUV_dicom::TeqPatientList& GetPatientList() { return *FPatientList; }
    TPatientListManagerUIFrame* GetFrame() const { return FFrame; }
    TContainsFrameViewer* GetContainsFrame() const { return FFrame->GetContainsFrameViewer(); }

    platform::EventClosure<int32_t> OnClose;
    platform::EventClosure<uint32_t, const NUV_dicom::TeqFiltersContainer&, uint32_t> OnQuery;
    platform::EventClosure<const SeriesList&, int, bool> OnSendToView;
    platform::EventClosure<const SeriesList&, int> OnSendToLocalizer;
    platform::EventClosure<const SeriesList&, NUV_dicom::TeqEditContainer*, const NUV_dicom::TeqFiltersContainer&,
                           uint32_t, int32_t>
        OnEdit;
    platform::EventClosure<const SeriesList&, const NUV_dicom::TeqFiltersContainer&, uint32_t, int32_t> OnDelete;
    platform::EventClosure<const SeriesList&, int> OnSendToBurn;
    platform::EventClosure<const SeriesList&> OnSendToLocalDB;
    platform::EventClosure<const SeriesList&> OnBackupUpLoading;
    platform::EventClosure<bool> OnActiveUserInterface;

private:
    void FAsk();
    void FOnTimeOut();
    // The content frame's View, Localizer, Store Local, Upload and interface
    // switch are forwarded to this tab's events of the same kind; these add
    // the tab's ids or button mode.
    void FOnClose();
    void FOnEdit(const SeriesList& series, NUV_dicom::TeqEditContainer* values);
    void FOnDelete(const SeriesList& series);
    void FOnBurn(const SeriesList& series);

    std::unique_ptr<NUV_dicom::TeqFiltersContainer> FFilters;
    std::unique_ptr<NUV_dicom::TeqPatientList> FPatientList;
    TPatientListManagerUIFrame* FFrame;  // goes with the tab sheet
    std::unique_ptr<NUV_dicom::TeqTimeOutTimer> FTimeOutTimer;
    int32_t FClientId;
    TFiltersForm* FFiltersForm = nullptr;
    int FButtonMode = 0;
    int32_t FRemoteClientId = -1;
    std::string FServerAddress;
    int32_t FTabId;
    bool FActive = false;
    platform::DeferredCalls FDeferred;
};

}  // namespace ui
