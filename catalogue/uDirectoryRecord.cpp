/*
 * Builds and edits the records of a DICOM directory tree, where a record owns one sequence item
 * and FKeys points at the keys inside it. A record either takes over an existing item or starts as
 * a new one with four leading keys; the constructors given a DICOM file then set the type and
 * append copies of that file's keys. For instance records the TurInstance constructor runs first,
 * and BuildKind then adds what the kind needs. Keys must end up in ascending tag order, so lists
 * for Add are written in that order and latecomers use Insert. The date and time parsers near the
 * end serve comparisons.
 */
#include "catalogue/uDirectoryRecord.h"

#include <optional>

#include "dicom/factories/uFactoryHolders.h"
#include "dicom/factories/uFileObject.h"
#include "dicom/factories/uTransferSyntax.h"
#include "dicom/objects/uAssertion.h"
#include "dicom/objects/uDDESet.h"
#include "dicom/objects/uItems.h"
#include "dicom/objects/uValueInterface.h"
#include "platform/DateTime.h"

namespace NUV_dicom {

namespace {

// The name of the DICOM default repertoire, reported when a record has no Specific Character Set
// or an empty one.
constexpr const char* kDefaultCharacterSet = "ISO_IR 6";

// An absent element and one with an empty value both give an empty text, so callers of the key
// getters cannot tell the two apart.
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
    // The copies come from the directory's own factory, not the file's, so keys of a file in
    // another transfer syntax end up in the one encoding the directory is written in.
    iDDEFactory& factory = DirectoryElementFactory();
    TurIOD& data = file.DataSet;
    // The FindNext calls below share this cursor, so it is set back to the start first. The tag
    // lists passed in ascend, for example (0008,0021), (0008,0031), (0008,0060) for a series, and
    // Specific Character Set (0008,0005) precedes them all.
    data.FCurrent = 0;
    if (iDDE* found = data.FindNext(tags::SpecificCharacterSet); found != nullptr && found->GetVL() > 0)
        if (iDDE* copy = factory.CopyDDE(found); copy != nullptr) record.Add(copy);
    for (const TDicomTag tag : keys) {
        iDDE* found = data.FindNext(tag);
        iDDE* copy = found != nullptr ? factory.CopyDDE(found) : nullptr;
        // Add appends, which keeps tag order here because the keys already in the record are from
        // group 0004 and the copied ones start at group 0008.
        record.Add(copy != nullptr ? copy : NewDirectoryElement(tag));
    }
}

}  // namespace

iDDEFactory& DirectoryElementFactory() {
    // Made on the first call and kept until the program ends, so the reference handed out stays
    // valid and callers share one factory.
    static const TurDDEFactory holder(TransferSyntax::ExplicitLittleEndian);
    return *holder.GetFactory();
}

// The caller owns the new element until it hands it to a data set. Without values the element is
// empty, which is how a key with nothing to tell is written.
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
    // Appended in ascending tag order: (0004,1400), (0004,1410), (0004,1420), (0004,1430). The
    // offsets are placeholders until a save sets them, 0xFFFF marks the record as in use, and the
    // constructors of the kinds replace the empty type.
    FKeys->Add(NewDirectoryElement(tags::OffsetOfTheNextDirectoryRecord, {0u}));
    FKeys->Add(NewDirectoryElement(tags::RecordInUseFlag, {0xFFFFu}));
    FKeys->Add(NewDirectoryElement(tags::OffsetOfReferencedLowerLevelDirectoryEntity, {0u}));
    FKeys->Add(NewDirectoryElement(tags::DirectoryRecordType, {""}));
}

// Takes ownership of the item, which must not be null and must hold an item value. Whoever held it
// before has to let it go, or it would be deleted twice. Clearing FOnChange drops the change
// handlers the item brought with it, so later edits of the keys do not reach them.
TurDirectoryRecord::TurDirectoryRecord(iDDE* item) : FItem(item), FKeys(item->GetItemValue()) {
    FItem->FOnChange.Clear();
}

// FKeys points into the item and goes with it, so it must not be deleted on its own.
TurDirectoryRecord::~TurDirectoryRecord() { delete FItem; }

// An existing element is changed in place and keeps its position; a missing one is inserted in tag
// order, so the setters may be called in whatever order suits the caller.
void TurDirectoryRecord::FSetText(TDicomTag tag, const std::string& text) {
    if (iDDE* element = FKeys->Find(tag); element != nullptr)
        element->SetText(text);
    else
        FKeys->Insert(NewDirectoryElement(tag, {text}));
}

void TurDirectoryRecord::FSetULong(TDicomTag tag, uint32_t value) {
    iDDE* element = FKeys->Find(tag);
    // The value is overwritten in place only when the element already holds at least one
    // little-endian 32-bit number. That leaves the item's size as it was, which matters once
    // offsets have been worked out from it.
    if (auto* number = element != nullptr ? element->AsCVSingle<uint32_t, TurLEV>() : nullptr;
        number != nullptr && number->GetCount() > 0) {
        number->GetField(0).Set(value);
        return;
    }
    // Absent, or read from a foreign file in a form that cannot hold the offset.
    if (element != nullptr) FKeys->RemoveTag(tag);
    // Reached with no element of this tag left in the item, so the insertion cannot make a
    // duplicate.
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
    // The two offsets in the one form the placement writes them in (a UL of
    // one value), so that the item's size taken now is the size written:
    // an offset read empty, or in another form, is replaced before sizing.
    for (const TDicomTag tag :
         {tags::OffsetOfTheNextDirectoryRecord, tags::OffsetOfReferencedLowerLevelDirectoryEntity}) {
        // In explicit VR an empty UL takes 8 bytes and one with a value takes 12. Sizing the item
        // with an empty offset and filling it in later would put whatever follows 4 bytes further
        // on than computed. A usable offset keeps its old value here, since only its size matters
        // now.
        iDDE* element = FKeys->Find(tag);
        auto* number = element != nullptr ? element->AsCVSingle<uint32_t, TurLEV>() : nullptr;
        if (number == nullptr || number->GetCount() == 0) FSetULong(tag, 0);
    }
    // Only a missing flag is added; one read from a file keeps its value, even 0 for a record not
    // in use.
    if (FKeys->Find(tags::RecordInUseFlag) == nullptr)
        FKeys->Insert(NewDirectoryElement(tags::RecordInUseFlag, {0xFFFFu}));
    if (FKeys->Find(tags::DirectoryRecordType) == nullptr)
        FKeys->Insert(NewDirectoryElement(tags::DirectoryRecordType, {""}));
}

// ---- kinds

TurPrivateIE::~TurPrivateIE() = default;

std::string TurInstance::GetInstanceCreationTime() const { return GetKeyText(tags::InstanceCreationTime); }

// The number is parsed from the key's text on each call, so an absent key goes through TurStr2Int
// as an empty text.
int32_t TurInstance::FNumberOf(TDicomTag tag) const { return TurStr2Int(GetKeyText(tag)).ToInt(); }

TurSeriesIE::TurSeriesIE(TurDicomFileObject& file) {
    // The base constructor has already put in an empty Directory Record Type, so this fills that
    // element in place and the keys appended next still follow it.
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
// The effective character set for decoding the texts of this record: its own when it has one, else
// the default name, so the result is never empty.
std::string TurSeriesIE::GetSpecificCharacterSet() const { return CharacterSetOf(FKeys); }

TurStudyIE::TurStudyIE(TurDicomFileObject& file) {
    // Same steps as for a series. The keys below run from Study Date (0008,0020) to Study ID
    // (0020,0010) and have to stay ascending when one is added.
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

// Summed over the series on each call and not stored, so it follows additions and removals at
// once. A study without series gives 0.
int32_t TurStudyIE::GetImageCount() const {
    int32_t count = 0;
    for (const TurSeriesIE* series : FSeries) count += series->GetImageCount();
    return count;
}

TurPatientIE::TurPatientIE(TurDicomFileObject& file) {
    SetRecordType(kTypeText);
    // All four keys are in group 0010, in ascending order. One the file lacks is still written,
    // with no value.
    AppendKeys(*FKeys, file, {tags::PatientName, tags::PatientID, tags::PatientBirthDate, tags::PatientSex});
}

TurPatientIE::~TurPatientIE() = default;

std::string TurPatientIE::GetPatientName() const { return GetKeyText(tags::PatientName); }
std::string TurPatientIE::GetPatientID() const { return GetKeyText(tags::PatientID); }
std::string TurPatientIE::GetBirthDate() const { return GetKeyText(tags::PatientBirthDate); }
std::string TurPatientIE::GetSex() const { return GetKeyText(tags::PatientSex); }
std::string TurPatientIE::GetSpecificCharacterSet() const { return CharacterSetOf(FKeys); }

// Adds up the counts of the studies, which in turn add up their series, so one call walks the tree
// down to series level.
int32_t TurPatientIE::GetImageCount() const {
    int32_t count = 0;
    for (const TurStudyIE* study : FStudy) count += study->GetImageCount();
    return count;
}

TurTopicIE::TurTopicIE(iDDE* item) : TurDirectoryRecord(item) {
    // An item that already has keys, as one read from a file does, is left as it is. Only a blank
    // one gets the type and four empty topic keys; the two offsets and the in-use flag are not set
    // here but by CompleteLeadingElements.
    if (!TurTags(FKeys).IsEmpty()) return;
    FKeys->Insert(NewDirectoryElement(tags::DirectoryRecordType, {kTypeText}));
    for (const TDicomTag tag : {tags::TopicTitle, tags::TopicSubject, tags::TopicAuthor, tags::TopicKeywords})
        FKeys->Insert(NewDirectoryElement(tag));
}

TurTopicIE::~TurTopicIE() = default;

}  // namespace NUV_dicom

// ---- instance-level records built from a file

namespace NUV_dicom {

namespace {

// A part of a DICOM time text: replaced by low when it sorts outside
// [low, high] as text (byte by byte, a beginning sorting first).
std::string Bounded(const std::string& part, const char* low, const char* high) {
    // The comparison is textual, so a one-digit part can be replaced: with bounds "00" and "23",
    // "9" sorts after "23" and becomes "00", while "1" is kept. A mixed part such as "1a" can pass
    // too and is turned down later by NumberOfPart.
    return part < low || part > high ? std::string(low) : part;
}

// The decimal number of a part; empty when it holds anything but digits.
std::optional<int> NumberOfPart(const std::string& part) {
    // An empty part counts as no number rather than 0. The callers pass at most four characters,
    // so the sum below cannot overflow an int.
    if (part.empty()) return std::nullopt;
    int value = 0;
    for (const char c : part) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Date and time parts read into a value; 0 when a part is no number or the
// parts form no valid date and time.
double ValueOf(const std::string& year, const std::string& month, const std::string& day, const std::string& hour,
               const std::string& minute, const std::string& second, const std::string& fraction) {
    const auto y = NumberOfPart(year), mo = NumberOfPart(month), d = NumberOfPart(day);
    const auto h = NumberOfPart(hour), mi = NumberOfPart(minute), s = NumberOfPart(second);
    // Only milliseconds are kept of the six fraction digits: "250000" gives 250.
    const auto ms = NumberOfPart(fraction.substr(0, 3));
    if (!y || !mo || !d || !h || !mi || !s || !ms) return 0;
    // Bounding the parts one by one does not rule out a day the month lacks: 31 passes as a day,
    // but 31 February fails here and gives 0.
    if (!platform::isValidDate(*y, *mo, *d) || *h > 23 || *mi > 59 || *s > 59) return 0;
    return platform::encodeDate(*y, *mo, *d).value + platform::encodeTime(*h, *mi, *s, *ms).value;
}

// Copies the fraction characters from text at index (at most six) over
// "000000"; outside "000000" to "999999" it becomes "000000".
std::string FractionOf(const std::string& text, size_t index) {
    // Zeros fill up on the right, as befits a decimal fraction: "25" becomes "250000", a quarter
    // of a second, not 25 millionths.
    std::string fraction = "000000";
    const std::string digits = index < text.size() ? text.substr(index, 6) : std::string();
    fraction.replace(0, digits.size(), digits);
    return Bounded(fraction, "000000", "999999");
}

}  // namespace

double TimeTextToValue(const std::string& text) {
    if (text.empty()) return 0;
    const size_t length = text.size();
    // Parts the text does not reach keep these defaults, so "09" reads as 09:00:00.
    std::string hours = text.substr(0, 2), minutes = "00", seconds = "00", fraction = "000000";
    hours = Bounded(hours, "00", "23");
    size_t p = 3;  // positions count from 1
    if (length > 3) {
        // A character that is no digit is taken for a separator and skipped, so both forms work:
        // in "091500" the minutes start at position 3, in "09:15:00" at position 4, and both read
        // 15.
        if (!IsDigit(text[p - 1])) ++p;
        minutes = Bounded(p - 1 < length ? text.substr(p - 1, 2) : std::string(), "00", "59");
        p += 2;
    }
    if (length > p) {
        if (!IsDigit(text[p - 1])) ++p;
        seconds = Bounded(p - 1 < length ? text.substr(p - 1, 2) : std::string(), "00", "59");
        p += 2;
    }
    // As an index from 0, p is the character after the point. For "091500.25" p is 7 here and the
    // fraction starts at '2'; "091500." has length 7, so it ends before this and keeps a zero
    // fraction.
    if (length > p) fraction = FractionOf(text, p);  // the character at p (the point) skipped
    // Day 0 is 30/12/1899: the value is the time of day alone.
    return ValueOf("1899", "12", "30", hours, minutes, seconds, fraction);
}

// The value is for comparing: a later date and time gives a larger number, and 0 stands for an
// empty or unreadable text.
double TurSrDocumentIE::FDateTimeToValue(const std::string& text) {
    if (text.empty()) return 0;
    const size_t length = text.size();
    const std::string year = Bounded(text.substr(0, 4), "0001", "2200");
    // Month, day, hour, minute and second start at their lowest values, so a shortened text still
    // has a full date: "2024" reads as 1 January 2024, 00:00:00.
    std::string parts[5] = {"01", "01", "00", "00", "00"};
    const char* const bounds[5][2] = {{"01", "12"}, {"01", "31"}, {"00", "23"}, {"00", "59"}, {"00", "60"}};
    size_t p = 5;
    // The condition says that two characters are left from position p on, counted from 1.
    // "20240131" has length 8: month at p = 5 (9 >= 7) and day at p = 7 (9 >= 9) are read, then p
    // = 9 ends the loop (9 >= 11 fails).
    for (int i = 0; i < 5 && length + 1 >= p + 2; ++i) {
        if (!IsDigit(text[p - 1])) ++p;
        parts[i] = Bounded(p - 1 < length ? text.substr(p - 1, 2) : std::string(), bounds[i][0], bounds[i][1]);
        p += 2;
    }
    std::string fraction = "000000";
    // With "20240131091500.5" p is 15 and the length 16, so 17 >= 17 holds and the digit at index
    // 15, after the point, is read as "500000".
    if (length + 1 >= p + 2) fraction = FractionOf(text, p);
    return ValueOf(year, parts[0], parts[1], parts[2], parts[3], parts[4], fraction);
}

void AppendInstanceKeys(TurDirectoryRecord& record, TurDicomFileObject& file, std::initializer_list<TKey> keys) {
    iDDEFactory& factory = DirectoryElementFactory();
    TurIOD& data = file.DataSet;
    // As in AppendKeys, the cursor starts at the front and the keys must be listed in ascending
    // tag order.
    data.FCurrent = 0;
    for (const TKey& key : keys) {
        const iDDE* found = data.FindNext(key.tag);
        iDDE* copy = found != nullptr ? factory.CopyDDE(const_cast<iDDE*>(found)) : nullptr;
        const bool before = key.rule == TKeyRule::LeftOut || key.rule == TKeyRule::LeftOutUnlessValued;
        // A key of this rule that is present but empty counts as missing, so the copy is dropped.
        // Under the other rules an empty element is copied as it stands, and the default text is
        // used only where there is no copy.
        if (copy != nullptr && key.rule == TKeyRule::LeftOutUnlessValued && found->GetVL() == 0) {
            delete copy;
            copy = nullptr;
        }
        if (copy == nullptr) {
            switch (key.rule) {
                case TKeyRule::Empty: copy = NewDirectoryElement(key.tag); break;
                case TKeyRule::Text: copy = NewDirectoryElement(key.tag, {key.text}); break;
                case TKeyRule::EmptySequence:
                    copy = factory.NewSequence(key.tag.group, key.tag.element, false);
                    break;
                // This continues the loop over the keys, not the switch, so no element is added
                // for this key.
                case TKeyRule::LeftOut:
                case TKeyRule::LeftOutUnlessValued: continue;
            }
        }
        // Keys that sort before the common ones go to their place in tag order.
        if (before)
            record.FKeys->Insert(copy);
        else
            record.FKeys->Add(copy);
    }
}

TurInstance::TurInstance(TurDicomFileObject& file, const std::string& fileID) {
    // This and the three setters below insert keys of group 0004, ahead of the group 0008 keys
    // that AppendInstanceKeys then appends.
    SetReferencedFileID(fileID);
    TurIOD& meta = file.MetaGroup;
    meta.FCurrent = 0;
    // The lookups share the cursor of the meta group, so the calls below go in tag order:
    // (0002,0002), (0002,0003), (0002,0010). A missing element gives an empty text, and the key is
    // then written with no value.
    auto text = [&](TDicomTag tag) {
        const iDDE* element = meta.FindNext(tag);
        return element != nullptr ? element->GetText() : std::string();
    };
    const std::string sopClass = text(tags::MediaStorageSOPClassUID);
    const std::string sopInstance = text(tags::MediaStorageSOPInstanceUID);
    const std::string transferSyntax = text(tags::TransferSyntaxUID);
    SetReferencedSOPClassUID(sopClass);
    SetReferencedSOPInstanceUID(sopInstance);
    SetReferencedTransferSyntaxUID(transferSyntax);
    AppendInstanceKeys(*this, file, {{tags::InstanceCreationDate, TKeyRule::Empty},
                                     {tags::InstanceCreationTime, TKeyRule::Empty}});
}

namespace {

// The kind's part of a record built from a file: its type, then its keys.
template <class R>
void BuildKind(R& record, TurDicomFileObject& file, std::initializer_list<TKey> keys) {
    // R is the concrete kind, so its own kTypeText is used. The common instance keys are already
    // there, since the TurInstance constructor has finished by now.
    record.SetRecordType(R::kTypeText);
    AppendInstanceKeys(record, file, keys);
}

// Shared by the kinds that carry an Instance Number: the file's own, or "1" when the file has
// none.
constexpr TKey kInstanceNumberKey{tags::InstanceNumber, TKeyRule::Text, "1"};

}  // namespace

TurImageIE::TurImageIE(TurDicomFileObject& file, const std::string& fileID) : TurInstance(file, fileID) {
    // Image Type (0008,0008) sorts before the Instance Creation Date (0008,0012) that TurInstance
    // has already added. Its rule makes it go in by Insert, where Add would break the tag order.
    BuildKind(*this, file,
              {{tags::ImageType, TKeyRule::LeftOut}, kInstanceNumberKey, {tags::NumberOfFrames, TKeyRule::Text, "1"}});
}

TurOverlayIE::TurOverlayIE(TurDicomFileObject& file, const std::string& fileID) : TurInstance(file, fileID) {
    BuildKind(*this, file, {{tags::OverlayNumber, TKeyRule::Text, "1"}});
}

TurModalityLutIE::TurModalityLutIE(TurDicomFileObject& file, const std::string& fileID) : TurInstance(file, fileID) {
    BuildKind(*this, file, {{tags::LUTNumber, TKeyRule::Text, "1"}});
}

TurVoiLutIE::TurVoiLutIE(TurDicomFileObject& file, const std::string& fileID) : TurInstance(file, fileID) {
    BuildKind(*this, file, {{tags::LUTNumber, TKeyRule::Text, "1"}});
}

TurCurveIE::TurCurveIE(TurDicomFileObject& file, const std::string& fileID) : TurInstance(file, fileID) {
    BuildKind(*this, file, {{tags::CurveNumber, TKeyRule::Text, "1"}});
}

TurStoredPrintIE::TurStoredPrintIE(TurDicomFileObject& file, const std::string& fileID) : TurInstance(file, fileID) {
    BuildKind(*this, file, {kInstanceNumberKey});
}

TurRtDoseIE::TurRtDoseIE(TurDicomFileObject& file, const std::string& fileID) : TurInstance(file, fileID) {
    BuildKind(*this, file, {kInstanceNumberKey, {tags::DoseSummationType, TKeyRule::Empty}});
}

TurRtStructureSetIE::TurRtStructureSetIE(TurDicomFileObject& file, const std::string& fileID)
    : TurInstance(file, fileID) {
    // "Unknown" stands in for a missing label, while a missing date or time is written empty.
    BuildKind(*this, file,
              {kInstanceNumberKey, {tags::StructureSetLabel, TKeyRule::Text, "Unknown"},
               {tags::StructureSetDate, TKeyRule::Empty}, {tags::StructureSetTime, TKeyRule::Empty}});
}

TurRtPlanIE::TurRtPlanIE(TurDicomFileObject& file, const std::string& fileID) : TurInstance(file, fileID) {
    BuildKind(*this, file,
              {kInstanceNumberKey, {tags::RTPlanLabel, TKeyRule::Text, "Unknown"}, {tags::RTPlanDate, TKeyRule::Empty},
               {tags::RTPlanTime, TKeyRule::Empty}});
}

TurRtTreatmentRecordIE::TurRtTreatmentRecordIE(TurDicomFileObject& file, const std::string& fileID)
    : TurInstance(file, fileID) {
    BuildKind(*this, file,
              {kInstanceNumberKey, {tags::TreatmentDate, TKeyRule::Empty}, {tags::TreatmentTime, TKeyRule::Empty}});
}

TurPresentationIE::TurPresentationIE(TurDicomFileObject& file, const std::string& fileID)
    : TurInstance(file, fileID) {
    // Specific Character Set (0008,0005) also sorts before the common keys and is inserted. It
    // appears only when the file gives it a value; otherwise GetKeyText finds no such key in the
    // record.
    BuildKind(*this, file,
              {{tags::SpecificCharacterSet, TKeyRule::LeftOutUnlessValued},
               {tags::ReferencedSeriesSequence, TKeyRule::EmptySequence},
               kInstanceNumberKey,
               {tags::ContentLabel, TKeyRule::Text, "Unknown"},
               {tags::ContentDescription, TKeyRule::Empty},
               {tags::PresentationCreationDate, TKeyRule::Empty},
               {tags::PresentationCreationTime, TKeyRule::Empty},
               {tags::ContentCreatorName, TKeyRule::Empty}});
}

TurWaveformIE::TurWaveformIE(TurDicomFileObject& file, const std::string& fileID) : TurInstance(file, fileID) {
    BuildKind(*this, file,
              {{tags::ContentDate, TKeyRule::Empty}, {tags::ContentTime, TKeyRule::Empty}, kInstanceNumberKey});
}

TurKeyObjectDocIE::TurKeyObjectDocIE(TurDicomFileObject& file, const std::string& fileID)
    : TurInstance(file, fileID) {
    // Concept Name Code Sequence is copied with its items when the file has it; a missing one
    // becomes a sequence without items, not a plain empty element.
    BuildKind(*this, file,
              {{tags::ContentDate, TKeyRule::Empty}, {tags::ContentTime, TKeyRule::Empty}, kInstanceNumberKey,
               {tags::ConceptNameCodeSequence, TKeyRule::EmptySequence}});
}

TurSrDocumentIE::TurSrDocumentIE(TurDicomFileObject& file, const std::string& fileID) : TurInstance(file, fileID) {
    BuildKind(*this, file,
              {{tags::ContentDate, TKeyRule::Empty},
               {tags::ContentTime, TKeyRule::Empty},
               kInstanceNumberKey,
               {tags::ConceptNameCodeSequence, TKeyRule::EmptySequence},
               {tags::CompletionFlag, TKeyRule::Text, "PARTIAL"},
               {tags::VerificationFlag, TKeyRule::Text, "UNVERIFIED"}});
    // The flag is read from the record just built, so a file without one counts as "UNVERIFIED"
    // and gets no verification time.
    if (FGetVerificationFlag() != "VERIFIED") return;
    const iDDE* latest = FGetLatestVerificationDateTime(file);
    iDDE* copy = latest != nullptr ? DirectoryElementFactory().CopyDDE(const_cast<iDDE*>(latest)) : nullptr;
    // Verification DateTime (0040,A030) sorts before the Concept Name Code Sequence (0040,A043)
    // already in place, hence Insert. A verified document with no readable time gets the key
    // empty.
    FKeys->Insert(copy != nullptr ? copy : NewDirectoryElement(tags::VerificationDateTime));
}

std::string TurSrDocumentIE::FGetVerificationFlag() const { return GetKeyText(tags::VerificationFlag); }

// The result still belongs to the file's data set, so the caller must copy it and not delete it.
// It is null when the sequence is absent or no item has a usable time.
iDDE* TurSrDocumentIE::FGetLatestVerificationDateTime(TurDicomFileObject& file) {
    const iDDE* observers = file.DataSet.Find(tags::VerifyingObserverSequence);
    if (observers == nullptr) return nullptr;
    auto* items = dynamic_cast<TurDDESequenceValue*>(observers->GetValueObject());
    if (items == nullptr) return nullptr;
    iDDE* best = nullptr;
    double bestValue = 0;
    for (iDDE* item : items->FElements) {
        auto* keys = item->GetTag() == tags::Item ? dynamic_cast<TurDDEItemValue*>(item->GetValueObject()) : nullptr;
        iDDE* when = keys != nullptr ? keys->Find(tags::VerificationDateTime) : nullptr;
        if (when == nullptr) continue;
        const double value = FDateTimeToValue(when->GetText());
        // An unreadable time has the value 0 and never wins against the starting 0. Of equal times
        // the first stays. A date alone counts as midnight, so "20240131091500" beats "20240131".
        if (value > bestValue) {
            bestValue = value;
            best = when;
        }
    }
    return best;
}

}  // namespace NUV_dicom
