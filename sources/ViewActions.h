#pragma once
// The view actions of the series browser: View (ordinary or MPR),
// Localizer and Store Local. Each prepares the selection on the client
// manager (one preparation of a kind at a time, ended after the read
// time-out when it gets no answer) and then tells the viewer manager
// through the source manager's events. It owns the loading form the view
// actions show.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/EventClosure.h"
#include "platform/Timer.h"
#include "sources/SourceManagerLinks.h"
#include "sources/TeqSendToViewPreparator.h"
#include "sources/TojClientManager.h"

class QWidget;

namespace widgets {
class TfmLoadingMPR;
}

namespace sources {

// The loading form while the source manager lives; null otherwise.
extern QWidget* fmLoadingMPR;

// What the view actions tell the viewer manager: the source manager's events.
struct ViewActionEvents {
    // Fired before the selection of a View, MPR or Localizer is prepared;
    // then OnSetMatrix (slot) for View and MPR, OnClearLocalizer for Localizer.
    platform::EventClosure<> OnBeforeSendToView;
    // Asked at the press: (position n of the browser's buttons, slot) sets
    // the slot that position names now; without a receiver the slot is the
    // position. That slot goes through the preparation unchanged, so the
    // package lands where it was pressed even when the first shown slot
    // moved while its files were read.
    platform::EventClosure<int, int&> OnSlotOfPosition;
    platform::EventClosure<int> OnSetMatrix;
    platform::EventClosure<> OnClearLocalizer;
    // The view actions, each once its selection is prepared: (patient copy,
    // records, slot, MPR flag) and (patient copy, records, slot), the slot
    // worked out at the press; the receiver moves out what it keeps.
    platform::EventClosure<std::unique_ptr<NUV_dicom::TeqPatientContainerNode>&, viewer::TyxRecordList&, int, bool>
        OnSendToView;
    platform::EventClosure<std::unique_ptr<NUV_dicom::TeqPatientContainerNode>&, viewer::TyxRecordList&, int>
        OnSendToLocalizer;
    // (series with their records): nothing receives it.
    platform::EventClosure<const SeriesList&> OnSendToLocalDB;
};

class ViewActions {
public:
    static constexpr const char* kDiskSpace = "Insufficient Disk Space. Please delete unnecessary records.";
    static constexpr const char* kNoLocalDB = "Local DB not exists.";

    // The loading form is made hidden at once (when the link makes one).
    ViewActions(TojClientManager& clients, ViewActionEvents& events, SourceManagerUILink& link);
    ~ViewActions();
    ViewActions(const ViewActions&) = delete;
    ViewActions& operator=(const ViewActions&) = delete;

    // The source manager's mode ("Pylaxon" shows the loading form).
    void SetMode(const std::string& mode) { FMode = mode; }
    // Whether a local-database source exists, and the folder of its table.
    void SetLocalDB(bool present, const std::string& drive) {
        FLocalDBPresent = present;
        FLocalDBDrive = drive;
    }

    // The browser's actions: (series, position, MPR flag), (series, position), (series).
    void FOnSendToView(const SeriesList& series, int position, bool mpr);
    void FOnSendToLocalizer(const SeriesList& series, int position);
    void FOnSendToLocalDB(const SeriesList& series);

    // A whole file or listing for the preparation under way; false when it
    // is not one of theirs.
    bool TakeFile(uint32_t tag, BufferPtr& buffer);
    bool TakeListing(uint32_t tag, ListingPtr& listing);
    // Ends the preparations at once, before the client manager goes.
    void Stop();

    // The loading form; null while the program has none.
    widgets::TfmLoadingMPR* GetLoadingForm() const;
    // The preparation of the last view action; null when none is under way.
    TeqSendToViewPreparator* GetPreparator() const { return FPreparator.get(); }
    // The free bytes of the local database's drive; a test puts in its own.
    void SetDiskFree(std::function<int64_t(const std::string&)> diskFree) { FDiskFree = std::move(diskFree); }
    // (series, slot, MPR flag, view flag): a test records the preparations
    // instead of starting them.
    void SetPreparationStart(std::function<void(const SeriesList&, int, bool, bool)> start) {
        FPreparationStart = std::move(start);
    }

private:
    // Prepares the selection (its records, files and pixel representation)
    // for the viewer: `view` false for the localizer. One preparation at a
    // time; the client manager's whole files and listings are handed to it
    // first. One that gets no answer ends after the read time-out with a
    // message, so that the next action works.
    void FStartPreparation(const SeriesList& series, int slot, bool mpr, bool view);
    // The ends of the preparations.
    void FOnViewPrepared(std::unique_ptr<NUV_dicom::TeqPatientContainerNode>& patient, viewer::TyxRecordList& records,
                         int slot, bool mpr);
    void FOnLocalizerPrepared(std::unique_ptr<NUV_dicom::TeqPatientContainerNode>& patient,
                              viewer::TyxRecordList& records, int slot, bool mpr);
    void FOnPreparationFailed(const std::string& text);
    void FOnSeriesListPrepared(const SeriesList& series);
    void FOnSeriesListFailed(const std::string& text);
    // A view action's selection is being prepared.
    bool FIsPreparing() const;
    // The slot that `position` names at the press.
    int FSlotOf(int position);
    // The finished preparator goes once its completion handler has returned.
    void FReleasePreparator();

    TojClientManager& FClients;
    ViewActionEvents& FEvents;
    SourceManagerUILink& FLink;
    std::string FMode;
    bool FLocalDBPresent = false;
    std::string FLocalDBDrive;
    std::unique_ptr<QWidget> FLoadingForm;
    std::unique_ptr<TeqSendToViewPreparator> FPreparator;
    std::unique_ptr<TeqSeriesListWithStaticInfoPreparator> FListPreparator;
    std::vector<std::unique_ptr<TeqSendToViewPreparator>> FFinished;
    std::function<int64_t(const std::string&)> FDiskFree;
    std::function<void(const SeriesList&, int, bool, bool)> FPreparationStart;
    platform::DeferredCalls FDeferred;
};

}  // namespace sources
