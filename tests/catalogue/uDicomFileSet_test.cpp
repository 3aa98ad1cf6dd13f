// File sets: a DICOMDIR read into a patient list, plain and filtered. The
// DICOMDIRs are record trees made here, saved and opened again.
#include "catalogue/uDicomFileSet.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dicom/factories/uFileObject.h"
#include "dicom/factories/uTransferSyntax.h"
#include "tests/support/TestSupport.h"

using namespace NUV_dicom;
namespace fs = std::filesystem;

namespace {

using Keys = std::vector<std::pair<TDicomTag, std::string>>;

// The record kind follows from the list passed in, through T::kTypeText. Each key becomes an
// element with a single value. The returned pointer is the record in the list, so callers hang
// lower levels on it and do not delete it.
template <class T>
T* Add(TurIESet<T>& list, const Keys& keys = {}) {
    T* record = list.Append(new T());
    record->SetRecordType(T::kTypeText);
    for (const auto& [tag, text] : keys) record->FKeys->Insert(NewDirectoryElement(tag, {text}));
    return record;
}

TurPatientIE* Patient(TurDicomDirObject& dicomdir, const std::string& id, const std::string& name,
                      const std::string& sex = "") {
    return Add(*dicomdir.FPatients, {{tags::PatientName, name}, {tags::PatientID, id}, {tags::PatientSex, sex}});
}

// An empty date gives a study whose Study Date is present but has no value, which the date filter
// cases depend on.
TurStudyIE* Study(TurPatientIE* patient, const std::string& uid, const std::string& date = "20200102") {
    return Add(patient->FStudy, {{tags::StudyDate, date}, {tags::StudyInstanceUID, uid}});
}

TurSeriesIE* Series(TurStudyIE* study, const std::string& uid, const std::string& modality) {
    return Add(study->FSeries, {{tags::Modality, modality}, {tags::SeriesInstanceUID, uid}});
}

// IMAGE records of the given Referenced File IDs.
void Images(TurSeriesIE* series, const std::vector<std::string>& ids) {
    for (const std::string& id : ids) Add(series->FImage)->SetReferencedFileID(id);
}

// A series of n images named after its UID.
TurSeriesIE* SeriesOf(TurStudyIE* study, const std::string& uid, const std::string& modality, int n) {
    TurSeriesIE* series = Series(study, uid, modality);
    // With UID 1.1.1 and n = 3 the IDs are 1.1.1\I0, 1.1.1\I1 and 1.1.1\I2. No image files are
    // written; the IDs exist just in the DICOMDIR.
    for (int i = 0; i < n; ++i) Images(series, {uid + "\\I" + std::to_string(i)});
    return series;
}

// Saves the DICOMDIR into the folder and opens it with a new file set.
struct Opened {
    // Declared before the file set, so the folder is made first and outlives it: members are
    // destroyed in reverse order.
    testsupport::TempDir dir;
    TurDicomFileSet set{""};

    // Save reports by text, where empty means success. The checks are EXPECT because the fatal
    // ASSERT macros cannot be used in a constructor; after a failed open, a test stops at its own
    // ASSERT on GetPatientList.
    explicit Opened(TurDicomDirObject& dicomdir) {
        const std::string name = (dir / "DICOMDIR").string();
        EXPECT_EQ(dicomdir.Save(name), "");
        EXPECT_TRUE(set.OpenDicomDir(name)) << set.FErrorText;
    }
    std::string Root() const { return dir.path().string() + "/"; }
};

// Keeps the list order, so results can be compared with an expected sequence. The pointers are
// borrowed and hold only while the list keeps its nodes.
std::vector<TeqSeriesContainerNode*> AllSeries(const TeqPatientList& list) {
    std::vector<TeqSeriesContainerNode*> all;
    for (const auto& patient : list.Patients)
        for (const auto& study : patient->Studies)
            for (const auto& series : study->Series) all.push_back(series.get());
    return all;
}

// Every field is emptied first, so a case starts without conditions whatever the constructor put
// there. The upper date 99999999 sorts after every real eight-digit date and so shuts out no
// study.
TeqFiltersContainer OpenFilter() {
    TeqFiltersContainer filters("");
    for (int i = 0; i < filters.GetCountFields(); ++i) filters.GetField(i)->clear();
    *filters.GetField(TeqFiltersContainer::DateTo) = "99999999";
    return filters;
}

}  // namespace

TEST(DicomFileSet, FieldsOfEveryLevel) {
    TurDicomDirObject dicomdir;
    TurPatientIE* patient = Add(*dicomdir.FPatients, {{tags::SpecificCharacterSet, "ISO_IR 100"},
                                                      {tags::PatientName, "Kappa^One"},
                                                      {tags::PatientID, "P1"},
                                                      {tags::PatientBirthDate, "19700101"},
                                                      {tags::PatientSex, "F"}});
    // No character set is given here or on the series, and both are expected to read ISO_IR 6, not
    // the patient's ISO_IR 100: the value is not passed down.
    TurStudyIE* study = Add(patient->FStudy, {{tags::StudyDate, "20200102"},
                                             {tags::StudyTime, "101010"},
                                             {tags::AccessionNumber, "ACC"},
                                             {tags::ReferringPhysicianName, "Doc"},
                                             {tags::StudyDescription, "Head"},
                                             {tags::StudyInstanceUID, "1.2"},
                                             {tags::StudyID, "S7"}});
    // The number +12 is expected back as 12, so Series Number is normalised, not copied as text.
    TurSeriesIE* series = Add(study->FSeries, {{tags::SeriesDate, "20200103"},
                                              {tags::SeriesTime, "111111"},
                                              {tags::Modality, "CT"},
                                              {tags::InstitutionName, "Clinic"},
                                              {tags::SeriesDescription, "Axial"},
                                              {tags::SeriesInstanceUID, "1.2.3"},
                                              {tags::SeriesNumber, "+12"}});
    Images(series, {"A"});
    Add(series->FPrivate);  // a record without a file
    Opened opened(dicomdir);
    TeqPatientList list(kListPlain);
    ASSERT_TRUE(opened.set.GetPatientList(list));
    ASSERT_EQ(list.Patients.size(), 1u);
    const TeqPatientContainerNode& p = *list.Patients[0];
    EXPECT_EQ(p.GetField(TeqPatientContainer::PatientID), "P1");
    EXPECT_EQ(p.GetField(TeqPatientContainer::PatientName), "Kappa^One");
    EXPECT_EQ(p.GetField(TeqPatientContainer::BirthDate), "19700101");
    EXPECT_EQ(p.GetField(TeqPatientContainer::Sex), "F");
    EXPECT_EQ(p.GetField(TeqPatientContainer::CharacterSet), "ISO_IR 100");
    const TeqStudyContainerNode& s = *p.Studies.at(0);
    EXPECT_EQ(s.Parent, &p);
    // The array order is the study field numbering. Index 4 is the modality list, gathered from
    // the series, as the study record has no modality of its own.
    const char* const studyFields[] = {"S7", "1.2", "20200102", "101010", "CT", "Head", "ACC", "Doc", "ISO_IR 6"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(s.GetField(i), studyFields[i]) << i;
    TeqSeriesContainerNode& n = *s.Series.at(0);
    EXPECT_EQ(n.Parent, &s);
    const char* const seriesFields[] = {"12", "1.2.3", "20200103", "111111", "CT", "Axial", "Clinic", "ISO_IR 6"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(n.GetField(i), seriesFields[i]) << i;
    EXPECT_EQ(n.GetCountFiles(), 1);
    // The private record counts as an other file although it names none, so the count is of
    // records, not of file IDs.
    EXPECT_EQ(n.GetCountOtherFiles(), 1);
    EXPECT_EQ(n.Folder, opened.Root());
    EXPECT_EQ(n.FileSetRoot, opened.Root());
}

TEST(DicomFileSet, ModalityListsOfStudies) {
    struct Case {
        std::vector<std::string> modalities;
        const char* list;
    };
    // The list grows series by series: a modality is added after a comma unless its text already
    // occurs in the list. MR after SMR adds nothing, because it is found inside SMR. An empty
    // modality counts as not found, so MR and two empty ones give two commas. A leading empty one
    // leaves the list empty, and CT then starts it without a comma.
    const Case cases[] = {
        {{"CT", "CT", "PT"}, "CT,PT"},
        {{"MR", ""}, "MR,"},
        {{"MR", "", ""}, "MR,,"},
        {{"SMR", "MR"}, "SMR"},
        {{"", "CT"}, "CT"},
    };
    for (const Case& c : cases) {
        TurDicomDirObject dicomdir;
        TurStudyIE* study = Study(Patient(dicomdir, "P", "N"), "1");
        for (size_t i = 0; i < c.modalities.size(); ++i) Series(study, "1." + std::to_string(i), c.modalities[i]);
        Opened opened(dicomdir);
        TeqPatientList list(kListPlain);
        ASSERT_TRUE(opened.set.GetPatientList(list));
        EXPECT_EQ(list.Patients.at(0)->Studies.at(0)->GetField(TeqStudyContainer::Modalities), c.list) << c.list;
    }
}

// A DICOMDIR whose root holds just a topic is read with success and an empty list: having no
// patients is not an error.
TEST(DicomFileSet, TopicRootsGiveNoPatients) {
    TurDicomDirObject dicomdir;
    dicomdir.FTopics->Append(new TurTopicIE(DirectoryElementFactory().NewItem(false)));
    Opened opened(dicomdir);
    TeqPatientList list(kListFileInfosAndOtherFiles);
    ASSERT_TRUE(opened.set.GetPatientList(list));
    EXPECT_TRUE(list.Patients.empty());
}

// Folders and names of a series' files, and what each list kind receives.
TEST(DicomFileSet, SeriesFoldersAndFileNames) {
    struct Case {
        const char* what;
        std::vector<std::string> images, presentations;
        std::string folder;  // below the file set's folder
        std::vector<std::string> names, others;
    };
    // The folder is the deepest one shared by images and other files, and names are relative to it
    // with forward slashes. IMG\S1\A and IMG\S2\B share IMG/, because whole folder names are
    // compared, not the common letter S. A single other file in the root pulls the folder up to
    // the root. Blanks around an ID are trimmed. IDs that climb with .., start at the root or name
    // a drive get an empty name and do not affect the folder.
    const Case cases[] = {
        {"one sub-folder", {"IMG\\A", " IMG\\B "}, {}, "IMG/", {"A", "B"}, {}},
        {"other file in the root", {"S1\\A", "S1\\B"}, {"P"}, "", {"S1/A", "S1/B"}, {"P"}},
        {"sibling folders", {"IMG\\S1\\A", "IMG\\S2\\B"}, {"IMG\\S1\\P"}, "IMG/", {"S1/A", "S2/B"}, {"S1/P"}},
        {"deeper other file", {"D\\E\\A"}, {"D\\E\\F\\P"}, "D/E/", {"A"}, {"F/P"}},
        {"hostile IDs", {"X\\A", "..\\..\\etc\\passwd", "/etc/passwd", "C:\\A"}, {}, "X/", {"A", "", "", ""}, {}},
    };
    for (const Case& c : cases) {
        TurDicomDirObject dicomdir;
        TurSeriesIE* series = Series(Study(Patient(dicomdir, "P", "N"), "1"), "1.1", "CT");
        Images(series, c.images);
        for (const std::string& id : c.presentations) Add(series->FPresentation)->SetReferencedFileID(id);
        Opened opened(dicomdir);
        // One opened set serves all list kinds in turn, so building a list must not alter it. The
        // loop relies on the kinds being consecutive numbers.
        for (uint8_t kind = kListPlain; kind <= kListFileInfosAndOtherFiles; ++kind) {
            TeqPatientList list(kind);
            ASSERT_TRUE(opened.set.GetPatientList(list));
            TeqSeriesContainerNode& node = *list.Patients.at(0)->Studies.at(0)->Series.at(0);
            EXPECT_EQ(node.Folder, opened.Root() + c.folder) << c.what;
            EXPECT_EQ(node.FileSetRoot, opened.Root()) << c.what;
            std::vector<std::string> names;
            for (const auto& record : node.FileInfos) {
                names.push_back(record->FileName);
                EXPECT_EQ(record->Owner, nullptr);
                EXPECT_EQ(record->FrameCount, -1);  // presets otherwise
            }
            const bool records = kind == kListFileInfos || kind == kListFileInfosAndOtherFiles;
            const bool others = kind == kListOtherFiles || kind == kListFileInfosAndOtherFiles;
            EXPECT_EQ(names, records ? c.names : std::vector<std::string>()) << c.what << " kind " << int(kind);
            EXPECT_EQ(node.OtherFiles, others ? c.others : std::vector<std::string>()) << c.what;
            // The counts do not depend on the list kind: they cover every record, even where the
            // vectors stay empty or an ID received an empty name.
            EXPECT_EQ(node.GetCountFiles(), static_cast<int32_t>(c.images.size())) << c.what;
            EXPECT_EQ(node.GetCountOtherFiles(), static_cast<int32_t>(c.presentations.size())) << c.what;
        }
    }
}

TEST(DicomFileSet, SeriesFolderFoundWithoutRegardToCase) {
    TurDicomDirObject dicomdir;
    Images(Series(Study(Patient(dicomdir, "P", "N"), "1"), "1.1", "CT"), {"IMG\\SUB\\A", "IMG\\SUB\\B"});
    Opened opened(dicomdir);
    // Made after the DICOMDIR was opened, so the match against the disk has to happen while the
    // list is built.
    fs::create_directories(opened.dir / "img" / "sub");  // a disc mounted with lower-case names
    TeqPatientList list(kListFileInfos);
    ASSERT_TRUE(opened.set.GetPatientList(list));
    const TeqSeriesContainerNode& node = *AllSeries(list).at(0);
    // The folder takes the spelling found on disk, while the file name keeps that of the ID. No
    // image file exists here, so names are listed without looking for the files.
    EXPECT_EQ(node.Folder, opened.Root() + "img/sub/");
    EXPECT_EQ(node.FileInfos.at(1)->FileName, "B");
}

// Patient A: study 1 (series of 3 and 2 images), study 2 (1 image);
// patient B: one study of 4 images; patient C with a CT and an MR series.
TEST(DicomFileSet, FirstRecordIndexesAreTheSameWithAndWithoutFilters) {
    TurDicomDirObject dicomdir;
    TurPatientIE* a = Patient(dicomdir, "PA", "Kappa^One", "F");
    TurStudyIE* a1 = Study(a, "1.1", "20200101");
    SeriesOf(a1, "1.1.1", "CT", 3);
    SeriesOf(a1, "1.1.2", "MR", 2);
    SeriesOf(Study(a, "1.2", ""), "1.2.1", "CT", 1);
    SeriesOf(Study(Patient(dicomdir, "PB", "ONE^KAPPA", "M"), "2.1", "20210101"), "2.1.1", "CT", 4);
    TurStudyIE* c = Study(Patient(dicomdir, "PC", "Gamma", "F"), "3.1", "20220101");
    SeriesOf(c, "3.1.1", "CT", 2);
    SeriesOf(c, "3.1.2", "MR", 2);
    Opened opened(dicomdir);

    TeqPatientList plain(kListPlain);
    ASSERT_TRUE(opened.set.GetPatientList(plain));
    std::map<std::string, uint32_t> firsts;
    for (TeqSeriesContainerNode* node : AllSeries(plain))
        firsts[node->GetField(TeqSeriesContainer::SeriesInstanceUID)] = node->FirstRecordIndex;
    // The index is the running total of images in all earlier series, across studies and patients:
    // 0, 0+3=3, 3+2=5, 5+1=6, 6+4=10, 10+2=12.
    const std::map<std::string, uint32_t> expected = {{"1.1.1", 0}, {"1.1.2", 3}, {"1.2.1", 5},
                                                       {"2.1.1", 6}, {"3.1.1", 10}, {"3.1.2", 12}};
    EXPECT_EQ(firsts, expected);

    using F = TeqFiltersContainer;
    struct Case {
        const char* what;
        std::vector<std::pair<F::Field, std::string>> filter;
        std::vector<std::string> series;      // listed, in order
        std::vector<std::string> modalities;  // field 4 of each study listed
    };
    // A star works at either end of a pattern but not in the middle, so KA*One does not match
    // Kappa^One. Blanks around the sex are trimmed and its case is ignored. Both date limits are
    // inclusive: 20200101 passes as lower and as upper limit. Study 1.2 has no date and drops out
    // once a lower limit is set. With modality CT, study 1.1 reads CT instead of CT,MR, since its
    // list is built from the series that passed.
    const Case cases[] = {
        {"open", {}, {"1.1.1", "1.1.2", "1.2.1", "2.1.1", "3.1.1", "3.1.2"}, {"CT,MR", "CT", "CT", "CT,MR"}},
        {"name prefix, any case", {{F::PatientName, "KAPPA*"}}, {"1.1.1", "1.1.2", "1.2.1"}, {"CT,MR", "CT"}},
        {"name suffix", {{F::PatientName, "*kappa"}}, {"2.1.1"}, {"CT"}},
        {"odd wildcard", {{F::PatientName, "KA*One"}}, {}, {}},
        {"sex and ID", {{F::PatientSex, " f "}, {F::PatientID, "PC"}}, {"3.1.1", "3.1.2"}, {"CT,MR"}},
        {"modality", {{F::ModalityList, "CT"}}, {"1.1.1", "1.2.1", "2.1.1", "3.1.1"}, {"CT", "CT", "CT", "CT"}},
        {"series UID", {{F::SeriesUID, "*.2"}}, {"1.1.2", "3.1.2"}, {"MR", "MR"}},
        {"study UID", {{F::StudyUID, "1.2"}}, {"1.2.1"}, {"CT"}},
        {"dates", {{F::DateFrom, "20200101"}, {F::DateTo, "20211231"}}, {"1.1.1", "1.1.2", "2.1.1"}, {"CT,MR", "CT"}},
        // An empty Study Date passes only an empty date-from.
        {"date to only", {{F::DateTo, "20200101"}}, {"1.1.1", "1.1.2", "1.2.1"}, {"CT,MR", "CT"}},
        // Patient A passes, none of its studies does: A is not listed.
        {"no study of a patient", {{F::PatientID, "PA"}, {F::StudyUID, "2.1"}}, {}, {}},
    };
    for (const Case& c : cases) {
        // A fresh filter for each row keeps the conditions of the row before from leaking in; the
        // row then overwrites just the fields it names.
        TeqFiltersContainer filters = OpenFilter();
        for (const auto& [field, text] : c.filter) *filters.GetField(field) = text;
        TeqPatientList list(kListFileInfos);
        ASSERT_TRUE(opened.set.GetPatientListFiltered(list, filters));
        std::vector<std::string> series, modalities;
        for (TeqSeriesContainerNode* node : AllSeries(list)) {
            const std::string uid = node->GetField(TeqSeriesContainer::SeriesInstanceUID);
            series.push_back(uid);
            // Series left out still count: the pattern *.2 lists 1.1.2 at 3 and 3.1.2 at 12, the
            // same places as in the plain list.
            EXPECT_EQ(node->FirstRecordIndex, expected.at(uid)) << c.what << " " << uid;
            EXPECT_EQ(node->FileInfos.size(), static_cast<size_t>(node->GetCountFiles()));
        }
        for (const auto& patient : list.Patients) {
            EXPECT_FALSE(patient->Studies.empty()) << c.what;
            for (const auto& study : patient->Studies) {
                EXPECT_EQ(study->Parent, patient.get());
                modalities.push_back(study->GetField(TeqStudyContainer::Modalities));
            }
        }
        EXPECT_EQ(series, c.series) << c.what;
        EXPECT_EQ(modalities, c.modalities) << c.what;
    }
}

TEST(DicomFileSet, OpeningAndItsErrors) {
    testsupport::TempDir dir;
    TurDicomFileSet set("  /errors  ");
    EXPECT_EQ(set.GetErrorRoot(), "/errors");
    TeqPatientList list(kListPlain);
    // A patient put in beforehand shows that both failing calls leave the caller's list as it was
    // instead of clearing it.
    list.AddPatient(std::make_unique<TeqPatientContainerNode>());
    EXPECT_FALSE(set.GetPatientList(list));
    EXPECT_EQ(set.FErrorText, "Dicom Directory Object isn't initialized.");
    EXPECT_FALSE(set.GetPatientListFiltered(list, OpenFilter()));
    EXPECT_EQ(list.Patients.size(), 1u);  // untouched

    TurDicomDirObject dicomdir;
    Patient(dicomdir, "P", "N");
    const std::string name = (dir / "DICOMDIR").string();
    ASSERT_EQ(dicomdir.Save(name), "");
    ASSERT_TRUE(set.OpenDicomDir(name));
    EXPECT_EQ(set.FErrorText, "");
    EXPECT_EQ(set.FFolderPath, dir.path().string() + "/");
    EXPECT_TRUE(set.IsInitialized());

    // A file that does not load: the DICOMDIR held and its folder stay, but
    // the set is no longer initialised.
    EXPECT_FALSE(set.OpenDicomDir((dir / "none").string()));
    EXPECT_NE(set.FErrorText, "");
    EXPECT_FALSE(set.IsInitialized());
    EXPECT_NE(set.GetDicomDir(), nullptr);
    EXPECT_EQ(set.FFolderPath, dir.path().string() + "/");

    // A DICOM file that is no DICOMDIR.
    TurDicomFileObject image;
    image.DataSet.SetTransferSyntax(TransferSyntax::ExplicitLittleEndian);
    image.DataSet.Insert(NewDirectoryElement(tags::SOPClassUID, {"1.2.840.10008.5.1.4.1.1.2"}));
    const std::string imageName = (dir / "IMG1").string();
    ASSERT_TRUE(image.Save(imageName, true));
    // This file loads, yet its failure goes further than that of the missing one: the DICOMDIR
    // held is dropped and the folder emptied, where the missing file left both in place.
    EXPECT_FALSE(set.OpenDicomDir(imageName));
    EXPECT_EQ(set.FErrorText, "The file \"" + imageName + "\" isn't Dicom Directory File.");
    EXPECT_EQ(set.FFolderPath, "");
    EXPECT_EQ(set.GetDicomDir(), nullptr);

    // A bare name: the folder is the current one.
    testsupport::CurrentDirScope here(dir.path());
    // Opening works again after the failures. The scope object above is named so that it lasts to
    // the end of the test, and the folder path stays empty instead of being made absolute.
    ASSERT_TRUE(set.OpenDicomDir("DICOMDIR"));
    EXPECT_EQ(set.FFolderPath, "");
}
