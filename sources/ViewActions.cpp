/*
 * Each action passes its guards, starts a preparator on the selection and returns; the result
 * comes back later through a handler, which passes it on as an event or shows a message. View and
 * Localizer share FPreparator, so either blocks the other while it works, whereas Store Local has
 * its own and can run beside them. Files and listings that arrive meanwhile are offered to the
 * preparators through TakeFile and TakeListing. A finished view preparator is parked in FFinished
 * and destroyed by a deferred call, because its own handler is still running.
 */
#include "sources/ViewActions.h"

#include <QWidget>

#include "catalogue/uFileManager.h"
#include "platform_qt/Application.h"
#include "platform_qt/Cursors.h"
#include "platform_qt/MessageService.h"
#include "widgets/TfmLoadingMPR.h"

namespace sources {

QWidget* fmLoadingMPR = nullptr;

ViewActions::ViewActions(TojClientManager& clients, ViewActionEvents& events, SourceManagerUILink& link)
    : FClients(clients), FEvents(events), FLink(link) {
    FLoadingForm = FLink.CreateLoadingForm();
    if (FLoadingForm) FLoadingForm->hide();
    // A plain pointer to the form owned here, null when the link made none; the destructor clears
    // it before the form goes.
    fmLoadingMPR = FLoadingForm.get();
}

ViewActions::~ViewActions() {
    Stop();
    fmLoadingMPR = nullptr;
    FLoadingForm.reset();
}

void ViewActions::Stop() {
    FPreparator.reset();
    FFinished.clear();
    FListPreparator.reset();
}

widgets::TfmLoadingMPR* ViewActions::GetLoadingForm() const {
    // Null also when the form is of another type, so callers test the result and skip the form
    // steps.
    return dynamic_cast<widgets::TfmLoadingMPR*>(FLoadingForm.get());
}

bool ViewActions::TakeFile(uint32_t tag, BufferPtr& buffer) {
    // The view preparation is asked first; a file it does not take is offered to the series list
    // preparation.
    if (FPreparator != nullptr && FPreparator->TakeFile(tag, buffer)) return true;
    return FListPreparator != nullptr && FListPreparator->TakeFile(tag, buffer);
}

bool ViewActions::TakeListing(uint32_t tag, ListingPtr& listing) {
    return FPreparator != nullptr && FPreparator->TakeListing(tag, listing);
}

bool ViewActions::FIsPreparing() const {
    return FPreparator != nullptr && FPreparator->IsWorking();
}

int ViewActions::FSlotOf(int position) {
    // Starts as the position, so without a receiver position 2 stays slot 2; a receiver that sets
    // 5 makes the action use slot 5.
    int slot = position;
    FEvents.OnSlotOfPosition(position, slot);
    return slot;
}

void ViewActions::FOnSendToView(const SeriesList& series, int position, bool mpr) {
    if (FIsPreparing()) return;
    platform::ProcessMessages();
    FEvents.OnBeforeSendToView();
    // Worked out once, so that OnSetMatrix and the preparation get the same slot even if the
    // layout changes later.
    const int slot = FSlotOf(position);
    if (widgets::TfmLoadingMPR* form = GetLoadingForm()) {
        form->setWindowTitle(mpr ? "MPR" : "View");
        if (FMode == "Pylaxon") form->show();
    }
    FEvents.OnSetMatrix(slot);
    FStartPreparation(series, slot, mpr, true);
}

void ViewActions::FOnSendToLocalizer(const SeriesList& series, int position) {
    if (FIsPreparing()) return;
    platform::ProcessMessages();
    FEvents.OnBeforeSendToView();
    FEvents.OnClearLocalizer();
    FStartPreparation(series, FSlotOf(position), false, false);
}

void ViewActions::FStartPreparation(const SeriesList& series, int slot, bool mpr, bool view) {
    if (FPreparationStart) {
        FPreparationStart(series, slot, mpr, view);
        return;
    }
    // Messages that ran before may have started one.
    if (FIsPreparing()) return;
    // Parks a preparator that has stopped working but is still held, before the new one takes its
    // place.
    FReleasePreparator();
    FPreparator = std::make_unique<TeqSendToViewPreparator>(&FClients, FMode);
    // Handlers are set before Start, so that a result that comes early is not lost.
    FPreparator->OnFailed.Set<&ViewActions::FOnPreparationFailed>(this);
    if (view) FPreparator->OnPrepared.Set<&ViewActions::FOnViewPrepared>(this);
    else FPreparator->OnPrepared.Set<&ViewActions::FOnLocalizerPrepared>(this);
    // The preparator copies the selection at once: it may be gone once messages ran.
    FPreparator->Start(series, slot, mpr, view);
    platform::ProcessMessages();
}

void ViewActions::FReleasePreparator() {
    if (FPreparator == nullptr) return;
    FFinished.push_back(std::move(FPreparator));
    // The call clears whatever has been parked by then; a second call that finds the list empty
    // does nothing.
    FDeferred.Post(0, [this] {
        FFinished.clear();
    });
}

void ViewActions::FOnViewPrepared(std::unique_ptr<NUV_dicom::TeqPatientContainerNode>& patient,
                                  viewer::TyxRecordList& records, int slot, bool mpr) {
    if (widgets::TfmLoadingMPR* form = GetLoadingForm()) {
        form->ClearProcess();
        form->Initialize(int(records.size()));
    }
    // Released before the event, so the receiver finds no preparation under way. The preparator
    // itself is only moved, not destroyed, while its handler runs.
    FReleasePreparator();
    FEvents.OnSendToView(patient, records, slot, mpr);
}

void ViewActions::FOnLocalizerPrepared(std::unique_ptr<NUV_dicom::TeqPatientContainerNode>& patient,
                                       viewer::TyxRecordList& records, int slot, bool) {
    FReleasePreparator();
    FEvents.OnSendToLocalizer(patient, records, slot);
}

void ViewActions::FOnPreparationFailed(const std::string& text) {
    FReleasePreparator();
    if (widgets::TfmLoadingMPR* form = GetLoadingForm()) form->hide();
    platform::SetScreenCursor(platform::kDefaultCursor);
    platform::ShowMessage(text);
}

void ViewActions::FOnSendToLocalDB(const SeriesList& series) {
    constexpr int32_t kGiB = 1073741824;
    // Whole GiB, rounded down: 1,610,612,736 bytes give 1 and pass, while 1,073,741,823 give 0 and
    // are refused.
    const int64_t free =
        FDiskFree ? FDiskFree(FLocalDBDrive) / kGiB : NUV_dicom::TukFileManager().GetDiskFree(FLocalDBDrive, kGiB);
    if (free < 1) {
        FLink.ShowDialogBox(kDiskSpace);
        return;
    }
    if (FListPreparator != nullptr && FListPreparator->IsWorking()) return;
    // The previous preparator goes here, not in its handlers, so this kind needs no deferred
    // release.
    FListPreparator = std::make_unique<TeqSeriesListWithStaticInfoPreparator>(&FClients);
    FListPreparator->OnPrepared.Set<&ViewActions::FOnSeriesListPrepared>(this);
    FListPreparator->OnFailed.Set<&ViewActions::FOnSeriesListFailed>(this);
    FListPreparator->Start(series);
}

void ViewActions::FOnSeriesListPrepared(const SeriesList& series) {
    // Read when the records are ready, so a change made through SetLocalDB during the preparation
    // counts.
    if (!FLocalDBPresent) {
        FLink.ShowDialogBox(kNoLocalDB);
        return;
    }
    FEvents.OnSendToLocalDB(series);
}

void ViewActions::FOnSeriesListFailed(const std::string& text) {
    platform::ShowMessage(text);
}

}  // namespace sources
