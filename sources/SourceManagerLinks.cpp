/*
 * Supplies the default behaviour of the links and keeps the one link in use. A call goes through
 * SourceManagerUILink::Current to the link SetCurrent installed last, or to a default one. The
 * default frame ignores tab and list calls, so its callers run on without a browser.
 */
#include "sources/SourceManagerLinks.h"

#include <QWidget>

#include "platform_qt/MessageService.h"

namespace sources {

void PreselectFrameLink::CreatePylaxonCurrentLocalTab(const std::string&, const std::string&, int32_t) {}
void PreselectFrameLink::CreatePylaxonLocalDBTab(const std::string&, const std::string&, int32_t) {}
void PreselectFrameLink::CreatePylaxonRemoteDBTab(const std::string&, const std::string&, int32_t) {}
void PreselectFrameLink::CreatePylaxonCDTab(const std::string&, const std::string&, int32_t) {}
void PreselectFrameLink::CreateQZLocalDBTab(const std::string&, const std::string&, int32_t) {}
void PreselectFrameLink::CreateQZRemoteDBTab(const std::string&, const std::string&, int32_t, const std::string&,
                                             const std::string&) {}
void PreselectFrameLink::CreateQZPylaxonCDTab(const std::string&, const std::string&, int32_t) {}
// No tab is ever made here, so no path can match and the answer is the "none" value.
int32_t PreselectFrameLink::SearchByPath(const std::string&) { return -1; }
void PreselectFrameLink::DeleteByIndex(int32_t) {}
void PreselectFrameLink::Refresh() {}
void PreselectFrameLink::DefaultLoading() {}
void PreselectFrameLink::SetParametersForButtons(const std::string&) {}
void PreselectFrameLink::AddPatientList(uint32_t, NUV_dicom::TeqPatientList&) {}
void PreselectFrameLink::SendFirstPatientToView(uint32_t, NUV_dicom::TeqPatientList&) {}
void PreselectFrameLink::SetServerList(std::vector<PYLAXON_SERVER_INFO>*) {}

// Unlike the loading form and the connection dialog, this is a real object: its events can be
// bound and its methods called without a null check.
std::unique_ptr<PreselectFrameLink> SourceManagerUILink::CreatePreselectFrame(QWidget&) {
    return std::make_unique<PreselectFrameLink>();
}

std::unique_ptr<QWidget> SourceManagerUILink::CreateLoadingForm() { return nullptr; }

void SourceManagerUILink::CreateInfoPanels(QWidget&) {}

void SourceManagerUILink::DeleteInfoPanels() {}

std::unique_ptr<ConnectionDialogLink> SourceManagerUILink::CreateConnectionDialog() { return nullptr; }

void SourceManagerUILink::ShowDialogBox(const std::string& text) { platform::ShowMessage(text); }

platform::ScreenRect SourceManagerUILink::DisplayArea() {
    const std::vector<platform::ScreenRect> monitors = platform::Monitors();
    // The first monitor listed is taken; calling front() on an empty list would be undefined,
    // hence the fixed area.
    return monitors.empty() ? platform::ScreenRect{0, 0, 1024, 768} : monitors.front();
}

namespace {

// Built on first use, so the link exists even when another static object asks for it during
// start-up.
std::shared_ptr<SourceManagerUILink>& Installed() {
    static std::shared_ptr<SourceManagerUILink> link = std::make_shared<SourceManagerUILink>();
    return link;
}

}  // namespace

SourceManagerUILink& SourceManagerUILink::Current() { return *Installed(); }

// The swap leaves the former link in the parameter, which goes back to the caller to keep or
// reinstall. A reference obtained earlier from Current refers to that former link and lasts only
// while somebody holds it.
std::shared_ptr<SourceManagerUILink> SourceManagerUILink::SetCurrent(std::shared_ptr<SourceManagerUILink> link) {
    // Keeps the installed pointer non-null, which Current relies on when it dereferences it.
    if (!link) link = std::make_shared<SourceManagerUILink>();
    std::swap(Installed(), link);
    return link;
}

}  // namespace sources
