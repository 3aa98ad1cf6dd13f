// The DICOMDIR builder over files the tests write with the library's writer.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "catalogue/uDicomFileSet.h"
#include "catalogue/uDirRecSequence.h"
#include "catalogue/uFileManager.h"
#include "dicom/factories/uFileObject.h"
#include "dicom/factories/uTransferSyntax.h"
#include "dicom/objects/uValueInterface.h"
#include "platform/DateTime.h"
#include "tests/support/TestSupport.h"

using namespace NUV_dicom;
namespace fs = std::filesystem;

namespace {

// CT Image Storage and Secondary Capture Image Storage. Both give IMAGE records, so a series
// holding both shows how records are grouped by class.
constexpr const char* kCT = "1.2.840.10008.5.1.4.1.1.2";
constexpr const char* kSC = "1.2.840.10008.5.1.4.1.1.7";

using Keys = std::vector<std::pair<TDicomTag, std::string>>;

// Writes an explicit VR little endian file of a SOP class with the keys.
void Write(const fs::path& path, const char* sopClass, const std::string& sopInstance, const Keys& keys) {
    TurDicomFileObject file;
    file.DataSet.SetTransferSyntax(TransferSyntax::ExplicitLittleEndian);
    file.DataSet.Insert(NewDirectoryElement(tags::SOPClassUID, {sopClass}));
    file.DataSet.Insert(NewDirectoryElement(tags::SOPInstanceUID, {sopInstance}));
    for (const auto& [tag, text] : keys) file.DataSet.Insert(NewDirectoryElement(tag, {text}));
    fs::create_directories(path.parent_path());
    // ASSERT_TRUE leaves just this helper, so a failed save is reported but the calling test goes
    // on and may fail again later for want of the file.
    ASSERT_TRUE(file.Save(path.string(), true)) << path;
}

// One image of a patient, study and series.
struct Image {
    // Tests fill this by position, so the order of the fields counts: the patient's ID comes
    // before the name, and seriesNumber belongs to the series while number belongs to the image.
    // sopClass stands last and falls back to CT when the list ends before it.
    std::string name, patientID, patientName, study, studyDate, studyTime, series, modality, seriesNumber,
        instance, number, created;
    const char* sopClass = kCT;
};

void Write(const fs::path& dir, const Image& i) {
    // These five keys are written even when empty, so an image with no patient ID still has the
    // element, with no value. The optional keys below are left out altogether when empty.
    Keys keys = {{tags::PatientName, i.patientName}, {tags::PatientID, i.patientID},
                 {tags::StudyInstanceUID, i.study},  {tags::SeriesInstanceUID, i.series},
                 {tags::Modality, i.modality}};
    if (!i.studyDate.empty()) keys.push_back({tags::StudyDate, i.studyDate});
    if (!i.studyTime.empty()) keys.push_back({tags::StudyTime, i.studyTime});
    if (!i.seriesNumber.empty()) keys.push_back({tags::SeriesNumber, i.seriesNumber});
    if (!i.number.empty()) keys.push_back({tags::InstanceNumber, i.number});
    if (!i.created.empty()) keys.push_back({tags::InstanceCreationTime, i.created});
    Write(dir / i.name, i.sopClass, i.instance, keys);
}

// The tree: one line a record, indented, with the key that names it.
template <class R>
void AddTree(R& record, int depth, std::string& text) {
    // The key starts as the referenced file and is replaced by an ID or UID for the three upper
    // levels. A patient shows ID and name with a slash between, so one without ID starts with the
    // slash, as in PATIENT /NOID.
    const std::string type = record.GetRecordType();
    std::string key = record.GetReferencedFileID();
    if (type == "PATIENT") key = record.GetKeyText(tags::PatientID) + "/" + record.GetKeyText(tags::PatientName);
    if (type == "STUDY") key = record.GetKeyText(tags::StudyInstanceUID);
    if (type == "SERIES") key = record.GetKeyText(tags::SeriesInstanceUID);
    text += std::string(static_cast<size_t>(depth), ' ') + type + " " + key + "\n";
    // Each record hands over its lists of children, and the function calls itself one level
    // deeper; it is a template because those lists hold different record types. The order of lines
    // is therefore the order of the lists, which is what the tests compare.
    record.ForEachList([&](auto& list) {
        for (auto* child : list) AddTree(*child, depth + 1, text);
    });
}

std::string Tree(TurDicomDirObject& dicomdir) {
    std::string text;
    for (TurPatientIE* patient : *dicomdir.FPatients) AddTree(*patient, 0, text);
    return text;
}

// Adds the files in order; every one must be taken.
void AddAll(TurDicomDirObject& dicomdir, const fs::path& dir, const std::vector<std::string>& names) {
    // AddFile returns the reason for a refusal, or an empty text when the file was taken. EXPECT
    // lets the remaining files be added after a failure.
    for (const std::string& name : names) EXPECT_EQ(dicomdir.AddFile(dir.string(), name), "") << name;
}

// Writes the images and adds them in their order.
void WriteAndAdd(TurDicomDirObject& dicomdir, const fs::path& dir, const std::vector<Image>& images) {
    std::vector<std::string> names;
    for (const Image& i : images) {
        Write(dir, i);
        names.push_back(i.name);
    }
    AddAll(dicomdir, dir, names);
}

}  // namespace

TEST(DicomDirBuilder, TimeValues) {
    // A time is the fraction of a day: 09:30 is 34200000 ms of 86400000, about 0.3958.
    auto at = [](int h, int m, int s, int ms) { return (h * 3600000.0 + m * 60000.0 + s * 1000.0 + ms) / 86400000.0; };
    // A minute out of range or of one digit counts as 0 while the hour stays: 1275 and 123 both
    // give 12:00. A bad hour is dropped in the same way, so 2530 keeps its 30 minutes. Digits past
    // the third decimal are cut, not rounded, so 235959.9999999 stays at 999 ms and does not reach
    // the next day. In 12345678 the last digit is read as .8 of a second.
    const std::pair<const char*, double> cases[] = {
        {"", 0},
        {"0930", at(9, 30, 0, 0)},
        {"09:30:15", at(9, 30, 15, 0)},
        {"093015.5", at(9, 30, 15, 500)},
        {"093015.123456", at(9, 30, 15, 123)},
        {"1275", at(12, 0, 0, 0)},
        {"123", at(12, 0, 0, 0)},
        {"2", at(2, 0, 0, 0)},
        {"5", 0},
        {"12345678", at(12, 34, 56, 800)},
        {"235959.9999999", at(23, 59, 59, 999)},
        {"235959.999", at(23, 59, 59, 999)},
        {"2530", at(0, 30, 0, 0)},
        {"1a", 0},          // within its bounds as text, but no number
        {"120000.5x", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_NEAR(TurGeneralDirectoryInfo::FTimeToValue(text), value, 1e-12) << text;
}

TEST(DicomDirBuilder, DateTimeValues) {
    auto day = [](int y, int m, int d) { return platform::encodeDate(y, m, d).value; };
    auto time = [](int h, int m, int s) { return (h * 3600.0 + m * 60.0 + s) / 86400.0; };
    // A bad hour costs just the hour, so 202003042530 gives 00:30 of that day, while an impossible
    // day, a second of 60 or a letter makes the whole value 0. A year above 2200 becomes 1 January
    // of year 1. The zone in +0100 is not applied: 10:15 stays 10:15.
    const std::pair<const char*, double> cases[] = {
        {"", 0},
        {"2020", day(2020, 1, 1)},
        {"2020-03-04", day(2020, 3, 4)},
        {"20200304101500", day(2020, 3, 4) + time(10, 15, 0)},
        {"20200304101500.250+0100", day(2020, 3, 4) + time(10, 15, 0) + 0.25 / 86400},
        {"2300", day(1, 1, 1)},                         // a year above 2200
        {"202003042530", day(2020, 3, 4) + time(0, 30, 0)},  // hour 25
        {"20200230", 0},                                // a day February lacks
        {"20200304235960", 0},                          // second 60
        {"20a00304", 0},
    };
    // The tolerance is wider than for times alone, because the whole days take up digits of the
    // double that the fraction then lacks. 1e-9 of a day is about 0.09 ms.
    for (const auto& [text, value] : cases) EXPECT_NEAR(TurSrDocumentIE::FDateTimeToValue(text), value, 1e-9) << text;
}

TEST(DicomDirBuilder, InstanceRecordsFromFiles) {
    testsupport::TempDir dir;
    auto load = [&](const std::string& name) {
        auto file = std::make_unique<TurDicomFileObject>();
        // EXPECT is needed here: the ASSERT macros return without a value, which a lambda that
        // returns the file cannot do.
        EXPECT_EQ(file->LoadHeader((dir / name).string()), "");
        return file;
    };
    // The tags are taken in stored order and not sorted, so a comparison also proves where each
    // key stands.
    auto tagsOf = [](const TurDirectoryRecord& record) {
        std::vector<uint32_t> list;
        for (const iDDE* element : record.FKeys->FElements) list.push_back(element->GetTag());
        return list;
    };
    // An image without Instance Number and Number of Frames, with Image Type.
    Write(dir / "ct", kCT, "1.2.3", {{tags::ImageType, "ORIGINAL\\PRIMARY"}, {tags::InstanceCreationDate, "20240101"}});
    auto ct = load("ct");
    TurImageIE image(*ct, "A\\ct");
    // The file has neither Instance Number nor Number of Frames, yet both keys are there with the
    // default 1. Instance Creation Time is also present but empty, because the record keeps the
    // key for a file without it.
    EXPECT_EQ(tagsOf(image), (std::vector<uint32_t>{0x00041400, 0x00041410, 0x00041420, 0x00041430, 0x00041500,
                                                    0x00041510, 0x00041511, 0x00041512, 0x00080008, 0x00080012,
                                                    0x00080013, 0x00200013, 0x00280008}));
    EXPECT_EQ(image.GetRecordType(), "IMAGE");
    EXPECT_EQ(image.GetNumber(), 1);
    EXPECT_EQ(image.GetKeyText(tags::NumberOfFrames), "1");
    // The backslash separates the components of the path, so the name is stored as two values and
    // joined again when read.
    EXPECT_EQ(image.GetReferencedFileID(), "A\\ct");
    EXPECT_EQ(image.FKeys->Find(tags::ReferencedFileID)->GetCount(), 2u) << "one value a component";
    EXPECT_EQ(image.GetReferencedSOPClassUID(), kCT);
    EXPECT_EQ(image.GetReferencedSOPInstanceUID(), "1.2.3");
    EXPECT_EQ(image.GetKeyText(tags::ReferencedTransferSyntaxUIDInFile), "1.2.840.10008.1.2.1");
    EXPECT_EQ(image.GetInstanceCreationTime(), "");
    // A MODALITY LUT and a VOI LUT record both take the LUT number.
    Write(dir / "lut", kCT, "1.2.4", {{tags::LUTNumber, "4"}});
    auto lut = load("lut");
    EXPECT_EQ(TurModalityLutIE(*lut, "lut").GetNumber(), 4);
    EXPECT_EQ(TurVoiLutIE(*lut, "lut").GetNumber(), 4);
    // An RT plan without a label.
    TurRtPlanIE plan(*lut, "lut");
    EXPECT_EQ(plan.GetKeyText(tags::RTPlanLabel), "Unknown");
    // The date gets no default text: its key stays with length 0, unlike the label.
    EXPECT_EQ(plan.FKeys->Find(tags::RTPlanDate)->GetVL(), 0u);
    // Presentation states: an empty character set is left out, another is copied after (0004,1512).
    Write(dir / "pr0", kCT, "1.2.5", {{tags::SpecificCharacterSet, ""}});
    Write(dir / "pr1", kCT, "1.2.6", {{tags::SpecificCharacterSet, "ISO_IR 100"}});
    auto pr0 = load("pr0");
    auto pr1 = load("pr1");
    TurPresentationIE without(*pr0, "pr0"), with(*pr1, "pr1");
    EXPECT_EQ(without.FKeys->Find(tags::SpecificCharacterSet), nullptr);
    // The eight keys of group 0004 take places 0 to 7, so the character set is the ninth key, at
    // index 8.
    EXPECT_EQ(with.FKeys->GetAt(8)->GetTag(), tags::SpecificCharacterSet.Value());
    EXPECT_EQ(with.GetKeyText(tags::ContentLabel), "Unknown");
    EXPECT_EQ(with.FKeys->Find(tags::ReferencedSeriesSequence)->GetVL(), 0u);
}

TEST(DicomDirBuilder, SrDocumentVerificationTime) {
    testsupport::TempDir dir;
    const char* sr = "1.2.840.10008.5.1.4.1.1.88.22";
    // Writes a structured report, loads it again and tells how its record holds the verification
    // time: none when the key is missing, or the text in brackets, so that [] means a key with no
    // value. An empty flag or a false sequence leaves that element out of the file.
    auto record = [&](const std::string& flag, const std::vector<std::string>& times, bool sequence) {
        TurDicomFileObject file;
        file.DataSet.SetTransferSyntax(TransferSyntax::ExplicitLittleEndian);
        file.DataSet.Insert(NewDirectoryElement(tags::SOPClassUID, {sr}));
        if (!flag.empty()) file.DataSet.Insert(NewDirectoryElement(tags::VerificationFlag, {flag}));
        if (sequence) {
            iDDE* observers = DirectoryElementFactory().NewSequence(0x0040, 0xA073, false);
            for (const std::string& time : times) {
                iDDE* item = DirectoryElementFactory().NewItem(false);
                item->GetItemValue()->Add(NewDirectoryElement(tags::VerificationDateTime, {time}));
                observers->GetSQValue()->Insert(item);
            }
            file.DataSet.Insert(observers);
        }
        EXPECT_TRUE(file.Save((dir / "sr").string(), true));
        TurDicomFileObject loaded;
        EXPECT_EQ(loaded.LoadHeader((dir / "sr").string()), "");
        TurSrDocumentIE document(loaded, "sr");
        const iDDE* when = document.FKeys->Find(tags::VerificationDateTime);
        return when == nullptr ? std::string("none") : "[" + when->GetText() + "]";
    };
    EXPECT_EQ(record("UNVERIFIED", {"20200101101000"}, true), "none");
    // The latest time wins wherever it stands in the list, here the second of three. With equal
    // times the first one stays, which the next check sees by the missing .000.
    EXPECT_EQ(record("VERIFIED", {"20200101101000", "20200101103000", "20200101102000"}, true), "[20200101103000]");
    EXPECT_EQ(record("VERIFIED", {"20200101101000", "20200101101000.000"}, true), "[20200101101000]");
    EXPECT_EQ(record("VERIFIED", {}, false), "[]");
    EXPECT_EQ(record("VERIFIED", {"18000101"}, true), "[]") << "a value below 0 never wins";
    // Without the flags: "PARTIAL" and "UNVERIFIED".
    TurDicomFileObject bare;
    bare.DataSet.SetTransferSyntax(TransferSyntax::ExplicitLittleEndian);
    bare.DataSet.Insert(NewDirectoryElement(tags::SOPClassUID, {sr}));
    ASSERT_TRUE(bare.Save((dir / "bare").string(), true));
    TurDicomFileObject loaded;
    ASSERT_EQ(loaded.LoadHeader((dir / "bare").string()), "");
    TurSrDocumentIE document(loaded, "bare");
    EXPECT_EQ(document.GetKeyText(tags::CompletionFlag), "PARTIAL");
    EXPECT_EQ(document.GetKeyText(tags::VerificationFlag), "UNVERIFIED");
}

TEST(DicomDirBuilder, RefusalsCarryTheirTexts) {
    testsupport::TempDir dir;
    TurDicomDirObject dicomdir;
    // Saving an empty catalogue puts a real DICOMDIR file in the folder, which the first case then
    // tries to add.
    ASSERT_EQ(dicomdir.Save((dir / "DICOMDIR").string()), "");
    testsupport::writeText(dir / "StatInfo.dat", "not a DICOM file");
    Write(dir / "patient.dcm", "1.2.840.10008.3.1.2.1.1", "1.2.9", {});  // Detached Patient Management
    Write(dir / "unknown.dcm", "1.2.3.4.5", "1.2.10", {});
    TurDicomFileObject empty;
    // Meta group alone and no data set: the header can be read, but the content is empty.
    empty.MetaGroup.Add(NewDirectoryElement(tags::MediaStorageSOPClassUID, {kCT}));
    empty.MetaGroup.Add(NewDirectoryElement(tags::TransferSyntaxUID, {"1.2.840.10008.1.2.1"}));
    ASSERT_TRUE(empty.Save((dir / "empty.dcm").string(), true));
    TurDicomFileObject j2k;
    j2k.MetaGroup.Add(NewDirectoryElement(tags::MediaStorageSOPClassUID, {kCT}));
    j2k.MetaGroup.Add(NewDirectoryElement(tags::TransferSyntaxUID, {"1.2.840.10008.1.2.4.90"}));
    j2k.DataSet.Add(NewDirectoryElement(tags::PatientID, {"J"}));
    ASSERT_TRUE(j2k.Save((dir / "j2k.dcm").string(), true));

    TurDicomFileObject probe;
    // These two refusals come from loading the file, so their expected texts are taken from a
    // direct load and AddFile must pass them on unchanged. The checks below make sure both texts
    // are filled, since an empty one would mean success.
    const std::string notDicom = probe.LoadHeader((dir / "StatInfo.dat").string());
    const std::string jpeg2000 = probe.LoadHeader((dir / "j2k.dcm").string());
    ASSERT_NE(notDicom, "");
    ASSERT_NE(jpeg2000, "");
    const std::pair<std::string, std::string> cases[] = {
        {"DICOMDIR", "The file \"DICOMDIR\" is Dicom Directory File."},
        {"StatInfo.dat", notDicom},
        {"empty.dcm", "A content of the file \"empty.dcm\" is empty."},
        {"patient.dcm", "Unsupported Information Entity for the file\"patient.dcm\"."},
        {"unknown.dcm", "Unsupported Information Entity for the file\"unknown.dcm\"."},
        {"j2k.dcm", jpeg2000},
    };
    for (const auto& [name, text] : cases) EXPECT_EQ(dicomdir.AddFile(dir.path().string(), name), text) << name;
    // A refused file must leave no record behind, whatever point the refusal came at.
    EXPECT_TRUE(dicomdir.FGeneralDirectoryInfo->FRecords.IsEmpty());
}

TEST(DicomDirBuilder, PatientsStudiesAndSeriesInTheirOrders) {
    testsupport::TempDir dir;
    auto image = [](std::string name, std::string id, std::string patient, std::string study, std::string date,
                    std::string time, std::string series, std::string modality, std::string number) {
        // The SOP instance comes from the file's name, so no two images count as duplicates, and
        // image number 1 keeps the leaf order out of play.
        return Image{name, id, patient, study, date, time, series, modality, number, "1.9." + name, "1", ""};
    };
    // At each patient the ID is compared before the name. For c the walk passes ALPHA^TWO and
    // meets ID 7 at KAPPA^ONE, so its shorter name makes no new patient. For d the name ABLE sorts
    // before ALPHA^TWO, so the walk ends there, ahead of the ID 7 further on, and a second patient
    // with ID 7 is made.
    const std::vector<Image> images = {
        image("a", "7", "KAPPA^ONE", "S1", "20050101", "", "E1", "CT", "2"),
        image("b", "9", "ALPHA^TWO", "S2", "", "", "E2", "CT", "1"),        // before KAPPA^ONE
        image("c", "7", "KAPPA^O", "S3", "20060101", "", "E3", "CT", "1"),   // found by its ID; newer study first
        image("e", "7", "KAPPA^ONE", "S5", "", "", "E5", "CT", "1"),        // no date: appended
        image("f", "7", "KAPPA^ONE", "S3", "20060101", "", "E6", "CT", "1"),
        image("g", "7", "KAPPA^ONE", "S3", "20060101", "", "E7", "MR", "1"),
        image("h", "7", "KAPPA^ONE", "S3", "20060101", "", "E8", "MR", "0"),
        image("i", "7", "KAPPA^ONE", "S3", "20060101", "", "E9", "PT", "1"),
        image("j", "7", "KAPPA^ONE", "S3", "20060101", "", "E10", "CT", "3"),  // end of the CT group
        image("k", "7", "KAPPA^ONE", "S3", "20060101", "", "E11", "CT", ""),   // number 0
        image("d", "7", "ABLE", "S4", "", "", "E4", "CT", "1"),             // stops before ALPHA^TWO
        image("l", "", "NOID", "S6", "", "", "E12", "CT", "1"),
        image("m", "", "NOID", "S7", "", "", "E13", "CT", "1"),             // the same patient without ID
        image("n", "", "OTHER", "S8", "", "", "E14", "CT", "1"),
    };
    TurDicomDirObject dicomdir;
    WriteAndAdd(dicomdir, dir.path(), images);
    // Studies run from the newest date back, with the undated S5 last. Series of one modality stay
    // together, and inside such a group the number decides: the CT series of study S3 are E11 with
    // 0, E3 and E6 with 1 in their order of arrival, then E10 with 3.
    EXPECT_EQ(Tree(dicomdir),
              "PATIENT 7/ABLE\n STUDY S4\n  SERIES E4\n   IMAGE d\n"
              "PATIENT 9/ALPHA^TWO\n STUDY S2\n  SERIES E2\n   IMAGE b\n"
              "PATIENT 7/KAPPA^ONE\n"
              " STUDY S3\n  SERIES E11\n   IMAGE k\n  SERIES E3\n   IMAGE c\n  SERIES E6\n   IMAGE f\n"
              "  SERIES E10\n   IMAGE j\n  SERIES E8\n   IMAGE h\n  SERIES E7\n   IMAGE g\n  SERIES E9\n   IMAGE i\n"
              " STUDY S1\n  SERIES E1\n   IMAGE a\n"
              " STUDY S5\n  SERIES E5\n   IMAGE e\n"
              "PATIENT /NOID\n STUDY S6\n  SERIES E12\n   IMAGE l\n STUDY S7\n  SERIES E13\n   IMAGE m\n"
              "PATIENT /OTHER\n STUDY S8\n  SERIES E14\n   IMAGE n\n");
}

TEST(DicomDirBuilder, StudiesOfOneDateByTimeAndSeriesByNumberDateAndTime) {
    testsupport::TempDir dir;
    // The newest time goes first. S-14 is put before S-08, S-14b goes in front of its equal, and
    // S-none, having the date but no time, goes behind all three.
    std::vector<Image> images = {
        {"s1", "P", "P", "S-08", "20240101", "080000", "A", "CT", "1", "1.1", "1", ""},
        {"s2", "P", "P", "S-14", "20240101", "140000", "B", "CT", "1", "1.2", "1", ""},
        {"s3", "P", "P", "S-14b", "20240101", "140000", "C", "CT", "1", "1.3", "1", ""},  // equal: goes before
        {"s4", "P", "P", "S-none", "20240101", "", "D", "CT", "1", "1.4", "1", ""},      // no time: after its date
    };
    for (const Image& i : images) Write(dir.path(), i);
    TurDicomDirObject dicomdir;
    AddAll(dicomdir, dir.path(), {"s1", "s2", "s3", "s4"});
    std::string order;
    for (TurStudyIE* study : dicomdir.FPatients->GetAt(0)->FStudy) order += study->GetStudyInstanceUID() + " ";
    EXPECT_EQ(order, "S-14b S-14 S-08 S-none ");

    // A CT series number 1 dated 20060102, then number 2 dated 20060101: the earlier date goes first.
    Write(dir / "x1", kCT, "2.1", {{tags::StudyInstanceUID, "T"}, {tags::SeriesInstanceUID, "X1"},
                                   {tags::Modality, "CT"}, {tags::SeriesNumber, "1"}, {tags::SeriesDate, "20060102"}});
    Write(dir / "x2", kCT, "2.2", {{tags::StudyInstanceUID, "T"}, {tags::SeriesInstanceUID, "X2"},
                                   {tags::Modality, "CT"}, {tags::SeriesNumber, "2"}, {tags::SeriesDate, "20060101"}});
    TurDicomDirObject other;
    AddAll(other, dir.path(), {"x1", "x2"});
    TurStudyIE* study = other.FPatients->GetAt(0)->FStudy.GetAt(0);
    ASSERT_EQ(study->FSeries.GetCount(), 2u);
    // Here the date outweighs the number. Series run from the earliest date on, the reverse of
    // studies.
    EXPECT_EQ(study->FSeries.GetAt(0)->GetSeriesInstanceUID(), "X2");
}

TEST(DicomDirBuilder, LeafRecordsByClassNumberTimeAndUID) {
    testsupport::TempDir dir;
    auto leaf = [](std::string name, const char* sopClass, std::string instance, std::string number,
                   std::string created) {
        Image i{name, "P", "P", "S", "", "", "E", "CT", "1", instance, number, created};
        i.sopClass = sopClass;
        return i;
    };
    const std::vector<Image> images = {
        leaf("i1", kCT, "1.2.1", "1", ""),
        leaf("i3", kCT, "1.2.3", "3", "101500"),
        leaf("sc", kSC, "1.2.50", "1", ""),          // another class: after every CT record
        leaf("i2", kCT, "1.2.2", "2", ""),           // between 1 and 3
        leaf("i3b", kCT, "1.2.30", "3", "101500"),   // same number and time, greater UID: after
        leaf("i3a", kCT, "1.2.4", "3", "101000"),    // same number, earlier time: before
        leaf("i9", kCT, "1.2.9", "9", ""),           // after every CT record, before the SC one
        leaf("none", kCT, "1.2.0", "", ""),          // no number: number 1, time 0
    };
    TurDicomDirObject dicomdir;
    WriteAndAdd(dicomdir, dir.path(), images);
    std::string order;
    for (TurImageIE* image : dicomdir.FPatients->GetAt(0)->FStudy.GetAt(0)->FSeries.GetAt(0)->FImage)
        order += image->GetReferencedFileID() + " ";
    // Class is compared first, then number, creation time and instance UID. The three images
    // numbered 3 show the last steps: i3a leads by its time of 10:10 although its UID is greater
    // than that of i3, and i3 precedes i3b on UID alone. The image called none is given number 1
    // and precedes i1 because 1.2.0 is less than 1.2.1.
    EXPECT_EQ(order, "none i1 i2 i3a i3 i3b i9 sc ");
}

TEST(DicomDirBuilder, DuplicateInstancesKeepOneRecordAndDeleteNoFile) {
    testsupport::TempDir dir;
    const Image first{"first.dcm", "P", "P", "S", "", "", "E", "CT", "1", "1.2.7", "1", ""};
    Image second = first;
    second.name = "sub/second.dcm";
    Image other = first;
    other.name = "other.dcm";
    // The smaller UID puts this image first in the series, so the duplicate record stands at index
    // 1 and its place can be checked after a replacement.
    other.instance = "1.2.6";
    Image elsewhere = first;  // the same instance in another series
    elsewhere.name = "elsewhere.dcm";
    elsewhere.series = "E2";
    for (const Image& i : {first, second, other, elsewhere}) Write(dir.path(), i);
    const auto now = fs::file_time_type::clock::now();
    // Takes the bytes of both files before and after, since leaving a file out of the catalogue
    // must not touch it on disc.
    auto files = [&] {
        return std::vector<std::vector<uint8_t>>{testsupport::readBytes(dir / "first.dcm"),
                                                 testsupport::readBytes(dir / "sub/second.dcm")};
    };
    const auto before = files();
    struct Case {
        const char* what;
        int secondsLater;  // of the second file
        const char* kept;
        const char* note;
    };
    // Only a strictly later file replaces the record; on a tie the one already there stays. The
    // record holds the path with backslashes, the note with slashes as it was given.
    const Case cases[] = {
        {"second written later", 10, "sub\\second.dcm",
         "The file \"first.dcm\" holds the same SOP instance as \"sub/second.dcm\"; it is left out of the catalogue."},
        {"same time", 0, "first.dcm",
         "The file \"sub/second.dcm\" holds the same SOP instance as \"first.dcm\"; it is left out of the catalogue."},
        {"second written earlier", -10, "first.dcm",
         "The file \"sub/second.dcm\" holds the same SOP instance as \"first.dcm\"; it is left out of the catalogue."},
    };
    for (const Case& c : cases) {
        // Both times are set anew for each case. They start an hour back, so even ten seconds
        // later is still in the past.
        fs::last_write_time(dir / "first.dcm", now - std::chrono::hours(1));
        fs::last_write_time(dir / "sub/second.dcm", now - std::chrono::hours(1) + std::chrono::seconds(c.secondsLater));
        TurDicomDirObject dicomdir;
        AddAll(dicomdir, dir.path(), {"other.dcm", "first.dcm", "sub/second.dcm", "elsewhere.dcm"});
        TurIESet<TurImageIE>& images = dicomdir.FPatients->GetAt(0)->FStudy.GetAt(0)->FSeries.GetAt(0)->FImage;
        ASSERT_EQ(images.GetCount(), 2u) << c.what;
        EXPECT_EQ(images.GetAt(1)->GetReferencedFileID(), c.kept) << c.what << ": in the place of the first";
        // Exactly one note is expected: elsewhere.dcm has the same instance but lies in another
        // series, where it does not count as a duplicate.
        EXPECT_EQ(dicomdir.FGeneralDirectoryInfo->FNotes, std::vector<std::string>{c.note}) << c.what;
        EXPECT_EQ(dicomdir.FPatients->GetAt(0)->FStudy.GetAt(0)->FSeries.GetCount(), 2u) << "the other series keeps its own";
        EXPECT_TRUE(files() == before) << c.what << ": both files stay";
    }
}

TEST(DicomDirBuilder, EachKindsKeysAndDefaults) {
    testsupport::TempDir dir;
    // A file with none of the kinds' keys.
    Write(dir / "bare", kCT, "1.2.3", {});
    TurDicomFileObject file;
    ASSERT_EQ(file.LoadHeader((dir / "bare").string()), "");
    // Every kind starts with these: eight keys of group 0004 and the creation date and time. Image
    // Type is missing here because the file has none, though an image record takes it over when it
    // is there.
    const std::vector<uint32_t> common = {0x00041400, 0x00041410, 0x00041420, 0x00041430, 0x00041500,
                                          0x00041510, 0x00041511, 0x00041512, 0x00080012, 0x00080013};
    struct Case {
        std::unique_ptr<TurInstance> record;
        std::vector<uint32_t> keys;                       // after the common ones
        std::vector<std::pair<TDicomTag, std::string>> texts;  // defaults
    };
    Case cases[] = {
        {std::make_unique<TurImageIE>(file, "f"), {0x00200013, 0x00280008},
         {{tags::InstanceNumber, "1"}, {tags::NumberOfFrames, "1"}}},
        {std::make_unique<TurOverlayIE>(file, "f"), {0x00200022}, {{tags::OverlayNumber, "1"}}},
        {std::make_unique<TurModalityLutIE>(file, "f"), {0x00200026}, {{tags::LUTNumber, "1"}}},
        {std::make_unique<TurVoiLutIE>(file, "f"), {0x00200026}, {{tags::LUTNumber, "1"}}},
        {std::make_unique<TurCurveIE>(file, "f"), {0x00200024}, {{tags::CurveNumber, "1"}}},
        {std::make_unique<TurStoredPrintIE>(file, "f"), {0x00200013}, {{tags::InstanceNumber, "1"}}},
        {std::make_unique<TurRtDoseIE>(file, "f"), {0x00200013, 0x3004000A}, {{tags::DoseSummationType, ""}}},
        {std::make_unique<TurRtStructureSetIE>(file, "f"), {0x00200013, 0x30060002, 0x30060008, 0x30060009},
         {{tags::StructureSetLabel, "Unknown"}}},
        {std::make_unique<TurRtPlanIE>(file, "f"), {0x00200013, 0x300A0002, 0x300A0006, 0x300A0007},
         {{tags::RTPlanLabel, "Unknown"}}},
        {std::make_unique<TurRtTreatmentRecordIE>(file, "f"), {0x00200013, 0x30080250, 0x30080251}, {}},
        {std::make_unique<TurPresentationIE>(file, "f"),
         {0x00081115, 0x00200013, 0x00700080, 0x00700081, 0x00700082, 0x00700083, 0x00700084},
         {{tags::ContentLabel, "Unknown"}}},
        {std::make_unique<TurWaveformIE>(file, "f"), {0x00080023, 0x00080033, 0x00200013}, {}},
        {std::make_unique<TurSrDocumentIE>(file, "f"),
         {0x00080023, 0x00080033, 0x00200013, 0x0040A043, 0x0040A491, 0x0040A493},
         {{tags::CompletionFlag, "PARTIAL"}, {tags::VerificationFlag, "UNVERIFIED"}}},
        {std::make_unique<TurKeyObjectDocIE>(file, "f"), {0x00080023, 0x00080033, 0x00200013, 0x0040A043}, {}},
    };
    for (const Case& c : cases) {
        const std::string type = c.record->GetRecordType();
        std::vector<uint32_t> expected = common;
        expected.insert(expected.end(), c.keys.begin(), c.keys.end());
        std::vector<uint32_t> actual;
        for (const iDDE* element : c.record->FKeys->FElements) actual.push_back(element->GetTag());
        EXPECT_EQ(actual, expected) << type;
        for (const auto& [tag, text] : c.texts) EXPECT_EQ(c.record->GetKeyText(tag), text) << type;
        EXPECT_EQ(c.record->GetNumber(), 1) << type << ": the number key defaults to 1";
    }
}

TEST(DicomDirBuilder, NamesThatWouldReadBackAsAnotherFileAreRefused) {
    testsupport::TempDir dir;
    const fs::path in = dir / "in";
    const std::string longFolder(200, 'L');
    // The parts stay below the 255 bytes that common file systems allow for one name, so the
    // length of the whole path is what decides.
    const std::string fits = longFolder + "/" + std::string(54, 'F');     // 255 bytes
    const std::string tooLong = longFolder + "/" + std::string(55, 'F');  // 256 bytes
    struct Case {
        std::string name;
        const char* refusal;  // in the text; nullptr when the file is taken
    };
    const Case cases[] = {
        {"A/B", nullptr},
        {"A\\B", "backslash"},  // one file beside the folder A, which would read back as A/B
        {"../outside.dcm", "leads out of the folder"},
        {(dir / "outside.dcm").string(), "not relative"},
        {" lead", "Referenced File ID"},
        {"trail ", "Referenced File ID"},
        {"dr:ive", "Referenced File ID"},
        {fits, nullptr},
        {tooLong, "longer than the 255 bytes"},
    };
    int instance = 0;
    // The files are written first, so a refusal is about the name and not about a file that isn't
    // there. Joining with an absolute path drops the left side, so that case writes outside the
    // folder it is joined to. The numbered instances keep the accepted files from being
    // duplicates.
    for (const Case& c : cases) Write(in / c.name, kCT, "1.2." + std::to_string(++instance), {{tags::PatientID, "P"}});
    TurDicomDirObject dicomdir;
    for (const Case& c : cases) {
        const std::string text = dicomdir.AddFile(in.string(), c.name);
        if (c.refusal == nullptr) {
            EXPECT_EQ(text, "") << c.name;
        } else {
            EXPECT_EQ(text.rfind("The file \"" + c.name + "\" is not catalogued: ", 0), 0u) << text;
            EXPECT_NE(text.find(c.refusal), std::string::npos) << text;
        }
    }
    // Study and series have empty UIDs, which explains the spaces before the line ends. The taken
    // names appear with backslashes.
    EXPECT_EQ(Tree(dicomdir), "PATIENT P/\n STUDY \n  SERIES \n   IMAGE A\\B\n   IMAGE " + longFolder + "\\" +
                                  std::string(54, 'F') + "\n");
}

namespace {

// A folder of a few hundred tiny images whose keys the builder must order:
// patients of equal IDs and names and without IDs, studies and series with
// and without dates, times and numbers, four SOP classes in one series, a
// presentation state, out-of-order and equal instance numbers, creation
// times, and SOP instances held by several files written at different
// times. The same seed always gives the same files and file times.
class TMixedFolder {
public:
    explicit TMixedFolder(const fs::path& dir) {
        // Fixed tables from which the keys are drawn. Repeated entries raise the chance of equal
        // keys: patients 0 and 4 share ID 7 under different names, and half of the dates are
        // 20060101. In the dates, times and numbers an empty text stands for a key left out, and
        // x5 is no number.
        const char* classes[] = {kCT, kSC, "1.2.840.10008.5.1.4.1.1.4", "1.2.840.10008.5.1.4.1.1.11.1"};
        const char* ids[] = {"7", "9", "12", "", "7"};
        const char* names[] = {"KAPPA^ONE", "ALPHA^TWO", "ABLE", "KAPPA^O", "ZED"};
        const char* dates[] = {"", "20050101", "20060101", "20060101"};
        const char* times[] = {"", "080000", "140000", "0800", "101500.25"};
        const char* modalities[] = {"CT", "MR", "OT", "CT"};
        const char* numbers[] = {"", "1", "2", "-3", "x5", "12"};
        const auto base = fs::file_time_type::clock::now() - std::chrono::hours(2);
        for (int i = 0; i < 600; ++i) {
            // The draws run in one stream, so an added, removed or moved call to Next changes the
            // files that follow and with them the digests checked below.
            const int patient = Next(5), study = Next(3), series = Next(4);
            // The study UID is built from patient and study number, so equal study numbers of two
            // patients stay apart: patient 4 and study 2 give 1.2.4.2.
            const std::string key = std::to_string(patient) + "." + std::to_string(study);
            const std::string seriesUID = "1.3." + key + "." + std::to_string(series);
            Keys keys = {{tags::PatientName, names[patient]},
                         {tags::PatientID, ids[patient]},
                         {tags::StudyInstanceUID, "1.2." + key},
                         {tags::SeriesInstanceUID, seriesUID},
                         {tags::Modality, modalities[series]}};
            // The draw sits in the initialiser of the if, so it happens even when the key is then
            // left out. Dates and times are drawn for each file, so files of one study may
            // disagree about them.
            if (const char* date = dates[Next(4)]; *date != 0) keys.push_back({tags::StudyDate, date});
            if (const char* time = times[Next(5)]; *time != 0) keys.push_back({tags::StudyTime, time});
            if (const char* date = dates[Next(4)]; *date != 0) keys.push_back({tags::SeriesDate, date});
            if (const char* time = times[Next(5)]; *time != 0) keys.push_back({tags::SeriesTime, time});
            if (const char* number = numbers[Next(6)]; *number != 0) keys.push_back({tags::SeriesNumber, number});
            if (Next(8) != 0) keys.push_back({tags::InstanceNumber, std::to_string(Next(40))});
            if (const char* time = times[Next(5)]; *time != 0) keys.push_back({tags::InstanceCreationTime, time});
            // One instance in three is one that another file of the series may hold too.
            const std::string instance = Next(3) == 0 ? seriesUID + ".9." + std::to_string(Next(2))
                                                      : "1.4." + std::to_string(i) + "." + std::to_string(Next(1000));
            const std::string name = (Next(3) == 0 ? "sub" + std::to_string(Next(2)) + "/" : "") + "F" + std::to_string(Next(100000));
            const fs::path path = dir / name;
            // A name may be drawn twice; the second file is skipped after its keys were drawn, so
            // there may be fewer than 600 files.
            if (fs::exists(path)) continue;
            WriteImage(path, classes[Next(8) == 0 ? 3 : Next(3)], instance, keys);
            // The times lie 0, 10, 20 or 30 seconds after a base two hours back, so duplicates can
            // meet both later and equal times.
            fs::last_write_time(path, base + std::chrono::seconds(10 * Next(4)));
        }
    }

private:
    int Next(int bound) {
        // The unsigned arithmetic wraps modulo 2^64, which such a generator relies on. The lowest
        // bits of this kind of generator repeat quickly, so the top 31 bits are used and reduced
        // to 0 to bound - 1. bound must be above 0, since it divides.
        FState = FState * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((FState >> 33) % static_cast<uint64_t>(bound));
    }

    // A 2 x 2 image of 8 bits with the keys.
    static void WriteImage(const fs::path& path, const char* sopClass, const std::string& instance, const Keys& keys) {
        static const uint8_t pixels[4] = {1, 2, 3, 4};
        TurDicomFileObject file;
        file.DataSet.SetTransferSyntax(TransferSyntax::ExplicitLittleEndian);
        file.DataSet.Insert(NewDirectoryElement(tags::SOPClassUID, {sopClass}));
        file.DataSet.Insert(NewDirectoryElement(tags::SOPInstanceUID, {instance}));
        for (const auto& [tag, text] : keys) file.DataSet.Insert(NewDirectoryElement(tag, {text}));
        const std::vector<std::pair<TDicomTag, TDDEValue>> image = {
            {tags::SamplesPerPixel, 1}, {tags::PhotometricInterpretation, "MONOCHROME2"},
            {tags::Rows, 2},            {tags::Columns, 2},
            {tags::BitsAllocated, 8},   {tags::BitsStored, 8},
            {tags::HighBit, 7},         {tags::PixelRepresentation, 0},
            {tags::PixelData, TDDEBytes{4, pixels}},
        };
        for (const auto& [tag, value] : image) file.DataSet.Insert(NewDirectoryElement(tag, {value}));
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(file.Save(path.string(), true)) << path;
    }

    // Set before the constructor's body runs, although it is declared last. Another start value
    // gives other files and other digests.
    uint64_t FState = 43;
};

}  // namespace

// The DICOMDIR and "StatInfo.dat" of the mixed folder, byte for byte as the
// builder has always written them (the digests were taken from the builder
// that scanned every list from the front for each file).
TEST(DicomDirBuilder, CatalogueOfAMixedFolderIsByteForByteAsBefore) {
    testsupport::TempDir dir;
    TMixedFolder folder(dir.path());
    TurDicomFileSet set("");
    set.CreateFromFolder(dir.path().string());
    ASSERT_NE(set.GetDicomDir(), nullptr);
    // The digest covers the whole file, so the instance UID is fixed before saving.
    set.GetDicomDir()->FMetaInfo->FInstanceUID = "1.2.826.0.1.3680043.2.1143.43";
    ASSERT_TRUE(set.SaveDicomDir()) << set.FErrorText;
    set.SaveStatInfo();
    EXPECT_EQ(set.GetDicomDir()->FGeneralDirectoryInfo->FNotes.size(), 30u) << "files left out as duplicates";
    EXPECT_EQ(testsupport::digestOf(dir / "DICOMDIR"), "6a9580fa1f1303ca")
        << testsupport::run(testsupport::dicomtool() + " dicomdir " + (dir / "DICOMDIR").string()).output;
    EXPECT_EQ(testsupport::digestOf(dir / "StatInfo.dat"), "9a386f92f1e1de77");
}

// A DICOMDIR read back from its file and given the rest of a folder's files
// holds the tree that adding them all at once gives: the places found in the
// lists read from the file are those found in the lists built.
TEST(DicomDirBuilder, FilesAddedToADicomDirReadFromItsFileTakeTheSamePlaces) {
    testsupport::TempDir dir;
    TMixedFolder folder(dir.path());
    std::vector<std::string> names;
    // The names are listed before a DICOMDIR is saved into the folder, so it isn't among the files
    // to add.
    TukFileManager().GetFileList(names, dir.path().string());
    ASSERT_GT(names.size(), 100u);
    const size_t half = names.size() / 2;
    TurDicomDirObject once;
    TurDicomDirObject first;
    // once gets the files in the list's order; first stops at half, and the loop after the reload
    // adds the rest in that same order. With 401 names that is 200 and 201.
    for (size_t i = 0; i < names.size(); ++i) {
        once.AddFile(dir.path().string(), names[i]);
        if (i < half) first.AddFile(dir.path().string(), names[i]);
    }
    ASSERT_EQ(first.Save((dir / "DICOMDIR").string()), "");
    TurDicomFileObject file;
    ASSERT_EQ(file.Load((dir / "DICOMDIR").string()), "");
    TurDicomDirObject read(file, {});
    for (size_t i = half; i < names.size(); ++i) read.AddFile(dir.path().string(), names[i]);
    EXPECT_EQ(Tree(read), Tree(once));
}

// Saves between adds: a later-written copy of a saved image replaces its
// record, and each save writes what a single save of the same adds writes.
TEST(DicomDirBuilder, AddsBetweenSavesIncludingAReplacedRecord) {
    testsupport::TempDir dir;
    const Image a{"a.dcm", "P", "P", "S", "", "", "E", "CT", "1", "1.2.1", "1", ""};
    Image copy = a;
    copy.name = "copy.dcm";
    Image b = a;
    b.name = "b.dcm";
    b.instance = "1.2.2";
    b.number = "2";
    for (const Image& i : {a, copy, b}) Write(dir.path(), i);
    const auto now = fs::file_time_type::clock::now();
    // copy.dcm is 59 minutes younger than a.dcm and holds the same instance, so adding it replaces
    // the record of a.dcm.
    fs::last_write_time(dir / "a.dcm", now - std::chrono::hours(1));
    fs::last_write_time(dir / "copy.dcm", now - std::chrono::minutes(1));
    auto saved = [&](TurDicomDirObject& dicomdir) {
        // With the UID fixed, two saves of equal catalogues can be compared byte by byte. The
        // bytes are read into memory, so the next save may overwrite the file.
        dicomdir.FMetaInfo->FInstanceUID = "1.2.3";
        EXPECT_EQ(dicomdir.Save((dir / "DICOMDIR").string()), "");
        return testsupport::readBytes(dir / "DICOMDIR");
    };
    // Each step adds a file or, for "", saves.
    const std::vector<std::vector<std::string>> runs = {
        {"a.dcm", "", "copy.dcm", ""},
        {"a.dcm", "", "", "copy.dcm", "b.dcm", ""},
        {"a.dcm", "b.dcm", "", "copy.dcm", "", ""},
    };
    // The runs replace a record right after a save, after two saves in a row, and after a save
    // that held a second image; the last run also ends with two saves without a change between
    // them.
    for (const auto& steps : runs) {
        TurDicomDirObject dicomdir;
        TurDicomDirObject once;
        std::vector<uint8_t> last;
        for (const std::string& step : steps) {
            if (!step.empty()) {
                EXPECT_EQ(dicomdir.AddFile(dir.path().string(), step), "");
                EXPECT_EQ(once.AddFile(dir.path().string(), step), "");
            } else {
                // Each run ends with a save, so last holds the bytes written after the final add.
                last = saved(dicomdir);
            }
        }
        EXPECT_EQ(Tree(dicomdir), Tree(once));
        EXPECT_TRUE(last == saved(once)) << "a save after saves writes what one save writes";
        EXPECT_NE(Tree(dicomdir).find("copy.dcm"), std::string::npos);
    }
}
