#include "catalogue/uDirRecSequence.h"

#include <algorithm>
#include <optional>
#include <type_traits>
#include <vector>

#include "dicom/factories/uFactoryHolders.h"
#include "dicom/factories/uFileObject.h"
#include "dicom/factories/uTransferSyntax.h"
#include "dicom/objects/uAssertion.h"
#include "dicom/objects/uItems.h"
#include "dicom/objects/uValueInterface.h"
#include "platform/DateTime.h"

namespace NUV_dicom {

namespace {

constexpr const char* kMediaStorageDirectoryStorage = "1.2.840.10008.1.3.10";
constexpr const char* kExplicitVRLittleEndian = "1.2.840.10008.1.2.1";
constexpr const char* kDefaultFileSetID = "DFS_FSU_NUV";
constexpr size_t kMaxUIDLength = 64;

// The first value of an element holding 32-bit or 16-bit unsigned numbers,
// in either byte order; empty when the element holds no such value.
template <class T>
std::optional<T> NumberOf(const iDDE* element) {
    if (element == nullptr) return std::nullopt;
    if (auto* little = element->AsCVSingle<T, TurLEV>(); little != nullptr && little->GetCount() > 0)
        return little->GetField(0).Get();
    if (auto* big = element->AsCVSingle<T, TurBEV>(); big != nullptr && big->GetCount() > 0)
        return big->GetField(0).Get();
    return std::nullopt;
}

// An offset of a record: 0 when the element is absent, empty when it holds
// no number.
std::optional<uint32_t> OffsetOf(const TurDDESet<iDDE>& keys, TDicomTag tag) {
    const iDDE* element = keys.Find(tag);
    return element == nullptr ? std::optional<uint32_t>(0) : NumberOf<uint32_t>(element);
}

// Takes the element of tag out of the data set; null when absent.
iDDE* TakeOut(TurDDESet<iDDE>& set, TDicomTag tag) {
    const int32_t index = set.FindIndex(tag);
    if (index < 0) return nullptr;
    iDDE* element = nullptr;
    set.Remove(static_cast<uint32_t>(index), &element);
    return element;
}

// The element in explicit VR little endian: a converted copy (the original
// deleted) when the file is in implicit VR or big endian, else itself; null
// when it cannot be converted.
iDDE* InExplicitForm(iDDE* element, uint8_t transferSyntax) {
    if (element == nullptr ||
        (transferSyntax != TransferSyntax::ImplicitLittleEndian && transferSyntax != TransferSyntax::ExplicitBigEndian))
        return element;
    iDDE* copy = DirectoryElementFactory().CopyDDE(element);
    delete element;
    return copy;
}

// A new root element holding the number that the element of tag in the
// data set held (taken out), else 0.
template <class T>
iDDE* TakeRootNumber(TurIOD& data, TDicomTag tag) {
    data.FCurrent = 0;
    T value = 0;
    if (data.FindNext(tag) != nullptr) {
        iDDE* element = TakeOut(data, tag);
        value = NumberOf<T>(element).value_or(0);
        delete element;
    }
    return NewDirectoryElement(tag, {value});
}

template <class T>
void SetNumber(iDDE* element, T value) {
    auto* number = element->AsCVSingle<T, TurLEV>();
    NUV_ASSERT(number != nullptr && number->GetCount() > 0);
    number->GetField(0).Set(value);
}

std::string TypeOf(const TurDDESet<iDDE>& keys) {
    const iDDE* type = keys.Find(tags::DirectoryRecordType);
    return type != nullptr ? type->GetText() : std::string();
}

// Offers an item of the given type to the lists of parent: the list of that
// type takes it over as a new record, and then(record) reads below it.
template <class R, class Then>
bool Accept(R& parent, const std::string& type, iDDE* item, Then&& then) {
    bool taken = false;
    parent.ForEachList([&](auto& list) {
        using T = typename std::remove_reference_t<decltype(list)>::RecordType;
        if (taken || type != T::kTypeText) return;
        taken = true;
        then(*list.Add(item));
    });
    return taken;
}

// Reads the items of a Directory Record Sequence into a tree.
class TRecordReader {
public:
    TRecordReader(std::vector<iDDE*> items, std::vector<uint32_t> positions, TDirProgress progress)
        : FItems(std::move(items)),
          FPositions(std::move(positions)),
          FTaken(FItems.size(), false),
          FProgress(progress) {}

    // Follows the offsets from the first root record; false when they do
    // not form a sound tree over the items.
    bool LinksHold(uint32_t root) const {
        const auto count = FItems.size();
        if (count == 0) return true;
        if (root == 0) return false;
        std::vector<bool> reached(count, false);
        struct Chain {
            uint32_t first;
            int depth;
        };
        std::vector<Chain> chains{{root, 1}};
        while (!chains.empty()) {
            const Chain chain = chains.back();
            chains.pop_back();
            for (uint32_t offset = chain.first; offset != 0;) {
                const std::optional<size_t> index = FIndexAt(offset);
                if (!index || reached[*index]) return false;
                reached[*index] = true;
                const TurDDESet<iDDE>& keys = *FItems[*index]->GetItemValue();
                const std::optional<uint32_t> next = OffsetOf(keys, tags::OffsetOfTheNextDirectoryRecord);
                const std::optional<uint32_t> lower = OffsetOf(keys, tags::OffsetOfReferencedLowerLevelDirectoryEntity);
                if (!next || !lower) return false;
                if (*lower != 0 && chain.depth < kMaxRecordDepth) chains.push_back({*lower, chain.depth + 1});
                offset = *next;
            }
        }
        for (size_t i = 0; i < count; ++i)
            if (!reached[i] && InUse(*FItems[i]->GetItemValue())) return false;
        return true;
    }

    // The tree by the offsets, from the first root record.
    template <class Root>
    void ReadLinked(Root& root, uint32_t first) {
        FReadChain(root, first, 1);
        FProgress(Count(), Count());
    }

    // The tree by the stored order.
    template <class Root>
    void ReadStored(Root& root) {
        const auto count = static_cast<int64_t>(FItems.size());
        while (FIndex + 1 < count) {
            ++FIndex;
            iDDE* item = FItems[static_cast<size_t>(FIndex)];
            // A type that the root does not take (an unknown one included)
            // is left out.
            Accept(root, TypeOf(*item->GetItemValue()), item, [&](auto& record) {
                FTaken[static_cast<size_t>(FIndex)] = true;
                FReadStoredChildren(record, 1);
            });
        }
        FProgress(Count(), Count());
    }

    // The items no record took over.
    std::vector<iDDE*> Untaken() const {
        std::vector<iDDE*> untaken;
        for (size_t i = 0; i < FItems.size(); ++i)
            if (!FTaken[i]) untaken.push_back(FItems[i]);
        return untaken;
    }

private:
    uint32_t Count() const { return static_cast<uint32_t>(FItems.size()); }

    static bool InUse(const TurDDESet<iDDE>& keys) {
        const iDDE* flag = keys.Find(tags::RecordInUseFlag);
        return flag == nullptr || NumberOf<uint16_t>(flag).value_or(0xFFFF) != 0;
    }

    std::optional<size_t> FIndexAt(uint32_t position) const {
        const auto at = std::lower_bound(FPositions.begin(), FPositions.end(), position);
        if (at == FPositions.end() || *at != position) return std::nullopt;
        return static_cast<size_t>(at - FPositions.begin());
    }

    // The chain of siblings from first under parent, each with the records
    // below it. LinksHold has checked every offset, so each item comes once.
    template <class R>
    void FReadChain(R& parent, uint32_t first, int depth) {
        for (uint32_t offset = first; offset != 0;) {
            const size_t index = *FIndexAt(offset);
            iDDE* item = FItems[index];
            const TurDDESet<iDDE>& keys = *item->GetItemValue();
            offset = OffsetOf(keys, tags::OffsetOfTheNextDirectoryRecord).value_or(0);
            const uint32_t lower = OffsetOf(keys, tags::OffsetOfReferencedLowerLevelDirectoryEntity).value_or(0);
            // A record of a type that the parent does not take is left out
            // with the records below it.
            Accept(parent, TypeOf(keys), item, [&](auto& record) {
                FTaken[index] = true;
                ++FRead;
                if (std::remove_reference_t<decltype(record)>::kReportsProgress) FProgress(FRead, Count());
                if (lower != 0 && depth < kMaxRecordDepth) FReadChain(record, lower, depth + 1);
            });
        }
    }

    // The records stored after parent whose types it accepts, each with
    // the records it accepts in turn; FIndex rests on the last item taken.
    template <class R>
    void FReadStoredChildren(R& parent, int depth) {
        const auto count = static_cast<int64_t>(FItems.size());
        for (;;) {
            ++FIndex;
            if (FIndex == count) {
                --FIndex;
                return;
            }
            if (R::kReportsProgress) FProgress(static_cast<uint32_t>(FIndex), Count());
            const auto index = static_cast<size_t>(FIndex);
            iDDE* item = FItems[index];
            const bool taken =
                depth < kMaxRecordDepth && Accept(parent, TypeOf(*item->GetItemValue()), item, [&](auto& record) {
                    FTaken[index] = true;
                    FReadStoredChildren(record, depth + 1);
                });
            if (!taken) {
                --FIndex;
                return;
            }
        }
    }

    std::vector<iDDE*> FItems;
    std::vector<uint32_t> FPositions;
    std::vector<bool> FTaken;
    TDirProgress FProgress;
    int64_t FIndex = -1;
    uint32_t FRead = 0;
};

}  // namespace

// ---- TurDirRecSequence

TurDirRecSequence::TurDirRecSequence()
    : FSequence(DirectoryElementFactory().NewSequence(tags::DirectoryRecordSequence.group,
                                                      tags::DirectoryRecordSequence.element, false)),
      FItems(FSequence->GetSQValue()) {}

TurDirRecSequence::TurDirRecSequence(TurDicomFileObject& file, TDirProgress progress) : FProgress(progress) {
    TurIOD& data = file.DataSet;
    const int32_t at = data.FindIndex(tags::DirectoryRecordSequence);
    iDDE* stored = at >= 0 ? data.GetAt(static_cast<uint32_t>(at)) : nullptr;
    if (stored != nullptr && dynamic_cast<TurDDESequenceValue*>(stored->GetValueObject()) != nullptr) {
        // Where its first item stands in the file, worked out from what goes before it.
        uint32_t firstItem = TurPreamble::kSize + file.MetaGroup.GetSize() + stored->GetHeaderSize();
        for (int32_t i = 0; i < at; ++i) firstItem += data.GetAt(static_cast<uint32_t>(i))->GetSize();
        data.Remove(static_cast<uint32_t>(at), nullptr);
        FRead(file, stored, firstItem);
    }
    if (FSequence == nullptr)
        FSequence = DirectoryElementFactory().NewSequence(tags::DirectoryRecordSequence.group,
                                                          tags::DirectoryRecordSequence.element, false);
    FItems = FSequence->GetSQValue();
}

void TurDirRecSequence::FRead(TurDicomFileObject& file, iDDE* stored, uint32_t firstItem) {
    // The positions of the items in the file, from their sizes as stored.
    std::vector<uint32_t> positions;
    uint32_t position = firstItem;
    for (const iDDE* element : stored->GetSQValue()->FElements) {
        if (element->GetTag() != tags::Item) continue;
        positions.push_back(position);
        position += element->GetSize();
    }
    // One encoding throughout: items of another transfer syntax are
    // converted as the sequence is taken over.
    FSequence = InExplicitForm(stored, file.GetTransferSyntax());
    if (FSequence == nullptr || dynamic_cast<TurDDESequenceValue*>(FSequence->GetValueObject()) == nullptr) {
        delete FSequence;
        FSequence = nullptr;
        return;
    }
    FSequence->FOnChange.Clear();
    std::vector<iDDE*> items;
    for (iDDE* element : FSequence->GetSQValue()->FElements)
        if (element->GetTag() == tags::Item && dynamic_cast<TurDDEItemValue*>(element->GetValueObject()) != nullptr)
            items.push_back(element);
    // A conversion that changed the items leaves their positions unknown.
    const bool positionsKnown = items.size() == positions.size();
    if (!positionsKnown) positions.assign(items.size(), 0);

    TRecordReader reader(items, positions, FProgress);
    // Records made below hold their items; the sequence lets them all go.
    TurItems(FSequence->GetSQValue()).Clear();
    const std::optional<uint32_t> root =
        NumberOf<uint32_t>(file.DataSet.Find(tags::OffsetOfTheFirstDirectoryRecordOfTheRootDirectoryEntity));
    const bool linked = positionsKnown && !items.empty() && root && reader.LinksHold(*root);
    if (linked)
        reader.ReadLinked(*this, *root);
    else
        reader.ReadStored(*this);
    for (iDDE* item : reader.Untaken()) delete item;
    // Elements of the sequence that were no items are dropped.
    TurDDESet<iDDE>& rest = *FSequence->GetSQValue();
    for (uint32_t i = rest.GetCount(); i-- > 0;)
        if (rest.GetAt(i)->GetTag() != tags::SequenceDelimitationItem) rest.RemoveAt(i);
}

TurDirRecSequence::~TurDirRecSequence() {
    Clear();
    delete FSequence;
}

void TurDirRecSequence::Clear() {
    TurItems(FItems).Clear();
    FPatients.Clear();
    FTopics.Clear();
    FPrivates.Clear();
}

uint32_t TurDirRecSequence::FirstItemPosition(const TurDicomFileObject& file) const {
    return TurPreamble::kSize + file.MetaGroup.GetSize() + file.DataSet.GetSize() + FSequence->GetHeaderSize();
}

void TurDirRecSequence::Save(TurDicomFileObject& file) {
    TurItems(FItems).Clear();
    if (!IsEmpty()) {
        uint32_t running = FirstItemPosition(file);
        TurDirectoryRecord* last = nullptr;
        ForEachList([&](auto& list) {
            for (auto* record : list) {
                record->PlaceInSequence(running, *FItems);
                record->SetNextRecordOffset(running);
                last = record;
            }
        });
        last->SetNextRecordOffset(0);
        FItems->FDoChange();
    }
    file.DataSet.Add(FSequence);
}

// ---- TurFileMetaInfo

TurFileMetaInfo::TurFileMetaInfo() : FVersionName(TurDicomFileObject::kImplementationVersionName) {}

TurFileMetaInfo::TurFileMetaInfo(TurDicomFileObject& file) {
    TurIOD& meta = file.MetaGroup;
    meta.FCurrent = 0;
    const iDDE* sopClass = meta.FindNext(tags::MediaStorageSOPClassUID);
    FIsDicomDir = sopClass != nullptr && sopClass->GetText() == kMediaStorageDirectoryStorage;
    if (const iDDE* instance = meta.FindNext(tags::MediaStorageSOPInstanceUID)) FInstanceUID = instance->GetText();
    if (const iDDE* version = meta.FindNext(tags::ImplementationVersionName)) FVersionName = version->GetText();
}

std::string TurFileMetaInfo::NewInstanceUID(const std::string& root, int year, int month, int day, int hour, int minute,
                                            int second, int millisecond) {
    // Each component a plain decimal number: "091500" becomes "91500". What
    // does not fit in 64 characters is left out from the end, component by
    // component.
    std::string uid = root;
    for (const int component : {year * 10000 + month * 100 + day, hour * 10000 + minute * 100 + second, millisecond}) {
        const std::string next = uid + "." + std::to_string(component);
        if (next.size() > kMaxUIDLength) break;
        uid = next;
    }
    if (uid.size() > kMaxUIDLength) {
        uid.resize(kMaxUIDLength);
        while (!uid.empty() && uid.back() == '.') uid.pop_back();
    }
    return uid;
}

void TurFileMetaInfo::Save(TurDicomFileObject& file) const {
    std::string instance = FInstanceUID;
    if (instance.empty()) {
        const platform::DateTimeParts now = platform::decode(platform::now());
        instance = NewInstanceUID(TurDicomFileObject::ImplementationClassUID, now.year, now.month, now.day, now.hour,
                                  now.minute, now.second, now.millisecond);
    }
    static const uint8_t kVersion[2] = {0x00, 0x01};
    TurIOD& meta = file.MetaGroup;
    meta.Add(NewDirectoryElement(tags::FileMetaInformationVersion, {TDDEBytes{2, kVersion}}));
    meta.Add(NewDirectoryElement(tags::MediaStorageSOPClassUID, {kMediaStorageDirectoryStorage}));
    meta.Add(NewDirectoryElement(tags::MediaStorageSOPInstanceUID, {instance}));
    meta.Add(NewDirectoryElement(tags::TransferSyntaxUID, {kExplicitVRLittleEndian}));
    meta.Add(NewDirectoryElement(tags::ImplementationClassUID, {TurDicomFileObject::ImplementationClassUID}));
    meta.Add(NewDirectoryElement(tags::ImplementationVersionName, {FVersionName}));
    meta.Insert(NewDirectoryElement(tags::FileMetaInformationGroupLength, {meta.GetSize()}));
}

// ---- TurFileSetIdentification

TurFileSetIdentification::TurFileSetIdentification()
    : FFileSetID(NewDirectoryElement(tags::FileSetID, {kDefaultFileSetID})) {}

TurFileSetIdentification::TurFileSetIdentification(TurDicomFileObject& file) {
    FFileSetID = InExplicitForm(TakeOut(file.DataSet, tags::FileSetID), file.GetTransferSyntax());
    if (FFileSetID == nullptr) FFileSetID = NewDirectoryElement(tags::FileSetID, {kDefaultFileSetID});
    FFileSetID->FOnChange.Clear();
}

TurFileSetIdentification::~TurFileSetIdentification() { delete FFileSetID; }

void TurFileSetIdentification::Save(TurDicomFileObject& file) { file.DataSet.Add(FFileSetID); }

// ---- TurGeneralDirectoryInfo

TurGeneralDirectoryInfo::TurGeneralDirectoryInfo()
    : FFirstRecord(NewDirectoryElement(tags::OffsetOfTheFirstDirectoryRecordOfTheRootDirectoryEntity, {0u})),
      FLastRecord(NewDirectoryElement(tags::OffsetOfTheLastDirectoryRecordOfTheRootDirectoryEntity, {0u})),
      FConsistencyFlag(NewDirectoryElement(tags::FileSetConsistencyFlag, {0u})) {}

TurGeneralDirectoryInfo::TurGeneralDirectoryInfo(TurDicomFileObject& file, TDirProgress progress)
    : FRecords(file, progress) {
    FFirstRecord =
        TakeRootNumber<uint32_t>(file.DataSet, tags::OffsetOfTheFirstDirectoryRecordOfTheRootDirectoryEntity);
    FLastRecord = TakeRootNumber<uint32_t>(file.DataSet, tags::OffsetOfTheLastDirectoryRecordOfTheRootDirectoryEntity);
    FConsistencyFlag = TakeRootNumber<uint16_t>(file.DataSet, tags::FileSetConsistencyFlag);
}

TurGeneralDirectoryInfo::~TurGeneralDirectoryInfo() {
    delete FFirstRecord;
    delete FLastRecord;
    delete FConsistencyFlag;
}

bool TurGeneralDirectoryInfo::FHasDataSet(const TurDicomFileObject& file) { return file.DataSet.GetSize() > 0; }

void TurGeneralDirectoryInfo::Save(TurDicomFileObject& file) {
    file.DataSet.Add(FFirstRecord);
    file.DataSet.Add(FLastRecord);
    file.DataSet.Add(FConsistencyFlag);
    const uint32_t first = FRecords.FirstItemPosition(file);
    FRecords.Save(file);
    if (FRecords.IsEmpty()) {
        SetNumber<uint32_t>(FFirstRecord, 0);
        return;
    }
    SetNumber<uint32_t>(FFirstRecord, first);
    uint32_t running = first;
    uint32_t last = first;
    FRecords.ForEachList([&](auto& list) {
        if (list.IsEmpty()) return;
        running += list.GetTotalTreeSize();
        last = running - list.GetAt(list.GetCount() - 1)->GetTreeSize();
    });
    SetNumber<uint32_t>(FLastRecord, last);
    SetNumber<uint16_t>(FConsistencyFlag, 0xFFFF);
}

// ---- TurDicomDirObject

TurDicomDirObject::TurDicomDirObject()
    : FMetaInfoObject(std::make_unique<TurFileMetaInfo>()),
      FFileSetIdentificationObject(std::make_unique<TurFileSetIdentification>()),
      FGeneralDirectoryInfoObject(std::make_unique<TurGeneralDirectoryInfo>()) {
    FIsDicomDir = FMetaInfoObject->FIsDicomDir;
    FLinkParts();
}

TurDicomDirObject::TurDicomDirObject(TurDicomFileObject& file, TDirProgress progress) {
    FMetaInfoObject = std::make_unique<TurFileMetaInfo>(file);
    // The tree is read while the data set still holds every element before
    // the sequence, so that the items' file positions can be worked out.
    FGeneralDirectoryInfoObject = std::make_unique<TurGeneralDirectoryInfo>(file, progress);
    FFileSetIdentificationObject = std::make_unique<TurFileSetIdentification>(file);
    FIsDicomDir = FMetaInfoObject->FIsDicomDir;
    FLinkParts();
}

TurDicomDirObject::~TurDicomDirObject() = default;

void TurDicomDirObject::FLinkParts() {
    FMetaInfo = FMetaInfoObject.get();
    FFileSetIdentification = FFileSetIdentificationObject.get();
    FGeneralDirectoryInfo = FGeneralDirectoryInfoObject.get();
    FPatients = &FGeneralDirectoryInfo->FRecords.FPatients;
    FTopics = &FGeneralDirectoryInfo->FRecords.FTopics;
    FPrivates = &FGeneralDirectoryInfo->FRecords.FPrivates;
}

std::string TurDicomDirObject::Save(const std::string& fileName) {
    TurDicomFileObject file;
    FMetaInfo->Save(file);
    FFileSetIdentification->Save(file);
    FGeneralDirectoryInfo->Save(file);
    const bool saved = file.Save(fileName, false);
    file.DataSet.Release();
    // The sequence lent the records' items to this write only: holding them
    // on would leave it pointing at the item of a record that a later add
    // deletes (a later-written copy of an image replaces its record).
    TurItems(FGeneralDirectoryInfo->FRecords.FItems).Clear();
    return saved ? std::string() : "Can't save the file \"" + fileName + "\".";
}

}  // namespace NUV_dicom
