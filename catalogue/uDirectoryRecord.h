#pragma once
// Directory records: the catalogue of a DICOMDIR as a tree. Each record owns
// the item (FFFE,E000) that carries its keys and holds its children in one
// typed list per child record type. A save lays the tree out depth-first
// into the Directory Record Sequence and fills in every offset:
//
//   uint32_t offset = firstItemPosition;
//   patient->PlaceInSequence(offset, *sequenceItems);  // the patient, then its subtree
//
// Every record kind names its child lists in ForEachList, in member order;
// that order is the order of placement, and the members die in reverse.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dicom/factories/uDDEFactory.h"
#include "dicom/objects/uDDE.h"
#include "dicom/objects/uDDESet.h"
#include "dicom/objects/uTags.h"

namespace NUV_dicom {

class TurDicomFileObject;

// The explicit VR little endian factory that makes every element of a
// DICOMDIR, and a new element of it with the dictionary's VR and the values.
iDDEFactory& DirectoryElementFactory();
iDDE* NewDirectoryElement(TDicomTag tag, const TDDEValueList& values = {});

// A DICOM TM text as the time of day, a fraction of a day (midnight 0): each
// part that sorts outside its bounds as text is taken as its lower bound;
// 0 for an empty text and for parts that are no numbers.
double TimeTextToValue(const std::string& text);

// Deepest nesting of records below the root that is read, sized, placed or
// destroyed (a PRIVATE record may hold PRIVATE records without end).
constexpr int kMaxRecordDepth = 64;

class TurDirectoryRecord {
public:
    // A new item holding the four leading elements: both offsets 0, in use
    // (FFFFH), an empty type.
    TurDirectoryRecord();
    // Takes over an item read from a DICOMDIR; it no longer reports to the
    // set it came from.
    explicit TurDirectoryRecord(iDDE* item);
    virtual ~TurDirectoryRecord();
    TurDirectoryRecord(const TurDirectoryRecord&) = delete;
    TurDirectoryRecord& operator=(const TurDirectoryRecord&) = delete;

    // The setters find their element by tag and insert it in tag order when
    // the item lacks it.
    void SetRecordType(const std::string& text);
    void SetNextRecordOffset(uint32_t offset);
    void SetLowerLevelOffset(uint32_t offset);

    // Display texts; empty when the element is absent.
    std::string GetRecordType() const;
    std::string GetReferencedFileID() const;
    std::string GetReferencedSOPClassUID() const;
    std::string GetReferencedSOPInstanceUID() const;
    void SetReferencedFileID(const std::string& text);
    void SetReferencedSOPClassUID(const std::string& text);
    void SetReferencedSOPInstanceUID(const std::string& text);
    void SetReferencedTransferSyntaxUID(const std::string& text);

    // The display text of a key; empty when the element is absent.
    std::string GetKeyText(TDicomTag tag) const;

    // Gives the item any of the four leading elements it lacks (offsets 0,
    // in use), each in tag order, and makes an offset that is empty or in
    // another form a UL of one value. Placement does it first, before it
    // takes the item's size.
    void CompleteLeadingElements();

    iDDE* FItem = nullptr;
    TurDDESet<iDDE>* FKeys = nullptr;

protected:
    // Replaces the text of the element of tag, or inserts a new element
    // holding it.
    void FSetText(TDicomTag tag, const std::string& text);
    void FSetULong(TDicomTag tag, uint32_t value);
};

// What the DICOMDIR builder keeps beside a list to find places in it without
// reading every record's keys (uDicomDirBuilder.cpp).
class TurListIndex {
public:
    virtual ~TurListIndex() = default;
    // The list's change count the index is in step with.
    uint64_t FChanges = 0;
};

// The child list of one record type; it owns its records and deletes them
// last first. Every change counts in FChanges, so that an index kept beside
// the list knows when someone else changed it.
template <class T>
class TurIESet {
public:
    TurIESet() = default;
    ~TurIESet() { Clear(); }
    TurIESet(const TurIESet&) = delete;
    TurIESet& operator=(const TurIESet&) = delete;

    using RecordType = T;

    // A record of class T over the item (which it takes over), appended.
    T* Add(iDDE* item) { return Append(new T(item)); }
    // Appends a record; the list owns it from now on.
    T* Append(T* record) {
        FRecords.push_back(record);
        ++FChanges;
        return record;
    }
    // Puts a record at index (the records from there on move one place
    // back); the list owns it from now on.
    T* InsertAt(uint32_t index, T* record) {
        FRecords.insert(FRecords.begin() + index, record);
        ++FChanges;
        return record;
    }
    // A record of the list's class made from a file, inserted or appended.
    template <class... Args>
    T* InsertNew(uint32_t index, Args&&... args) {
        return InsertAt(index, new T(std::forward<Args>(args)...));
    }
    template <class... Args>
    T* AppendNew(Args&&... args) {
        return Append(new T(std::forward<Args>(args)...));
    }
    // Takes the record at index out of the list and destroys it.
    void DeleteAt(uint32_t index) {
        T* record = FRecords.at(index);
        FRecords.erase(FRecords.begin() + index);
        ++FChanges;
        delete record;
    }
    void Clear() {
        ++FChanges;
        FIndex.reset();
        while (!FRecords.empty()) {
            T* last = FRecords.back();
            FRecords.pop_back();
            delete last;
        }
    }

    uint32_t GetCount() const { return static_cast<uint32_t>(FRecords.size()); }
    bool IsEmpty() const { return FRecords.empty(); }
    T* GetAt(uint32_t index) const { return FRecords.at(index); }
    auto begin() const { return FRecords.begin(); }
    auto end() const { return FRecords.end(); }

    uint32_t GetTotalTreeSize() const {
        uint32_t size = 0;
        for (T* record : FRecords) size += record->GetTreeSize();
        return size;
    }

    std::vector<T*> FRecords;
    uint64_t FChanges = 0;
    std::unique_ptr<TurListIndex> FIndex;
};

// Puts an item of a record after the items already in the set, before a
// Sequence Delimitation Item. The set only borrows it for a write, and is
// told its new size once, when the whole tree is in it (FDoChange): telling
// it item by item would make placement quadratic in the number of records.
inline void PutItem(TurDDESet<iDDE>& items, iDDE* item) {
    std::vector<iDDE*>& elements = items.FElements;
    const bool delimited = !elements.empty() && elements.back()->GetTag() == tags::SequenceDelimitationItem;
    elements.insert(delimited ? elements.end() - 1 : elements.end(), item);
}

// The size and placement of a record subtree, shared by every kind.
template <class R>
uint32_t TreeSizeOf(R& record) {
    uint32_t size = record.FItem->GetSize();
    record.ForEachList([&](auto& list) { size += list.GetTotalTreeSize(); });
    return size;
}

template <class R>
bool HasNoChildrenOf(R& record) {
    bool none = true;
    record.ForEachList([&](auto& list) { none = none && list.IsEmpty(); });
    return none;
}

// Inserts the record's item into items at the running offset, then its
// children list by list, each followed by its own subtree; fills in the
// lower-level offset of the record and the next-record offsets of its
// children (0 for the last). The running offset ends past the subtree.
template <class R>
R* PlaceRecord(R& record, uint32_t& offset, TurDDESet<iDDE>& items) {
    record.CompleteLeadingElements();
    offset += record.FItem->GetSize();
    PutItem(items, record.FItem);
    if (HasNoChildrenOf(record)) {
        record.SetLowerLevelOffset(0);
        return &record;
    }
    record.SetLowerLevelOffset(offset);
    TurDirectoryRecord* last = nullptr;
    record.ForEachList([&](auto& list) {
        for (auto* child : list) {
            child->PlaceInSequence(offset, items);
            child->SetNextRecordOffset(offset);
            last = child;
        }
    });
    last->SetNextRecordOffset(0);
    return &record;
}

// The members every record kind declares.
#define NUV_DIRECTORY_RECORD_KIND(Class, TypeText, ReportsProgress)      \
    static constexpr const char* kTypeText = TypeText;                   \
    static constexpr bool kReportsProgress = ReportsProgress;            \
    uint32_t GetTreeSize() { return TreeSizeOf(*this); }                 \
    Class* PlaceInSequence(uint32_t& offset, TurDDESet<iDDE>& items) {   \
        return PlaceRecord(*this, offset, items);                        \
    }                                                                    \
    bool HasNoChildren() { return HasNoChildrenOf(*this); }

class TurPrivateIE : public TurDirectoryRecord {
public:
    NUV_DIRECTORY_RECORD_KIND(TurPrivateIE, "PRIVATE", false)
    TurPrivateIE() = default;
    explicit TurPrivateIE(iDDE* item) : TurDirectoryRecord(item) {}
    ~TurPrivateIE() override;
    template <class F>
    void ForEachList(F&& f) {
        f(FPrivate);
    }
    TurIESet<TurPrivateIE> FPrivate;
};

// A record with only PRIVATE children.
class TurLeafRecord : public TurDirectoryRecord {
public:
    using TurDirectoryRecord::TurDirectoryRecord;
    template <class F>
    void ForEachList(F&& f) {
        f(FPrivate);
    }
    TurIESet<TurPrivateIE> FPrivate;
};

class TurVisitIE : public TurLeafRecord {
public:
    NUV_DIRECTORY_RECORD_KIND(TurVisitIE, "VISIT", true)
    using TurLeafRecord::TurLeafRecord;
};

class TurStudyComponentIE : public TurLeafRecord {
public:
    NUV_DIRECTORY_RECORD_KIND(TurStudyComponentIE, "STUDY COMPONENT", true)
    using TurLeafRecord::TurLeafRecord;
};

class TurInterpretationIE : public TurLeafRecord {
public:
    NUV_DIRECTORY_RECORD_KIND(TurInterpretationIE, "INTERPRETATION", true)
    using TurLeafRecord::TurLeafRecord;
};

class TurResultIE : public TurDirectoryRecord {
public:
    NUV_DIRECTORY_RECORD_KIND(TurResultIE, "RESULTS", false)
    TurResultIE() = default;
    explicit TurResultIE(iDDE* item) : TurDirectoryRecord(item) {}
    template <class F>
    void ForEachList(F&& f) {
        f(FInterpretation);
        f(FPrivate);
    }
    TurIESet<TurInterpretationIE> FInterpretation;
    TurIESet<TurPrivateIE> FPrivate;
};

// The base of the fourteen instance-level kinds.
class TurInstance : public TurDirectoryRecord {
public:
    TurInstance() = default;
    explicit TurInstance(iDDE* item) : TurDirectoryRecord(item) {}
    // The keys every instance-level record built from a file holds:
    // Referenced File ID := fileID (the file's name relative to the file
    // set, components joined by "\"), the three referenced UIDs from the
    // meta group (empty when it lacks them), Instance Creation Date and Time.
    TurInstance(TurDicomFileObject& file, const std::string& fileID);
    // The number that orders the record among its siblings: its number key
    // filtered to a sign and digits; 0 when absent, empty or no number.
    virtual int32_t GetNumber() const = 0;
    // The display text of Instance Creation Time (0008,0013).
    std::string GetInstanceCreationTime() const;

    static constexpr bool kReportsProgress = true;
    uint32_t GetTreeSize() { return TreeSizeOf(*this); }
    TurInstance* PlaceInSequence(uint32_t& offset, TurDDESet<iDDE>& items) { return PlaceRecord(*this, offset, items); }
    bool HasNoChildren() { return FPrivate.IsEmpty(); }
    template <class F>
    void ForEachList(F&& f) {
        f(FPrivate);
    }
    TurIESet<TurPrivateIE> FPrivate;

protected:
    int32_t FNumberOf(TDicomTag tag) const;
};

// How a kind's key is taken from a file: copied when the file holds it,
// else as the rule says.
enum class TKeyRule {
    Empty,          // an element without value
    Text,           // one value, the default text
    EmptySequence,  // a sequence without items, of defined length
    LeftOut,        // nothing (keys before the common ones are inserted in tag order)
    LeftOutUnlessValued,  // copied only when its value length is above 0; else nothing
};

struct TKey {
    TDicomTag tag;
    TKeyRule rule;
    const char* text = nullptr;
};

// The kind's keys of a record built from a file, in ascending tag order.
void AppendInstanceKeys(TurDirectoryRecord& record, TurDicomFileObject& file, std::initializer_list<TKey> keys);

#define NUV_INSTANCE_KIND(Class, TypeText, NumberTag)                        \
    class Class : public TurInstance {                                       \
    public:                                                                  \
        static constexpr const char* kTypeText = TypeText;                   \
        static constexpr TDicomTag kNumberTag = NumberTag;                    \
        Class() = default;                                                   \
        explicit Class(iDDE* item) : TurInstance(item) {}                    \
        Class(TurDicomFileObject& file, const std::string& fileID);          \
        int32_t GetNumber() const override { return FNumberOf(kNumberTag); } \
    };

NUV_INSTANCE_KIND(TurImageIE, "IMAGE", tags::InstanceNumber)
NUV_INSTANCE_KIND(TurOverlayIE, "OVERLAY", tags::OverlayNumber)
NUV_INSTANCE_KIND(TurModalityLutIE, "MODALITY LUT", tags::LUTNumber)
NUV_INSTANCE_KIND(TurVoiLutIE, "VOI LUT", tags::LUTNumber)
NUV_INSTANCE_KIND(TurCurveIE, "CURVE", tags::CurveNumber)
NUV_INSTANCE_KIND(TurStoredPrintIE, "STORED PRINT", tags::InstanceNumber)
NUV_INSTANCE_KIND(TurRtDoseIE, "RT DOSE", tags::InstanceNumber)
NUV_INSTANCE_KIND(TurRtStructureSetIE, "RT STRUCTURE SET", tags::InstanceNumber)
NUV_INSTANCE_KIND(TurRtPlanIE, "RT PLAN", tags::InstanceNumber)
NUV_INSTANCE_KIND(TurRtTreatmentRecordIE, "RT TREAT RECORD", tags::InstanceNumber)
NUV_INSTANCE_KIND(TurPresentationIE, "PRESENTATION", tags::InstanceNumber)
NUV_INSTANCE_KIND(TurWaveformIE, "WAVEFORM", tags::InstanceNumber)

// The SR DOCUMENT kind, with its verification time.
class TurSrDocumentIE : public TurInstance {
public:
    static constexpr const char* kTypeText = "SR DOCUMENT";
    static constexpr TDicomTag kNumberTag = tags::InstanceNumber;
    TurSrDocumentIE() = default;
    explicit TurSrDocumentIE(iDDE* item) : TurInstance(item) {}
    TurSrDocumentIE(TurDicomFileObject& file, const std::string& fileID);
    int32_t GetNumber() const override { return FNumberOf(kNumberTag); }

    // A DICOM DT text as days since 30/12/1899 with the time of day as the
    // fraction; 0 for an empty text, and for parts that are no numbers or
    // do not form a valid date and time.
    static double FDateTimeToValue(const std::string& text);

private:
    std::string FGetVerificationFlag() const;
    // The Verification DateTime of the Verifying Observer Sequence item
    // that is latest (the first of equal ones), or null.
    static iDDE* FGetLatestVerificationDateTime(TurDicomFileObject& file);
};
NUV_INSTANCE_KIND(TurKeyObjectDocIE, "KEY OBJECT DOC", tags::InstanceNumber)

#undef NUV_INSTANCE_KIND

// The fourteen instance-level lists, in member order.
struct TurInstanceLists {
    TurIESet<TurImageIE> FImage;
    TurIESet<TurOverlayIE> FOverlay;
    TurIESet<TurModalityLutIE> FModalityLut;
    TurIESet<TurVoiLutIE> FVoiLut;
    TurIESet<TurCurveIE> FCurve;
    TurIESet<TurStoredPrintIE> FStoredPrint;
    TurIESet<TurRtDoseIE> FRtDose;
    TurIESet<TurRtStructureSetIE> FRtStructureSet;
    TurIESet<TurRtPlanIE> FRtPlan;
    TurIESet<TurRtTreatmentRecordIE> FRtTreatmentRecord;
    TurIESet<TurPresentationIE> FPresentation;
    TurIESet<TurWaveformIE> FWaveform;
    TurIESet<TurSrDocumentIE> FSrDocument;
    TurIESet<TurKeyObjectDocIE> FKeyObjectDoc;

    template <class F>
    void ForEachInstanceList(F&& f) {
        f(FImage);
        f(FOverlay);
        f(FModalityLut);
        f(FVoiLut);
        f(FCurve);
        f(FStoredPrint);
        f(FRtDose);
        f(FRtStructureSet);
        f(FRtPlan);
        f(FRtTreatmentRecord);
        f(FPresentation);
        f(FWaveform);
        f(FSrDocument);
        f(FKeyObjectDoc);
    }
};

class TurSeriesIE : public TurDirectoryRecord, public TurInstanceLists {
public:
    NUV_DIRECTORY_RECORD_KIND(TurSeriesIE, "SERIES", false)
    TurSeriesIE() = default;
    explicit TurSeriesIE(iDDE* item) : TurDirectoryRecord(item) {}
    // The record of the first file of a series.
    explicit TurSeriesIE(TurDicomFileObject& file);
    ~TurSeriesIE() override;
    template <class F>
    void ForEachList(F&& f) {
        ForEachInstanceList(f);
        f(FPrivate);
    }

    std::string GetSeriesDate() const;
    std::string GetSeriesTime() const;
    std::string GetModality() const;
    std::string GetInstitutionName() const;
    std::string GetSeriesDescription() const;
    std::string GetSeriesInstanceUID() const;
    int32_t GetSeriesNumber() const;
    std::string GetSpecificCharacterSet() const;
    // IMAGE records only.
    int32_t GetImageCount() const { return static_cast<int32_t>(FImage.GetCount()); }

    TurIESet<TurPrivateIE> FPrivate;
};

class TurStudyIE : public TurDirectoryRecord {
public:
    NUV_DIRECTORY_RECORD_KIND(TurStudyIE, "STUDY", false)
    TurStudyIE() = default;
    explicit TurStudyIE(iDDE* item) : TurDirectoryRecord(item) {}
    explicit TurStudyIE(TurDicomFileObject& file);
    ~TurStudyIE() override;
    template <class F>
    void ForEachList(F&& f) {
        f(FSeries);
        f(FVisit);
        f(FResults);
        f(FStudyComponent);
        f(FPrivate);
    }

    std::string GetStudyDate() const;
    std::string GetStudyTime() const;
    std::string GetAccessionNumber() const;
    std::string GetReferringPhysicianName() const;
    std::string GetStudyDescription() const;
    std::string GetStudyInstanceUID() const;
    std::string GetStudyID() const;
    std::string GetSpecificCharacterSet() const;
    int32_t GetImageCount() const;

    TurIESet<TurSeriesIE> FSeries;
    TurIESet<TurVisitIE> FVisit;
    TurIESet<TurResultIE> FResults;
    TurIESet<TurStudyComponentIE> FStudyComponent;
    TurIESet<TurPrivateIE> FPrivate;
};

class TurPatientIE : public TurDirectoryRecord {
public:
    NUV_DIRECTORY_RECORD_KIND(TurPatientIE, "PATIENT", false)
    TurPatientIE() = default;
    explicit TurPatientIE(iDDE* item) : TurDirectoryRecord(item) {}
    explicit TurPatientIE(TurDicomFileObject& file);
    ~TurPatientIE() override;
    template <class F>
    void ForEachList(F&& f) {
        f(FStudy);
        f(FPrivate);
    }

    std::string GetPatientName() const;
    std::string GetPatientID() const;
    std::string GetBirthDate() const;
    std::string GetSex() const;
    std::string GetSpecificCharacterSet() const;
    int32_t GetImageCount() const;

    TurIESet<TurStudyIE> FStudy;
    TurIESet<TurPrivateIE> FPrivate;
};

class TurTopicIE : public TurDirectoryRecord, public TurInstanceLists {
public:
    NUV_DIRECTORY_RECORD_KIND(TurTopicIE, "TOPIC", false)
    // An item that holds no element receives the type and the four empty
    // topic keys; any other item is taken as it is.
    explicit TurTopicIE(iDDE* item);
    ~TurTopicIE() override;
    template <class F>
    void ForEachList(F&& f) {
        f(FStudy);
        f(FSeries);
        ForEachInstanceList(f);
        f(FPrivate);
    }

    TurIESet<TurStudyIE> FStudy;
    TurIESet<TurSeriesIE> FSeries;
    TurIESet<TurPrivateIE> FPrivate;
};

#undef NUV_DIRECTORY_RECORD_KIND

}  // namespace NUV_dicom
