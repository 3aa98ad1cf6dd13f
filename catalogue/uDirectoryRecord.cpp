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

constexpr const char* kDefaultCharacterSet = "ISO_IR 6";

std::string TextOf(const TurDDESet<iDDE>* keys, TDicomTag tag) {
    const iDDE* element = keys->Find(tag);
    return element != nullptr ? element->GetText() : std::string();
}

std::string CharacterSetOf(const TurDDESet<iDDE>* keys) {
    const std::string text = TextOf(keys, tags::SpecificCharacterSet);
    return text.empty() ? kDefaultCharacterSet : text;
}

// Appends the keys of a record built from a file: Specific Character Set
// when the file holds a value, then each tag copied from the file, or empty
// when the file lacks it (or its value cannot be copied).
void AppendKeys(TurDDESet<iDDE>& record, TurDicomFileObject& file, std::initializer_list<TDicomTag> keys) {
    iDDEFactory& factory = DirectoryElementFactory();
    TurIOD& data = file.DataSet;
    data.FCurrent = 0;
    if (iDDE* found = data.FindNext(tags::SpecificCharacterSet); found != nullptr && found->GetVL() > 0)
        if (iDDE* copy = factory.CopyDDE(found); copy != nullptr) record.Add(copy);
    for (const TDicomTag tag : keys) {
        iDDE* found = data.FindNext(tag);
        iDDE* copy = found != nullptr ? factory.CopyDDE(found) : nullptr;
        record.Add(copy != nullptr ? copy : NewDirectoryElement(tag));
    }
}

}  // namespace

iDDEFactory& DirectoryElementFactory() {
    static const TurDDEFactory holder(TransferSyntax::ExplicitLittleEndian);
    return *holder.GetFactory();
}

iDDE* NewDirectoryElement(TDicomTag tag, const TDDEValueList& values) {
    iDDE* element = DirectoryElementFactory().NewDDE(tag, values);
    NUV_ASSERT(element != nullptr);
    return element;
}

// ---- TurDirectoryRecord

TurDirectoryRecord::TurDirectoryRecord() {
    iDDEFactory& factory = DirectoryElementFactory();
    FItem = factory.NewItem(false);
    NUV_ASSERT(FItem != nullptr);
    FKeys = FItem->GetItemValue();
    FKeys->Add(NewDirectoryElement(tags::OffsetOfTheNextDirectoryRecord, {0u}));
    FKeys->Add(NewDirectoryElement(tags::RecordInUseFlag, {0xFFFFu}));
    FKeys->Add(NewDirectoryElement(tags::OffsetOfReferencedLowerLevelDirectoryEntity, {0u}));
    FKeys->Add(NewDirectoryElement(tags::DirectoryRecordType, {""}));
}

TurDirectoryRecord::TurDirectoryRecord(iDDE* item) : FItem(item), FKeys(item->GetItemValue()) {
    FItem->FOnChange.Clear();
}

TurDirectoryRecord::~TurDirectoryRecord() { delete FItem; }

void TurDirectoryRecord::FSetText(TDicomTag tag, const std::string& text) {
    if (iDDE* element = FKeys->Find(tag); element != nullptr)
        element->SetText(text);
    else
        FKeys->Insert(NewDirectoryElement(tag, {text}));
}

void TurDirectoryRecord::FSetULong(TDicomTag tag, uint32_t value) {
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

void TurDirectoryRecord::SetRecordType(const std::string& text) { FSetText(tags::DirectoryRecordType, text); }
void TurDirectoryRecord::SetNextRecordOffset(uint32_t offset) {
    FSetULong(tags::OffsetOfTheNextDirectoryRecord, offset);
}
void TurDirectoryRecord::SetLowerLevelOffset(uint32_t offset) {
    FSetULong(tags::OffsetOfReferencedLowerLevelDirectoryEntity, offset);
}

std::string TurDirectoryRecord::GetKeyText(TDicomTag tag) const { return TextOf(FKeys, tag); }
std::string TurDirectoryRecord::GetRecordType() const { return GetKeyText(tags::DirectoryRecordType); }
std::string TurDirectoryRecord::GetReferencedFileID() const { return GetKeyText(tags::ReferencedFileID); }
std::string TurDirectoryRecord::GetReferencedSOPClassUID() const {
    return GetKeyText(tags::ReferencedSOPClassUIDInFile);
}
std::string TurDirectoryRecord::GetReferencedSOPInstanceUID() const {
    return GetKeyText(tags::ReferencedSOPInstanceUIDInFile);
}
void TurDirectoryRecord::SetReferencedFileID(const std::string& text) { FSetText(tags::ReferencedFileID, text); }
void TurDirectoryRecord::SetReferencedSOPClassUID(const std::string& text) {
    FSetText(tags::ReferencedSOPClassUIDInFile, text);
}
void TurDirectoryRecord::SetReferencedSOPInstanceUID(const std::string& text) {
    FSetText(tags::ReferencedSOPInstanceUIDInFile, text);
}
void TurDirectoryRecord::SetReferencedTransferSyntaxUID(const std::string& text) {
    FSetText(tags::ReferencedTransferSyntaxUIDInFile, text);
}

void TurDirectoryRecord::CompleteLeadingElements() {
    if (FKeys->Find(tags::OffsetOfTheNextDirectoryRecord) == nullptr)
        FKeys->Insert(NewDirectoryElement(tags::OffsetOfTheNextDirectoryRecord, {0u}));
    if (FKeys->Find(tags::RecordInUseFlag) == nullptr)
        FKeys->Insert(NewDirectoryElement(tags::RecordInUseFlag, {0xFFFFu}));
    if (FKeys->Find(tags::OffsetOfReferencedLowerLevelDirectoryEntity) == nullptr)
        FKeys->Insert(NewDirectoryElement(tags::OffsetOfReferencedLowerLevelDirectoryEntity, {0u}));
    if (FKeys->Find(tags::DirectoryRecordType) == nullptr)
        FKeys->Insert(NewDirectoryElement(tags::DirectoryRecordType, {""}));
}

// ---- kinds

TurPrivateIE::~TurPrivateIE() = default;

std::string TurInstance::GetInstanceCreationTime() const { return GetKeyText(tags::InstanceCreationTime); }

int32_t TurInstance::FNumberOf(TDicomTag tag) const { return TurStr2Int(GetKeyText(tag)).ToInt(); }

TurSeriesIE::TurSeriesIE(TurDicomFileObject& file) {
    SetRecordType(kTypeText);
    AppendKeys(*FKeys, file,
               {tags::SeriesDate, tags::SeriesTime, tags::Modality, tags::InstitutionName, tags::SeriesDescription,
                tags::SeriesInstanceUID, tags::SeriesNumber});
}

TurSeriesIE::~TurSeriesIE() = default;

std::string TurSeriesIE::GetSeriesDate() const { return GetKeyText(tags::SeriesDate); }
std::string TurSeriesIE::GetSeriesTime() const { return GetKeyText(tags::SeriesTime); }
std::string TurSeriesIE::GetModality() const { return GetKeyText(tags::Modality); }
std::string TurSeriesIE::GetInstitutionName() const { return GetKeyText(tags::InstitutionName); }
std::string TurSeriesIE::GetSeriesDescription() const { return GetKeyText(tags::SeriesDescription); }
std::string TurSeriesIE::GetSeriesInstanceUID() const { return GetKeyText(tags::SeriesInstanceUID); }
int32_t TurSeriesIE::GetSeriesNumber() const { return TurStr2Int(GetKeyText(tags::SeriesNumber)).ToInt(); }
std::string TurSeriesIE::GetSpecificCharacterSet() const { return CharacterSetOf(FKeys); }

TurStudyIE::TurStudyIE(TurDicomFileObject& file) {
    SetRecordType(kTypeText);
    AppendKeys(*FKeys, file,
               {tags::StudyDate, tags::StudyTime, tags::AccessionNumber, tags::ReferringPhysicianName,
                tags::StudyDescription, tags::StudyInstanceUID, tags::StudyID});
}

TurStudyIE::~TurStudyIE() = default;

std::string TurStudyIE::GetStudyDate() const { return GetKeyText(tags::StudyDate); }
std::string TurStudyIE::GetStudyTime() const { return GetKeyText(tags::StudyTime); }
std::string TurStudyIE::GetAccessionNumber() const { return GetKeyText(tags::AccessionNumber); }
std::string TurStudyIE::GetReferringPhysicianName() const { return GetKeyText(tags::ReferringPhysicianName); }
std::string TurStudyIE::GetStudyDescription() const { return GetKeyText(tags::StudyDescription); }
std::string TurStudyIE::GetStudyInstanceUID() const { return GetKeyText(tags::StudyInstanceUID); }
std::string TurStudyIE::GetStudyID() const { return GetKeyText(tags::StudyID); }
std::string TurStudyIE::GetSpecificCharacterSet() const { return CharacterSetOf(FKeys); }

int32_t TurStudyIE::GetImageCount() const {
    int32_t count = 0;
    for (const TurSeriesIE* series : FSeries) count += series->GetImageCount();
    return count;
}

TurPatientIE::TurPatientIE(TurDicomFileObject& file) {
    SetRecordType(kTypeText);
    AppendKeys(*FKeys, file, {tags::PatientName, tags::PatientID, tags::PatientBirthDate, tags::PatientSex});
}

TurPatientIE::~TurPatientIE() = default;

std::string TurPatientIE::GetPatientName() const { return GetKeyText(tags::PatientName); }
std::string TurPatientIE::GetPatientID() const { return GetKeyText(tags::PatientID); }
std::string TurPatientIE::GetBirthDate() const { return GetKeyText(tags::PatientBirthDate); }
std::string TurPatientIE::GetSex() const { return GetKeyText(tags::PatientSex); }
std::string TurPatientIE::GetSpecificCharacterSet() const { return CharacterSetOf(FKeys); }

int32_t TurPatientIE::GetImageCount() const {
    int32_t count = 0;
    for (const TurStudyIE* study : FStudy) count += study->GetImageCount();
    return count;
}

TurTopicIE::TurTopicIE(iDDE* item) : TurDirectoryRecord(item) {
    if (!TurTags(FKeys).IsEmpty()) return;
    FKeys->Insert(NewDirectoryElement(tags::DirectoryRecordType, {kTypeText}));
    for (const TDicomTag tag : {tags::TopicTitle, tags::TopicSubject, tags::TopicAuthor, tags::TopicKeywords})
        FKeys->Insert(NewDirectoryElement(tag));
}

TurTopicIE::~TurTopicIE() = default;

}  // namespace NUV_dicom
