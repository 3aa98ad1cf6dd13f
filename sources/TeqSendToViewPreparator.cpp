/*
 * Fetches the index records, the pixel representation and, if asked, the lung CAD results of a
 * selection through the client manager, one read at a time. Start hooks the manager's result
 * events and sends the first read; the handler of an answer checks it, stores what it holds and
 * sends the next read, so FStep and FCurrent tell what the next answer is for. Answers to other
 * reads go on to the handlers that were displaced, and those are put back before the outcome is
 * reported. A second, simpler class refills the records of the caller's own series in the same
 * way.
 */
#include "sources/TeqSendToViewPreparator.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <filesystem>
#include <set>

#include "catalogue/uDICOMFileWriteRead.h"
#include "catalogue/uOKMERAInfo.h"
#include "catalogue/uPatientListTools.h"
#include "dicom/factories/uDicomFileObjectInfo.h"
#include "platform/DateTime.h"
#include "platform/Text.h"
#include "platform/UserFolders.h"
#include "sources/TojClientManager.h"

namespace sources {

using NUV_dicom::TeqSeriesContainerNode;

namespace {

// The size test comes first, so a text shorter than the prefix is a plain mismatch.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           platform::upperCase1252(text.substr(0, prefix.size())) == platform::upperCase1252(prefix);
}

// The integer of a listing value ("1", " 0 "); false when it is no number.
bool ReadInteger(const std::string& text, int32_t& value) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return false;
    const size_t last = text.find_last_not_of(" \t\r\n\0");
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // std::from_chars takes a minus sign but no plus sign, so a leading plus is skipped by hand.
    if (*begin == '+') ++begin;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // The whole trimmed text has to be used up: " +1 " gives 1, while "1 2" and "1a" stop early
    // and are refused, as is a number too large for 32 bits.
    return error == std::errc() && stop == end;
}

// A series of a remote server lies in a folder of its own with an index of
// its own: the index holds the series' records and no others, each naming
// another file, and its first file is of the series. What does not match,
// or nothing when all does (and for every other series).
bool IsRemote(const TeqSeriesContainerNode& series) {
    // A series with a file-set root shares the index at that root with other series, so the checks
    // for an index of its own would not hold for it.
    return series.LocationStatus != NUV_dicom::kLocationLocal && series.FileSetRoot.empty();
}

std::string RemoteIndexMismatch(TeqSeriesContainerNode& series,
                                const std::vector<std::unique_ptr<NUV_dicom::TeqDICOMFileInfo>>& records) {
    if (!IsRemote(series)) return "";
    const std::string index = "its index file \"" + std::string(TeqSendToViewPreparator::kIndexFile) + "\"";
    const int64_t count = series.GetCountFiles();
    // FOnIndexFile by itself accepts an index longer than the series. Here 31 records for 30
    // images are already refused, since the surplus shows that the index covers something else.
    if (int64_t(records.size()) != count)
        return index + " holds " + std::to_string(records.size()) + " records for a series of " +
               std::to_string(count) + " images: it is not the series' own";
    std::set<std::string> names;
    for (const auto& record : records)
        if (!names.insert(record->FileName).second)
            return index + " names \"" + record->FileName + "\" twice: it is not the series' own";
    return "";
}

std::string RemoteListingMismatch(const TeqSeriesContainerNode& series, NUV_dicom::TurDicomFileObjectInfo& listing) {
    const std::string& uid = series.GetField(NUV_dicom::TeqSeriesContainer::SeriesInstanceUID);
    // Without a UID on either side there is nothing to compare, and the series passes.
    if (!IsRemote(series) || uid.empty() || listing.Locate("(0020,000E)") < 0) return "";
    std::string value = listing.GetValue();
    // DICOM pads a UID of odd length with a NUL, so "1.2.3" may arrive with one at its end. If the
    // value is nothing but padding, npos + 1 wraps to 0 and the whole text is erased.
    value.erase(value.find_last_not_of(std::string(" \0", 2)) + 1);
    value = platform::trim(value);
    if (value == uid) return "";
    return "its first file is of the series \"" + value + "\", not of this one: its index file \"" +
           std::string(TeqSendToViewPreparator::kIndexFile) + "\" is not the series' own";
}

// The folder the series' index file is asked for in.
const std::string& IndexFolder(const TeqSeriesContainerNode& series) {
    // File names are appended to this folder directly, so Folder and FileSetRoot must end with
    // their separator.
    return series.FileSetRoot.empty() ? series.Folder : series.FileSetRoot;
}

}  // namespace

// Returns the name to read and hands over ownership of a temporary file through `temporary`. The
// caller must keep that object until the answer has arrived, because its destructor deletes the
// file.
std::string TemporaryIndexFile::For(const TeqSeriesContainerNode& series, std::unique_ptr<TemporaryIndexFile>& temporary) {
    // Deletes the file of an earlier call, so that after a return of the series' own name no
    // temporary file is left over.
    temporary.reset();
    const std::string own = IndexFolder(series) + TeqSendToViewPreparator::kIndexFile;
    std::error_code error;
    if (series.LocationStatus != NUV_dicom::kLocationLocal || std::filesystem::exists(own, error)) return own;
    static std::atomic<uint32_t> counter{0};
    const std::string folder = platform::TemporaryFolder();
    const std::string stamp = platform::formatDateTime("yyyymmddhhnnsszzz", platform::now());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = folder + stamp + std::to_string(++counter) + kSuffix;
        // O_EXCL makes creation fail if the name is taken, so an existing file is not overwritten,
        // and mode 0600 keeps the patient data to the current user. A taken name leads to another
        // try with the next counter value, up to 100 tries; another error ends the attempt.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return own;
        }
        ::close(fd);
        // Owned before the first record is written, so that a failed write removes the partial
        // file on return.
        std::unique_ptr<TemporaryIndexFile> made(new TemporaryIndexFile(name));
        NUV_dicom::TeqDICOMFileWriteRead writer;
        for (const auto& record : series.FileInfos)
            if (writer.AppendRecord(name, *record) == 0) return own;  // `made` takes the file away
        temporary = std::move(made);
        return name;
    }
    return own;
}

TemporaryIndexFile::~TemporaryIndexFile() {
    std::error_code error;
    std::filesystem::remove(FName, error);
}

TeqSendToViewPreparator::TeqSendToViewPreparator(TojClientManager* clients, const std::string& mode)
    : FClients(clients), FMode(mode) {}

TeqSendToViewPreparator::~TeqSendToViewPreparator() { FGiveEventsBack(); }

// With the root "/cd/" and the folder "/cd/DICOM/S1/", the part below the root is "DICOM/S1/", and
// "DICOM\S1\I0001" becomes "I0001". The name is changed in place, its separators even when the
// result is false, so a caller that wants to report the original must keep a copy.
bool TeqSendToViewPreparator::SeriesRelativeName(const TeqSeriesContainerNode& series, std::string& name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    if (name.empty() || name.front() == '/' || name.find(':') != std::string::npos) return false;
    // Goes through the name part by part. A part that is exactly ".." is refused, while "a..b" is
    // an ordinary name.
    for (size_t start = 0; start <= name.size();) {
        const size_t slash = std::min(name.find('/', start), name.size());
        if (name.compare(start, slash - start, "..") == 0 && slash - start == 2) return false;
        start = slash + 1;
    }
    if (series.FileSetRoot.empty()) return true;
    if (!StartsWithNoCase(series.Folder, series.FileSetRoot)) return false;
    const std::string below = series.Folder.substr(series.FileSetRoot.size());
    // A name equal to the folder part would leave nothing to open, so it is refused too.
    if (!StartsWithNoCase(name, below) || name.size() == below.size()) return false;
    name.erase(0, below.size());
    return true;
}

// The reads run in two passes. For two series A and B the order is index A, listing A, index B,
// listing B and then, with view set, lung CAD A and lung CAD B.
void TeqSendToViewPreparator::Start(const SeriesList& series, int position, bool mpr, bool view) {
    FPosition = position;
    FMPR = mpr;
    FView = view;
    // The pointers in FSeries lead into this copy, so FPatient must stay alive as long as they are
    // used.
    FPatient = NUV_dicom::TeqPatientListTools().BuildSelected(series);
    FSeries.clear();
    if (FPatient)
        for (const auto& study : FPatient->Studies)
            for (const auto& each : study->Series) FSeries.push_back(each.get());
    FTakeEvents();
    FCurrent = 0;
    if (FSeries.empty()) {
        FFail("the selection holds no series");
        return;
    }
    FRequestIndex();
}

void TeqSendToViewPreparator::FTakeEvents() {
    // Hooking twice would store this object's own handlers as the displaced ones, and a foreign
    // answer would then be forwarded to itself without end.
    if (FHoldsEvents || FClients == nullptr) return;
    FHeldFileLoaded = FClients->OnFileLoaded;
    FHeldFileInfoLoaded = FClients->OnFileInfoLoaded;
    FClients->OnFileLoaded.Set<&TeqSendToViewPreparator::FOnFileLoaded>(this);
    FClients->OnFileInfoLoaded.Set<&TeqSendToViewPreparator::FOnFileInfoLoaded>(this);
    FHoldsEvents = true;
}

void TeqSendToViewPreparator::FGiveEventsBack() {
    if (!FHoldsEvents) return;
    FHoldsEvents = false;
    // Restores the old handler only while this object's own is still in place; a handler that
    // someone else has set since then is left alone.
    if (FClients->OnFileLoaded == decltype(FClients->OnFileLoaded)::Of<&TeqSendToViewPreparator::FOnFileLoaded>(this))
        FClients->OnFileLoaded = FHeldFileLoaded;
    if (FClients->OnFileInfoLoaded ==
        decltype(FClients->OnFileInfoLoaded)::Of<&TeqSendToViewPreparator::FOnFileInfoLoaded>(this))
        FClients->OnFileInfoLoaded = FHeldFileInfoLoaded;
}

BufferPtr TeqSendToViewPreparator::FRoute() const { return TojClientManager::CopyRoute(FSeries[FCurrent]); }

void TeqSendToViewPreparator::FRequestIndex() {
    const TeqSeriesContainerNode& series = *FSeries[FCurrent];
    // The step is set before the read goes out, so that the answer is recognised even if it comes
    // within the ReadFile call.
    FStep = Step::Index;
    FTemporary.reset();
    const std::string name =
        FMode == "QZ" ? TemporaryIndexFile::For(series, FTemporary) : IndexFolder(series) + kIndexFile;
    FClients->ReadFile(kTag, name, FRoute());
}

void TeqSendToViewPreparator::FRequestLungCAD() {
    FStep = Step::LungCAD;
    FClients->ReadFile(kTag, FSeries[FCurrent]->Folder + kLungCADFile, FRoute());
}

void TeqSendToViewPreparator::FOnFileLoaded(uint32_t tag, BufferPtr& buffer) {
    // The tag alone does not decide: a file that comes while a listing is awaited, or after the
    // end, goes to the displaced handler.
    if (tag != kTag || (FStep != Step::Index && FStep != Step::LungCAD)) {
        FHeldFileLoaded(tag, buffer);
        return;
    }
    BufferPtr taken = std::move(buffer);
    if (FStep == Step::Index) FOnIndexFile(std::move(taken));
    else FOnLungCADFile(std::move(taken));
}

void TeqSendToViewPreparator::FOnFileInfoLoaded(uint32_t tag, ListingPtr& listing) {
    if (tag != kTag || FStep != Step::Listing) {
        FHeldFileInfoLoaded(tag, listing);
        return;
    }
    FOnListing(std::move(listing));
}

void TeqSendToViewPreparator::FOnIndexFile(BufferPtr buffer) {
    TeqSeriesContainerNode& series = *FSeries[FCurrent];
    std::vector<std::unique_ptr<NUV_dicom::TeqDICOMFileInfo>> records;
    if (buffer != nullptr && buffer->Size() > 0)
        records = NUV_dicom::TeqDICOMFileWriteRead().ReadAll(buffer->Buffer(), buffer->Size());
    buffer.reset();
    // The answer is in memory by now, so the temporary index file can be deleted.
    FTemporary.reset();
    const int64_t count = series.GetCountFiles();
    // In mode "QZ" the series' records start at the head of the index; otherwise they start at
    // FirstRecordIndex.
    const int64_t first = FMode == "QZ" ? 0 : int64_t(series.FirstRecordIndex);
    if (records.empty()) {
        FFail("its index file \"" + std::string(kIndexFile) + "\" holds no records");
        return;
    }
    // With first 120 and count 30 the index needs at least 150 records. A count of zero is refused
    // as well, which guarantees that FRecords[FSeriesStart] below exists.
    if (count <= 0 || first + count > int64_t(records.size())) {
        FFail("its index file \"" + std::string(kIndexFile) + "\" holds " + std::to_string(records.size()) +
              " records, not the " + std::to_string(count) + " from record " + std::to_string(first) + " on");
        return;
    }
    if (const std::string mismatch = RemoteIndexMismatch(series, records); !mismatch.empty()) {
        FFail(mismatch);
        return;
    }
    series.FileInfos.clear();
    // FRecords collects the records of the whole selection. After a first series of 30 images the
    // second starts at 30, and FOnListing sets the pixel representation from there to the end.
    FSeriesStart = FRecords.size();
    for (int64_t i = first; i < first + count; ++i) {
        auto record = std::make_unique<NUV_dicom::TojDICOMFileInfoWithPixelRepresentation>(*records[size_t(i)]);
        if (!SeriesRelativeName(series, record->FileName)) {
            // The message takes the name from the untouched source record, because
            // SeriesRelativeName may already have altered the copy.
            FFail("its index file names \"" + records[size_t(i)]->FileName + "\", which lies outside the series");
            return;
        }
        record->Owner = &series;
        record->OkmeraResults.clear();
        FRecords.push_back(std::move(record));
    }
    FStep = Step::Listing;
    FClients->ReadFileInfo(kTag, series.Folder + FRecords[FSeriesStart]->FileName, FRoute());
}

void TeqSendToViewPreparator::FOnListing(ListingPtr listing) {
    if (listing != nullptr) {
        if (const std::string mismatch = RemoteListingMismatch(*FSeries[FCurrent], *listing); !mismatch.empty()) {
            FFail(mismatch);
            return;
        }
    }
    // Zero stands when no listing came or the listing lacks the row; a row that is present but
    // holds no number fails the preparation.
    int32_t representation = 0;
    if (listing != nullptr && listing->Locate(kPixelRepresentationRow) >= 0 &&
        !ReadInteger(listing->GetValue(), representation)) {
        FFail("the pixel representation of its first file is \"" + listing->GetValue() + "\", no number");
        return;
    }
    listing.reset();
    for (size_t i = FSeriesStart; i < FRecords.size(); ++i) FRecords[i]->PixelRepresentation = representation;
    if (++FCurrent < FSeries.size()) {
        FRequestIndex();
        return;
    }
    // All indexes are read, so FCurrent returns to the first series for the lung CAD pass.
    FCurrent = 0;
    if (FView) FRequestLungCAD();
    else FComplete();
}

void TeqSendToViewPreparator::FOnLungCADFile(BufferPtr buffer) {
    // A missing or empty lung CAD file is no failure; the series simply gets no results.
    if (buffer != nullptr && buffer->Size() > 0) {
        std::vector<NUV_dicom::TojOKMERAInfo> results;
        // Lines that cannot be read are left out; the others count.
        NUV_dicom::ReadOKMERAInfoList(buffer->Buffer(), buffer->Size(), results);
        for (auto& record : FRecords)
            if (record->Owner == FSeries[FCurrent]) NUV_dicom::AttachOKMERAInfoList(results, *record);
    }
    buffer.reset();
    if (++FCurrent < FSeries.size()) FRequestLungCAD();
    else FComplete();
}

void TeqSendToViewPreparator::FComplete() {
    FStep = Step::Idle;
    FGiveEventsBack();
    // Each series of the copy lists plain copies of its records; the records
    // themselves go to the receiver.
    for (auto& record : FRecords) record->Owner->AddFileInfo(record->TeqDICOMFileInfo::Clone());
    OnPrepared(FPatient, FRecords, FPosition, FMPR);
}

void TeqSendToViewPreparator::FFail(const std::string& step) {
    // FCurrent is out of range when the selection held no series, and the message then names an
    // empty folder.
    const std::string folder = FCurrent < FSeries.size() ? FSeries[FCurrent]->Folder : std::string();
    FStep = Step::Idle;
    FGiveEventsBack();
    FTemporary.reset();
    FRecords.clear();
    OnFailed("The series in \"" + folder + "\" cannot be shown: " + step + ".");
}

}  // namespace sources

namespace sources {

TeqSeriesListWithStaticInfoPreparator::TeqSeriesListWithStaticInfoPreparator(TojClientManager* clients)
    : FClients(clients) {}

TeqSeriesListWithStaticInfoPreparator::~TeqSeriesListWithStaticInfoPreparator() { FGiveEventBack(); }

void TeqSeriesListWithStaticInfoPreparator::Start(const SeriesList& series) {
    FSeries = series;
    // Null entries are dropped here because FRequest and FOnFileLoaded dereference the nodes
    // unchecked. OnPrepared therefore reports the shortened list.
    std::erase(FSeries, nullptr);
    FIndex = 0;
    FWorking = true;
    FHeldFileLoaded = FClients->OnFileLoaded;
    FClients->OnFileLoaded.Set<&TeqSeriesListWithStaticInfoPreparator::FOnFileLoaded>(this);
    FHoldsEvent = true;
    FRequest();
}

void TeqSeriesListWithStaticInfoPreparator::FGiveEventBack() {
    if (!FHoldsEvent) return;
    FHoldsEvent = false;
    if (FClients->OnFileLoaded ==
        decltype(FClients->OnFileLoaded)::Of<&TeqSeriesListWithStaticInfoPreparator::FOnFileLoaded>(this))
        FClients->OnFileLoaded = FHeldFileLoaded;
}

void TeqSeriesListWithStaticInfoPreparator::FRequest() {
    // An empty list ends here at once, so OnPrepared can fire while Start is still running.
    if (FIndex >= FSeries.size()) {
        FWorking = false;
        FGiveEventBack();
        OnPrepared(FSeries);
        return;
    }
    const TeqSeriesContainerNode& series = *FSeries[FIndex];
    const std::string name = TemporaryIndexFile::For(series, FTemporary);
    FClients->ReadFile(TeqSendToViewPreparator::kTag, name, TojClientManager::CopyRoute(&series));
}

void TeqSeriesListWithStaticInfoPreparator::FOnFileLoaded(uint32_t tag, BufferPtr& buffer) {
    if (tag != TeqSendToViewPreparator::kTag || !FWorking) {
        FHeldFileLoaded(tag, buffer);
        return;
    }
    BufferPtr taken = std::move(buffer);
    FTemporary.reset();
    TeqSeriesContainerNode& series = *FSeries[FIndex];
    // The old records go even when the answer is empty, so a series whose index could not be read
    // ends with none. They are not needed any more: a temporary index was written from them before
    // the read went out.
    series.FileInfos.clear();
    if (taken != nullptr && taken->Size() > 0)
        for (auto& record : NUV_dicom::TeqDICOMFileWriteRead().ReadAll(taken->Buffer(), taken->Size()))
            series.AddFileInfo(std::move(record));
    taken.reset();
    ++FIndex;
    FRequest();
}

}  // namespace sources
