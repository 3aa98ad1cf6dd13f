/*
 * Runs the browser's tabbed window and the strip of buttons below it. The Create methods all pass
 * through FCreateTab, which resets the shared filter form, to FCreateTabSheet, which builds a page
 * with its list manager, wires the events and records both in FTabs. Queries leave by the tabs'
 * events, and lists come back with a tag that is matched against the tab ids. FPageControlChange
 * keeps the managers' active state in step with the page shown. A search on a remote tab first
 * picks a server by its dates, which needs the list given to SetServerList. BrowserLink creates
 * this frame and the other browser windows on request.
 */
#include "ui/browser/TPreselectFrame.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform_qt/AnsiText.h"
#include "platform_qt/Application.h"
#include "platform_qt/MessageService.h"
#include "sources/TeqSourceDicomFileManager.h"
#include "ui/shell/TEditConnectingForm.h"
#include "ui/browser/TFiltersForm.h"
#include "ui/browser/TeqFilterFrame.h"
#include "ui/browser/TeqPatientListManager.h"
#include "ui/browser/Today.h"
#include "widgets/Colors.h"
#include "widgets/Fonts.h"
#include "widgets/TDialogBoxForm.h"
#include "widgets/TeqInfoPanel.h"
#include "widgets/TfmLoadingMPR.h"

namespace ui {

namespace {

constexpr int kButtonPanelHeight = 41;
constexpr int kCloseDelayMs = 30;
// 40 x 365 days, the span that the local and disc tabs look back from today.
constexpr int kLocalDays = 14600;

// The caption alone makes a tab remote, and the match is case-sensitive. FOnFindContains reads the
// caption again later, so renaming a tab can change how its searches are routed.
bool IsRemote(const QString& caption) { return caption.contains("Remote"); }

}  // namespace

// The pixel positions are tied to the strip: 6 + 32 = 38 stays within its height of 41, and 6 +
// 236 = 242 ends before the first button at 280.
TPreselectFrameProgressBar::TPreselectFrameProgressBar(QWidget* parent) : QFrame(parent) {
    setGeometry(6, 6, 236, 32);
    widgets::SetBackgroundColor(this, widgets::clGray);
    auto* caption = new QLabel("Loading :", this);
    caption->move(4, 2);
    lblPatientName = new QLabel(this);
    lblPatientName->setGeometry(63, 2, 170, 14);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setGeometry(2, 16, 231, 15);
    ProgressBar->setTextVisible(false);
    ProgressBar->setStyleSheet("QProgressBar { background: silver; border: none; }"
                               "QProgressBar::chunk { background: navy; }");
    hide();
}

TPreselectFrame::TPreselectFrame(QWidget& window) {
    FPanel = new QWidget(&window);
    widgets::SetBackgroundColor(FPanel, widgets::clSilver);
    auto* layout = new QVBoxLayout(FPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FPageControl = new QTabWidget(FPanel);
    FPageControl->setFont(widgets::Font("Arial", 10, true));  // 13 pixels
    FPageControl->tabBar()->setExpanding(false);
    layout->addWidget(FPageControl, 1);
    // An empty page control is not shown: the window stays silver until a source opens.
    FPageControl->hide();
    pnlButton = new QFrame(FPanel);
    pnlButton->setFixedHeight(kButtonPanelHeight);
    widgets::SetBackgroundColor(pnlButton, widgets::clGray);
    layout->addWidget(pnlButton);
    FPanel->setGeometry(window.rect());
    window.setLayout(new QVBoxLayout);
    window.layout()->setContentsMargins(0, 0, 0, 0);
    window.layout()->addWidget(FPanel);
    FFiltersForm = new TFiltersForm(&window);
    FFiltersForm->OnApply.Set<&TPreselectFrame::FOnFindContains>(this);

    // Integer division gives 21 / 2 = 10, so a button 20 high has 10 pixels above it and 11 below.
    const int top = (kButtonPanelHeight - 20) / 2;
    FRefreshButton = MakePressButton(pnlButton, top, 280, "Refresh");
    FRefreshButton->OnClick.Set<&TPreselectFrame::FButtonRefreshClick>(this);
    FRefreshButton->SetVisible(false);
    FFind = MakePressButton(pnlButton, top, 340, "Find");
    FFind->OnClick.Set<&TPreselectFrame::FButtonFindClick>(this);
    FFind->SetVisible(false);
    FClose = MakePressButton(pnlButton, top, 400, "Close");
    FClose->OnClick.Set<&TPreselectFrame::FButtonCloseClick>(this);
    FProgress = new TPreselectFrameProgressBar(pnlButton);
    // FPanel is the context object, so the connection ends with it, and the destructor can cut
    // exactly this connection by naming FPanel as receiver.
    QObject::connect(FPageControl, &QTabWidget::currentChanged, FPanel, [this] { FPageControlChange(); });
}

TPreselectFrame::~TPreselectFrame() {
    // Posted closes capture this frame, so they are cancelled before anything they would touch
    // goes away.
    FDeferred.CancelAll();
    // Removing pages changes the current index. Without the disconnect, each removal would run
    // FPageControlChange in the middle of the teardown.
    if (FPanel) QObject::disconnect(FPageControl, nullptr, FPanel, nullptr);
    while (!FTabs.empty()) FDeleteTab(FTabs.size() - 1);
    // The buttons go before the strip they were made on, which is deleted along with FPanel.
    FClose.reset();
    FFind.reset();
    FRefreshButton.reset();
    delete FFiltersForm;
    delete FPanel.data();
}

void TPreselectFrame::FCreateTab(const std::string& caption, const std::string& path, int32_t clientId,
                                 int defaultDays, int buttonMode) {
    // Zero days leaves the start date empty, which the remote tabs use. Otherwise 14600 days back
    // from 01/01/2024 gives 11/01/1984, as forty years hold ten leap days more than 40 x 365.
    const std::string from =
        defaultDays > 0 ? Today().addDays(-defaultDays).toString("dd/MM/yyyy").toStdString() : std::string();
    NUV_dicom::TeqFiltersContainer filters(from);
    // One filter form serves all tabs, so creating a tab also discards whatever was typed into it
    // for the others.
    FFiltersForm->FGetFilterFrame()->ReInitialization(&filters);
    FCreateTabSheet(caption, path, clientId, false, buttonMode);
}

// The Create methods differ mainly in two numbers passed on: the days to look back, 0 for remote
// sources, and the content mode 0 to 3 that is explained with the button managers.
void TPreselectFrame::CreatePylaxonCurrentLocalTab(const std::string& caption, const std::string& folder,
                                                   int32_t clientId) {
    FCreateTab(caption, folder, clientId, kLocalDays, 0);
}
void TPreselectFrame::CreatePylaxonCDTab(const std::string& caption, const std::string& path, int32_t clientId) {
    FCreateTab(caption, path, clientId, kLocalDays, 0);
}
void TPreselectFrame::CreatePylaxonLocalDBTab(const std::string& caption, const std::string& path,
                                              int32_t clientId) {
    FCreateTab(caption, path, clientId, kLocalDays, 0);
}
void TPreselectFrame::CreatePylaxonRemoteDBTab(const std::string& caption, const std::string& address,
                                               int32_t clientId) {
    FCreateTab(caption, address, clientId, 0, 0);
}
void TPreselectFrame::CreateQZPylaxonCDTab(const std::string& caption, const std::string& path, int32_t clientId) {
    FCreateTab(caption, path, clientId, kLocalDays, 1);
}
void TPreselectFrame::CreateQZRemoteDBTab(const std::string& caption, const std::string& address, int32_t clientId,
                                          const std::string& user, const std::string& userMode) {
    // Set before FCreateTab, because FCreateTabSheet hands both members to the new tab. They stay
    // set, so a tab made later by a method that does not assign them receives the same values.
    FUser = user;
    FUserMode = userMode;
    FCreateTab(caption, address, clientId, 0, 2);
}
void TPreselectFrame::CreateQZLocalDBTab(const std::string& caption, const std::string& path, int32_t clientId) {
    FUser.clear();
    FUserMode = "local";
    FCreateTab(caption, path, clientId, kLocalDays, 3);
}

void TPreselectFrame::FCreateTabSheet(const std::string& caption, const std::string& path, int32_t clientId,
                                      bool closeVisible, int buttonMode) {
    auto* page = new QWidget;
    page->resize(FPageControl->size());
    const QString title = platform::FromAnsi(caption);
    auto tab = std::make_unique<TeqPatientListManager>(page, closeVisible, clientId);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(tab->GetFrame());
    const int index = FPageControl->addTab(page, title);
    FPageControl->show();
    if (IsRemote(title)) {
        tab->SetRemoteClientId(clientId);
        tab->SetServerAddress(path);
        // Only the first remote tab shows; the others wait for the server choice.
        FPageControl->setTabVisible(index, FFirstRemote);
        FFirstRemote = false;
    }
    // The raw pointer stays good after the move below, since moving a unique_ptr does not move the
    // object it owns.
    TeqPatientListManager* t = tab.get();
    t->OnClose.Set<&TPreselectFrame::FOnClose>(this);
    t->OnQuery.Forward(OnQuery);
    // Viewing and the interface switch go through the frame's own handlers, because it has to
    // enable and disable its controls around them. The forwarded events need nothing from the
    // frame.
    t->OnSendToView.Set<&TPreselectFrame::FOnSendToView>(this);
    t->OnSendToLocalizer.Forward(OnSendToLocalizer);
    t->OnEdit.Forward(OnEdit);
    t->OnDelete.Forward(OnDelete);
    t->OnSendToBurn.Forward(OnSendToBurn);
    t->OnSendToLocalDB.Forward(OnSendToLocalDB);
    t->OnBackupUpLoading.Forward(OnBackupUpLoading);
    t->OnActiveUserInterface.Set<&TPreselectFrame::FOnActiveUserInterface>(this);
    // Recorded before the calls below, because ActiveTab and FPageControlChange only know tabs
    // that are in FTabs.
    FTabs.push_back({page, std::move(tab), path});
    t->Initialization(FFiltersForm, buttonMode, FUser, FUserMode);
    // Replays a canvas state that was set before this tab existed; SetParametersForButtons reaches
    // only the tabs present when it is called.
    if (!FCanvasState.empty()) t->SetParametersForButtons(FCanvasState);
    FButtonManager();
    FPageControl->setCurrentIndex(index);
    // Needed for the first tab: Qt made it current inside addTab, when FTabs did not hold it yet,
    // and setCurrentIndex sends no signal for an index that is already current.
    FPageControlChange();
}

// Goes from the current page to its record by the widget, not by position in FTabs. The result is
// null when there are no tabs, and also while the first one is still being added.
TeqPatientListManager* TPreselectFrame::ActiveTab() const {
    const int index = FPageControl->currentIndex();
    for (const Tab& t : FTabs)
        if (t.page && FPageControl->indexOf(t.page) == index) return t.tab.get();
    return nullptr;
}

// Deactivates the others before activating the current tab, so two are not active at once. The
// IsActive tests make a repeated call do nothing, which matters because it runs both from the Qt
// signal and directly.
void TPreselectFrame::FPageControlChange() {
    TeqPatientListManager* active = ActiveTab();
    for (const Tab& t : FTabs)
        if (t.tab->IsActive() && t.tab.get() != active) t.tab->SetActive(false);
    if (active && !active->IsActive()) active->SetActive(true);
}

void TPreselectFrame::FDeleteTab(size_t index) {
    // Taken out of FTabs first, so that the index change caused by deleting the page no longer
    // finds this tab.
    Tab tab = std::move(FTabs[index]);
    FTabs.erase(FTabs.begin() + std::ptrdiff_t(index));
    // The tab first (its tree shows its list), then its page.
    tab.tab.reset();
    delete tab.page.data();
    if (FTabs.empty()) FPageControl->hide();
}

// Compares the path exactly and takes the earliest created match. A result of -1 means either that
// no tab has the path or that the tab found has no client yet.
int32_t TPreselectFrame::SearchByPath(const std::string& path) {
    for (const Tab& t : FTabs)
        if (t.path == path) return t.tab->GetClientId();
    return -1;
}

// The argument is a client id, not a position. Only the first match is deleted, and the loop must
// end there because FDeleteTab has changed the vector.
void TPreselectFrame::DeleteByIndex(int32_t clientId) {
    for (size_t i = 0; i < FTabs.size(); ++i)
        if (FTabs[i].tab->GetClientId() == clientId) {
            FDeleteTab(i);
            return;
        }
}

void TPreselectFrame::Refresh() {
    FPageControlChange();
    if (TeqPatientListManager* active = ActiveTab()) active->Refresh();
}

void TPreselectFrame::DefaultLoading() {
    if (FTabs.empty()) return;
    FPageControl->setCurrentIndex(0);
    // Refreshes each tab, not just the one shown. The loop holds a reference into FTabs, so a
    // refresh must not add or delete tabs directly; closing goes through the delayed call in
    // FOnClose.
    for (const Tab& t : FTabs) {
        FPageControlChange();
        t.tab->Refresh();
    }
}

void TPreselectFrame::SetParametersForButtons(const std::string& canvasState) {
    FCanvasState = canvasState;
    for (const Tab& t : FTabs) t.tab->SetParametersForButtons(canvasState);
}

// A list whose tag fits no tab is dropped without notice. There is no early exit here, unlike in
// SendFirstPatientToView, which stops at the first match.
void TPreselectFrame::AddPatientList(uint32_t tag, NUV_dicom::TeqPatientList& list) {
    for (const Tab& t : FTabs)
        if (uint32_t(t.tab->GetTabId()) == tag) t.tab->FillPatientList(list);
}

void TPreselectFrame::SendFirstPatientToView(uint32_t tag, NUV_dicom::TeqPatientList& list) {
    for (const Tab& t : FTabs)
        if (uint32_t(t.tab->GetTabId()) == tag) {
            t.tab->SendFirstPatientToView(list);
            return;
        }
}

void TPreselectFrame::FButtonFindClick(widgets::TukProxyButtonBasis*) {
    FFiltersForm->show();
    // A form that is already open but covered is not brought forward by show alone.
    FFiltersForm->raise();
}

void TPreselectFrame::FButtonCloseClick(widgets::TukProxyButtonBasis*) { OnClose(); }

void TPreselectFrame::FButtonRefreshClick(widgets::TukProxyButtonBasis*) {
    if (TeqPatientListManager* active = ActiveTab()) active->Refresh();
}

// A local tab queries its own client directly. A remote tab first lets FGetCientIndex choose a
// server, then the query moves to the tab of that server, which becomes the visible one.
void TPreselectFrame::FOnFindContains(NUV_dicom::TeqFiltersContainer* filters) {
    TeqPatientListManager* active = ActiveTab();
    if (!active || !filters) return;
    if (!IsRemote(FPageControl->tabText(FPageControl->currentIndex()))) {
        // A tab without a client has nothing to ask.
        if (active->GetClientId() >= 0) active->Query(*filters);
        return;
    }
    std::string address;
    const int32_t chosen = FGetCientIndex(*filters, address);
    if (chosen < 0) return;
    // Stays null when no remote tab belongs to the chosen client; the active tab then sends the
    // query.
    TeqPatientListManager* target = nullptr;
    for (const Tab& t : FTabs) {
        const int index = FPageControl->indexOf(t.page);
        if (index < 0 || !IsRemote(FPageControl->tabText(index))) continue;
        // A tab whose server had no client takes the one just connected.
        if (t.tab->GetClientId() == -1 && t.tab->GetServerAddress() == address) {
            // Setting the id here also makes the comparison below succeed. If the server was just
            // connected as client 7, its waiting tab becomes 7 and is picked in the same pass.
            t.tab->SetClientId(chosen);
            t.tab->SetRemoteClientId(chosen);
        }
        if (t.tab->GetClientId() != chosen) continue;
        t.tab->ClearList();
        const int previous = FPageControl->currentIndex();
        if (index != previous) {
            // The chosen server's tab takes the place of the one shown.
            FPageControl->setTabVisible(index, true);
            // The new tab is made visible before the switch and the old one hidden after it.
            // Hiding the current tab first would make Qt select a neighbour by itself.
            FPageControl->setCurrentIndex(index);
            FPageControl->setTabVisible(previous, false);
        }
        t.tab->SetActive(true);
        target = t.tab.get();
        break;
    }
    (target ? target : active)->Query(*filters);
}

int32_t TPreselectFrame::FGetCientIndex(const NUV_dicom::TeqFiltersContainer& filters, std::string& address) {
    using Filters = NUV_dicom::TeqFiltersContainer;
    // The list is borrowed from the caller of SetServerList and is null until then.
    if (!FServers) return -1;
    platform::DateTime start, end;
    // Dates that cannot be read lie in no server's range.
    if (!platform::readDateTime(*filters.GetField(Filters::DateFrom), start) ||
        !platform::readDateTime(*filters.GetField(Filters::DateTo), end))
        return -1;
    int32_t chosen = -1;
    bool cancelled = false;
    for (size_t i = 0; i < FServers->size() && chosen < 0 && !cancelled; ++i) {
        // This reference is held while messages are processed and the connect event runs, so the
        // list must not be resized meanwhile.
        sources::PYLAXON_SERVER_INFO& server = (*FServers)[i];
        // The whole filter period must fit, both ends included: a server holding days 10 to 20
        // takes a search for 12 to 20, but not one for 12 to 21.
        if (!(server.DateFrom.value <= start.value && end.value <= server.DateTo.value)) continue;
        while (server.ClientId == -1) {
            // Lets the window repaint and react between attempts, since this loop can go round as
            // often as the user chooses Retry.
            platform::ProcessMessages();
            int32_t id = -1;
            OnConnectServer(int32_t(i), id);
            // Kept in the shared list, so the next search finds the server connected and skips
            // this loop.
            server.ClientId = id;
            if (id != -1) break;
            if (platform::MessageBox("Server is unreachable!", "Error", platform::MessageButtons::RetryCancel,
                                     platform::MessageIcon::Error) != platform::MessageResult::Retry) {
                // Giving up on one server ends the whole search; later servers with a fitting
                // range are not tried.
                cancelled = true;
                break;
            }
        }
        if (server.ClientId == -1) continue;
        // Written before the user has agreed to the server's message, so it may be filled even
        // when -1 is returned. Declining the message moves on to the next fitting server.
        address = server.IPAddress;
        if (server.Message.empty() ||
            platform::MessageBox(server.Message, "Warning", platform::MessageButtons::OkCancel,
                                 platform::MessageIcon::Warning) == platform::MessageResult::Ok)
            chosen = server.ClientId;
    }
    return chosen;
}

void TPreselectFrame::FButtonManager() {
    FFind->SetVisible(true);
    FRefreshButton->SetVisible(false);
}

void TPreselectFrame::ProgressForLocalDBInit(int count) {
    FProgress->GetPatientName()->clear();
    // A negative count becomes 0, and Qt shows a range of 0 to 0 as a busy indicator without a
    // position.
    FProgress->GetProgressBar()->setRange(0, count < 0 ? 0 : count);
    FProgress->GetProgressBar()->setValue(0);
    FProgress->show();
}

void TPreselectFrame::ProgressForLocalDB(const std::string& text, int position) {
    FProgress->GetPatientName()->setText(platform::FromAnsi(text));
    // QProgressBar ignores values outside its range: with a count of 10, position 11 leaves the
    // gauge where it was.
    FProgress->GetProgressBar()->setValue(position);
}

void TPreselectFrame::RefreshPatientListLocalDB() {
    // The first tab in creation order, whichever one is showing.
    if (!FTabs.empty()) FTabs.front().tab->Refresh();
    FProgress->hide();
}

// Also false while a tab has disabled only the strip through FOnActiveUserInterface.
bool TPreselectFrame::IsEnabled() const { return FPageControl->isEnabled() && pnlButton->isEnabled(); }

void TPreselectFrame::FSetEnabled(bool enabled) {
    FPageControl->setEnabled(enabled);
    pnlButton->setEnabled(enabled);
}

void TPreselectFrame::FOnClose(int32_t tabId) {
    // Deleted after the click that asked for it has returned.
    FDeferred.Post(kCloseDelayMs, [this, tabId] {
        // Looks the tab up by id when the delay is over, because other tabs may have been added or
        // deleted by then and positions shifted.
        for (size_t i = 0; i < FTabs.size(); ++i)
            if (FTabs[i].tab->GetTabId() == tabId) {
                FDeleteTab(i);
                break;
            }
        if (!FTabs.empty()) FPageControl->setCurrentIndex(0);
        // Covers the case where index 0 was already current, so that no signal came.
        FPageControlChange();
    });
}

void TPreselectFrame::FOnSendToView(const SeriesList& series, int slot, bool mpr) {
    // Keeps the user from switching tabs or pressing strip buttons while the handler is running.
    FSetEnabled(false);
    OnSendToView(series, slot, mpr);
    FSetEnabled(true);
}

void TPreselectFrame::FOnActiveUserInterface(bool enabled) { pnlButton->setEnabled(enabled); }

std::unique_ptr<sources::PreselectFrameLink> BrowserLink::CreatePreselectFrame(QWidget& window) {
    return std::make_unique<TPreselectFrame>(window);
}

std::unique_ptr<QWidget> BrowserLink::CreateLoadingForm() {
    const platform::ScreenRect area = DisplayArea();
    return std::make_unique<widgets::TfmLoadingMPR>(nullptr, QRect(area.left, area.top, area.width, area.height));
}

void BrowserLink::CreateInfoPanels(QWidget& window) {
    // The panels live in global pointers, so an earlier set is deleted before those pointers are
    // overwritten.
    DeleteInfoPanels();
    widgets::InfoPanelPatient = new widgets::TeqInfoPanelPatient(&window);
    widgets::InfoPanelStudy = new widgets::TeqInfoPanelStudy(&window);
    widgets::InfoPanelSeries = new widgets::TeqInfoPanelSeries(&window);
}

void BrowserLink::DeleteInfoPanels() {
    delete widgets::InfoPanelSeries;
    // Nulled so that a second call, such as the one at the start of CreateInfoPanels, deletes
    // nothing twice.
    widgets::InfoPanelSeries = nullptr;
    delete widgets::InfoPanelStudy;
    widgets::InfoPanelStudy = nullptr;
    delete widgets::InfoPanelPatient;
    widgets::InfoPanelPatient = nullptr;
}

std::unique_ptr<sources::ConnectionDialogLink> BrowserLink::CreateConnectionDialog() {
    return std::make_unique<ConnectionDialog>();
}

void BrowserLink::ShowDialogBox(const std::string& text) { widgets::ShowDialogBox(nullptr, text); }

}  // namespace ui
