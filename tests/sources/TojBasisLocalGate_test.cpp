/*
 * Checks the two local gates, one over the database table and one over a folder with a DICOMDIR,
 * from request to delivery. A request carries a tag, and its result comes back through a closure
 * 50 ms later on a manual clock, which Received notes together with the time. Results are compared
 * with literal values, with dicomtool, or with what pydicom reads from the same files. The last
 * tests also edit and delete stored series and compare snapshots of the folders before and after.
 * Readers, drive providers and catalogues are global, so a test that replaces one puts the
 * previous one back.
 */
#include "sources/TojBasisLocalGate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "catalogue/uFileManager.h"
#include "platform/Timer.h"
#include "platform_qt/MessageService.h"
#include "sources/TojFileSetReader.h"
#include "localdb/uLocalDBLoader.h"
#include "tests/sources/FileSetFixture.h"
#include "tests/localdb/LocalDBTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace sources;
using NUV_dicom::TeqFiltersContainer;
using NUV_dicom::TeqPatientList;
using testsupport::TempDir;
using testsupport::writeText;

namespace {

// What a gate delivered, with the clock's time of each delivery.
struct Received {
    explicit Received(platform::ManualClock& c) : clock(c) {}
    // A reference, so the clock must be declared before this object.
    platform::ManualClock& clock;
    // One entry per delivery, so the sizes give the number of answers and the order shows which
    // came first.
    std::vector<std::pair<uint32_t, int64_t>> lists, files, parts, infos;  // (tag, time)
    // This pointer and the two below keep the latest result alone; a later delivery of the same
    // kind replaces it.
    PatientListPtr list;
    BufferPtr buffer;
    ListingPtr listing;

    // Binds this object's address, so it must stay where it is, and the clock must not deliver
    // anything from the gate once it is gone.
    void Bind(TojBasisLocalGate& gate) {
        gate.OnPatientList.Set<&Received::OnList>(this);
        gate.OnFileLoaded.Set<&Received::OnFile>(this);
        gate.OnFilePartLoaded.Set<&Received::OnPart>(this);
        gate.OnFileInfoLoaded.Set<&Received::OnInfo>(this);
    }
    void OnList(uint32_t tag, PatientListPtr& l) {
        lists.emplace_back(tag, clock.Now());
        // The closure gets the gate's own pointer by reference and moves the list out, so the
        // receiver owns it from here on.
        list = std::move(l);
    }
    void OnFile(uint32_t tag, BufferPtr& b) {
        files.emplace_back(tag, clock.Now());
        buffer = std::move(b);
    }
    void OnPart(uint32_t tag, BufferPtr& b, uint8_t status) {
        // Every part must report 0, including short and empty ones: reading past the end is no
        // error.
        EXPECT_EQ(status, 0);
        parts.emplace_back(tag, clock.Now());
        buffer = std::move(b);
    }
    void OnInfo(uint32_t tag, ListingPtr& l) {
        infos.emplace_back(tag, clock.Now());
        listing = std::move(l);
    }
};

std::string Bytes(const NUV_dicom::TurBufferObject& b) {
    // An empty buffer is turned into an empty string without touching its pointer, which may be
    // null.
    return b.Size() ? std::string(reinterpret_cast<const char*>(b.Buffer()), b.Size()) : std::string();
}

// A section whose values are all empty; it names the columns of the table. It is not a record
// itself: a table of this and three records lists three patients.
const char* const kFields =
    "[0]\r\nID =\r\nPATIENT_ID =\r\nPATIENT_NAME =\r\nPATIENT_BIRTHDAY =\r\nPATIENT_SEX =\r\nSTUDY_ID =\r\n"
    "STUDY_MODALITYLIST =\r\nSTUDY_DATE_TIME =\r\nSTUDY_DESCRIPTION =\r\nSTUDY_UID =\r\nSTUDY_ACCESSNUMBER =\r\n"
    "STUDY_REFERRINGPHYSICIAN =\r\nSERIES_NUMBER =\r\nSERIES_UID =\r\nSERIES_DATE_TIME =\r\nSERIES_MODALITY =\r\n"
    "SERIES_COUNTFILES =\r\nFILE_NAME =\r\nSERIES_DESCRIPTION =\r\nVERIFY =\r\nINSTITUTION_NAME =\r\nCHARSET =\r\n";

// Builds one record in which nearly all identifying values come from the id, so a mix-up of
// records or columns shows. Id "1" gives study ID S1, study UID 1.2.1, accession number A1 and
// series UID 1.3.1. The one date and time serves both study and series.
std::string Record(const std::string& id, const std::string& patientId, const std::string& name,
                   const std::string& studyDateTime, const std::string& count, const std::string& file) {
    return "[" + id + "]\r\nID=" + id + "\r\nPATIENT_ID=" + patientId + "\r\nPATIENT_NAME=" + name +
           "\r\nPATIENT_BIRTHDAY=01/02/1960\r\nPATIENT_SEX=F\r\nSTUDY_ID=S" + id +
           "\r\nSTUDY_MODALITYLIST=CT\r\nSTUDY_DATE_TIME=" + studyDateTime + "\r\nSTUDY_DESCRIPTION=Chest" +
           "\r\nSTUDY_UID=1.2." + id + "\r\nSTUDY_ACCESSNUMBER=A" + id + "\r\nSTUDY_REFERRINGPHYSICIAN=Dr" +
           "\r\nSERIES_NUMBER=" + id + "\r\nSERIES_UID=1.3." + id + "\r\nSERIES_DATE_TIME=" + studyDateTime +
           "\r\nSERIES_MODALITY=CT\r\nSERIES_COUNTFILES=" + count + "\r\nFILE_NAME=" + file +
           "\r\nSERIES_DESCRIPTION=Axial\r\nVERIFY=Notverified\r\nINSTITUTION_NAME=Clinic\r\nCHARSET=ISO_IR 100\r\n";
}

// Compares the filter rows the table is left with after BuildQuery, without running the query.
// Both date bounds are present in every case, so an otherwise empty filter still gives two rows.
TEST(TojLocalDBGate, QueryFiltersBecomeTableRows) {
    struct Case {
        // Index of the filter field and the text put into it, in any order; the order of the rows
        // is the gate's own.
        std::vector<std::pair<int, const char*>> fields;
        std::vector<std::string> rows;
    };
    // The day-first dates of the filter become year-first. In that form comparing them as text
    // gives the order of the dates.
    const std::string from = "STUDY_DATE_TIME >= 2005/02/01", to = "STUDY_DATE_TIME <= 2005/02/28";
    // A text of just "*" and the value "All" add no row. A star at either end turns the test into
    // "sub" and is dropped from the text, so "*DOE" becomes "sub DOE"; without a star the row is
    // an exact "=". The long case sets its fields in one order and expects the rows in another,
    // with the two dates after the patient's fields.
    const Case cases[] = {
        {{}, {from, to}},
        {{{TeqFiltersContainer::PatientID, "*"}, {TeqFiltersContainer::Verify, "All"}}, {from, to}},
        {{{TeqFiltersContainer::PatientName, "*DOE"}}, {"PATIENT_NAME sub DOE", from, to}},
        {{{TeqFiltersContainer::PatientName, "SMI*"}, {TeqFiltersContainer::PatientID, "P1"}},
         {"PATIENT_NAME sub SMI", "PATIENT_ID = P1", from, to}},
        {{{TeqFiltersContainer::SeriesUID, "1.3"},
          {TeqFiltersContainer::Verify, "Verified"},
          {TeqFiltersContainer::ModalityList, "*CT*"},
          {TeqFiltersContainer::PatientSex, "F"},
          {TeqFiltersContainer::StudyDescription, "x"},
          {TeqFiltersContainer::AccessionNumber, "A1"},
          {TeqFiltersContainer::ReferringPhysician, "R"},
          {TeqFiltersContainer::StudyUID, "1.2"}},
         {"PATIENT_SEX = F", from, to, "STUDY_MODALITYLIST sub CT", "STUDY_ACCESSNUMBER = A1",
          "STUDY_REFERRINGPHYSICIAN = R", "STUDY_UID = 1.2", "STUDY_DESCRIPTION = x", "SERIES_UID = 1.3",
          "VERIFY = Verified"}},
        // A date that is no "dd/mm/yyyy" date keeps the characters it has.
        {{{TeqFiltersContainer::DateFrom, "2005"}, {TeqFiltersContainer::DateTo, ""}},
         {"STUDY_DATE_TIME >= /5/20", "STUDY_DATE_TIME <= //"}},
    };
    platform::ManualClock clock;
    TempDir dir;
    writeText(dir / "db.ini", kFields);
    TojLocalDBGate gate;
    ASSERT_EQ(gate.Open((dir / "db.ini").string()), "");
    for (const Case& c : cases) {
        // A new container for each case, so no field of the case before is left in it.
        TeqFiltersContainer filters("");
        *filters.GetField(TeqFiltersContainer::DateFrom) = "01/02/2005";
        *filters.GetField(TeqFiltersContainer::DateTo) = "28/02/2005";
        // Runs after the two default dates, so the last case can overwrite them. "2005" is cut at
        // the places of day, month and year: "20", "5" and nothing, which put together year first
        // give "/5/20". An empty text leaves just the slashes.
        for (const auto& [index, text] : c.fields) *filters.GetField(index) = text;
        // The same gate serves all cases, so each call must also clear the rows of the one before.
        gate.BuildQuery(filters);
        std::vector<std::string> rows;
        for (int32_t r = 0; r < gate.GetTable().GetFilterCount(); ++r) rows.push_back(gate.GetTable().GetFilterText(r));
        // The first field's text serves as the label; the case without fields has none to take.
        EXPECT_EQ(rows, c.rows) << (c.fields.empty() ? "no fields" : c.fields[0].second);
    }
}

// One query checked in full: the moment of delivery, the fields of the tree it brings, and then a
// delete that finds nothing.
TEST(TojLocalDBGate, ListHasOnePatientPerRecordAndArrivesFiftyMsAfterTheRequest) {
    platform::ManualClock clock;
    TempDir dir;
    // Records 1 and 2 pass the filter. Record 3 fails it twice, by its name and by 01/03/2005,
    // which is after the upper bound. Record 2 has no time, a count that is no number and a path
    // with backslashes, for the edge cases below.
    writeText(dir / "db.ini", std::string(kFields) +
                                  Record("1", "P1", "Doe^Jane", "03/02/2005 10:11:12", "12", "/db/s1/IM5") +
                                  Record("2", "P1", "Doe^Jane", "04/02/2005", "x", "C:\\DB\\S2\\IM1") +
                                  Record("3", "P2", "Other", "01/03/2005 09:00:00", "1", "IM"));
    TojLocalDBGate gate;
    ASSERT_EQ(gate.Open((dir / "db.ini").string()), "");
    Received got(clock);
    got.Bind(gate);
    auto filters = std::make_unique<TeqFiltersContainer>("");
    *filters->GetField(TeqFiltersContainer::DateFrom) = "01/02/2005";
    *filters->GetField(TeqFiltersContainer::DateTo) = "28/02/2005";
    *filters->GetField(TeqFiltersContainer::PatientName) = "*doe*";
    // The gate takes over the filters, so they cannot be used again after this call.
    gate.QueryPatientList(7, std::move(filters));
    EXPECT_TRUE(got.lists.empty()) << "delivered inside the request";
    // 49 ms and then 1 ms pin the delay to exactly 50.
    clock.Advance(49);
    EXPECT_TRUE(got.lists.empty());
    clock.Advance(1);
    // Tag 7 comes back unchanged, at clock time 50, and once.
    ASSERT_EQ(got.lists, (std::vector<std::pair<uint32_t, int64_t>>{{7, 50}}));
    ASSERT_TRUE(got.list);
    const TeqPatientList& list = *got.list;
    EXPECT_EQ(list.Kind, NUV_dicom::kListPlain);
    // The lower-case "doe" of the filter finds "Doe^Jane", so the match ignores case.
    ASSERT_EQ(list.Patients.size(), 2u) << "two records of one patient give two patient nodes";
    const auto& patient = *list.Patients[0];
    EXPECT_EQ(patient.GetField(0), "P1");
    EXPECT_EQ(patient.GetField(2), "01/02/1960");
    EXPECT_EQ(patient.GetField(4), "ISO_IR 100");
    const auto& study = *patient.Studies.at(0);
    // The column "03/02/2005 10:11:12" is split at the blank: the date goes to field 2 and the
    // time to field 3.
    EXPECT_EQ(study.GetField(2), "03/02/2005");
    EXPECT_EQ(study.GetField(3), "10:11:12");
    EXPECT_EQ(study.GetField(1), "1.2.1");
    auto& series = *study.Series.at(0);
    EXPECT_EQ(series.GetCountFiles(), 12);
    EXPECT_EQ(series.GetField(1), "1.3.1");
    EXPECT_EQ(series.GetField(5), "Axial");
    EXPECT_EQ(series.GetField(6), "Clinic");
    // The folder is the record's file name cut after its last separator. The second record shows
    // the same for backslashes.
    EXPECT_EQ(series.Folder, "/db/s1/");
    EXPECT_EQ(series.LocationStatus, NUV_dicom::kLocationLocal);
    const auto& second = *list.Patients[1]->Studies.at(0);
    EXPECT_EQ(second.GetField(2), "") << "no blank: date and time stay empty";
    EXPECT_EQ(second.Series.at(0)->GetCountFiles(), 0) << "a count that is no number";
    EXPECT_EQ(second.Series.at(0)->Folder, "C:\\DB\\S2\\");

    // A delete of a series the table does not hold says so, and delivers the fresh query.
    platform::RecordedMessages messages;
    // The messages are recorded from here on, so that the box of the failing delete does not wait
    // for a user.
    NUV_dicom::TurBufferObject unused;
    auto all = std::make_unique<TeqFiltersContainer>("");
    *all->GetField(TeqFiltersContainer::DateFrom) = "01/01/2000";
    *all->GetField(TeqFiltersContainer::DateTo) = "01/01/2010";
    // The range in the filters covers all three records, so the list that comes back shows whether
    // one was lost.
    gate.DeleteSeries(9, std::make_unique<FileNames>(FileNames{"/db/s1/IM5"}), std::move(all));
    clock.Advance(50);
    // A failed delete still answers its request, under its own tag 9, so whoever waits for the
    // list gets one.
    ASSERT_EQ(got.lists.size(), 2u);
    EXPECT_EQ(got.lists[1].first, 9u);
    // Three patients: the failed delete removed no record, and the name filter of the first query
    // no longer applies.
    EXPECT_EQ(got.list->Patients.size(), 3u);
    ASSERT_EQ(messages.messages.size(), 1u);
    // The box names the series that was not found, so the user can tell which one of a selection
    // failed.
    EXPECT_NE(messages.messages[0].text.find("/db/s1/IM5"), std::string::npos) << messages.messages[0].text;
}

// The loader names a series folder by its record's ID; a record whose file
// lies in a sub-folder of it lists that series folder, where its
// "StatInfo.dat" lies and whose name finds the record again.
TEST(TojLocalDBGate, ASeriesInASubFolderListsItsSeriesFolder) {
    platform::ManualClock clock;
    TempDir dir;
    // In the first record the ID is a folder in the middle of the path, and the path is cut after
    // it, not after the last separator. In the second the ID "8" also ends the folder name "s8";
    // taking that for a match would give "/db/s8/".
    writeText(dir / "db.ini", std::string(kFields) +
                                  Record("261217233005007", "P1", "Doe^Jane", "03/02/2005", "2",
                                         "/db/261217233005007/PT0/ST0/SE1/IM5") +
                                  Record("8", "P2", "Other", "03/02/2005", "1", "/db/s8/8/IM1"));
    TojLocalDBGate gate;
    ASSERT_EQ(gate.Open((dir / "db.ini").string()), "");
    Received got(clock);
    got.Bind(gate);
    // Without filters the query lists every record.
    gate.QueryPatientList(1, nullptr);
    clock.Advance(50);
    ASSERT_TRUE(got.list);
    std::vector<std::string> folders;
    for (const auto& patient : got.list->Patients) folders.push_back(patient->Studies.at(0)->Series.at(0)->Folder);
    // Sorted, because the order of the patients is not what is tested here.
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{"/db/261217233005007/", "/db/s8/8/"}));
}

// A gate whose table failed to open must still answer, so that a caller who ignored the error gets
// an empty list and does not wait forever.
TEST(TojLocalDBGate, ATableThatCannotBeReadGivesAnErrorAndEmptyLists) {
    platform::ManualClock clock;
    TempDir dir;
    TojLocalDBGate gate;
    const std::string path = (dir / "none.ini").string();
    // The error is returned as text and holds the full path.
    EXPECT_EQ(gate.Open(path), "Can't open local database: " + path);
    Received got(clock);
    got.Bind(gate);
    gate.QueryPatientList(1, std::make_unique<TeqFiltersContainer>(""));
    clock.Advance(50);
    ASSERT_TRUE(got.list);
    EXPECT_TRUE(got.list->Patients.empty());
}

// Results are due by their own request, not by a common tick, and the gate's destructor must
// cancel what is still pending.
TEST(TojLocalGates, ResultsArriveEachFiftyMsAfterItsRequestAndNeverAfterTheGateWent) {
    platform::ManualClock clock;
    TempDir dir;
    writeText(dir / "f.bin", "0123456789");
    const std::string file = (dir / "f.bin").string();
    Received got(clock);
    {
        // The gate lives in this block while the receiver outlives it, so a late delivery would be
        // seen in the counts at the end.
        TojLocalDBGate gate;
        got.Bind(gate);
        gate.ReadFile(1, file);
        // The clock stands at 20 now. The file asked for at 0 is due at 50, the two requests below
        // at 70.
        clock.Advance(20);
        // Offset 3 and length 4 of "0123456789" are the bytes "3456".
        gate.ReadFilePart(2, file, 3, 4);
        gate.ReadFileInfo(3, file);
        EXPECT_TRUE(got.files.empty() && got.parts.empty() && got.infos.empty());
        clock.Advance(30);
        EXPECT_EQ(got.files, (std::vector<std::pair<uint32_t, int64_t>>{{1, 50}}));
        EXPECT_EQ(Bytes(*got.buffer), "0123456789");
        // At 50 the part has waited just 30 ms.
        EXPECT_TRUE(got.parts.empty());
        clock.Advance(20);
        EXPECT_EQ(got.parts, (std::vector<std::pair<uint32_t, int64_t>>{{2, 70}}));
        EXPECT_EQ(got.infos, (std::vector<std::pair<uint32_t, int64_t>>{{3, 70}}));
        // The part has replaced the whole file in the receiver's buffer, as both deliveries write
        // there.
        EXPECT_EQ(Bytes(*got.buffer), "3456");
        EXPECT_EQ(got.listing->GetCount(), 0) << "no DICOM file: an empty listing";

        // This request and the next are left open on purpose when the block ends.
        gate.ReadFile(4, file);
        gate.QueryPatientList(5, std::make_unique<TeqFiltersContainer>(""));
        EXPECT_EQ(gate.PendingCount(), 2u);
    }
    EXPECT_EQ(clock.PendingCount(), 0u) << "the gate's pending results went with it";
    // Twice the delay, so both open results would have come by now if they had survived.
    clock.Advance(100);
    EXPECT_EQ(got.files.size(), 1u);
    EXPECT_EQ(got.lists.size(), 0u);
}

// Puts both gates through the same table, since they have to cut parts in the same way.
TEST(TojLocalGates, PartsAreTheFilesBytesAndShortPastTheEnd) {
    struct Case {
        uint32_t offset, length;
        const char* bytes;
        // Filled in for cases that give three values; the last case names a file that does not
        // exist.
        const char* file = "f.bin";
    };
    // The file has ten bytes. From offset 8 there are two left, so a request for five gets "89";
    // from 10 or 50 there are none. The largest 32-bit length simply gets what is there. A missing
    // file looks like an empty part.
    const Case cases[] = {
        {0, 10, "0123456789"}, {8, 5, "89"}, {10, 5, ""},         {50, 1, ""}, {0, 0, ""},
        {0, 0xFFFFFFFF, "0123456789"},       {9, 1, "9"},          {0, 4, "", "missing.bin"},
    };
    platform::ManualClock clock;
    TempDir dir;
    writeText(dir / "f.bin", "0123456789");
    for (const Case& c : cases) {
        const std::string file = (dir / c.file).string();
        // Reads as "f.bin 8+5" in a failure: the file, the offset and the length.
        const std::string what = std::string(c.file) + " " + std::to_string(c.offset) + "+" + std::to_string(c.length);
        // Made anew for each case, so the counts of one below are about this case alone.
        Received db(clock), folder(clock);
        TojLocalDBGate dbGate;
        TojLocalGate folderGate;
        folderGate.Open(dir.path().string() + "/");
        db.Bind(dbGate);
        folder.Bind(folderGate);
        // Both requests use tag 1; they cannot be confused because each gate has its own receiver.
        dbGate.ReadFilePart(1, file, c.offset, c.length);
        folderGate.ReadFilePart(1, file, c.offset, c.length);
        clock.Advance(50);
        // Every part is answered, an empty one too, so that no reader waits for it.
        ASSERT_EQ(db.parts.size(), 1u) << what;
        // Stops before the buffer is read through its pointer, which is null if no part came.
        ASSERT_EQ(folder.parts.size(), 1u) << what;
        EXPECT_EQ(Bytes(*db.buffer), c.bytes) << what;
        EXPECT_EQ(Bytes(*folder.buffer), c.bytes) << what;
    }
    Received missing(clock);
    TojLocalDBGate gate;
    missing.Bind(gate);
    gate.ReadFile(1, (dir / "missing").string());
    // Opening a folder as a file has to fail softly, just like a missing name.
    gate.ReadFile(2, dir.path().string());  // a folder
    clock.Advance(50);
    ASSERT_EQ(missing.files.size(), 2u);
    // The buffer kept is that of the last request, the folder's.
    EXPECT_EQ(missing.buffer->Size(), 0u);
}

// Compares each gate with dicomtool on the same file. The database gate lists the whole file; the
// folder gate lists what the tool gives with --header.
TEST(TojLocalGates, ListingsEqualDicomtoolList) {
    NUV_REQUIRE_PYDICOM_FILES();
    platform::ManualClock clock;
    for (const char* name : {"CT_small.dcm", "MR_small_bigendian.dcm", "rtplan.dcm"}) {
        const std::string file = (testsupport::pydicomDataDir() / "test_files" / name).string();
        Received db(clock), folder(clock);
        TojLocalDBGate dbGate;
        TojLocalGate folderGate;
        db.Bind(dbGate);
        folder.Bind(folderGate);
        // The listing takes a full path, so neither gate has to be opened first.
        dbGate.ReadFileInfo(1, file);
        folderGate.ReadFileInfo(1, file);
        clock.Advance(50);
        ASSERT_TRUE(db.listing && folder.listing) << name;
        const auto whole = testsupport::run(testsupport::shellQuote(testsupport::dicomtool()) + " list " +
                                            testsupport::shellQuote(file));
        const auto header = testsupport::run(testsupport::shellQuote(testsupport::dicomtool()) + " list " +
                                             testsupport::shellQuote(file) + " --header");
        ASSERT_EQ(whole.status, 0);
        // The listing is put into the tool's line format first, so the texts can be compared as a
        // whole.
        EXPECT_EQ(NUV_dicom::ListingLines(*db.listing), whole.output) << name;
        EXPECT_EQ(NUV_dicom::ListingLines(*folder.listing), header.output) << name;
    }
}

// A disc drive whose disc can be taken out and put back.
struct FakeDrives : NUV_dicom::TukCDDriveProvider {
    // Changed by the test while the provider is installed; both hold the same object, so the gate
    // sees a disc come or go at once.
    std::vector<std::string> roots;
    std::vector<std::string> GetCDDrives() const override { return roots; }
};

// Answers the "Check disk!" box: puts the disc back on Retry.
struct DiscPrompt : platform::MessageService {
    std::shared_ptr<FakeDrives> drives;
    std::string root;
    platform::MessageResult answer;
    std::vector<std::string> seen;
    platform::MessageService* previous;
    DiscPrompt(std::shared_ptr<FakeDrives> d, std::string r, platform::MessageResult a)
        : drives(std::move(d)), root(std::move(r)), answer(a) {}
    void ShowMessage(const std::string& text) override { seen.push_back(text); }
    platform::MessageResult MessageBox(const std::string& text, const std::string& caption,
                                       platform::MessageButtons buttons, platform::MessageIcon icon) override {
        EXPECT_EQ(buttons, platform::MessageButtons::RetryCancel);
        EXPECT_EQ(icon, platform::MessageIcon::Warning);
        seen.push_back(text + "|" + caption);
        if (answer == platform::MessageResult::Retry) drives->roots.push_back(root);
        return answer;
    }
};

// Uses the direct read methods, which return the buffer at once, so no clock is needed. A
// temporary folder plays the disc, and emptying the list of drives takes it out.
TEST(TojLocalGates, AnAbsentDiscAsksForItAndACancelGivesAnEmptyBuffer) {
    TempDir dir;
    // Ends in a slash, as the file names below are made by appending to it.
    const std::string root = dir.path().string() + "/";
    writeText(dir / "f.bin", "abc");
    auto drives = std::make_shared<FakeDrives>();
    // The disc is listed before the provider is installed, so it is known from the start.
    drives->roots = {root};
    auto previous = NUV_dicom::TukFileManager::SetCDDriveProvider(drives);
    TojLocalDBGate gate;
    EXPECT_EQ(Bytes(*gate.ReadFileFromDisk(root + "f.bin")), "abc") << "the disc is in";
    // The file itself stays in the folder. What makes the gate ask is the missing drive, not a
    // failed open.
    drives->roots.clear();
    {
        platform::RecordedMessages messages;
        // Answers the box with Cancel, which must end the read with an empty buffer and not with a
        // null one.
        messages.answer = platform::MessageResult::Cancel;
        EXPECT_EQ(gate.ReadFilePartFromDisk(root + "f.bin", 2, 0)->Size(), 0u);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, "Check disk!");
        EXPECT_EQ(messages.messages[0].caption, "Disk is absent");
        EXPECT_EQ(messages.messages[0].buttons, platform::MessageButtons::RetryCancel);
        EXPECT_EQ(messages.messages[0].icon, platform::MessageIcon::Warning);
        // Lies beside the folder, thus under no disc. It does not exist either, yet gives an empty
        // buffer without a question.
        EXPECT_EQ(gate.ReadFileFromDisk(dir.path().parent_path().string() + "/elsewhere")->Size(), 0u);
        EXPECT_EQ(messages.messages.size(), 1u) << "a file on no disc asks nothing";
    }
    // The provider is global; without this, later tests would go on with the empty list of drives.
    NUV_dicom::TukFileManager::SetCDDriveProvider(previous);
}

// Stands in for the file set's filtered fill.
struct FakeReader : TojDicomDirReader {
    // Mutable, because the method that notes its calls is const.
    mutable std::vector<std::string> calls;
    bool ReadFiltered(const std::string& name, TeqPatientList& list,
                      const TeqFiltersContainer& filters) const override {
        calls.push_back(name + "|" + *filters.GetField(TeqFiltersContainer::DateFrom) + "|" +
                        *filters.GetField(TeqFiltersContainer::DateTo));
        // The patient is added before the result is known, so a failing read leaves a list that is
        // partly filled.
        auto patient = std::make_unique<NUV_dicom::TeqPatientContainerNode>();
        // A date as DICOM writes it, year first without separators; the gate has to turn it into
        // 03/02/2005.
        patient->SetField(2, "20050203");
        list.AddPatient(std::move(patient));
        // False stands for a file set that cannot be read; a folder with "bad" in its path
        // triggers it.
        return name.find("bad") == std::string::npos;
    }
};

// Checks what the folder gate hands to the reader and what it does with the answer: it appends
// DICOMDIR to the folder, turns the dates of the filter into DICOM form, and turns those of the
// result back.
TEST(TojLocalGate, QueriesTheDicomDirWithDicomDates) {
    platform::ManualClock clock;
    auto reader = std::make_shared<FakeReader>();
    // The reader is a global that all folder gates share; the previous one is kept for the end of
    // the test.
    auto previous = TojDicomDirReader::SetCurrent(reader);
    struct Case {
        // The expected call is file name, lower and upper date, joined by bars as the fake notes
        // them.
        const char *folder, *from, *to, *call;
        size_t patients;
    };
    // Days and months of one digit are padded: 1/2/2005 becomes 20050201. A date that does not
    // exist, such as 30/02/2005, or one in another form opens its bound: the lower becomes empty,
    // the upper 99999999, which no date exceeds as text.
    const Case cases[] = {
        {"/mnt/cd/", "01/02/2005", "28/02/2005", "/mnt/cd/DICOMDIR|20050201|20050228", 1},
        {"/mnt/cd/", "1/2/2005", "31/12/2005", "/mnt/cd/DICOMDIR|20050201|20051231", 1},
        {"/mnt/cd/", "30/02/2005", "2005-02-28", "/mnt/cd/DICOMDIR||99999999", 1},  // open bounds
        {"/mnt/cd/", "", "", "/mnt/cd/DICOMDIR||99999999", 1},
        {"/bad/", "01/02/2005", "28/02/2005", "/bad/DICOMDIR|20050201|20050228", 0},  // unreadable: empty
    };
    for (const Case& c : cases) {
        // One reader serves all cases, so the calls of the case before must go.
        reader->calls.clear();
        TojLocalGate gate;
        // Opening succeeds even for the folder that cannot be read; that shows only when the query
        // runs.
        EXPECT_EQ(gate.Open(c.folder), "");
        Received got(clock);
        got.Bind(gate);
        auto filters = std::make_unique<TeqFiltersContainer>("");
        *filters->GetField(TeqFiltersContainer::DateFrom) = c.from;
        *filters->GetField(TeqFiltersContainer::DateTo) = c.to;
        gate.QueryPatientList(3, std::move(filters));
        // Checked before the clock moves: the reader is called within the request, and just the
        // delivery waits.
        EXPECT_EQ(reader->calls, std::vector<std::string>{c.call});
        clock.Advance(50);
        ASSERT_TRUE(got.list);
        EXPECT_EQ(got.list->Kind, NUV_dicom::kListFileInfosAndOtherFiles);
        // After the failed read the count is 0, though the fake had added a patient: the gate
        // drops the partly filled list.
        ASSERT_EQ(got.list->Patients.size(), c.patients) << c.call;
        // The unreadable case has no patient to look at.
        if (c.patients) {
            EXPECT_EQ(got.list->Patients[0]->GetField(2), "03/02/2005") << "dates made readable";
        }
    }
    // Without a reader the gate must still answer, with an empty list.
    TojDicomDirReader::SetCurrent(nullptr);
    TojLocalGate none;
    Received got(clock);
    got.Bind(none);
    none.QueryPatientList(1, std::make_unique<TeqFiltersContainer>(""));
    clock.Advance(50);
    ASSERT_TRUE(got.list);
    EXPECT_TRUE(got.list->Patients.empty());
    // Puts back the reader found at the start, not the null set just above.
    TojDicomDirReader::SetCurrent(previous);
}

// pydicom's reading of the set, a line per series, with the name prefix and
// the lowest study date the gate's filter asks for.
const char* const kReadFileSet = R"PY(
import sys
from pydicom.fileset import FileSet
# The tree of a file set as pydicom reads it, with an optional name prefix and a study-date lower bound.
folder, prefix, since = sys.argv[1], sys.argv[2], sys.argv[3]
fs = FileSet(folder + "/DICOMDIR")
lines = []
for pid in fs.find_values("PatientID"):
    for study in fs.find_values("StudyInstanceUID", fs.find(PatientID=pid)):
        inst = fs.find(PatientID=pid, StudyInstanceUID=study)
        first = inst[0].load()
        if not str(first.PatientName).startswith(prefix) or first.StudyDate < since:
            continue
        for uid in fs.find_values("SeriesInstanceUID", inst):
            images = fs.find(PatientID=pid, StudyInstanceUID=study, SeriesInstanceUID=uid)
            d = first.StudyDate
            lines.append("|".join([pid, str(first.PatientName), study, d[6:8] + "/" + d[4:6] + "/" + d[:4], uid,
                                   images[0].load().Modality, str(len(images))]))
print("\n".join(sorted(lines)))
)PY";

// Here the real reader is installed and the gate's tree is flattened into the lines the script
// prints. Both sides read the same DICOMDIR, so a difference points to the gate's reading or
// filtering.
TEST(TojFileSetReader, TheGateListsWhatPydicomReadsFromTheDicomDir) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    TempDir dir;
    const std::string folder = (dir / "set").string();
    // The helper reports a failure without returning it, so this wrapper stops the test when the
    // set was not written.
    ASSERT_NO_FATAL_FAILURE(filesettest::WriteFileSet(folder));
    writeText(dir / "read.py", kReadFileSet);
    const auto python = testsupport::shellQuote(testsupport::python3()) + " ";

    // Restores the previous reader in its destructor, since an ASSERT in the loop below may leave
    // the test early.
    struct ReaderScope {
        std::shared_ptr<const TojDicomDirReader> previous =
            TojDicomDirReader::SetCurrent(std::make_shared<TojFileSetReader>());
        ~ReaderScope() { TojDicomDirReader::SetCurrent(previous); }
    } program;
    // The same filter written twice: name and from for the gate, prefix and since for the script.
    struct Case {
        const char *name, *from, *prefix, *since;
    };
    // "roe*" against "ROE" shows that the gate ignores case, while the script's prefix must be
    // written as in the file. 01/01/2024 and 20240101 are the same bound. An empty value filters
    // nothing.
    const Case cases[] = {{"", "", "", ""}, {"roe*", "", "ROE", ""}, {"", "01/01/2024", "", "20240101"}};
    platform::ManualClock clock;
    for (const Case& c : cases) {
        // The quotes around prefix and since keep an empty value as an argument of its own;
        // without them the script would find too few.
        const auto expected = testsupport::run(python + testsupport::shellQuote((dir / "read.py").string()) + " " +
                                               testsupport::shellQuote(folder) + " '" + c.prefix + "' '" + c.since +
                                               "'");
        ASSERT_EQ(expected.status, 0) << expected.output;
        TojLocalGate gate;
        gate.Open(folder + "/");
        Received got(clock);
        got.Bind(gate);
        auto filters = std::make_unique<TeqFiltersContainer>("");
        *filters->GetField(TeqFiltersContainer::PatientName) = c.name;
        *filters->GetField(TeqFiltersContainer::DateFrom) = c.from;
        gate.QueryPatientList(1, std::move(filters));
        clock.Advance(50);
        ASSERT_TRUE(got.list);
        // One line per series, with the fields in the order in which the script joins them.
        std::vector<std::string> lines;
        using NUV_dicom::TeqPatientContainer, NUV_dicom::TeqStudyContainer, NUV_dicom::TeqSeriesContainer;
        for (const auto& patient : got.list->Patients)
            for (const auto& study : patient->Studies)
                for (const auto& series : study->Series)
                    lines.push_back(patient->GetField(TeqPatientContainer::PatientID) + "|" +
                                    patient->GetField(TeqPatientContainer::PatientName) + "|" +
                                    study->GetField(TeqStudyContainer::StudyInstanceUID) + "|" +
                                    study->GetField(TeqStudyContainer::StudyDate) + "|" +
                                    series->GetField(TeqSeriesContainer::SeriesInstanceUID) + "|" +
                                    series->GetField(TeqSeriesContainer::Modality) + "|" +
                                    std::to_string(series->GetCountFiles()));
        // The script sorts whole lines too, so the order in which the gate lists the patients does
        // not matter.
        std::sort(lines.begin(), lines.end());
        std::string text;
        // A newline after each line matches print, which ends its output with one. A filter must
        // leave at least one series, as print writes a newline even for none.
        for (const std::string& line : lines) text += line + "\n";
        EXPECT_EQ(text, expected.output) << "filter '" << c.name << "' from '" << c.from << "'";
    }
}

// One stored series goes through an edit that cannot be saved, the same edit again, and a delete.
// The single message of the first step must remain the only one to the end.
TEST(TojLocalDBGate, EditsAndDeletesGoThroughTheEditorAndItsFailuresAreShown) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    platform::ManualClock clock;
    localdbtest::Database db;
    localdbtest::CatalogueScope catalogue;
    platform::RecordedMessages messages;
    {
        // The loader has its own block, so it is gone before the gate opens the table it filled.
        TLocalDBLoader loader;
        ASSERT_TRUE(loader.Initialization(db.requests, db.table, db.root));
        localdbtest::WriteSeries(db.requests + "REQ", "P1", "1.2.3", "1.2.3.4", 2);
        // Written after the files of the series and before the scan, so the request is complete
        // when the loader looks at it.
        writeText(db.requests + "REQ.0", "");
        loader.Scan();
    }
    TojLocalDBGate gate;
    ASSERT_EQ(gate.Open(db.table), "");
    Received got(clock);
    got.Bind(gate);
    ASSERT_EQ(gate.GetTable().GetRecordCount(), 1);
    // The loader chose this ID; it names both the record and the series folder.
    const std::string id = gate.GetTable().FieldByName("ID");
    const std::string folder = db.root + id + "/";
    // The content of the folder before any edit, against which the failed one is measured.
    const auto stored = localdbtest::Snapshot(folder);

    auto edit = std::make_unique<NUV_dicom::TeqEditContainer>();
    edit->PatientName = "Roe^Jane";
    {
        // Limits how large a written file may become, so saving the series fails halfway. The
        // limit ends with this block, before the edit is tried again.
        testsupport::FileSizeLimit full(200);
        // A clone is handed over because the gate takes the container, and the same edit is needed
        // for the second try.
        gate.EditSeries(1, std::make_unique<FileNames>(FileNames{id}), edit->Clone(), nullptr);
    }
    ASSERT_EQ(messages.messages.size(), 1u);
    // Looking for the text at position 0 tests that the message begins with it; the file name that
    // follows is left open.
    EXPECT_EQ(messages.messages[0].text.rfind("Cannot save file " + folder, 0), 0u) << messages.messages[0].text;
    // A failed save must leave every file as it was, with no half-written one beside them.
    EXPECT_EQ(localdbtest::Snapshot(folder), stored);

    // The ID is enough to name the series; no file path is needed.
    gate.EditSeries(2, std::make_unique<FileNames>(FileNames{id}), std::move(edit), nullptr);
    clock.Advance(50);
    ASSERT_TRUE(got.list);
    ASSERT_EQ(got.list->Patients.size(), 1u);
    EXPECT_EQ(got.list->Patients[0]->GetField(NUV_dicom::TeqPatientContainer::PatientName), "Roe^Jane");
    // Still the message of the failed try: an edit that works shows none.
    EXPECT_EQ(messages.messages.size(), 1u);

    // Without filters the list that follows covers the whole table, so an empty one means that the
    // record is gone.
    gate.DeleteSeries(3, std::make_unique<FileNames>(FileNames{id}), nullptr);
    clock.Advance(50);
    EXPECT_FALSE(std::filesystem::exists(folder));
    ASSERT_TRUE(got.list);
    EXPECT_TRUE(got.list->Patients.empty());
    EXPECT_EQ(messages.messages.size(), 1u);
}

// The program's own catalogue under an edit and a delete through the gate.
// The edit writes the seven values into every file of the series, keeps
// its pixel data byte for byte and rebuilds its file set and record; the
// delete takes the folder and the record. No file outside the series
// folder changes on the way.
TEST(TojLocalDBGate, AnEditAndADeleteOverTheFileSetsChangeOnlyTheirSeries) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    NUV_REQUIRE_TOOL("dcmdump");
    platform::ManualClock clock;
    // A folder of its own, outside the database's, so the script and its stored pixels do not
    // appear in the snapshots taken below.
    TempDir scripts;
    localdbtest::Database db;
    localdbtest::FileSetCatalogueScope catalogue;
    platform::RecordedMessages messages;
    {
        TLocalDBLoader loader;
        ASSERT_TRUE(loader.Initialization(db.requests, db.table, db.root));
        // The two series differ in patient, UIDs and number of files. Only the first is edited and
        // deleted; the second is there to show that it stays untouched.
        localdbtest::WriteSeries(db.requests + "REQ1", "P1", "1.2.3", "1.2.3.4", 3);
        localdbtest::WriteSeries(db.requests + "REQ2", "P2", "1.2.5", "1.2.5.6", 2, "IMG", 7);
        writeText(db.requests + "REQ1.0", "");
        writeText(db.requests + "REQ2.0", "");
        // Scanned twice for the two requests; the record count below makes sure that both were
        // stored.
        loader.Scan();
        loader.Scan();
    }
    // Opens the table anew on each call, so it reads what is on disk and not what the gate holds.
    // Anything but exactly one match gives "<no record>", which can never equal a real value.
    auto field = [&](const std::string& id, const std::string& name) {
        TeqIniDataSet table;
        table.Open(db.table);
        table.AddFilter("ID", "=", id);
        table.ApplyFilters();
        return table.GetRecordCount() == 1 ? table.FieldByName(name) : "<no record>";
    };
    TojLocalDBGate gate;
    ASSERT_EQ(gate.Open(db.table), "");
    ASSERT_EQ(gate.GetTable().GetRecordCount(), 2) << db.Log();
    std::string id, other;
    // The loader gives out the IDs, so the records are told apart by their patient. The record
    // number starts at 0, hence the loop over 0 and 1.
    for (gate.GetTable().First(); gate.GetTable().GetRecNo() < 2; gate.GetTable().Next())
        (gate.GetTable().FieldByName("PATIENT_ID") == "P1" ? id : other) = gate.GetTable().FieldByName("ID");
    ASSERT_FALSE(id.empty() || other.empty());
    const std::string folder = db.root + id + "/";

    // Every file but the series folder's, the table and the work log.
    auto outside = [&] {
        auto files = localdbtest::Snapshot(db.dir.path());
        // The table and the logs change by design and are left out. The slash after the ID keeps a
        // series whose ID merely starts the same way in the comparison.
        std::erase_if(files, [&](const auto& entry) {
            const std::string& name = entry.first;
            return name == "LocalDB.ini" || name.rfind("logs/", 0) == 0 || name.rfind("series/" + id + "/", 0) == 0;
        });
        return files;
    };
    // Taken once, before the edit, and used after both steps.
    const auto kept = outside();
    ASSERT_GE(kept.size(), 4u) << "the other series' files and its file set";

    // pydicom: the seven values of every image, and its pixel data against
    // what the folder held before (numpy, byte for byte).
    const std::string check = (scripts / "check.py").string();
    // In "save" mode the script stores the pixel data of each image under its instance UID. In the
    // other mode it prints one line per image in the order of instance numbers, ending in True
    // when the pixels equal the stored ones. The two index files in the folder are no images and
    // are skipped.
    writeText(check, R"PY(
import os, pickle, sys, pydicom, numpy as np
folder, store, mode = sys.argv[1:4]
images = {}
for name in sorted(os.listdir(folder)):
    if name not in ("DICOMDIR", "StatInfo.dat"):
        images[name] = pydicom.dcmread(os.path.join(folder, name))
if mode == "save":
    pickle.dump({str(ds.SOPInstanceUID): ds.PixelData for ds in images.values()}, open(store, "wb"))
    sys.exit(0)
before = pickle.load(open(store, "rb"))
for ds in sorted(images.values(), key=lambda d: int(d.InstanceNumber)):
    old = before[str(ds.SOPInstanceUID)]
    same = np.array_equal(np.frombuffer(ds.PixelData, np.uint8), np.frombuffer(old, np.uint8))
    print(ds.PatientName, ds.PatientID, ds.PatientBirthDate, ds.PatientSex, ds.AccessionNumber,
          ds.ReferringPhysicianName, ds.StudyDescription, ds.SOPInstanceUID, same)
)PY");
    const std::string pixels = (scripts / "pixels.pkl").string();
    auto python = [&](const std::string& mode) {
        // Error output is joined to the normal one, so a Python traceback shows up in the failed
        // comparison.
        return testsupport::run(testsupport::shellQuote(testsupport::python3()) + " " + testsupport::shellQuote(check) +
                                " " + testsupport::shellQuote(folder) + " " + testsupport::shellQuote(pixels) + " " +
                                mode + " 2>&1");
    };
    // Must run before the edit; afterwards there would be nothing to compare the pixels with.
    ASSERT_EQ(python("save").status, 0);

    auto edit = std::make_unique<NUV_dicom::TeqEditContainer>();
    edit->PatientName = "Roe^Jane";
    edit->PatientID = "P9";
    // In DICOM form here; the table must show the same day as 24/12/1981.
    edit->PatientBirthDate = "19811224";
    edit->PatientSex = "F";
    edit->AccessionNumber = "ACC7";
    edit->ReferringPhysician = "Who^Doctor";
    edit->StudyDescription = "Edited";
    gate.EditSeries(1, std::make_unique<FileNames>(FileNames{id}), std::move(edit), nullptr);
    clock.Advance(50);
    // The message is read only when the check fails, so taking the first one is valid: then there
    // is one.
    EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    const testsupport::CommandResult edited = python("check");
    // The instance UIDs are those the files had before, so the images keep their identity while
    // the seven values change.
    EXPECT_EQ(edited.output, "Roe^Jane P9 19811224 F ACC7 Who^Doctor Edited 1.2.3.4.1 True\n"
                             "Roe^Jane P9 19811224 F ACC7 Who^Doctor Edited 1.2.3.4.2 True\n"
                             "Roe^Jane P9 19811224 F ACC7 Who^Doctor Edited 1.2.3.4.3 True\n");
    const testsupport::CommandResult dump = testsupport::run("dcmdump " + testsupport::shellQuote(folder + "DICOMDIR") +
                                                             " 2>&1");
    EXPECT_EQ(dump.status, 0) << dump.output;
    // The new name must be in the file set and the old one gone: adding new entries beside the old
    // ones would pass the first check and fail the second.
    EXPECT_NE(dump.output.find("[Roe^Jane]"), std::string::npos) << "the file set was rebuilt:\n" << dump.output;
    EXPECT_EQ(dump.output.find("[Doe^John]"), std::string::npos) << dump.output;
    const testsupport::CommandResult records = testsupport::run(testsupport::shellQuote(testsupport::dicomtool()) +
                                                                " statinfo " +
                                                                testsupport::shellQuote(folder + "StatInfo.dat"));
    // One record for each of the three images, so the statistics file still fits the series.
    EXPECT_NE(records.output.find("records\t3"), std::string::npos) << records.output;
    EXPECT_EQ(field(id, "PATIENT_NAME"), "Roe^Jane");
    EXPECT_EQ(field(id, "PATIENT_ID"), "P9");
    EXPECT_EQ(field(id, "PATIENT_BIRTHDAY"), "24/12/1981");
    EXPECT_EQ(field(id, "PATIENT_SEX"), "F");
    EXPECT_EQ(field(id, "STUDY_ACCESSNUMBER"), "ACC7");
    EXPECT_EQ(field(id, "STUDY_REFERRINGPHYSICIAN"), "Who^Doctor");
    EXPECT_EQ(field(id, "STUDY_DESCRIPTION"), "Edited");
    // The path in the record must lead to a file that exists after the edit, or the series could
    // no longer be opened from the list.
    EXPECT_TRUE(std::filesystem::is_regular_file(field(id, "FILE_NAME"))) << field(id, "FILE_NAME");
    EXPECT_EQ(field(other, "PATIENT_NAME"), "Doe^John");
    EXPECT_TRUE(outside() == kept) << "a file outside the edited series changed";

    gate.DeleteSeries(2, std::make_unique<FileNames>(FileNames{id}), nullptr);
    clock.Advance(50);
    EXPECT_FALSE(std::filesystem::exists(folder));
    // The query by ID finds nothing, so the record went together with the folder.
    EXPECT_EQ(field(id, "ID"), "<no record>");
    EXPECT_EQ(field(other, "ID"), other);
    EXPECT_TRUE(messages.messages.empty());
    // Compared with the snapshot from before the edit, so this covers both steps at once.
    EXPECT_TRUE(outside() == kept) << "a file outside the deleted series changed";
}

}  // namespace
