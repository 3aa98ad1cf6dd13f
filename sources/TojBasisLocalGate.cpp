/*
 * Answers catalogue and file requests from local storage: one gate works on a folder with a
 * DICOMDIR, the other on the local database table. A request does its disk or table work at once,
 * inside the call, and only the answer is deferred, posted through FDeliveries and handed to the
 * matching closure with the caller's tag. Both gates share the base class's read and delivery
 * methods, in which a failed read becomes an empty result, so the caller still gets its answer.
 * Open must come before the first query, since it sets the DICOMDIR path or opens the table. The
 * makers, the editor factory and the DICOMDIR reader are process-wide and can be replaced.
 */
#include "sources/TojBasisLocalGate.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>

#include "catalogue/uFileManager.h"
#include "catalogue/uPatientListTools.h"
#include "dicom/factories/uFileObject.h"
#include "platform/DateTime.h"
#include "platform/Text.h"
#include "platform_qt/MessageService.h"
#include "localdb/TezLogFile.h"
#include "localdb/uLocalDBEditor.h"
#include "localdb/uLocalDBFiles.h"
#include "localdb/uLocalDBFolders.h"

namespace sources {

using NUV_dicom::TeqFiltersContainer;
using NUV_dicom::TeqPatientList;

namespace {

// A file descriptor closed with its holder.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads `count` bytes at `offset`; the number read, short at the file's end.
size_t ReadAt(int fd, uint8_t* target, size_t count, off_t offset) {
    // pread may return fewer bytes than asked, so the loop goes on from what is done. An
    // interrupted call is retried; end of file (0) and any other error both stop the loop, and the
    // caller sees them only as a short count.
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, target + done, count - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

// Gives a block its memory pages in one go before a read fills it: a frame
// of half a megabyte in fresh pages would otherwise fault a page at a time
// (kernels before 5.14 refuse and the read faults them as before).
void PopulatePages(uint8_t* block, size_t size) {
#ifdef MADV_POPULATE_WRITE
    constexpr uintptr_t kPage = 4096;
    // The range is rounded inwards to whole pages, so memory outside the block is not touched. A
    // block at 0x1010 of 0x3000 bytes gives first 0x2000 and end 0x4000, two pages; a block that
    // covers no whole page gives end <= first and is skipped. The result of madvise is ignored
    // because the later read works without it.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(block) + kPage - 1) & ~(kPage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(kPage - 1);
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)block;
    (void)size;
#endif
}

// Every disc root the volume listing has reported in this process.
std::set<std::string>& KnownDiscRoots() {
    // The set only grows, which is how FVolumePresent can tell a disc that was taken out from a
    // path that was never on a disc.
    static std::set<std::string> roots;
    return roots;
}

}  // namespace

TojBasisLocalGate::TojBasisLocalGate() = default;

TojBasisLocalGate::~TojBasisLocalGate() {
    // The closures go first, while the members, FDeliveries among them, still exist; the members
    // are destroyed after this body.
    OnPatientList.Clear();
    OnFileLoaded.Clear();
    OnFilePartLoaded.Clear();
    OnFileInfoLoaded.Clear();
}

// The base versions do nothing and post no answer. A gate must override each request it supports,
// or the caller waits for a tag that never comes back.
void TojBasisLocalGate::QueryPatientList(uint32_t, FiltersPtr) {}
void TojBasisLocalGate::ReadFile(uint32_t, const std::string&) {}
void TojBasisLocalGate::ReadFilePart(uint32_t, const std::string&, uint32_t, uint32_t) {}
void TojBasisLocalGate::ReadFileInfo(uint32_t, const std::string&) {}
void TojBasisLocalGate::EditSeries(uint32_t, FileNamesPtr, EditPtr, FiltersPtr) {}
void TojBasisLocalGate::DeleteSeries(uint32_t, FileNamesPtr, FiltersPtr) {}

// Returns false only when the file lies under a disc root seen earlier that is not mounted now and
// the user gives up. A path under no known root counts as present, so an ordinary missing file is
// left for open to find. The message box holds up the caller until it is answered.
bool TojBasisLocalGate::FVolumePresent(const std::string& fileName) {
    for (;;) {
        // The mounted list is fetched anew on each turn, so a disc put in before Retry is noticed.
        std::vector<std::string> mounted;
        NUV_dicom::TukFileManager().GetCDDrives(mounted);
        KnownDiscRoots().insert(mounted.begin(), mounted.end());
        bool absent = false;
        for (const std::string& root : KnownDiscRoots())
            if (fileName.starts_with(root) && std::find(mounted.begin(), mounted.end(), root) == mounted.end())
                absent = true;
        if (!absent) return true;
        if (platform::MessageBox("Check disk!", "Disk is absent", platform::MessageButtons::RetryCancel,
                                 platform::MessageIcon::Warning) != platform::MessageResult::Retry)
            return false;
    }
}

// The result is never null: every failure gives an empty buffer, so callers test its size and not
// the pointer. With whole set, length and offset are ignored.
BufferPtr TojBasisLocalGate::FRead(const std::string& fileName, bool whole, uint32_t length, uint32_t offset) {
    auto buffer = std::make_unique<NUV_dicom::TurBufferObject>();
    if (!FVolumePresent(fileName)) return buffer;
    // The holder closes the descriptor on each return below. Taking the size from the open
    // descriptor, not from the path, ties it to the very file that is read, and the regular-file
    // test turns away folders and devices.
    Descriptor file{::open(fileName.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat info{};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return buffer;
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    uint64_t count;
    if (whole) {
        // The buffer's size is a uint32_t, so a larger file is refused here rather than cut by the
        // cast below.
        if (size > UINT32_MAX) return buffer;
        count = size;
        offset = 0;
    } else {
        // The offset is tested first because size - offset is unsigned and would wrap round past
        // the end. For a file of 1000 bytes, offset 900 and length 200 give 100 bytes; offset 1000
        // gives none.
        count = offset >= size ? 0 : std::min<uint64_t>(length, size - offset);
    }
    // The read overwrites every byte (a shorter read cuts the rest off).
    if (count == 0 || !buffer->SetBufferForOverwrite(static_cast<uint32_t>(count))) return buffer;
    PopulatePages(buffer->Buffer(), static_cast<size_t>(count));
    const size_t read = ReadAt(file.fd, buffer->Buffer(), static_cast<size_t>(count), static_cast<off_t>(offset));
    // A file that shrank meanwhile gives what it still holds.
    if (read < count && !buffer->CutEnd(static_cast<uint32_t>(count - read))) buffer->Clear();
    return buffer;
}

BufferPtr TojBasisLocalGate::ReadFileFromDisk(const std::string& fileName) { return FRead(fileName, true, 0, 0); }

// Length comes before offset here, while the ReadFilePart requests take offset first. Both are
// uint32_t, so the compiler does not notice a swap.
BufferPtr TojBasisLocalGate::ReadFilePartFromDisk(const std::string& fileName, uint32_t length, uint32_t offset) {
    return FRead(fileName, false, length, offset);
}

// On a load error the listing goes back as it was constructed, not null. The DICOMDIR gate asks
// for the header only, the database gate for the whole file.
ListingPtr TojBasisLocalGate::FReadListing(const std::string& fileName, bool wholeFile) {
    auto listing = std::make_unique<NUV_dicom::TurDicomFileObjectInfo>();
    NUV_dicom::TurDicomFileObject file;
    const std::string error = wholeFile ? file.Load(fileName) : file.LoadHeader(fileName);
    if (error.empty()) file.FillInfo(*listing);
    return listing;
}

// Each result rides in its own deferred call, which owns it until it fires
// (or is dropped with the gate).
void TojBasisLocalGate::FDeliverPatientList(uint32_t tag, PatientListPtr list, int delay) {
    // The shared holder lets the closure be copied without copying the list: all copies point to
    // the one result. The other three deliveries work the same way.
    auto held = std::make_shared<PatientListPtr>(std::move(list));
    FDeliveries.Post(delay, [this, tag, held] { OnPatientList(tag, *held); });
}

void TojBasisLocalGate::FDeliverFile(uint32_t tag, BufferPtr buffer, int delay) {
    auto held = std::make_shared<BufferPtr>(std::move(buffer));
    FDeliveries.Post(delay, [this, tag, held] { OnFileLoaded(tag, *held); });
}

void TojBasisLocalGate::FDeliverFilePart(uint32_t tag, BufferPtr buffer, int delay) {
    auto held = std::make_shared<BufferPtr>(std::move(buffer));
    FDeliveries.Post(delay, [this, tag, held] { OnFilePartLoaded(tag, *held, 0); });
}

void TojBasisLocalGate::FDeliverFileInfo(uint32_t tag, ListingPtr listing, int delay) {
    auto held = std::make_shared<ListingPtr>(std::move(listing));
    FDeliveries.Post(delay, [this, tag, held] { OnFileInfoLoaded(tag, *held); });
}

// The DICOMDIR reader.

namespace {

std::shared_ptr<const TojDicomDirReader>& DicomDirReader() {
    // A static inside a function is made on first use, so it is ready even when another file's
    // start-up code sets the reader.
    static std::shared_ptr<const TojDicomDirReader> reader;
    return reader;
}

}  // namespace

std::shared_ptr<const TojDicomDirReader> TojDicomDirReader::Current() { return DicomDirReader(); }

// After the swap the parameter holds the former reader, which is returned so that the caller can
// put it back later.
std::shared_ptr<const TojDicomDirReader> TojDicomDirReader::SetCurrent(std::shared_ptr<const TojDicomDirReader> reader) {
    std::swap(DicomDirReader(), reader);
    return reader;
}

// Turns "5/3/2024" into "20240305". Day and month may have one or two digits, the year must have
// four; anything else, such as "5/3/24", a blank or the empty text, gives "".
std::string DicomDateFromShortDate(const std::string& date) {
    int parts[3] = {0, 0, 0};
    size_t digits[3] = {0, 0, 0};
    size_t part = 0;
    for (char c : date) {
        if (c == '/') {
            if (++part > 2) return "";
        } else if (c >= '0' && c <= '9') {
            // The digit count is checked before the value grows, so the int cannot overflow
            // however long the text is.
            if (++digits[part] > (part == 2 ? 4u : 2u)) return "";
            parts[part] = parts[part] * 10 + (c - '0');
        } else {
            return "";
        }
    }
    if (part != 2 || digits[0] == 0 || digits[1] == 0 || digits[2] != 4) return "";
    // The arguments run year, month, day, the reverse of the text.
    if (!platform::isValidDate(parts[2], parts[1], parts[0])) return "";
    char text[9];
    std::snprintf(text, sizeof text, "%04d%02d%02d", parts[2], parts[1], parts[0]);
    return text;
}

// TojLocalGate

namespace {

TojLocalGate::Maker& LocalGateMaker() {
    static TojLocalGate::Maker maker;
    return maker;
}

}  // namespace

TojLocalGate::Maker TojLocalGate::SetMaker(Maker maker) {
    std::swap(LocalGateMaker(), maker);
    return maker;
}

std::unique_ptr<TojLocalGate> TojLocalGate::Create() {
    // With no maker set the plain gate is made. A maker's result is passed on unchecked.
    return LocalGateMaker() ? LocalGateMaker()() : std::make_unique<TojLocalGate>();
}

std::string TojLocalGate::Open(const std::string& folderPath) {
    // The name is simply appended, so folderPath must end with its separator: "/media/cd/" gives
    // "/media/cd/DICOMDIR". Nothing is opened yet; the path is first used by a query.
    FDicomDirPath = folderPath + "DICOMDIR";
    return "";
}

// Without filters, or without a reader set, the list is delivered empty. The filters are rewritten
// in place, so after this their dates are in yyyymmdd form.
void TojLocalGate::QueryPatientList(uint32_t tag, FiltersPtr filters) {
    auto list = std::make_unique<TeqPatientList>(NUV_dicom::kListFileInfosAndOtherFiles);
    if (filters) {
        // A date that is no "dd/mm/yyyy" date leaves its bound open.
        std::string* from = filters->GetField(TeqFiltersContainer::DateFrom);
        std::string* to = filters->GetField(TeqFiltersContainer::DateTo);
        *from = DicomDateFromShortDate(*from);
        // As text, "99999999" sorts after every yyyymmdd date and the empty text before them all,
        // which is what leaves a bound open. From "01/02/2023" with no end date becomes "20230201"
        // to "99999999".
        const std::string dicomTo = DicomDateFromShortDate(*to);
        *to = dicomTo.empty() ? "99999999" : dicomTo;
        // The local shared pointer keeps the reader alive for the whole read, even if SetCurrent
        // replaces it meanwhile.
        if (auto reader = TojDicomDirReader::Current()) {
            // A failed read may have added some patients already; they are dropped so that no
            // partial list is shown.
            if (!reader->ReadFiltered(FDicomDirPath, *list, *filters)) list->Clear();
        }
    }
    filters.reset();
    NUV_dicom::TeqPatientListTools().ConvertDateTime(*list);
    FDeliverPatientList(tag, std::move(list));
}

void TojLocalGate::ReadFile(uint32_t tag, const std::string& fileName) { FDeliverFile(tag, ReadFileFromDisk(fileName)); }

void TojLocalGate::ReadFilePart(uint32_t tag, const std::string& fileName, uint32_t offset, uint32_t length) {
    // An empty part is answered as well: left unanswered, the file-load
    // queue would wait out its time-outs and end the program.
    FDeliverFilePart(tag, ReadFilePartFromDisk(fileName, length, offset));
}

void TojLocalGate::ReadFileInfo(uint32_t tag, const std::string& fileName) {
    FDeliverFileInfo(tag, FReadListing(fileName, false));
}

// The editor of the local database.

namespace {

TojLocalDBEditorLink::Factory& EditorFactory() {
    static TojLocalDBEditorLink::Factory factory;
    return factory;
}

}  // namespace

TojLocalDBEditorLink::Factory TojLocalDBEditorLink::SetFactory(Factory factory) {
    std::swap(EditorFactory(), factory);
    return factory;
}

namespace {

// The local database editor behind the gate's link.
class TojLocalDBEditor : public TojLocalDBEditorLink {
public:
    TojLocalDBEditor() { FEditor.SeriesRoot = LocalDBSeriesRoot(); }
    // The editor gets the table's address, not its own table, so the table must outlive its use by
    // the editor.
    void Initialization(TeqIniDataSet& table) override { FEditor.SetDataSet(&table); }
    std::string EditSeries(const FileNames& files, const NUV_dicom::TeqEditContainer& edit) override {
        return FEditor.EditSeries(files, edit);
    }
    std::string DeleteSeries(const FileNames& files) override { return FEditor.DeleteSeries(files); }

private:
    TLocalDBEditor FEditor;
};

void ReportEditorErrors(const std::string& errors) {
    if (errors.empty()) return;
    // The log manager exists only while the viewer manager lives, so it is tested first; the user
    // sees the message either way.
    if (LogFileManager) LogFileManager->Write("LocalDB editor", 1, errors);
    platform::ShowMessage(errors);
}

}  // namespace

std::unique_ptr<TojLocalDBEditorLink> TojLocalDBEditorLink::Create() {
    // A factory may return null, which is why TojLocalDBGate tests FEditor before each use.
    return EditorFactory() ? EditorFactory()() : std::make_unique<TojLocalDBEditor>();
}

// TojLocalDBGate

TojLocalDBGate::TojLocalDBGate() : FTable(std::make_unique<TeqIniDataSet>()), FEditor(TojLocalDBEditorLink::Create()) {}

TojLocalDBGate::~TojLocalDBGate() {
    // The editor was given the table's address in Open, so it goes before the table. The explicit
    // order holds even if the members are rearranged.
    FEditor.reset();
    FTable.reset();
}

std::string TojLocalDBGate::Open(const std::string& tablePath) {
    FTablePath = tablePath;
    if (!FTable->Open(tablePath)) return kOpenError + tablePath;
    // The editor is given the table only once it is open; after a failed Open it has not been
    // initialised with one.
    if (FEditor) FEditor->Initialization(*FTable);
    return "";
}

namespace {

// A text row: "=", or "sub" with every '*' removed when the value holds one.
void AddTextRow(TeqIniDataSet& table, const char* field, const std::string& value) {
    if (value.find('*') == std::string::npos) {
        table.AddFilter(field, "=", value);
        return;
    }
    // Only the presence of a star counts, not its place: "SMI*", "*SMI" and "S*MI" all become
    // "sub" with "SMI".
    std::string plain = value;
    std::erase(plain, '*');
    table.AddFilter(field, "sub", plain);
}

// "dd/mm/yyyy hh:nn:ss" into the text before the first blank and the eight
// characters after it; both empty without a blank.
void SplitDateTime(const std::string& text, std::string& date, std::string& time) {
    // "05/03/2024 14:30:00.5" gives "05/03/2024" and "14:30:00". Clearing both without a blank
    // matters because BuildPatientList reuses the same two strings, and an old date would
    // otherwise pass to the next record.
    const size_t blank = text.find(' ');
    if (blank == std::string::npos) {
        date.clear();
        time.clear();
        return;
    }
    date = text.substr(0, blank);
    time = text.substr(blank + 1, 8);
}

}  // namespace

// Turns the filters into rows of the table and applies them; BuildPatientList then walks the
// outcome. The rows of the last query are cleared first, or they would narrow this one as well.
void TojLocalDBGate::BuildQuery(const TeqFiltersContainer& filters) {
    TeqIniDataSet& table = *FTable;
    // Returns a copy, so the caller's filters stay as they are.
    auto field = [&](int index) { return *filters.GetField(index); };
    table.ClearFilters();
    if (!field(TeqFiltersContainer::PatientName).empty())
        AddTextRow(table, "PATIENT_NAME", field(TeqFiltersContainer::PatientName));
    const std::string id = field(TeqFiltersContainer::PatientID);
    // A lone "*" means any patient and adds no row; AddTextRow would strip it to an empty "sub"
    // value.
    if (!id.empty() && id != "*") AddTextRow(table, "PATIENT_ID", id);
    if (!field(TeqFiltersContainer::PatientSex).empty())
        AddTextRow(table, "PATIENT_SEX", field(TeqFiltersContainer::PatientSex));
    // Unlike the text fields, both date rows are added even when the filter is empty, so the
    // bounds rest on what RebuildDate makes of it.
    table.AddFilter("STUDY_DATE_TIME", ">=", RebuildDate(field(TeqFiltersContainer::DateFrom)));
    table.AddFilter("STUDY_DATE_TIME", "<=", RebuildDate(field(TeqFiltersContainer::DateTo)));
    const std::pair<int, const char*> texts[] = {
        {TeqFiltersContainer::ModalityList, "STUDY_MODALITYLIST"},
        {TeqFiltersContainer::AccessionNumber, "STUDY_ACCESSNUMBER"},
        {TeqFiltersContainer::ReferringPhysician, "STUDY_REFERRINGPHYSICIAN"},
        {TeqFiltersContainer::StudyUID, "STUDY_UID"},
        {TeqFiltersContainer::StudyDescription, "STUDY_DESCRIPTION"},
        {TeqFiltersContainer::SeriesUID, "SERIES_UID"},
    };
    for (const auto& [index, name] : texts)
        if (!field(index).empty()) AddTextRow(table, name, field(index));
    const std::string verify = field(TeqFiltersContainer::Verify);
    // "All" is the choice that sets no limit, so like the empty text it adds no row.
    if (!verify.empty() && verify != "All") AddTextRow(table, "VERIFY", verify);
    table.ApplyFilters();
}

// Makes a new patient, study and series for each record, so a study with three series records is
// handed to the list as three patient nodes with one study each. This moves the table's current
// record.
PatientListPtr TojLocalDBGate::BuildPatientList() {
    using namespace NUV_dicom;
    auto list = std::make_unique<TeqPatientList>(kListPlain);
    TeqIniDataSet& table = *FTable;
    std::string date, time;
    table.First();
    // The counter and the table's cursor step together, and the count is taken once, so nothing in
    // the loop may add, remove or refilter records.
    for (int32_t i = 0, count = table.GetRecordCount(); i < count; ++i, table.Next()) {
        auto f = [&](const char* name) { return table.FieldByName(name); };
        // The record has one character set; all three nodes get it, since each holds texts of its
        // own.
        const std::string charset = f("CHARSET");

        auto patient = std::make_unique<TeqPatientContainerNode>();
        patient->SetField(TeqPatientContainer::PatientID, f("PATIENT_ID"));
        patient->SetField(TeqPatientContainer::PatientName, f("PATIENT_NAME"));
        patient->SetField(TeqPatientContainer::BirthDate, f("PATIENT_BIRTHDAY"));
        patient->SetField(TeqPatientContainer::Sex, f("PATIENT_SEX"));
        patient->SetField(TeqPatientContainer::CharacterSet, charset);

        auto study = std::make_unique<TeqStudyContainerNode>();
        SplitDateTime(f("STUDY_DATE_TIME"), date, time);
        study->SetField(TeqStudyContainer::StudyID, f("STUDY_ID"));
        study->SetField(TeqStudyContainer::StudyInstanceUID, f("STUDY_UID"));
        study->SetField(TeqStudyContainer::StudyDate, date);
        study->SetField(TeqStudyContainer::StudyTime, time);
        study->SetField(TeqStudyContainer::Modalities, f("STUDY_MODALITYLIST"));
        study->SetField(TeqStudyContainer::StudyDescription, f("STUDY_DESCRIPTION"));
        study->SetField(TeqStudyContainer::AccessionNumber, f("STUDY_ACCESSNUMBER"));
        study->SetField(TeqStudyContainer::ReferringPhysician, f("STUDY_REFERRINGPHYSICIAN"));
        study->SetField(TeqStudyContainer::CharacterSet, charset);

        // A file count that is not a number becomes 0 and the record is still listed.
        auto series = std::make_unique<TeqSeriesContainerNode>(platform::parseInt32Or(f("SERIES_COUNTFILES"), 0), 0);
        SplitDateTime(f("SERIES_DATE_TIME"), date, time);
        series->SetField(TeqSeriesContainer::SeriesNumber, f("SERIES_NUMBER"));
        series->SetField(TeqSeriesContainer::SeriesInstanceUID, f("SERIES_UID"));
        series->SetField(TeqSeriesContainer::SeriesDate, date);
        series->SetField(TeqSeriesContainer::SeriesTime, time);
        series->SetField(TeqSeriesContainer::Modality, f("SERIES_MODALITY"));
        series->SetField(TeqSeriesContainer::SeriesDescription, f("SERIES_DESCRIPTION"));
        series->SetField(TeqSeriesContainer::InstitutionName, f("INSTITUTION_NAME"));
        series->SetField(TeqSeriesContainer::CharacterSet, charset);
        // The series folder, also when the file lies in a sub-folder of it.
        const std::string file = f("FILE_NAME");
        const std::string folder = RecordSeriesFolder(f("ID"), file);
        // The folder is taken as the leading part of the file name, and the character after it is
        // added so that the path ends with the record's own separator: "C:\DB\12" from
        // "C:\DB\12\1.dcm" becomes "C:\DB\12\". With no folder found, the text up to the first
        // colon is used, here "C:"; without a colon Folder is left unset.
        if (!folder.empty()) series->Folder = folder + file[folder.size()];
        else if (const size_t drive = file.find(':'); drive != std::string::npos) series->Folder = file.substr(0, drive + 1);
        series->LocationStatus = kLocationLocal;

        // The nodes are joined from the bottom up because each move gives the node away; every
        // field must be set before this point.
        study->AddSeries(std::move(series));
        patient->AddStudy(std::move(study));
        list->AddPatient(std::move(patient));
    }
    return list;
}

// With filters the table is narrowed by BuildQuery; without them it is loaded afresh. Either must
// run before BuildPatientList, which reads the table as it stands.
void TojLocalDBGate::QueryPatientList(uint32_t tag, FiltersPtr filters) {
    if (filters) BuildQuery(*filters);
    else FTable->Load();
    filters.reset();
    FDeliverPatientList(tag, BuildPatientList());
}

void TojLocalDBGate::ReadFile(uint32_t tag, const std::string& fileName) { FDeliverFile(tag, ReadFileFromDisk(fileName)); }

void TojLocalDBGate::ReadFilePart(uint32_t tag, const std::string& fileName, uint32_t offset, uint32_t length) {
    FDeliverFilePart(tag, ReadFilePartFromDisk(fileName, length, offset));
}

void TojLocalDBGate::ReadFileInfo(uint32_t tag, const std::string& fileName) {
    FDeliverFileInfo(tag, FReadListing(fileName, true));
}

// The answer to an edit is a new patient list under the same tag. The query runs even when the
// edit failed or was skipped, so the caller gets its answer and sees what the table now holds;
// errors go only to the log and the message.
void TojLocalDBGate::EditSeries(uint32_t tag, FileNamesPtr files, EditPtr edit, FiltersPtr filters) {
    if (FEditor && files && edit) ReportEditorErrors(FEditor->EditSeries(*files, *edit));
    QueryPatientList(tag, std::move(filters));
}

void TojLocalDBGate::DeleteSeries(uint32_t tag, FileNamesPtr files, FiltersPtr filters) {
    // As in EditSeries, the deletion must finish before the query, or the list would still show
    // the deleted series.
    if (FEditor && files) ReportEditorErrors(FEditor->DeleteSeries(*files));
    QueryPatientList(tag, std::move(filters));
}

}  // namespace sources
