#pragma once
// What the source manager needs of parts of the program that sit above it
// (the browser, its forms, the connection dialog): small interfaces that
// those parts implement and put in through SourceManagerUILink::SetCurrent.
// Their own bodies are what the program does while such a part is missing:
// a browser frame without tabs, no loading form and no information panels,
// no connection dialog (so no remote source), messages in a plain message box.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/uEditContainer.h"
#include "catalogue/uFiltersContainer.h"
#include "catalogue/uPatientList.h"
#include "platform/EventClosure.h"
#include "platform_qt/Screens.h"

class QWidget;

namespace sources {

struct PYLAXON_SERVER_INFO;

// The series an action of the browser concerns, in tree order; the nodes
// belong to the tab's patient list and live for the call only.
using SeriesList = std::vector<NUV_dicom::TeqSeriesContainerNode*>;

// The browser frame with one tab per source; each tab carries its client's id.
class PreselectFrameLink {
public:
    virtual ~PreselectFrameLink() = default;

    virtual void CreatePylaxonCurrentLocalTab(const std::string& caption, const std::string& folder, int32_t clientId);
    virtual void CreatePylaxonLocalDBTab(const std::string& caption, const std::string& path, int32_t clientId);
    virtual void CreatePylaxonRemoteDBTab(const std::string& caption, const std::string& address, int32_t clientId);
    virtual void CreatePylaxonCDTab(const std::string& caption, const std::string& path, int32_t clientId);
    virtual void CreateQZLocalDBTab(const std::string& caption, const std::string& path, int32_t clientId);
    virtual void CreateQZRemoteDBTab(const std::string& caption, const std::string& address, int32_t clientId,
                                     const std::string& user, const std::string& userMode);
    virtual void CreateQZPylaxonCDTab(const std::string& caption, const std::string& path, int32_t clientId);
    // The client id of the tab opened on the path; -1 when none is.
    virtual int32_t SearchByPath(const std::string& path);
    // Closes the tab of the client id.
    virtual void DeleteByIndex(int32_t clientId);
    virtual void Refresh();
    // Every tab queries its source (deferred).
    virtual void DefaultLoading();
    virtual void SetParametersForButtons(const std::string& canvasState);
    // The tab of the tag merges the list into its own; the list stays the caller's.
    virtual void AddPatientList(uint32_t tag, NUV_dicom::TeqPatientList& list);
    virtual void SendFirstPatientToView(uint32_t tag, NUV_dicom::TeqPatientList& list);
    // The remote servers the frame chooses from for a query's dates; it sets
    // a server's client id when it connects it. The list stays the caller's.
    virtual void SetServerList(std::vector<PYLAXON_SERVER_INFO>* servers);

    // (tag, filters, client id): a tab asks its source.
    platform::EventClosure<uint32_t, const NUV_dicom::TeqFiltersContainer&, uint32_t> OnQuery;
    platform::EventClosure<> OnClose;
    // (server index, the new client id or -1 back to the frame).
    platform::EventClosure<int32_t, int32_t&> OnConnectServer;
    // The tabs' actions: (series, slot, MPR flag), (series, slot), (series,
    // edited values, the tab's filter, tab id, client id), (series, filter,
    // tab id, client id), (series, button mode), (series), (series).
    platform::EventClosure<const SeriesList&, int, bool> OnSendToView;
    platform::EventClosure<const SeriesList&, int> OnSendToLocalizer;
    platform::EventClosure<const SeriesList&, NUV_dicom::TeqEditContainer*, const NUV_dicom::TeqFiltersContainer&,
                           uint32_t, int32_t>
        OnEdit;
    platform::EventClosure<const SeriesList&, const NUV_dicom::TeqFiltersContainer&, uint32_t, int32_t> OnDelete;
    platform::EventClosure<const SeriesList&, int> OnSendToBurn;
    platform::EventClosure<const SeriesList&> OnSendToLocalDB;
    platform::EventClosure<const SeriesList&> OnBackupUpLoading;
};

// The connection settings dialog.
class ConnectionDialogLink {
public:
    virtual ~ConnectionDialogLink() = default;
    // Reads the settings; an error text, empty on success.
    virtual std::string Load() = 0;
    // Shows it modally; the modal result (1 OK).
    virtual int ShowModal() = 0;
    virtual std::string OwnIPAddress() const = 0;
    virtual std::string IPAddress() const = 0;
    virtual uint16_t Port() const = 0;
    virtual std::string User() const = 0;
    // The text of the password field.
    virtual std::string UserMode() const = 0;
};

class SourceManagerUILink {
public:
    virtual ~SourceManagerUILink() = default;

    // The browser frame on the browser window.
    virtual std::unique_ptr<PreselectFrameLink> CreatePreselectFrame(QWidget& window);
    // The loading form, made hidden; null while there is none.
    virtual std::unique_ptr<QWidget> CreateLoadingForm();
    // The information panels of the browser window (patient, study, series),
    // and their deletion (series, study, patient) when the window goes.
    virtual void CreateInfoPanels(QWidget& window);
    virtual void DeleteInfoPanels();
    // Null while there is no connection dialog: no remote source then.
    virtual std::unique_ptr<ConnectionDialogLink> CreateConnectionDialog();
    // A dialog box with the text and an "Ok" button, modal.
    virtual void ShowDialogBox(const std::string& text);
    // The display area the browser window is centred on.
    virtual platform::ScreenRect DisplayArea();

    // The link the source managers made from now on use; never null.
    static SourceManagerUILink& Current();
    // Null puts the missing-parts link back; returns the one it replaces.
    static std::shared_ptr<SourceManagerUILink> SetCurrent(std::shared_ptr<SourceManagerUILink> link);
};

}  // namespace sources
