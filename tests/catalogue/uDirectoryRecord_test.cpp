/*
 * Checks the single directory records: which elements they hold when made empty, over an existing
 * item or from a file, and how a record with its children is laid out as a flat run of items. Made
 * builds trees by hand, and Place lets the root record write itself and its descendants into an
 * item set. Layout then counts where the items start, so that the offsets stored in them can be
 * compared with those positions. The offsets mean something only after placement, which also adds
 * leading elements that are still missing.
 */
#include "catalogue/uDirectoryRecord.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dicom/factories/uFactoryHolders.h"
#include "dicom/factories/uFileObject.h"
#include "dicom/factories/uTransferSyntax.h"
#include "dicom/objects/uValueInterface.h"

using namespace NUV_dicom;

namespace {

// Sets the type text because a record made with the default constructor has an empty one. The list
// is left holding the new record.
template <class T>
T* Made(TurIESet<T>& list) {
    T* record = list.Append(new T());
    record->SetRecordType(T::kTypeText);
    return record;
}

// One laid-out item: its type, where it starts and its two offsets.
struct Row {
    std::string type;
    uint32_t position, next, lower;
};

// Counts positions from the sizes of the items alone and never from their offsets, so the two can
// be compared. It expects placed items: both offset elements must exist, and the set must hold no
// delimiter.
std::vector<Row> Layout(const TurDDESet<iDDE>& items, uint32_t start) {
    std::vector<Row> rows;
    uint32_t position = start;
    for (const iDDE* item : items.FElements) {
        const TurDDESet<iDDE>& keys = *item->GetItemValue();
        rows.push_back({keys.Find(tags::DirectoryRecordType)->GetText(), position,
                        keys.Find(tags::OffsetOfTheNextDirectoryRecord)->GetULong(),
                        keys.Find(tags::OffsetOfReferencedLowerLevelDirectoryEntity)->GetULong()});
        position += item->GetSize();
    }
    return rows;
}

std::string Types(const std::vector<Row>& rows) {
    std::string text;
    for (const Row& row : rows) text += (text.empty() ? "" : ",") + row.type;
    return text;
}

// Gives the tags in stored order, so a comparison also shows whether an element was inserted at
// its proper place.
std::vector<uint32_t> Tags(const TurDirectoryRecord& record) {
    std::vector<uint32_t> tags;
    for (const iDDE* element : record.FKeys->FElements) tags.push_back(element->GetTag());
    return tags;
}

// Places a root record at `start` into a fresh item set; the set lets the
// items go again before it dies (the records own them).
template <class R>
std::vector<Row> Place(R& record, uint32_t start, uint32_t* end = nullptr) {
    TurDDESequenceValue items;
    uint32_t offset = start;
    // The offset is passed by reference: it goes in as the start of this record and comes back as
    // the first byte after its whole tree.
    record.PlaceInSequence(offset, items);
    EXPECT_EQ(offset - start, record.GetTreeSize()) << "the tree size is what placement lays out";
    if (end != nullptr) *end = offset;
    // The rows are copied out while the set still holds the items.
    std::vector<Row> rows = Layout(items, start);
    items.Release();
    return rows;
}

}  // namespace

TEST(DirectoryRecord, NewRecordHoldsTheFourLeadingElements) {
    TurImageIE image;
    EXPECT_EQ(Tags(image), (std::vector<uint32_t>{0x00041400, 0x00041410, 0x00041420, 0x00041430}));
    EXPECT_EQ(image.FKeys->Find(tags::RecordInUseFlag)->GetUShort(), 0xFFFF);
    EXPECT_EQ(image.GetRecordType(), "");
    // The item header takes 8 bytes. The next offset follows with 8 + 4, the in-use flag with 8 +
    // 2, the lower offset with 8 + 4, and the empty type with its header only.
    EXPECT_EQ(image.FItem->GetSize(), 8u + 12 + 10 + 12 + 8);
}

TEST(DirectoryRecord, ChildlessRecordPlacedAtAnOffset) {
    TurPatientIE patient;
    patient.SetRecordType("PATIENT");
    // A stale value, as a record read from a file may carry; placement has to replace it with 0
    // because there are no children.
    patient.SetLowerLevelOffset(999);
    uint32_t end = 0;
    const std::vector<Row> rows = Place(patient, 1000, &end);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(end, 1000 + patient.FItem->GetSize());
    EXPECT_EQ(rows[0].lower, 0u);
}

// Depth first means that the whole first branch stands between the two studies: the studies are
// rows 1 and 4, and the next offset of the first skips its SERIES and IMAGE.
TEST(DirectoryRecord, PatientWithTwoStudiesIsLaidOutDepthFirst) {
    TurPatientIE patient;
    patient.SetRecordType("PATIENT");
    for (int i = 0; i < 2; ++i) Made(Made(Made(patient.FStudy)->FSeries)->FImage);
    const std::vector<Row> rows = Place(patient, 400);
    EXPECT_EQ(Types(rows), "PATIENT,STUDY,SERIES,IMAGE,STUDY,SERIES,IMAGE");
    EXPECT_EQ(rows[0].lower, rows[1].position);
    EXPECT_EQ(rows[1].next, rows[4].position);
    EXPECT_EQ(rows[4].next, 0u);
    EXPECT_EQ(rows[1].lower, rows[2].position);
    EXPECT_EQ(rows[2].lower, rows[3].position);
    // An IMAGE has no sibling in its own SERIES; the chain must not run on into the second branch.
    EXPECT_EQ(rows[3].next, 0u);
    EXPECT_EQ(rows[3].lower, 0u);
}

TEST(DirectoryRecord, ChildListsArePlacedInMemberOrderAsOneChain) {
    // A STUDY with PRIVATE children only is not childless.
    TurStudyIE study;
    study.SetRecordType("STUDY");
    Made(study.FPrivate);
    Made(study.FPrivate);
    // Each child list counts here. If the PRIVATE list were overlooked, the STUDY would get a
    // lower offset of 0 and its children could not be reached.
    EXPECT_FALSE(study.HasNoChildren());
    std::vector<Row> rows = Place(study, 0);
    EXPECT_EQ(Types(rows), "STUDY,PRIVATE,PRIVATE");
    EXPECT_EQ(rows[0].lower, rows[1].position);
    EXPECT_EQ(rows[1].next, rows[2].position);

    // A SERIES whose IMAGE and PRESENTATION records were filed in turns.
    TurSeriesIE series;
    series.SetRecordType("SERIES");
    // The order of filing differs from the member order, which puts images before presentations
    // and those before privates. Within one list the order of filing stays.
    Made(series.FPresentation);
    Made(series.FImage);
    Made(series.FPrivate);
    Made(series.FPresentation);
    Made(series.FImage);
    rows = Place(series, 0);
    EXPECT_EQ(Types(rows), "SERIES,IMAGE,IMAGE,PRESENTATION,PRESENTATION,PRIVATE");
    EXPECT_EQ(rows[2].next, rows[3].position) << "the last IMAGE points on to the first PRESENTATION";
    EXPECT_EQ(rows[4].next, rows[5].position);
    EXPECT_EQ(rows[5].next, 0u);

    // PATIENT: the last STUDY points on to the first PRIVATE; nesting below PRIVATE.
    TurPatientIE patient;
    patient.SetRecordType("PATIENT");
    // The inner call makes a PRIVATE below the PATIENT, the outer one a PRIVATE below that. They
    // end up as rows 2 and 3, linked by the lower offset and not by the next one.
    Made(Made(patient.FPrivate)->FPrivate);
    Made(patient.FStudy);
    rows = Place(patient, 10);
    EXPECT_EQ(Types(rows), "PATIENT,STUDY,PRIVATE,PRIVATE");
    EXPECT_EQ(rows[1].next, rows[2].position);
    EXPECT_EQ(rows[2].lower, rows[3].position);
    EXPECT_EQ(rows[2].next, 0u);
}

TEST(DirectoryRecord, TopicPlacesEveryListInMemberOrder) {
    TurTopicIE topic(DirectoryElementFactory().NewItem(false));
    // The lists are filled in an order unlike their member order, so the result can't be right by
    // accident.
    Made(topic.FPrivate);
    Made(topic.FKeyObjectDoc);
    Made(topic.FImage);
    Made(topic.FSeries);
    Made(topic.FStudy);
    Made(topic.FRtPlan);
    const std::vector<Row> rows = Place(topic, 0);
    EXPECT_EQ(Types(rows), "TOPIC,STUDY,SERIES,IMAGE,RT PLAN,KEY OBJECT DOC,PRIVATE");
}

TEST(DirectoryRecord, TopicOverAnEmptyItemGetsItsKeysAndLeadingElementsBeforePlacement) {
    TurTopicIE topic(DirectoryElementFactory().NewItem(false));
    // The constructor adds the type and the four topic keys to an empty item, but not the offsets
    // and the in-use flag; those come with placement.
    EXPECT_EQ(Tags(topic), (std::vector<uint32_t>{0x00041430, 0x00880904, 0x00880906, 0x00880910, 0x00880912}));
    EXPECT_EQ(topic.GetRecordType(), "TOPIC");
    Place(topic, 0);
    EXPECT_EQ(Tags(topic), (std::vector<uint32_t>{0x00041400, 0x00041410, 0x00041420, 0x00041430, 0x00880904,
                                                  0x00880906, 0x00880910, 0x00880912}));

    // An item that holds anything is taken as it is.
    iDDE* item = DirectoryElementFactory().NewItem(false);
    // One element is enough to make the item count as filled, so neither the type nor the other
    // topic keys are added.
    item->GetItemValue()->Add(NewDirectoryElement(tags::TopicTitle, {"Title"}));
    TurTopicIE titled(item);
    EXPECT_EQ(Tags(titled), (std::vector<uint32_t>{0x00880904}));
}

TEST(DirectoryRecord, SettersFindTheirElementByTagAndInsertWhatIsMissing) {
    // An item read from a file that lacks two leading elements and has a key.
    iDDE* item = DirectoryElementFactory().NewItem(false);
    item->GetItemValue()->Add(NewDirectoryElement(tags::RecordInUseFlag, {0xFFFFu}));
    item->GetItemValue()->Add(NewDirectoryElement(tags::DirectoryRecordType, {"IMAGE"}));
    item->GetItemValue()->Add(NewDirectoryElement(tags::ImageType, {"ORIGINAL"}));
    TurImageIE image(item);
    // A missing element reads as an empty text, not as an error, and reading does not create it.
    EXPECT_EQ(image.GetReferencedFileID(), "");
    // The backslash separates the parts of a file ID in DICOM, here A and B.
    image.SetReferencedFileID("A\\B");
    image.SetNextRecordOffset(77);
    // Both new elements are inserted in tag order: the offset goes first and the file ID before
    // the (0008,0008) key. The lower offset is still missing, as nothing has set it.
    EXPECT_EQ(Tags(image), (std::vector<uint32_t>{0x00041400, 0x00041410, 0x00041430, 0x00041500, 0x00080008}));
    EXPECT_EQ(image.FKeys->Find(tags::OffsetOfTheNextDirectoryRecord)->GetULong(), 77u);
    // Setting the file ID again replaces the value; the tag list after placement has (0004,1500)
    // once.
    image.SetReferencedFileID("C");
    image.SetReferencedSOPClassUID("1.2");
    image.SetReferencedSOPInstanceUID("1.2.3");
    image.SetReferencedTransferSyntaxUID("1.2.840.10008.1.2.1");
    EXPECT_EQ(image.GetReferencedFileID(), "C");
    EXPECT_EQ(image.GetReferencedSOPClassUID(), "1.2");
    EXPECT_EQ(image.GetReferencedSOPInstanceUID(), "1.2.3");
    const std::vector<Row> rows = Place(image, 0);
    EXPECT_EQ(Tags(image), (std::vector<uint32_t>{0x00041400, 0x00041410, 0x00041420, 0x00041430, 0x00041500,
                                                  0x00041510, 0x00041511, 0x00041512, 0x00080008}));
    EXPECT_EQ(rows[0].lower, 0u);
    // The length excludes the item's own header of 8 bytes.
    EXPECT_EQ(image.FItem->GetVL(), image.FItem->GetSize() - 8) << "the item's length follows its elements";
}

// GetNumber reads the number key that belongs to the record's class, so an overlay number in an
// IMAGE is ignored. Blanks around the digits are allowed, and text that is no number gives 0.
TEST(DirectoryRecord, InstanceNumbersAndCounts) {
    struct Case {
        std::unique_ptr<TurInstance> record;
        TDicomTag tag;
        const char* text;
        int32_t number;
    };
    Case cases[] = {
        {std::make_unique<TurImageIE>(), tags::InstanceNumber, " 12 ", 12},
        {std::make_unique<TurImageIE>(), tags::InstanceNumber, "-3", -3},
        {std::make_unique<TurImageIE>(), tags::OverlayNumber, "5", 0},  // not its number key
        {std::make_unique<TurOverlayIE>(), tags::OverlayNumber, "5", 5},
        {std::make_unique<TurVoiLutIE>(), tags::LUTNumber, "4", 4},
        {std::make_unique<TurCurveIE>(), tags::CurveNumber, "x", 0},
        {std::make_unique<TurSrDocumentIE>(), tags::InstanceNumber, "", 0},
    };
    // The loop needs a reference because a case owns its record through a unique_ptr and can't be
    // copied.
    for (Case& c : cases) {
        c.record->FKeys->Insert(NewDirectoryElement(c.tag, {c.text}));
        EXPECT_EQ(c.record->GetNumber(), c.number) << c.text;
    }
    EXPECT_EQ(TurKeyObjectDocIE().GetNumber(), 0);

    TurPatientIE patient;
    TurStudyIE* study = Made(patient.FStudy);
    // The middle SERIES stays empty to show that it adds nothing: 5 + 0 + 7 = 12 for the STUDY.
    for (const int images : {5, 0, 7}) {
        TurSeriesIE* series = Made(study->FSeries);
        for (int i = 0; i < images; ++i) Made(series->FImage);
    }
    Made(study->FSeries.GetAt(0)->FPresentation);
    EXPECT_EQ(study->FSeries.GetAt(0)->GetImageCount(), 5) << "IMAGE records only";
    EXPECT_EQ(study->GetImageCount(), 12);
    // A second STUDY with three images brings the PATIENT to 12 + 3 = 15, summed over both
    // studies.
    TurSeriesIE* other = Made(Made(patient.FStudy)->FSeries);
    for (int i = 0; i < 3; ++i) Made(other->FImage);
    EXPECT_EQ(patient.GetImageCount(), 15);
}

namespace {

// A file object whose data set holds the given elements.
std::unique_ptr<TurDicomFileObject> FileWith(std::initializer_list<iDDE*> elements) {
    auto file = std::make_unique<TurDicomFileObject>();
    for (iDDE* element : elements) file->DataSet.Insert(element);
    return file;
}

}  // namespace

// The three records are built from one file object, which must keep its elements for the next one,
// so each constructor takes copies. Each record picks the keys of its own level: the patient ID
// does not appear in the STUDY, nor the modality in the PATIENT.
TEST(DirectoryRecord, PatientStudyAndSeriesFromAFile) {
    auto file = FileWith(
        {NewDirectoryElement(tags::SpecificCharacterSet, {"  "}), NewDirectoryElement(tags::StudyDate, {"20240102"}),
         NewDirectoryElement(tags::Modality, {"CT"}), NewDirectoryElement(tags::PatientID, {"ID7"}),
         NewDirectoryElement(tags::PatientSex, {"F"}), NewDirectoryElement(tags::StudyInstanceUID, {"1.2.3"}),
         NewDirectoryElement(tags::SeriesInstanceUID, {"1.2.3.4"}), NewDirectoryElement(tags::SeriesNumber, {" 12 "})});
    TurPatientIE patient(*file);
    EXPECT_EQ(Tags(patient), (std::vector<uint32_t>{0x00041400, 0x00041410, 0x00041420, 0x00041430, 0x00080005,
                                                    0x00100010, 0x00100020, 0x00100030, 0x00100040}));
    EXPECT_EQ(patient.GetRecordType(), "PATIENT");
    EXPECT_EQ(patient.GetPatientName(), "");
    // The file has no patient name, yet the key is present with length 0. The character set is
    // treated differently: it is added only if the file has one, as the bare file below shows.
    EXPECT_EQ(patient.FKeys->Find(0x00100010)->GetVL(), 0u);
    EXPECT_EQ(patient.GetPatientID(), "ID7");
    EXPECT_EQ(patient.GetSex(), "F");
    // The element is copied although it holds only blanks, and the getter then answers with the
    // default repertoire, as it does when the element is missing.
    EXPECT_EQ(patient.GetSpecificCharacterSet(), "ISO_IR 6") << "blanks only";

    TurStudyIE study(*file);
    EXPECT_EQ(Tags(study),
              (std::vector<uint32_t>{0x00041400, 0x00041410, 0x00041420, 0x00041430, 0x00080005, 0x00080020, 0x00080030,
                                     0x00080050, 0x00080090, 0x00081030, 0x0020000D, 0x00200010}));
    EXPECT_EQ(study.GetStudyDate(), "20240102");
    EXPECT_EQ(study.GetStudyInstanceUID(), "1.2.3");
    EXPECT_EQ(study.GetStudyID(), "");

    TurSeriesIE series(*file);
    EXPECT_EQ(Tags(series),
              (std::vector<uint32_t>{0x00041400, 0x00041410, 0x00041420, 0x00041430, 0x00080005, 0x00080021, 0x00080031,
                                     0x00080060, 0x00080080, 0x0008103E, 0x0020000E, 0x00200011}));
    EXPECT_EQ(series.GetModality(), "CT");
    EXPECT_EQ(series.GetSeriesInstanceUID(), "1.2.3.4");
    EXPECT_EQ(series.GetSeriesNumber(), 12);

    // Without a character set, and with one that has a value.
    auto bare = FileWith({NewDirectoryElement(tags::PatientName, {"Doe^Jane"})});
    TurPatientIE plain(*bare);
    EXPECT_EQ(plain.FKeys->Find(0x00080005), nullptr);
    EXPECT_EQ(plain.GetPatientName(), "Doe^Jane");
    EXPECT_EQ(plain.GetSpecificCharacterSet(), "ISO_IR 6");
    // Without a series number the getter gives 0, so 0 does not tell a missing number from a
    // stored 0.
    EXPECT_EQ(TurSeriesIE(*bare).GetSeriesNumber(), 0);
    auto cyrillic = FileWith({NewDirectoryElement(tags::SpecificCharacterSet, {"ISO_IR 144"})});
    EXPECT_EQ(TurSeriesIE(*cyrillic).GetSpecificCharacterSet(), "ISO_IR 144");
}

TEST(DirectoryRecord, GettersOfARecordWithoutKeys) {
    TurSeriesIE series;
    TurStudyIE study;
    TurPatientIE patient;
    // The joined text is empty only if all three getters return nothing, so one comparison covers
    // them.
    EXPECT_EQ(series.GetModality() + series.GetSeriesDate() + series.GetSeriesDescription(), "");
    EXPECT_EQ(series.GetSeriesNumber(), 0);
    EXPECT_EQ(series.GetSpecificCharacterSet(), "ISO_IR 6");
    EXPECT_EQ(study.GetAccessionNumber() + study.GetReferringPhysicianName() + study.GetStudyTime(), "");
    EXPECT_EQ(patient.GetBirthDate() + patient.GetPatientID(), "");
    EXPECT_EQ(patient.GetImageCount(), 0);
    EXPECT_EQ(TurImageIE().GetInstanceCreationTime(), "");
}
