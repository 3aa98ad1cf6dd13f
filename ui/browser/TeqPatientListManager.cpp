/*
 * Runs one browser tab from its filter to the displayed list. A query stores the filter, empties
 * the list, starts the time-out and raises OnQuery with the tab and client ids. The answer comes
 * back through FillPatientList, which stops the time-out, merges the records and redraws the
 * content frame. Edits and deletes go out the same way and are watched by the same timer. The tab
 * owns the patient list that the frame displays, so the frame has to be told before records are
 * removed.
 */
#include "ui/browser/TeqPatientListManager.h"

#include <QPointer>
#include <QResizeEvent>
#include <QToolButton>
#include <set>

#include "catalogue/uPatientListTools.h"
#include "platform/DateTime.h"
#include "platform/Text.h"
#include "platform_qt/Cursors.h"
#include "platform_qt/MessageService.h"
#include "ui/browser/TFiltersForm.h"
#include "ui/browser/TeqFilterFrame.h"
#include "widgets/Colors.h"
#include "widgets/Glyphs.h"

namespace ui {

namespace {

constexpr int kQueryDelayMs = 20;
constexpr int32_t kLargestTabId = 235959999;  // "hhnnsszzz" of 23:59:59.999

// The ids of the live tabs.
std::set<int32_t>& TabIds() {
    static std::set<int32_t> ids;
    return ids;
}

// Reserves an id until the destructor erases it. At 14:05:09.123 the clock gives 140509123; if
// that is taken, 140509124 is tried, and after 235959999 the search goes on from 0. The result is
// never negative, which the unsigned casts of FTabId rely on.
int32_t TakeTabId(int32_t wanted) {
    if (wanted < 0) wanted = platform::parseInt32Or(platform::formatDateTime("hhnnsszzz", platform::now()), 0);
    while (TabIds().count(wanted)) wanted = wanted >= kLargestTabId ? 0 : wanted + 1;
    TabIds().insert(wanted);
    return wanted;
}

}  // namespace

TPatientListManagerUIFrame::TPatientListManagerUIFrame(QWidget* tabSheet, bool closeVisible) : QFrame(tabSheet) {
    pnlHeader = new QFrame(this);
    widgets::SetBackgroundColor(pnlHeader, widgets::clNavy);
    sbClose = new QToolButton(this);
    sbClose->setAutoRaise(true);
    sbClose->setIcon(widgets::Glyph("GLYPH_CLOSE_LIT"));
    sbClose->resize(15, 15);
    sbClose->setVisible(closeVisible);
    connect(sbClose, &QToolButton::clicked, this, [this] { OnClose(); });
    FContainsFrame = new TContainsFrameViewer(this);
    if (tabSheet) resize(tabSheet->size());
}

void TPatientListManagerUIFrame::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    pnlHeader->setGeometry(0, 0, width(), 5);
    sbClose->move(width() - sbClose->width(), 0);
    // The content starts under the 5-pixel header. The clamp keeps its height from going negative
    // while the tab sheet is lower than the header.
    FContainsFrame->setGeometry(0, 5, width(), std::max(0, height() - 5));
}

TeqPatientListManager::TeqPatientListManager(QWidget* tabSheet, bool closeVisible, int32_t clientId, int32_t tabId)
    : FFilters(std::make_unique<NUV_dicom::TeqFiltersContainer>("")),
      FPatientList(std::make_unique<NUV_dicom::TeqPatientList>(NUV_dicom::kListPlain)),
      FFrame(new TPatientListManagerUIFrame(tabSheet, closeVisible)),
      FTimeOutTimer(std::make_unique<NUV_dicom::TeqTimeOutTimer>()),
      FClientId(clientId),
      FTabId(TakeTabId(tabId)) {
    FFrame->OnClose.Set<&TeqPatientListManager::FOnClose>(this);
    TContainsFrameViewer* content = FFrame->GetContainsFrameViewer();
    content->OnView.Forward(OnSendToView);
    content->OnLocalizer.Forward(OnSendToLocalizer);
    content->OnEdit.Set<&TeqPatientListManager::FOnEdit>(this);
    content->OnDelete.Set<&TeqPatientListManager::FOnDelete>(this);
    content->OnBurnCD.Set<&TeqPatientListManager::FOnBurn>(this);
    content->OnSendToLocalDB.Forward(OnSendToLocalDB);
    content->OnUpLoadOffLine.Forward(OnBackupUpLoading);
    content->OnEnableInterface.Forward(OnActiveUserInterface);
    FTimeOutTimer->OnTimeOut.Set<&TeqPatientListManager::FOnTimeOut>(this);
}

TeqPatientListManager::~TeqPatientListManager() {
    // The timer and the deferred calls both hold this object, so they are silenced before anything
    // is torn down. Erasing the id lets a later tab take it.
    FTimeOutTimer->Stop();
    FDeferred.CancelAll();
    TabIds().erase(FTabId);
    // The frame goes with the tab sheet; the tree must not outlive the list it shows.
    QPointer<TPatientListManagerUIFrame> frame(FFrame);
    if (frame) {
        frame->OnClose.Clear();
        delete frame.data();
    }
}

void TeqPatientListManager::Initialization(TFiltersForm* filtersForm, int buttonMode, const std::string& user,
                                           const std::string& userMode) {
    FFiltersForm = filtersForm;
    // FGetContainer first writes the form's fields into its container, so the tab starts with what
    // is entered at this moment. Without a form the tab keeps its default filter.
    if (filtersForm) FFilters->Assign(*filtersForm->FGetFilterFrame()->FGetContainer());
    FButtonMode = buttonMode;
    GetContainsFrame()->Initialization(buttonMode, user, userMode);
}

void TeqPatientListManager::FillPatientList(const NUV_dicom::TeqPatientList& list) {
    FTimeOutTimer->Stop();
    NUV_dicom::TeqPatientListTools tools;
    // Limit trims in place, so it works on a copy and the caller's list stays whole. It applies to
    // each arrival before the merge; answers that come one after another add up in FPatientList
    // until ClearList.
    NUV_dicom::TeqPatientList arrived(list.Kind);
    tools.Join(arrived, list);
    tools.Limit(arrived);
    tools.Join(*FPatientList, arrived);
    GetContainsFrame()->FillContainer(FPatientList.get());
    GetContainsFrame()->AnalizeSelection();
    platform::SetScreenCursor(platform::kDefaultCursor);
}

void TeqPatientListManager::ClearList() {
    // The frame is notified while the records still exist, and is then filled again from the empty
    // list.
    GetContainsFrame()->BeforeClearingPatientList();
    FPatientList->Clear();
    GetContainsFrame()->FillContainer(FPatientList.get());
}

void TeqPatientListManager::Query(const NUV_dicom::TeqFiltersContainer& filters) {
    if (FFiltersForm) FFiltersForm->close();
    platform::SetScreenCursor(kHourglassCursor);
    // A retry after a time-out passes the tab's own filter, which needs no copying onto itself.
    if (&filters != FFilters.get()) FFilters->Assign(filters);
    // The list is emptied and the timer started before asking, so an answer delivered during the
    // OnQuery call is neither wiped nor left with a running time-out.
    ClearList();
    FTimeOutTimer->Restart();
    FAsk();
}

void TeqPatientListManager::FAsk() {
    // A negative client id means there is no source to ask. The hourglass set by the caller is
    // then taken back here, as no answer will do it.
    if (OnQuery && FClientId >= 0)
        OnQuery(uint32_t(FTabId), *FFilters, uint32_t(FClientId));
    else
        platform::SetScreenCursor(platform::kDefaultCursor);
}

void TeqPatientListManager::Refresh() {
    // Unlike Query, this keeps the shown list and does not start the time-out, so the answer is
    // merged into what is already there. The destructor cancels a call still waiting.
    FDeferred.Post(kQueryDelayMs, [this] {
        platform::SetScreenCursor(kHourglassCursor);
        FAsk();
    });
}

void TeqPatientListManager::SetActive(bool active) {
    FActive = active;
    // Puts this tab's filter back into the form when the tab comes to the front, but only while no
    // remote client id is set.
    if (active && FFiltersForm && FRemoteClientId == -1) FFiltersForm->FGetFilterFrame()->ReInitialization(FFilters.get());
}

void TeqPatientListManager::SetParametersForButtons(const std::string& text) {
    GetContainsFrame()->SetParametersForButtons(text);
}

void TeqPatientListManager::SendFirstPatientToView(NUV_dicom::TeqPatientList& list) {
    if (!list.Patients.empty()) GetContainsFrame()->SendSinglePatientToView(list.Patients.front().get());
}

void TeqPatientListManager::FOnTimeOut() {
    // Stopped first so that it cannot fire again while the message waits for an answer.
    FTimeOutTimer->Stop();
    // The frame a request left disabled takes input again.
    GetContainsFrame()->AnalizeSelection();
    platform::SetScreenCursor(platform::kDefaultCursor);
    const platform::MessageResult answer = platform::MessageBox(
        "Server is unreachable!", "Error", platform::MessageButtons::RetryCancel, platform::MessageIcon::Error);
    // Retry always sends the tab's query, even when the request that timed out was an edit or a
    // delete; those are not repeated.
    if (answer == platform::MessageResult::Retry) Query(*FFilters);
}

void TeqPatientListManager::FOnClose() { OnClose(FTabId); }

void TeqPatientListManager::FOnEdit(const SeriesList& series, NUV_dicom::TeqEditContainer* values) {
    // The event goes out before ClearList because the series come from the displayed list, which
    // must still be filled while the handler reads them. FOnDelete keeps the same order.
    OnEdit(series, values, *FFilters, uint32_t(FTabId), FClientId);
    ClearList();
    // The answer, or the time-out, gives the frame back.
    FTimeOutTimer->Restart();
}

void TeqPatientListManager::FOnDelete(const SeriesList& series) {
    OnDelete(series, *FFilters, uint32_t(FTabId), FClientId);
    ClearList();
    FTimeOutTimer->Restart();
}

void TeqPatientListManager::FOnBurn(const SeriesList& series) { OnSendToBurn(series, FButtonMode); }

}  // namespace ui
