#pragma once
// The browser frame: one tab per source above a strip of Find and Close
// buttons, on the browser window. It creates the tabs, routes arriving
// patient lists to the tab of their tag, and relays every tab's actions as
// its own events. It owns the tabs and deletes each with its page.
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "platform/Timer.h"
#include "sources/SourceManagerLinks.h"
#include "ui/browser/TContainsFrameViewer.h"
#include "widgets/TukProxyButton.h"

class QFrame;
class QLabel;
class QProgressBar;
class QTabWidget;
class QWidget;

namespace ui {

class TFiltersForm;
class TeqPatientListManager;

// The local database's progress on the browser's button strip: "Loading :",
// a name and a navy gauge on silver; made hidden.
class TPreselectFrameProgressBar : public QFrame {
public:
    explicit TPreselectFrameProgressBar(QWidget* parent);

    QLabel* GetPatientName() const { return lblPatientName; }
    QProgressBar* GetProgressBar() const { return ProgressBar; }

private:
    QLabel* lblPatientName;
    QProgressBar* ProgressBar;
};

class TPreselectFrame : public sources::PreselectFrameLink {
public:
    explicit TPreselectFrame(QWidget& window);
    ~TPreselectFrame() override;

    void CreatePylaxonCurrentLocalTab(const std::string& caption, const std::string& folder,
                                      int32_t clientId) override;
    void CreatePylaxonLocalDBTab(const std::string& caption, const std::string& path, int32_t clientId) override;
    void CreatePylaxonRemoteDBTab(const std::string& caption, const std::string& address, int32_t clientId) override;
    void CreatePylaxonCDTab(const std::string& caption, const std::string& path, int32_t clientId) override;
    void CreateQZLocalDBTab(const std::string& caption, const std::string& path, int32_t clientId) override;
    void CreateQZRemoteDBTab(const std::string& caption, const std::string& address, int32_t clientId,
                             const std::string& user, const std::string& userMode) override;
    void CreateQZPylaxonCDTab(const std::string& caption, const std::string& path, int32_t clientId) override;
    int32_t SearchByPath(const std::string& path) override;
    void DeleteByIndex(int32_t clientId) override;
    void Refresh() override;
    void DefaultLoading() override;
    void SetParametersForButtons(const std::string& canvasState) override;
    void AddPatientList(uint32_t tag, NUV_dicom::TeqPatientList& list) override;
    void SendFirstPatientToView(uint32_t tag, NUV_dicom::TeqPatientList& list) override;
    void SetServerList(std::vector<sources::PYLAXON_SERVER_INFO>* servers) override { FServers = servers; }

    int TabCount() const { return int(FTabs.size()); }
    TeqPatientListManager* GetTab(int index) const { return FTabs[size_t(index)].tab.get(); }
    TeqPatientListManager* ActiveTab() const;
    QTabWidget* GetPageControl() const { return FPageControl; }
    TFiltersForm* GetFiltersForm() const { return FFiltersForm; }
    widgets::TezProxyButtonPress* GetFind() const { return FFind.get(); }
    widgets::TezProxyButtonPress* GetRefresh() const { return FRefreshButton.get(); }
    bool IsEnabled() const;

    // The local database's progress: shown from 0 of `count`, advanced with
    // a text, hidden again once the first tab queries anew (20 ms later).
    void ProgressForLocalDBInit(int count);
    void ProgressForLocalDB(const std::string& text, int position);
    void RefreshPatientListLocalDB();
    TPreselectFrameProgressBar* GetProgress() const { return FProgress; }
    // Keeps the canvas-state text.
    void Initialization(const std::string& canvasState) { FCanvasState = canvasState; }
    void SetFirstActive() { FButtonManager(); }
    // Applies the filter form's filter to the active tab; a remote tab's
    // query goes to the server whose range holds its dates.
    void FOnFindContains(NUV_dicom::TeqFiltersContainer* filters);
    // The client id of the first server whose range holds the filter's
    // dates, connected when it has no client and agreed to when it has a
    // message; its address in `address`. -1 when none is chosen.
    int32_t FGetCientIndex(const NUV_dicom::TeqFiltersContainer& filters, std::string& address);

    void FButtonFindClick(widgets::TukProxyButtonBasis* sender = nullptr);
    void FButtonCloseClick(widgets::TukProxyButtonBasis* sender = nullptr);
    void FButtonRefreshClick(widgets::TukProxyButtonBasis* sender = nullptr);

private:
    struct Tab {
        QPointer<QWidget> page;
        std::unique_ptr<TeqPatientListManager> tab;
        std::string path;
    };

    void FCreateTab(const std::string& caption, const std::string& path, int32_t clientId, int defaultDays,
                    int buttonMode);
    void FCreateTabSheet(const std::string& caption, const std::string& path, int32_t clientId, bool closeVisible,
                         int buttonMode);
    void FDeleteTab(size_t index);
    void FPageControlChange();
    void FSetEnabled(bool enabled);
    // Find shows, Refresh never does.
    void FButtonManager();

    // A tab's query, Localizer, Edit, Delete, Burn CD, Store Local and
    // Upload are forwarded to the frame's events of the same kind.
    void FOnClose(int32_t tabId);
    void FOnSendToView(const SeriesList& series, int slot, bool mpr);
    void FOnActiveUserInterface(bool enabled);

    QPointer<QWidget> FPanel;
    QTabWidget* FPageControl;
    QFrame* pnlButton;
    TPreselectFrameProgressBar* FProgress;
    TFiltersForm* FFiltersForm;
    std::string FUser;
    std::string FUserMode;
    std::string FCanvasState;
    bool FFirstRemote = true;
    int FActiveIndex = -1;
    std::unique_ptr<widgets::TezProxyButtonPress> FRefreshButton;
    std::unique_ptr<widgets::TezProxyButtonPress> FFind;
    std::unique_ptr<widgets::TezProxyButtonPress> FClose;
    std::vector<Tab> FTabs;
    std::vector<sources::PYLAXON_SERVER_INFO>* FServers = nullptr;
    platform::DeferredCalls FDeferred;
};

// The browser's parts for the source manager: this frame, the loading form,
// the information panels, the connection settings dialog, the dialog box.
class BrowserLink : public sources::SourceManagerUILink {
public:
    std::unique_ptr<sources::PreselectFrameLink> CreatePreselectFrame(QWidget& window) override;
    std::unique_ptr<QWidget> CreateLoadingForm() override;
    // Into InfoPanelPatient, InfoPanelStudy and InfoPanelSeries.
    void CreateInfoPanels(QWidget& window) override;
    void DeleteInfoPanels() override;
    std::unique_ptr<sources::ConnectionDialogLink> CreateConnectionDialog() override;
    void ShowDialogBox(const std::string& text) override;
};

}  // namespace ui
