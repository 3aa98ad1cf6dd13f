/*
 * Checks how a directory object turns the item sequence of a DICOMDIR into a tree of records, and
 * how it writes that tree back with byte offsets. The tests get a file object either from
 * StoredFile, whose items carry no offsets, or by saving a tree and loading it again, and hand it
 * to TurDicomDirObject. Tree renders the result as text, while Layout counts item positions in a
 * saved file by itself, so that stored offsets are compared with independent numbers. Building the
 * directory takes the sequence out of the file object, so Layout, Sequence and Keys have to be
 * used on it before that.
 */
#include "catalogue/uDirRecSequence.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "dicom/factories/uFactoryHolders.h"
#include "dicom/factories/uFileObject.h"
#include "dicom/factories/uTransferSyntax.h"
#include "dicom/objects/uItems.h"
#include "dicom/objects/uValueInterface.h"
#include "tests/support/TestSupport.h"

using namespace NUV_dicom;

namespace {

// A loaded DICOMDIR whose sequence holds one item per type, in this order,
// without offsets (an empty type: an item without (0004,1430)); the
// sequence of undefined length ends with its delimiter.
std::unique_ptr<TurDicomFileObject> StoredFile(const std::vector<std::string>& types, bool undefinedLength = false) {
    auto file = std::make_unique<TurDicomFileObject>();
    file->DataSet.Add(NewDirectoryElement(tags::FileSetID, {"STORED"}));
    iDDE* sequence = DirectoryElementFactory().NewSequence(0x0004, 0x1220, undefinedLength);
    for (const std::string& type : types) {
        // Items get no offset elements here, which leaves the stored order as the only source for
        // the tree.
        iDDE* item = DirectoryElementFactory().NewItem(false);
        if (!type.empty()) item->GetItemValue()->Insert(NewDirectoryElement(tags::DirectoryRecordType, {type}));
        sequence->GetSQValue()->Insert(item);
    }
    file->DataSet.Add(sequence);
    return file;
}

// The tree as indented type texts, one record a line.
template <class R>
void AddTree(R& record, int depth, std::string& text) {
    // The record's line is written before its children, so the text reads as a depth-first walk. A
    // SERIES below a STUDY below a PATIENT has depth 2 and comes out behind four spaces.
    text += std::string(static_cast<size_t>(depth) * 2, ' ') + record.GetRecordType() + "\n";
    record.ForEachList([&](auto& list) {
        for (auto* child : list) AddTree(*child, depth + 1, text);
    });
}

// Starts at the root lists and visits them as AddTree visits child lists, so the text follows list
// order and not the order in which records were created. A directory without records gives an
// empty string.
std::string Tree(TurDicomDirObject& dicomdir) {
    std::string text;
    dicomdir.FGeneralDirectoryInfo->FRecords.ForEachList([&](auto& list) {
        for (auto* record : list) AddTree(*record, 0, text);
    });
    return text;
}

// Appends a record of the list's own type and returns it, so that calls can be nested to build a
// branch. The list is left holding the raw pointer; nothing here deletes it.
template <class T>
T* Made(TurIESet<T>& list) {
    T* record = list.Append(new T());
    record->SetRecordType(T::kTypeText);
    // The count is taken after the append, so the first STUDY of a list refers to STUDY1 and the
    // second to STUDY2. The numbering starts again in each list, so file IDs repeat across
    // branches.
    record->SetReferencedFileID(std::string(T::kTypeText) + std::to_string(list.GetCount()));
    return record;
}

// A PATIENT with two studies, each of one series of one image.
void AddPatient(TurDicomDirObject& dicomdir) {
    TurPatientIE* patient = Made(*dicomdir.FPatients);
    // The innermost call makes the STUDY, the next its SERIES and the outer one the IMAGE. With
    // the PATIENT this adds 1 + 2 * 3 = 7 records, a number that later tests count on.
    for (int i = 0; i < 2; ++i) Made(Made(Made(patient->FStudy)->FSeries)->FImage);
}

std::unique_ptr<TurDicomFileObject> Loaded(const testsupport::fs::path& path) {
    auto file = std::make_unique<TurDicomFileObject>();
    // Load answers with an error text that is empty on success. EXPECT is needed because the
    // ASSERT macros of GoogleTest only work in functions that return void.
    EXPECT_EQ(file->Load(path.string()), "");
    return file;
}

// The records of a saved file as read back: type, position and offsets.
struct Row {
    std::string type;
    uint32_t position, next, lower;
};

// The rows stand in stored order; the three numbers come from the root elements of the data set
// and can so be checked against the rows.
struct Saved {
    std::vector<Row> rows;
    uint32_t first = 0, last = 0, flag = 0;
};

// Walks the loaded file and adds up element sizes to find where each item starts. It needs the
// three root elements, and in each item the type and both offset elements, since the results of
// Find are used without a null check.
Saved Layout(TurDicomFileObject& file) {
    Saved saved;
    // Offsets in a DICOMDIR count from the first byte of the file, so the preamble and the meta
    // group come before the data set.
    uint32_t position = TurPreamble::kSize + file.MetaGroup.GetSize();
    for (const iDDE* element : file.DataSet.FElements) {
        if (element->GetTag() != 0x00041220) {
            position += element->GetSize();
            continue;
        }
        // Only the header is added for the sequence, as its first item starts right behind it; the
        // items then add their own sizes one by one.
        position += element->GetHeaderSize();
        for (const iDDE* item : element->GetSQValue()->FElements) {
            // A sequence of undefined length ends with a delimiter, which is no record and has no
            // keys to read.
            if (item->GetTag() != tags::Item) continue;
            const TurDDESet<iDDE>& keys = *item->GetItemValue();
            saved.rows.push_back({keys.Find(tags::DirectoryRecordType)->GetText(), position,
                                  keys.Find(tags::OffsetOfTheNextDirectoryRecord)->GetULong(),
                                  keys.Find(tags::OffsetOfReferencedLowerLevelDirectoryEntity)->GetULong()});
            position += item->GetSize();
        }
    }
    saved.first = file.DataSet.Find(0x00041200)->GetULong();
    saved.last = file.DataSet.Find(0x00041202)->GetULong();
    saved.flag = file.DataSet.Find(0x00041212)->GetUShort();
    return saved;
}

std::string Types(const Saved& saved) {
    std::string text;
    for (const Row& row : saved.rows) text += (text.empty() ? "" : ",") + row.type;
    return text;
}

struct ProgressCall {
    int32_t zero, position, count;
};

// Matches the callback that TurDicomDirObject takes together with a user pointer. The pointer has
// to be the vector of calls, and the vector must outlive the construction of the directory.
int32_t Record(void* user, int32_t zero, int32_t position, int32_t count) {
    static_cast<std::vector<ProgressCall>*>(user)->push_back({zero, position, count});
    return 0;
}

}  // namespace

// Without offsets, a record goes below the nearest open record that takes its type. In the first
// case the second IMAGE fits neither the PRIVATE nor the IMAGE before it, so it joins the SERIES.
TEST(DirRecSequence, StoredOrderGivesTheTree) {
    struct Case {
        std::vector<std::string> types;
        const char* tree;
    };
    // An unknown type also closes the open branch: in PATIENT, UNKNOWN, STUDY the STUDY is no
    // longer offered to the PATIENT, and the root does not take it. Type texts are compared
    // exactly, so "Series" counts as unknown and the RESULTS, INTERPRETATION and VISIT after it
    // are lost with it.
    const Case cases[] = {
        {{"PATIENT", "STUDY", "SERIES", "IMAGE", "PRIVATE", "IMAGE"},
         "PATIENT\n  STUDY\n    SERIES\n      IMAGE\n        PRIVATE\n      IMAGE\n"},
        {{"PATIENT", "STUDY", "STUDY", "PATIENT"}, "PATIENT\n  STUDY\n  STUDY\nPATIENT\n"},
        {{"TOPIC", "KEY OBJECT DOC", "PRIVATE", "PRIVATE"}, "TOPIC\n  KEY OBJECT DOC\n    PRIVATE\n      PRIVATE\n"},
        // A type the root does not take is left out, an unknown one and an item without a type too.
        {{"STUDY", "SERIES", "PATIENT", "UNKNOWN", "STUDY", "", "PRIVATE"}, "PATIENT\nPRIVATE\n"},
        {{"PATIENT", "STUDY", "Series", "RESULTS", "INTERPRETATION", "VISIT"}, "PATIENT\n  STUDY\n"},
        // Children listed in the member order of their parent's lists.
        {{"PATIENT", "STUDY", "RESULTS", "INTERPRETATION", "VISIT", "STUDY COMPONENT"},
         "PATIENT\n  STUDY\n    VISIT\n    RESULTS\n      INTERPRETATION\n    STUDY COMPONENT\n"},
        {{"SERIES", "IMAGE"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        auto file = StoredFile(c.types);
        // The empty second argument means that no progress callback is given.
        TurDicomDirObject dicomdir(*file, {});
        EXPECT_EQ(Tree(dicomdir), c.tree) << c.types.size() << " items";
        EXPECT_EQ(file->DataSet.Find(0x00041220), nullptr) << "the sequence was taken over";
    }
}

// Each PRIVATE can hold another one, so the stored order alone would nest without end. The limit
// bounds the depth of the tree, and the records past it are kept rather than dropped.
TEST(DirRecSequence, PrivateRecordsNestAtMostSixtyFourLevels) {
    const std::vector<std::string> types(70, "PRIVATE");
    auto file = StoredFile(types);
    TurDicomDirObject dicomdir(*file, {});
    const std::string tree = Tree(dicomdir);
    // Levels 1 to 64, then the items beyond the limit as siblings at level 64.
    std::string expected;
    // Level 1 has depth 0, so level 64 is indented by 63 * 2 = 126 spaces. The 70 - 64 = 6
    // remaining records repeat that indent.
    for (int depth = 0; depth < 64; ++depth) expected += std::string(static_cast<size_t>(depth) * 2, ' ') + "PRIVATE\n";
    for (int i = 0; i < 6; ++i) expected += std::string(63 * 2, ' ') + "PRIVATE\n";
    EXPECT_EQ(tree, expected);
    testsupport::TempDir dir;
    ASSERT_EQ(dicomdir.Save((dir / "DICOMDIR").string()), "");
}

// Reading in stored order reports 4 of 5 and 5 of 5, the places of the two IMAGE items. No further
// call repeats the last position, which differs from the walk by offsets in ProgressByTheOffsets.
TEST(DirRecSequence, ProgressInStoredOrder) {
    std::vector<ProgressCall> calls;
    auto file = StoredFile({"PATIENT", "STUDY", "SERIES", "IMAGE", "IMAGE"});
    TurDicomDirObject dicomdir(*file, {Record, &calls});
    // This must stop the test on a wrong count, as the lines below index the vector.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].zero, 0);
    EXPECT_EQ(calls[0].position, 4);
    EXPECT_EQ(calls[0].count, 5);
    EXPECT_EQ(calls[1].position, 5);
    EXPECT_EQ(calls[1].count, 5);
}

// Pins the full element list of a directory saved without any records: the root offsets and the
// flag are present with the value 0, and the sequence is present although it is empty.
TEST(DirRecSequence, NewEmptyDicomDirSaved) {
    testsupport::TempDir dir;
    TurDicomDirObject dicomdir;
    EXPECT_TRUE(dicomdir.FIsDicomDir);
    ASSERT_EQ(dicomdir.Save((dir / "DICOMDIR").string()), "");
    auto file = Loaded(dir / "DICOMDIR");
    const Saved saved = Layout(*file);
    EXPECT_TRUE(saved.rows.empty());
    EXPECT_EQ(saved.first, 0u);
    EXPECT_EQ(saved.last, 0u);
    EXPECT_EQ(saved.flag, 0u);
    EXPECT_EQ(file->DataSet.Find(0x00041130)->GetText(), "DFS_FSU_NUV");
    EXPECT_EQ(file->GetTransferSyntax(), TransferSyntax::ExplicitLittleEndian);
    std::vector<uint32_t> meta;
    for (const iDDE* element : file->MetaGroup.FElements) meta.push_back(element->GetTag());
    EXPECT_EQ(meta, (std::vector<uint32_t>{0x00020000, 0x00020001, 0x00020002, 0x00020003, 0x00020010, 0x00020012,
                                           0x00020013}));
    // The group length counts the bytes behind its own element, which takes 12: tag 4, VR 2,
    // length 2 and value 4.
    EXPECT_EQ(file->MetaGroup.Find(0x00020000)->GetULong(), file->MetaGroup.GetSize() - 12);
    // This is the UID of Media Storage Directory Storage, the SOP class of a DICOMDIR.
    EXPECT_EQ(file->MetaGroup.Find(0x00020002)->GetText(), "1.2.840.10008.1.3.10");
    EXPECT_EQ(file->MetaGroup.Find(0x00020013)->GetText(), "NUV_V3");
    EXPECT_EQ(file->MetaGroup.Find(0x00020012)->GetText(), TurDicomFileObject::ImplementationClassUID);
    const std::string uid = file->MetaGroup.Find(0x00020003)->GetText();
    // Searching backwards from index 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(uid.rfind(TurDicomFileObject::ImplementationClassUID + ".", 0), 0u) << uid;
    // What follows the root is a date of eight digits, a time of up to six and a last number of up
    // to three, each behind a dot. The alternatives with a single 0 allow midnight while refusing
    // leading zeros, which DICOM forbids in UID components.
    EXPECT_TRUE(std::regex_match(uid.substr(TurDicomFileObject::ImplementationClassUID.size()),
                                 std::regex(R"(\.[1-9][0-9]{7}\.(0|[1-9][0-9]{0,5})\.(0|[1-9][0-9]{0,2}))")))
        << uid;
    std::vector<uint32_t> data;
    for (const iDDE* element : file->DataSet.FElements) data.push_back(element->GetTag());
    EXPECT_EQ(data, (std::vector<uint32_t>{0x00041130, 0x00041200, 0x00041202, 0x00041212, 0x00041220}));
}

// The time is joined into one number before it is written: 9:15:00 gives 9 * 10000 + 15 * 100 + 0
// = 91500, and seven seconds past midnight gives just 7.
TEST(DirRecSequence, NewInstanceUIDHasNoLeadingZeros) {
    struct Case {
        int h, n, s, z;
        const char* tail;
    };
    const Case cases[] = {{9, 15, 0, 7, ".20240305.91500.7"},
                          {0, 0, 0, 0, ".20240305.0.0"},
                          {23, 59, 59, 999, ".20240305.235959.999"},
                          {0, 0, 7, 10, ".20240305.7.10"}};
    for (const Case& c : cases)
        EXPECT_EQ(TurFileMetaInfo::NewInstanceUID("1.2", 2024, 3, 5, c.h, c.n, c.s, c.z), std::string("1.2") + c.tail);
    // A long root keeps whole components only.
    const std::string root = "1." + std::string(43, '2');  // 45 characters
    // The limit is 64 characters: 45 for the root, 9 for the date and 7 for the time make 61, and
    // ".999" would make 65, so it is left out whole.
    EXPECT_EQ(TurFileMetaInfo::NewInstanceUID(root, 2024, 3, 5, 23, 59, 59, 999), root + ".20240305.235959");
    // At midnight the time takes only ".0", so the sum is 45 + 9 + 2 + 4 = 60 and the last
    // component fits.
    EXPECT_EQ(TurFileMetaInfo::NewInstanceUID(root, 2024, 3, 5, 0, 0, 0, 999), root + ".20240305.0.999");
    // The root now has 56 characters and the date would make 65. The time ".10101" alone would
    // still fit with 62, but nothing is added after the first component that does not.
    EXPECT_EQ(TurFileMetaInfo::NewInstanceUID(root + "22222222222", 2024, 3, 5, 1, 1, 1, 1), root + "22222222222");
    // A root that is too long by itself is cut to 64 characters.
    EXPECT_EQ(TurFileMetaInfo::NewInstanceUID(std::string(70, '1'), 2024, 3, 5, 0, 0, 0, 0), std::string(64, '1'));
}

// With one record on each level, no record has a sibling, so the lower offsets alone link the
// branch and a single root record is both first and last.
TEST(DirRecSequence, SavedOffsetsOfOnePatientBranch) {
    testsupport::TempDir dir;
    TurDicomDirObject dicomdir;
    Made(Made(Made(Made(*dicomdir.FPatients)->FStudy)->FSeries)->FImage);
    ASSERT_EQ(dicomdir.Save((dir / "DICOMDIR").string()), "");
    auto file = Loaded(dir / "DICOMDIR");
    const Saved saved = Layout(*file);
    EXPECT_EQ(Types(saved), "PATIENT,STUDY,SERIES,IMAGE");
    // The position comes from Layout; the next check derives it a second way, by taking the
    // sequence out of the size of the data set. That works because the sequence is the last
    // element.
    const uint32_t first = saved.rows[0].position;
    // Preamble, meta group, (0004,1130) to (0004,1212), and the 12-byte sequence header.
    EXPECT_EQ(first, TurPreamble::kSize + file->MetaGroup.GetSize() +
                         (file->DataSet.GetSize() - file->DataSet.Find(0x00041220)->GetSize()) + 12);
    EXPECT_EQ(saved.first, first);
    EXPECT_EQ(saved.last, first);
    // The flag is 0xFFFF once there are records and 0 for a directory without any.
    EXPECT_EQ(saved.flag, 0xFFFFu);
    EXPECT_EQ(saved.rows[0].next, 0u);
    EXPECT_EQ(saved.rows[0].lower, saved.rows[1].position);
    EXPECT_EQ(saved.rows[1].lower, saved.rows[2].position);
    EXPECT_EQ(saved.rows[2].lower, saved.rows[3].position);
    EXPECT_EQ(saved.rows[3].lower, 0u);
}

// The PRIVATE is made first and the TOPIC between the two patients, yet the file has patients,
// topics and privates in the order of the root lists.
TEST(DirRecSequence, RootRecordsFormOneChainAcrossTheRootLists) {
    testsupport::TempDir dir;
    TurDicomDirObject dicomdir;
    Made(*dicomdir.FPrivates);
    AddPatient(dicomdir);
    // The list builds its record over the empty item, which is thereby given the type TOPIC.
    dicomdir.FTopics->Add(DirectoryElementFactory().NewItem(false));
    AddPatient(dicomdir);
    ASSERT_EQ(dicomdir.Save((dir / "DICOMDIR").string()), "");
    auto file = Loaded(dir / "DICOMDIR");
    const Saved saved = Layout(*file);
    EXPECT_EQ(Types(saved),
              "PATIENT,STUDY,SERIES,IMAGE,STUDY,SERIES,IMAGE,PATIENT,STUDY,SERIES,IMAGE,STUDY,SERIES,IMAGE,TOPIC,"
              "PRIVATE");
    EXPECT_EQ(saved.first, saved.rows[0].position);
    // Each patient branch has seven records, so the root records are rows 0, 7, 14 and 15. Their
    // next offsets cross from one root list into another, and the last one is 0.
    EXPECT_EQ(saved.rows[0].next, saved.rows[7].position);
    EXPECT_EQ(saved.rows[7].next, saved.rows[14].position);
    EXPECT_EQ(saved.rows[14].next, saved.rows[15].position);
    EXPECT_EQ(saved.rows[15].next, 0u);
    EXPECT_EQ(saved.last, saved.rows[15].position);
    EXPECT_EQ(saved.rows[14].lower, 0u);

    // Read back, by its offsets, it is the same tree, and saved again the same bytes.
    const std::string tree = Tree(dicomdir);
    // This takes the sequence out of the file, so the layout had to be read before.
    TurDicomDirObject again(*file, {});
    EXPECT_EQ(Tree(again), tree);
    ASSERT_EQ(again.Save((dir / "again").string()), "");
    // Equal bytes also mean that the instance UID was kept; a newly drawn one would differ with
    // the clock.
    EXPECT_TRUE(testsupport::readBytes(dir / "again") == testsupport::readBytes(dir / "DICOMDIR"));
}

namespace {

// A saved DICOMDIR of one PATIENT with two STUDY branches, loaded.
std::unique_ptr<TurDicomFileObject> TwoStudies(const testsupport::TempDir& dir) {
    TurDicomDirObject dicomdir;
    // The stored items are numbered 0 PATIENT, 1 STUDY, 2 SERIES, 3 IMAGE, 4 STUDY, 5 SERIES and 6
    // IMAGE; the tests below pick their items by these numbers.
    AddPatient(dicomdir);
    EXPECT_EQ(dicomdir.Save((dir / "DICOMDIR").string()), "");
    return Loaded(dir / "DICOMDIR");
}

// Both helpers return references into the loaded file and dereference what they find, so the file
// must still hold its sequence and the item number must exist.
TurDDESet<iDDE>& Sequence(TurDicomFileObject& file) { return *file.DataSet.Find(0x00041220)->GetSQValue(); }
TurDDESet<iDDE>& Keys(TurDicomFileObject& file, uint32_t item) { return *Sequence(file).GetAt(item)->GetItemValue(); }

}  // namespace

// The offsets decide the tree as long as they are consistent. If one is missing, misses the start
// of an item, reaches an item twice or leaves an item in use unreached, the whole file is read in
// stored order instead.
TEST(DirRecSequence, OffsetsAreFollowedWhenTheyHold) {
    testsupport::TempDir dir;
    const char* full = "PATIENT\n  STUDY\n    SERIES\n      IMAGE\n  STUDY\n    SERIES\n      IMAGE\n";
    const char* secondStudy = "PATIENT\n  STUDY\n    SERIES\n      IMAGE\n";
    struct Case {
        const char* what;
        // Edits the loaded file before the tree is built. The new type texts have six characters,
        // the room that STUDY takes with its padding to even length, so the items keep their
        // positions and the offsets stay valid.
        void (*change)(TurDicomFileObject&);
        const char* tree;
    };
    // The skipped STUDY in "unknown type" still passes the walk on through its next offset, which
    // is why the second branch survives. In "child not taken" the PATIENT meets a SERIES, and only
    // the first branch is left.
    const Case cases[] = {
        {"as saved", [](TurDicomFileObject&) {}, full},
        // By the offsets, a record of an unknown type is left out with the records below it;
        // in stored order it would end the patient.
        {"unknown type", [](TurDicomFileObject& f) { Keys(f, 1).Find(tags::DirectoryRecordType)->SetText("XSTUDY"); },
         secondStudy},
        // A child its parent does not take is left out with its subtree.
        {"child not taken",
         [](TurDicomFileObject& f) { Keys(f, 4).Find(tags::DirectoryRecordType)->SetText("SERIES"); }, secondStudy},
        // An inactive record that no offset reaches is left out.
        {"unreached inactive",
         [](TurDicomFileObject& f) {
             // The new item changes no stored offset, so nothing points to it. Its in-use flag of
             // 0 is what lets the offsets stand all the same.
             iDDE* item = DirectoryElementFactory().NewItem(false);
             item->GetItemValue()->Add(NewDirectoryElement(tags::RecordInUseFlag, {0u}));
             item->GetItemValue()->Add(NewDirectoryElement(tags::DirectoryRecordType, {"IMAGE"}));
             Sequence(f).Insert(item);
         },
         full},
        // The fallbacks: the stored order, where the extra IMAGE joins the last series.
        {"unreached in use",
         [](TurDicomFileObject& f) {
             // An item without the in-use flag counts as in use, so leaving it out would lose a
             // record.
             iDDE* item = DirectoryElementFactory().NewItem(false);
             item->GetItemValue()->Add(NewDirectoryElement(tags::DirectoryRecordType, {"IMAGE"}));
             Sequence(f).Insert(item);
         },
         "PATIENT\n  STUDY\n    SERIES\n      IMAGE\n  STUDY\n    SERIES\n      IMAGE\n      IMAGE\n"},
        {"first offset 0", [](TurDicomFileObject& f) { f.DataSet.Find(0x00041200)->SetULong(0); }, full},
        {"no first offset", [](TurDicomFileObject& f) { f.DataSet.RemoveTag(0x00041200); }, full},
        {"offset inside an item",
         [](TurDicomFileObject& f) {
             // Two bytes past the start of the second STUDY no item begins, so the offset can't be
             // followed.
             iDDE* next = Keys(f, 1).Find(tags::OffsetOfTheNextDirectoryRecord);
             next->SetULong(next->GetULong() + 2);
         },
         full},
        {"item reached twice",
         [](TurDicomFileObject& f) {
             // The second STUDY's series points back at the first series.
             const uint32_t firstSeries =
                 Keys(f, 1).Find(tags::OffsetOfReferencedLowerLevelDirectoryEntity)->GetULong();
             Keys(f, 4).Find(tags::OffsetOfReferencedLowerLevelDirectoryEntity)->SetULong(firstSeries);
         },
         full},
    };
    for (const Case& c : cases) {
        // Every case needs a file of its own, because the change alters it and the directory then
        // takes its sequence.
        auto file = TwoStudies(dir);
        c.change(*file);
        TurDicomDirObject dicomdir(*file, {});
        EXPECT_EQ(Tree(dicomdir), c.tree) << c.what;
        // Whatever was read, a save lays it out with sound offsets.
        ASSERT_EQ(dicomdir.Save((dir / "copy").string()), "") << c.what;
        auto copy = Loaded(dir / "copy");
        TurDicomDirObject reread(*copy, {});
        EXPECT_EQ(Tree(reread), c.tree) << c.what;
    }
}

// The count is the number of items in the sequence, the same in all calls, while the position
// grows with the records read. The closing call repeats position 7, since the last record is an
// IMAGE and was already reported.
TEST(DirRecSequence, ProgressByTheOffsets) {
    testsupport::TempDir dir;
    auto file = TwoStudies(dir);
    std::vector<ProgressCall> calls;
    TurDicomDirObject dicomdir(*file, {Record, &calls});
    // After each IMAGE (the fourth and seventh record), then at the end.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].position, 4);
    EXPECT_EQ(calls[1].position, 7);
    EXPECT_EQ(calls[2].position, 7);
    for (const ProgressCall& call : calls) {
        EXPECT_EQ(call.zero, 0);
        EXPECT_EQ(call.count, 7);
    }
}

// Saves the same five records once with a defined and once with an undefined sequence length. The
// delimiter stands behind the last item, so it can't move any record.
TEST(DirRecSequence, SequenceDelimiterIsKeptAndChangesNoOffset) {
    testsupport::TempDir dir;
    const std::vector<std::string> types = {"PATIENT", "STUDY", "SERIES", "IMAGE", "IMAGE"};
    std::vector<Saved> saves;
    for (const bool undefined : {false, true}) {
        auto stored = StoredFile(types, undefined);
        TurDicomDirObject dicomdir(*stored, {});
        ASSERT_EQ(dicomdir.Save((dir / "DICOMDIR").string()), "");
        auto file = Loaded(dir / "DICOMDIR");
        const TurDDESet<iDDE>& sequence = Sequence(*file);
        EXPECT_EQ(sequence.GetLast()->GetTag() == tags::SequenceDelimitationItem, undefined);
        // TurItems wants a pointer to a set that is not const, though here it only counts. It
        // leaves the delimiter out and so finds five items in both files.
        EXPECT_EQ(TurItems(const_cast<TurDDESet<iDDE>*>(&sequence)).GetCount(), 5u);
        saves.push_back(Layout(*file));
    }
    // Each save draws a new Media Storage SOP Instance UID from the clock, and
    // its length moves the sequence; so offsets are compared from the first item.
    ASSERT_EQ(saves[0].rows.size(), saves[1].rows.size());
    ASSERT_FALSE(saves[0].rows.empty());
    const uint32_t base0 = saves[0].rows[0].position, base1 = saves[1].rows[0].position;
    // An offset of 0 means that there is no such record and has to stay 0. Others become
    // distances: with a base of 500, an offset of 620 gives 120. The signed 64-bit type keeps an
    // offset below the base from wrapping around.
    const auto fromFirst = [](uint32_t offset, uint32_t base) { return offset == 0 ? 0 : int64_t(offset) - base; };
    EXPECT_EQ(fromFirst(saves[0].first, base0), fromFirst(saves[1].first, base1));
    EXPECT_EQ(fromFirst(saves[0].last, base0), fromFirst(saves[1].last, base1));
    for (size_t i = 0; i < saves[0].rows.size(); ++i) {
        EXPECT_EQ(fromFirst(saves[0].rows[i].position, base0), fromFirst(saves[1].rows[i].position, base1));
        EXPECT_EQ(fromFirst(saves[0].rows[i].next, base0), fromFirst(saves[1].rows[i].next, base1));
        EXPECT_EQ(fromFirst(saves[0].rows[i].lower, base0), fromFirst(saves[1].rows[i].lower, base1));
    }
}

// The directory takes the elements it manages out of the file object and leaves the rest there, so
// a save writes its UID, version name and file-set ID but not the descriptor file ID.
TEST(DirRecSequence, SavingAReadDicomDirKeepsItsIdentityAndDropsOtherElements) {
    testsupport::TempDir dir;
    auto file = StoredFile({"PATIENT"});
    file->MetaGroup.Add(NewDirectoryElement(tags::MediaStorageSOPClassUID, {"1.2.840.10008.1.3.10"}));
    file->MetaGroup.Add(NewDirectoryElement(tags::MediaStorageSOPInstanceUID, {"1.2.3.4"}));
    file->MetaGroup.Add(NewDirectoryElement(tags::ImplementationVersionName, {"OTHER_1"}));
    file->DataSet.Insert(NewDirectoryElement(tags::FileSetDescriptorFileID, {"README"}));
    file->DataSet.Insert(NewDirectoryElement(tags::FileSetConsistencyFlag, {0u}));
    TurDicomDirObject dicomdir(*file, {});
    EXPECT_TRUE(dicomdir.FIsDicomDir);
    EXPECT_NE(file->DataSet.Find(0x00041141), nullptr) << "left with the file object";
    EXPECT_EQ(file->DataSet.Find(0x00041130), nullptr);
    EXPECT_EQ(file->DataSet.Find(0x00041212), nullptr);
    ASSERT_EQ(dicomdir.Save((dir / "DICOMDIR").string()), "");
    auto saved = Loaded(dir / "DICOMDIR");
    EXPECT_EQ(saved->MetaGroup.Find(0x00020003)->GetText(), "1.2.3.4");
    EXPECT_EQ(saved->MetaGroup.Find(0x00020013)->GetText(), "OTHER_1");
    // The source names no transfer syntax; the save states Explicit VR Little Endian, the one it
    // writes.
    EXPECT_EQ(saved->MetaGroup.Find(0x00020010)->GetText(), "1.2.840.10008.1.2.1");
    EXPECT_EQ(saved->DataSet.Find(0x00041130)->GetText(), "STORED");
    EXPECT_EQ(saved->DataSet.Find(0x00041141), nullptr);
    // The flag was read as 0 and is written as 0xFFFF, because the saved directory holds a record.
    EXPECT_EQ(Layout(*saved).flag, 0xFFFFu);

    // A file that is no DICOMDIR, and one without a version name.
    auto other = StoredFile({});
    // This is the UID of CT Image Storage. The object is still built, with FIsDicomDir false, but
    // a save always states the DICOMDIR class.
    other->MetaGroup.Add(NewDirectoryElement(tags::MediaStorageSOPClassUID, {"1.2.840.10008.5.1.4.1.1.2"}));
    TurDicomDirObject image(*other, {});
    EXPECT_FALSE(image.FIsDicomDir);
    EXPECT_EQ(image.FMetaInfo->FVersionName, "");
    ASSERT_EQ(image.Save((dir / "other").string()), "");
    auto otherSaved = Loaded(dir / "other");
    // The element is written with an empty value; the name NUV_V3 belongs to new directories and
    // does not fill the gap.
    EXPECT_EQ(otherSaved->MetaGroup.Find(0x00020013)->GetText(), "");
    EXPECT_EQ(otherSaved->MetaGroup.Find(0x00020002)->GetText(), "1.2.840.10008.1.3.10");
}

TEST(DirRecSequence, MissingElementsAreMadeAsForANewDicomDir) {
    testsupport::TempDir dir;
    // No sequence at all: an empty tree; the root elements keep what they hold.
    auto bare = std::make_unique<TurDicomFileObject>();
    // With no records to point to, the save has no new value for the last offset, so 1234 stays.
    // The first offset is missing here and is made with 0.
    bare->DataSet.Add(NewDirectoryElement(tags::OffsetOfTheLastDirectoryRecordOfTheRootDirectoryEntity, {1234u}));
    TurDicomDirObject empty(*bare, {});
    EXPECT_TRUE(empty.FGeneralDirectoryInfo->FRecords.IsEmpty());
    ASSERT_EQ(empty.Save((dir / "empty").string()), "");
    auto saved = Loaded(dir / "empty");
    EXPECT_EQ(saved->DataSet.Find(0x00041130)->GetText(), "DFS_FSU_NUV");
    const Saved layout = Layout(*saved);
    EXPECT_EQ(layout.first, 0u);
    EXPECT_EQ(layout.last, 1234u);
    EXPECT_EQ(layout.flag, 0u);

    // A (0004,1220) that holds no sequence stays with the file object.
    const uint8_t notASequence[] = {0x04, 0x00, 0x20, 0x12, 'U', 'L', 4, 0, 1, 0, 0, 0};
    auto odd = std::make_unique<TurDicomFileObject>();
    odd->DataSet.Add(DirectoryElementFactory().CreateDDE(notASequence, sizeof notASequence));
    TurDicomDirObject oddDir(*odd, {});
    EXPECT_TRUE(oddDir.FGeneralDirectoryInfo->FRecords.IsEmpty());
    // The directory takes the element over only if it is a sequence; otherwise it starts with an
    // empty one of its own and can still be saved.
    EXPECT_NE(odd->DataSet.Find(0x00041220), nullptr);
    ASSERT_EQ(oddDir.Save((dir / "odd").string()), "");
}

// A save that runs out of room must neither touch the file already there nor leave a partial one
// beside it.
TEST(DirRecSequence, FailedSaveLeavesTheOldFile) {
    testsupport::TempDir dir;
    const auto target = dir / "DICOMDIR";
    TurDicomDirObject small;
    ASSERT_EQ(small.Save(target.string()), "");
    const std::vector<uint8_t> old = testsupport::readBytes(target);
    TurDicomDirObject big;
    // Twenty patients make 140 records, far more than the 100 bytes of extra room allowed below.
    for (int i = 0; i < 20; ++i) AddPatient(big);
    {
        // The limit holds only to the end of this block, so that the second save can succeed.
        testsupport::FileSizeLimit limit(old.size() + 100);
        EXPECT_EQ(big.Save(target.string()), "Can't save the file \"" + target.string() + "\".");
    }
    EXPECT_TRUE(testsupport::readBytes(target) == old);
    // The folder is listed as well, so a leftover temporary file would be noticed.
    EXPECT_EQ(testsupport::folderEntries(dir.path()), std::vector<std::string>{"DICOMDIR"});
    // The object is unchanged and saves again.
    EXPECT_EQ(big.FPatients->GetCount(), 20u);
    ASSERT_EQ(big.Save(target.string()), "");
    auto file = Loaded(target);
    EXPECT_EQ(Layout(*file).rows.size(), 20u * 7);
}
