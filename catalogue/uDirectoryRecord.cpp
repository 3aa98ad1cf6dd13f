#include "catalogue/uDirectoryRecord.h"

#include "dicom/factories/uFactoryHolders.h"
#include "dicom/factories/uFileObject.h"
#include "dicom/factories/uTransferSyntax.h"
#include "dicom/objects/uAssertion.h"
#include "dicom/objects/uDDESet.h"
#include "dicom/objects/uItems.h"
#include "dicom/objects/uValueInterface.h"

namespace NUV_dicom {

namespace {

constexpr uint16_t GroupOf(uint32_t tag) { return static_cast<uint16_t>(tag >> 16); }
constexpr uint16_t ElementOf(uint32_t tag) { return static_cast<uint16_t>(tag & 0xFFFF); }

constexpr uint32_t kSpecificCharacterSet = 0x00080005;
constexpr const char* kDefaultCharacterSet = "ISO_IR 6";

std::string TextOf(const TurDDESet<iDDE>* keys, uint32_t tag) {
    const iDDE* element = keys->Find(tag);
    return element != nullptr ? element->GetText() : std::string();
}

std::string CharacterSetOf(const TurDDESet<iDDE>* keys) {
    const std::string text = TextOf(keys, kSpecificCharacterSet);
    return text.empty() ? kDefaultCharacterSet : text;
}

// Appends the keys of a record built from a file: Specific Character Set
// when the file holds a value, then each tag copied from the file, or empty
// when the file lacks it (or its value cannot be copied).
void AppendKeys(TurDDESet<iDDE>& keys, TurDicomFileObject& file, std::initializer_list<uint32_t> tags) {
    iDDEFactory& factory = DirectoryElementFactory();
    TurIOD& data = file.DataSet;
    data.FCurrent = 0;
    if (iDDE* found = data.FindNext(kSpecificCharacterSet); found != nullptr && found->GetVL() > 0)
        if (iDDE* copy = factory.CopyDDE(found); copy != nullptr) keys.Add(copy);
    for (const uint32_t tag : tags) {
        iDDE* found = data.FindNext(tag);
        iDDE* copy = found != nullptr ? factory.CopyDDE(found) : nullptr;
        keys.Add(copy != nullptr ? copy : NewDirectoryElement(tag));
    }
}

}  // namespace

iDDEFactory& DirectoryElementFactory() {
    static const TurDDEFactory holder(TransferSyntax::ExplicitLittleEndian);
    return *holder.GetFactory();
}

iDDE* NewDirectoryElement(uint32_t tag, const TDDEValueList& values) {
    iDDE* element = DirectoryElementFactory().NewDDE(GroupOf(tag), ElementOf(tag), values);
    NUV_ASSERT(element != nullptr);
    return element;
}

// ---- TurDirectoryRecord

TurDirectoryRecord::TurDirectoryRecord() {
    iDDEFactory& factory = DirectoryElementFactory();
    FItem = factory.NewItem(false);
    NUV_ASSERT(FItem != nullptr);
    FKeys = FItem->GetItemValue();
    FKeys->Add(NewDirectoryElement(dirtags::OffsetOfTheNextDirectoryRecord, {0u}));
    FKeys->Add(NewDirectoryElement(dirtags::RecordInUseFlag, {0xFFFFu}));
    FKeys->Add(NewDirectoryElement(dirtags::OffsetOfReferencedLowerLevelDirectoryEntity, {0u}));
    FKeys->Add(NewDirectoryElement(dirtags::DirectoryRecordType, {""}));
}

TurDirectoryRecord::TurDirectoryRecord(iDDE* item) : FItem(item), FKeys(item->GetItemValue()) {
    FItem->FOnChange.Clear();
}

TurDirectoryRecord::~TurDirectoryRecord() { delete FItem; }

void TurDirectoryRecord::FSetText(uint32_t tag, const std::string& text) {
    if (iDDE* element = FKeys->Find(tag); element != nullptr)
        element->SetText(text);
    else
        FKeys->Insert(NewDirectoryElement(tag, {text}));
}

void TurDirectoryRecord::FSetULong(uint32_t tag, uint32_t value) {
    iDDE* element = FKeys->Find(tag);
    if (auto* number = element != nullptr ? element->AsCVSingle<uint32_t, TurLEV>() : nullptr;
        number != nullptr && number->GetCount() > 0) {
        number->GetField(0).Set(value);
        return;
    }
    // Absent, or read from a foreign file in a form that cannot hold the offset.
    if (element != nullptr) FKeys->RemoveTag(tag);
    FKeys->Insert(NewDirectoryElement(tag, {value}));
}

void TurDirectoryRecord::SetRecordType(const std::string& text) { FSetText(dirtags::DirectoryRecordType, text); }
void TurDirectoryRecord::SetNextRecordOffset(uint32_t offset) {
    FSetULong(dirtags::OffsetOfTheNextDirectoryRecord, offset);
}
void TurDirectoryRecord::SetLowerLevelOffset(uint32_t offset) {
    FSetULong(dirtags::OffsetOfReferencedLowerLevelDirectoryEntity, offset);
}

std::string TurDirectoryRecord::GetKeyText(uint32_t tag) const { return TextOf(FKeys, tag); }
std::string TurDirectoryRecord::GetRecordType() const { return GetKeyText(dirtags::DirectoryRecordType); }
std::string TurDirectoryRecord::GetReferencedFileID() const { return GetKeyText(dirtags::ReferencedFileID); }
std::string TurDirectoryRecord::GetReferencedSOPClassUID() const {
    return GetKeyText(dirtags::ReferencedSOPClassUIDInFile);
}
std::string TurDirectoryRecord::GetReferencedSOPInstanceUID() const {
    return GetKeyText(dirtags::ReferencedSOPInstanceUIDInFile);
}
void TurDirectoryRecord::SetReferencedFileID(const std::string& text) { FSetText(dirtags::ReferencedFileID, text); }
void TurDirectoryRecord::SetReferencedSOPClassUID(const std::string& text) {
    FSetText(dirtags::ReferencedSOPClassUIDInFile, text);
}
void TurDirectoryRecord::SetReferencedSOPInstanceUID(const std::string& text) {
    FSetText(dirtags::ReferencedSOPInstanceUIDInFile, text);
}
void TurDirectoryRecord::SetReferencedTransferSyntaxUID(const std::string& text) {
    FSetText(dirtags::ReferencedTransferSyntaxUIDInFile, text);
}

void TurDirectoryRecord::CompleteLeadingElements() {
    if (FKeys->Find(dirtags::OffsetOfTheNextDirectoryRecord) == nullptr)
        FKeys->Insert(NewDirectoryElement(dirtags::OffsetOfTheNextDirectoryRecord, {0u}));
    if (FKeys->Find(dirtags::RecordInUseFlag) == nullptr)
        FKeys->Insert(NewDirectoryElement(dirtags::RecordInUseFlag, {0xFFFFu}));
    if (FKeys->Find(dirtags::OffsetOfReferencedLowerLevelDirectoryEntity) == nullptr)
        FKeys->Insert(NewDirectoryElement(dirtags::OffsetOfReferencedLowerLevelDirectoryEntity, {0u}));
    if (FKeys->Find(dirtags::DirectoryRecordType) == nullptr) FKeys->Insert(NewDirectoryElement(dirtags::DirectoryRecordType, {""}));
}

// ---- kinds

TurPrivateIE::~TurPrivateIE() = default;

std::string TurInstance::GetInstanceCreationTime() const { return GetKeyText(0x00080013); }

int32_t TurInstance::FNumberOf(uint32_t tag) const {
    return NUV_utility::TurStr2Int(GetKeyText(tag)).ToInt();
}

TurSeriesIE::TurSeriesIE(TurDicomFileObject& file) {
    SetRecordType(kTypeText);
    AppendKeys(*FKeys, file, {0x00080021, 0x00080031, 0x00080060, 0x00080080, 0x0008103E, 0x0020000E, 0x00200011});
}

TurSeriesIE::~TurSeriesIE() = default;

std::string TurSeriesIE::GetSeriesDate() const { return GetKeyText(0x00080021); }
std::string TurSeriesIE::GetSeriesTime() const { return GetKeyText(0x00080031); }
std::string TurSeriesIE::GetModality() const { return GetKeyText(0x00080060); }
std::string TurSeriesIE::GetInstitutionName() const { return GetKeyText(0x00080080); }
std::string TurSeriesIE::GetSeriesDescription() const { return GetKeyText(0x0008103E); }
std::string TurSeriesIE::GetSeriesInstanceUID() const { return GetKeyText(0x0020000E); }
int32_t TurSeriesIE::GetSeriesNumber() const { return NUV_utility::TurStr2Int(GetKeyText(0x00200011)).ToInt(); }
std::string TurSeriesIE::GetSpecificCharacterSet() const { return CharacterSetOf(FKeys); }

TurStudyIE::TurStudyIE(TurDicomFileObject& file) {
    SetRecordType(kTypeText);
    AppendKeys(*FKeys, file, {0x00080020, 0x00080030, 0x00080050, 0x00080090, 0x00081030, 0x0020000D, 0x00200010});
}

TurStudyIE::~TurStudyIE() = default;

std::string TurStudyIE::GetStudyDate() const { return GetKeyText(0x00080020); }
std::string TurStudyIE::GetStudyTime() const { return GetKeyText(0x00080030); }
std::string TurStudyIE::GetAccessionNumber() const { return GetKeyText(0x00080050); }
std::string TurStudyIE::GetReferringPhysicianName() const { return GetKeyText(0x00080090); }
std::string TurStudyIE::GetStudyDescription() const { return GetKeyText(0x00081030); }
std::string TurStudyIE::GetStudyInstanceUID() const { return GetKeyText(0x0020000D); }
std::string TurStudyIE::GetStudyID() const { return GetKeyText(0x00200010); }
std::string TurStudyIE::GetSpecificCharacterSet() const { return CharacterSetOf(FKeys); }

int32_t TurStudyIE::GetImageCount() const {
    int32_t count = 0;
    for (const TurSeriesIE* series : FSeries) count += series->GetImageCount();
    return count;
}

TurPatientIE::TurPatientIE(TurDicomFileObject& file) {
    SetRecordType(kTypeText);
    AppendKeys(*FKeys, file, {0x00100010, 0x00100020, 0x00100030, 0x00100040});
}

TurPatientIE::~TurPatientIE() = default;

std::string TurPatientIE::GetPatientName() const { return GetKeyText(0x00100010); }
std::string TurPatientIE::GetPatientID() const { return GetKeyText(0x00100020); }
std::string TurPatientIE::GetBirthDate() const { return GetKeyText(0x00100030); }
std::string TurPatientIE::GetSex() const { return GetKeyText(0x00100040); }
std::string TurPatientIE::GetSpecificCharacterSet() const { return CharacterSetOf(FKeys); }

int32_t TurPatientIE::GetImageCount() const {
    int32_t count = 0;
    for (const TurStudyIE* study : FStudy) count += study->GetImageCount();
    return count;
}

TurTopicIE::TurTopicIE(iDDE* item) : TurDirectoryRecord(item) {
    if (!TurTags(FKeys).IsEmpty()) return;
    FKeys->Insert(NewDirectoryElement(dirtags::DirectoryRecordType, {kTypeText}));
    for (const uint32_t tag : {0x00880904u, 0x00880906u, 0x00880910u, 0x00880912u}) FKeys->Insert(NewDirectoryElement(tag));
}

TurTopicIE::~TurTopicIE() = default;

}  // namespace NUV_dicom
