// The DICOMDIR builder: one DICOM file at a time into the record tree of a
// TurGeneralDirectoryInfo. The orders and tie-breaks of the lists are those
// of a scan of each list from the front; the scans run over keys read once
// per record and kept in an index beside the list, and the PATIENT list and
// the instance lists find places through that index without a scan.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "catalogue/uDICOMFileInfo.h"
#include "catalogue/uDirRecSequence.h"
#include "catalogue/uFileDateTime.h"
#include "catalogue/uReestr.h"
#include "catalogue/uStrinUID.h"
#include "dicom/factories/uFileObject.h"
#include "dicom/objects/uValueInterface.h"
#include "platform/RootedName.h"
#include "platform/Text.h"

namespace NUV_dicom {

namespace {

constexpr const char* kMediaStorageDirectoryStorage = "1.2.840.10008.1.3.10";
// Stands for the date of a study or series record that has none.
constexpr const char* kDefaultDate = "99991231";

std::string TextOf(const TurDDESet<iDDE>& set, TDicomTag tag) {
    const iDDE* element = set.Find(tag);
    return element != nullptr ? element->GetText() : std::string();
}

std::string DateOrDefault(const std::string& date) { return date.empty() ? kDefaultDate : date; }

// The Referenced File ID of a name relative to the file set: its
// components joined by "\", whatever the platform's separator.
std::string FileIDOf(const std::string& name) {
    std::string id;
    for (const auto& part : std::filesystem::path(name)) {
        const std::string component = part.string();
        if (component.empty() || component == "/") continue;
        id += (id.empty() ? "" : "\\") + component;
    }
    return id;
}

// The name relative to the file set that a Referenced File ID stands for.
std::string NameOfFileID(std::string id) {
    for (char& c : id)
        if (c == '\\') c = '/';
    return id;
}

// Why a name relative to the file set cannot be kept as a Referenced File ID
// that reads back as the same file (the reader splits the ID at every
// backslash, trims its ends and refuses what could lead out of the folder, and a
// per-image record holds kFileNameSize - 1 bytes of it); empty when it can.
std::string FileIDRefusal(const std::string& name) {
    if (!name.empty() && name.front() == '/') return "the name is not relative to the folder";
    for (const auto& part : std::filesystem::path(name)) {
        const std::string component = part.string();
        if (component == "..") return "the name leads out of the folder";
        if (component.find('\\') != std::string::npos) return "a part of the name holds a backslash";
    }
    const std::string id = FileIDOf(name);
    std::vector<std::string> components;
    if (platform::trim(id) != id || !platform::splitUnderRoot(id, components).empty())
        return "the name cannot be kept as a Referenced File ID";
    if (id.size() > TeqDICOMFileInfo::kFileNameSize - 1)
        return "the name is longer than the " + std::to_string(TeqDICOMFileInfo::kFileNameSize - 1) +
               " bytes a record holds";
    return std::string();
}

std::string Joined(const std::string& folder, const std::string& name) {
    return (std::filesystem::path(folder) / name).string();
}

// The index kept beside a list (IndexOf makes it anew whenever the list
// was changed by anything but the index itself).
template <class Index, class T>
Index& IndexOf(TurIESet<T>& list) {
    auto* index = dynamic_cast<Index*>(list.FIndex.get());
    if (index == nullptr || index->FChanges != list.FChanges) {
        auto made = std::make_unique<Index>();
        made->Build(list);
        made->FChanges = list.FChanges;
        index = made.get();
        list.FIndex = std::move(made);
    }
    return *index;
}

// A new record made from the arguments, at `at` or appended when at is the count.
template <class T, class... Args>
T* PutNew(TurIESet<T>& list, uint32_t at, Args&&... args) {
    return at == list.GetCount() ? list.AppendNew(std::forward<Args>(args)...)
                                 : list.InsertNew(at, std::forward<Args>(args)...);
}

struct TPatientKeys {
    std::string id, name;
    static TPatientKeys Of(const TurPatientIE& record) { return {record.GetPatientID(), record.GetPatientName()}; }
};

struct TStudyKeys {
    std::string uid, date;  // date: the default date when the record has none
    double time;
    static TStudyKeys Of(const TurStudyIE& record) {
        return {record.GetStudyInstanceUID(), DateOrDefault(record.GetStudyDate()),
                TimeTextToValue(record.GetStudyTime())};
    }
};

struct TSeriesKeys {
    std::string uid, modality, date;  // date: the default date when the record has none
    double time;
    int32_t number;
    static TSeriesKeys Of(const TurSeriesIE& record) {
        return {record.GetSeriesInstanceUID(), record.GetModality(), DateOrDefault(record.GetSeriesDate()),
                TimeTextToValue(record.GetSeriesTime()), record.GetSeriesNumber()};
    }
};

// The keys of each record of a list, in list order.
template <class Keys>
class TKeyIndex : public TurListIndex {
public:
    template <class T>
    void Build(const TurIESet<T>& list) {
        FKeys.reserve(list.GetCount());
        for (const T* record : list) FKeys.push_back(Keys::Of(*record));
    }
    template <class T, class... Args>
    T* Insert(TurIESet<T>& list, uint32_t at, Args&&... args) {
        T* record = PutNew(list, at, std::forward<Args>(args)...);
        FKeys.insert(FKeys.begin() + at, Keys::Of(*record));
        FChanges = list.FChanges;
        return record;
    }

    std::vector<Keys> FKeys;
};

// The PATIENT list's keys, with the names of the records of each Patient
// ID. While the names ascend (as the builder keeps them), a file's patient
// is found by binary search on the name; otherwise by the scan from the
// front over the kept keys.
class TPatientIndex : public TKeyIndex<TPatientKeys> {
public:
    template <class T>
    void Build(const TurIESet<T>& list) {
        TKeyIndex<TPatientKeys>::Build(list);
        for (size_t i = 0; i < FKeys.size(); ++i) {
            FNote(FKeys[i]);
            if (i > 0 && FKeys[i].name < FKeys[i - 1].name) FOrdered = false;
        }
    }

    // The index of the file's patient record, or where a new one goes (as
    // the scan from the front finds them).
    struct TFound {
        uint32_t at;
        bool found;
    };
    TFound Find(const TPatientKeys& wanted) const {
        const auto count = static_cast<uint32_t>(FKeys.size());
        auto matches = [&](const TPatientKeys& record) {
            // Without a Patient ID, a patient is the one of the same name without one.
            return wanted.id.empty() ? record.id.empty() && record.name == wanted.name : record.id == wanted.id;
        };
        if (!FOrdered) {
            for (uint32_t i = 0; i < count; ++i) {
                if (matches(FKeys[i])) return {i, true};
                if (FKeys[i].name > wanted.name) return {i, false};
            }
            return {count, false};
        }
        // The scan would stop at the first record whose name sorts after the
        // file's, unless a record of the patient stands before or there.
        const uint32_t stop = FFirstWithName(wanted.name, true);
        uint32_t first = count;
        if (wanted.id.empty()) {
            for (uint32_t i = FFirstWithName(wanted.name, false); i < stop && first == count; ++i)
                if (matches(FKeys[i])) first = i;
        } else if (const auto names = FNames.find(wanted.id); names != FNames.end()) {
            for (const std::string& name : names->second)
                for (uint32_t i = FFirstWithName(name, false); i < count && FKeys[i].name == name; ++i)
                    if (FKeys[i].id == wanted.id) {
                        first = std::min(first, i);
                        break;
                    }
        }
        return first <= stop && first < count ? TFound{first, true} : TFound{stop, false};
    }

    template <class T, class... Args>
    T* Insert(TurIESet<T>& list, uint32_t at, Args&&... args) {
        T* record = TKeyIndex<TPatientKeys>::Insert(list, at, std::forward<Args>(args)...);
        FNote(FKeys[at]);
        if ((at > 0 && FKeys[at].name < FKeys[at - 1].name) ||
            (at + 1 < FKeys.size() && FKeys[at + 1].name < FKeys[at].name))
            FOrdered = false;
        return record;
    }

private:
    void FNote(const TPatientKeys& keys) {
        if (!keys.id.empty()) FNames[keys.id].push_back(keys.name);
    }
    // The first record whose name sorts after (after) or not before the name.
    uint32_t FFirstWithName(const std::string& name, bool after) const {
        const auto at = after ? std::upper_bound(FKeys.begin(), FKeys.end(), name,
                                                 [](const std::string& n, const TPatientKeys& k) { return n < k.name; })
                              : std::lower_bound(FKeys.begin(), FKeys.end(), name,
                                                 [](const TPatientKeys& k, const std::string& n) { return k.name < n; });
        return static_cast<uint32_t>(at - FKeys.begin());
    }

    bool FOrdered = true;
    std::unordered_map<std::string, std::vector<std::string>> FNames;  // by Patient ID
};

struct TInstanceKeys {
    std::string sopClass, instance;
    double created;  // the time value of the creation time
    int32_t number;
};

// The keys of an instance list's records, where each SOP class's records
// stand, and how many records hold each SOP instance. While every class
// stands in one run ordered by number and creation time (as the builder
// keeps them), a place is found by binary search; otherwise by a scan over
// the kept keys.
class TInstanceIndex : public TurListIndex {
public:
    static TInstanceKeys KeysOf(const TurInstance& record) {
        return {record.GetReferencedSOPClassUID(), record.GetReferencedSOPInstanceUID(),
                TimeTextToValue(record.GetInstanceCreationTime()), record.GetNumber()};
    }

    // Where a record of these keys goes, and the record at which the scan
    // from the front ends (the count when it meets none).
    struct TPlace {
        uint32_t at, scanEnd;
    };

    template <class T>
    void Build(const TurIESet<T>& list) {
        FKeys.reserve(list.GetCount());
        for (const T* record : list) FKeys.push_back(KeysOf(*record));
        for (uint32_t i = 0; i < FKeys.size(); ++i) {
            const TInstanceKeys& keys = FKeys[i];
            if (!keys.instance.empty()) ++FInstances[keys.instance];
            if (!FOrdered) continue;
            if (!FRuns.empty() && FRuns.back().sopClass == keys.sopClass) {
                if (Less(keys, FKeys[i - 1])) FOrdered = false;
                ++FRuns.back().count;
            } else if (FRunOf(keys.sopClass) != nullptr) {
                FOrdered = false;
            } else {
                FRuns.push_back({keys.sopClass, i, 1});
            }
        }
    }

    TPlace PlaceOf(const TInstanceKeys& keys) const {
        const auto count = static_cast<uint32_t>(FKeys.size());
        if (!FOrdered) {
            for (uint32_t i = 0; i < count; ++i) {
                if (FKeys[i].sopClass != keys.sopClass) continue;
                if (Before(FKeys[i], keys)) return {i, i};
                // The end of the class's run.
                if (i + 1 < count && FKeys[i + 1].sopClass != keys.sopClass) return {i + 1, i};
            }
            return {count, count};
        }
        const TRun* run = FRunOf(keys.sopClass);
        if (run == nullptr) return {count, count};
        const auto first = FKeys.begin() + run->start, last = first + run->count;
        // Records of a lower number and time go before, of a higher one
        // after; among equal ones the SOP instance decides, record by record.
        const auto equal = std::lower_bound(first, last, keys, Less);
        const auto greater = std::upper_bound(equal, last, keys, Less);
        for (auto at = equal; at != greater; ++at)
            if (TurStrinUID::IsGreater(at->instance, keys.instance)) return Here(at);
        if (greater != last) return Here(greater);
        const uint32_t end = run->start + run->count;
        return end < count ? TPlace{end, end - 1} : TPlace{count, count};
    }

    // The first record holding the SOP instance among those the scan meets
    // up to and including scanEnd.
    std::optional<uint32_t> FindInstance(const std::string& instance, uint32_t scanEnd) const {
        if (instance.empty()) return std::nullopt;
        const auto held = FInstances.find(instance);
        if (held == FInstances.end() || held->second == 0) return std::nullopt;
        const auto count = static_cast<uint32_t>(FKeys.size());
        for (uint32_t i = 0; i < count && i <= scanEnd; ++i)
            if (FKeys[i].instance == instance) return i;
        return std::nullopt;
    }

    template <class T, class... Args>
    void Insert(TurIESet<T>& list, uint32_t at, Args&&... args) {
        T* record = PutNew(list, at, std::forward<Args>(args)...);
        TInstanceKeys keys = KeysOf(*record);
        if (!keys.instance.empty()) ++FInstances[keys.instance];
        if (FOrdered) {
            if (TRun* run = FRunOf(keys.sopClass)) {
                if (at < run->start || at > run->start + run->count) FOrdered = false;
                for (TRun& other : FRuns)
                    if (&other != run && other.start >= at) ++other.start;
                ++run->count;
            } else if (at == FKeys.size()) {
                FRuns.push_back({keys.sopClass, at, 1});
            } else {
                FOrdered = false;
            }
        }
        FKeys.insert(FKeys.begin() + at, std::move(keys));
        FCheckOrderAt(at);
        FChanges = list.FChanges;
    }

    // The record at `at` replaced by a new one made from the arguments.
    template <class T, class... Args>
    void Replace(TurIESet<T>& list, uint32_t at, Args&&... args) {
        list.DeleteAt(at);
        T* record = list.InsertNew(at, std::forward<Args>(args)...);
        TInstanceKeys keys = KeysOf(*record);
        if (!FKeys[at].instance.empty()) --FInstances[FKeys[at].instance];
        if (!keys.instance.empty()) ++FInstances[keys.instance];
        if (keys.sopClass != FKeys[at].sopClass) FOrdered = false;
        FKeys[at] = std::move(keys);
        FCheckOrderAt(at);
        FChanges = list.FChanges;
    }

private:
    struct TRun {
        std::string sopClass;
        uint32_t start, count;
    };

    static bool Less(const TInstanceKeys& a, const TInstanceKeys& b) {
        return a.number < b.number || (a.number == b.number && a.created < b.created);
    }
    // The scan's test: the new record goes before the record.
    static bool Before(const TInstanceKeys& record, const TInstanceKeys& keys) {
        if (record.number != keys.number) return record.number > keys.number;
        if (record.created != keys.created) return record.created > keys.created;
        return TurStrinUID::IsGreater(record.instance, keys.instance);
    }
    TPlace Here(std::vector<TInstanceKeys>::const_iterator at) const {
        const auto index = static_cast<uint32_t>(at - FKeys.begin());
        return {index, index};
    }
    const TRun* FRunOf(const std::string& sopClass) const {
        for (const TRun& run : FRuns)
            if (run.sopClass == sopClass) return &run;
        return nullptr;
    }
    TRun* FRunOf(const std::string& sopClass) {
        return const_cast<TRun*>(std::as_const(*this).FRunOf(sopClass));
    }
    // Whether the run of the record at `at` still ascends around it.
    void FCheckOrderAt(uint32_t at) {
        if (!FOrdered) return;
        const TRun* run = FRunOf(FKeys[at].sopClass);
        if (run == nullptr || at < run->start || at >= run->start + run->count ||
            (at > run->start && Less(FKeys[at], FKeys[at - 1])) ||
            (at + 1 < run->start + run->count && Less(FKeys[at + 1], FKeys[at])))
            FOrdered = false;
    }

    std::vector<TInstanceKeys> FKeys;
    std::vector<TRun> FRuns;
    bool FOrdered = true;
    std::unordered_map<std::string, uint32_t> FInstances;
};

}  // namespace

std::string TurGeneralDirectoryInfo::AddFile(const std::string& folder, const std::string& name) {
    // A name the catalogue cannot keep as it is would name another file.
    if (const std::string refusal = FileIDRefusal(name); !refusal.empty())
        return "The file \"" + name + "\" is not catalogued: " + refusal + ".";
    TurDicomFileObject file;
    const std::string error = file.LoadHeader(Joined(folder, name));
    if (!error.empty()) return error;
    if (TextOf(file.MetaGroup, tags::MediaStorageSOPClassUID) == kMediaStorageDirectoryStorage)
        return "The file \"" + name + "\" is Dicom Directory File.";
    if (!FHasDataSet(file)) return "A content of the file \"" + name + "\" is empty.";
    const uint8_t code = TurReestrSOPClassUID(file).GetRecordType();
    if (code < 9 || code > 22) return "Unsupported Information Entity for the file\"" + name + "\".";

    TurPatientIE* patient = FFindOrInsertPatient(FRecords.FPatients, file);
    TurStudyIE* study = FFindOrInsertStudy(patient->FStudy, file);
    TurSeriesIE* series = FFindOrInsertSeries(study->FSeries, file);
    // The codes 9 to 22 name the fourteen instance-level lists in member order.
    uint8_t index = 9;
    series->ForEachInstanceList([&](auto& list) {
        if (index++ == code) FAddInstance(list, file, folder, name);
    });
    return std::string();
}

TurPatientIE* TurGeneralDirectoryInfo::FFindOrInsertPatient(TurIESet<TurPatientIE>& patients,
                                                            TurDicomFileObject& file) {
    const TPatientKeys wanted{TextOf(file.DataSet, tags::PatientID), TextOf(file.DataSet, tags::PatientName)};
    TPatientIndex& index = IndexOf<TPatientIndex>(patients);
    const TPatientIndex::TFound found = index.Find(wanted);
    return found.found ? patients.GetAt(found.at) : index.Insert(patients, found.at, file);
}

TurStudyIE* TurGeneralDirectoryInfo::FFindOrInsertStudy(TurIESet<TurStudyIE>& studies, TurDicomFileObject& file) {
    TurIOD& data = file.DataSet;
    data.FCurrent = 0;
    const iDDE* dateElement = data.FindNext(tags::StudyDate);
    const iDDE* timeElement = data.FindNext(tags::StudyTime);
    const iDDE* uidElement = data.FindNext(tags::StudyInstanceUID);
    const std::string date = dateElement != nullptr ? dateElement->GetText() : std::string();
    const std::string time = timeElement != nullptr ? timeElement->GetText() : std::string();
    const std::string uid = uidElement != nullptr ? uidElement->GetText() : std::string();
    const double timeValue = FTimeToValue(time);
    TKeyIndex<TStudyKeys>& index = IndexOf<TKeyIndex<TStudyKeys>>(studies);
    const std::vector<TStudyKeys>& keys = index.FKeys;
    for (uint32_t i = 0; i < keys.size(); ++i) {
        const TStudyKeys& record = keys[i];
        if (record.uid == uid) return studies.GetAt(i);
        if (!date.empty() && record.date < date) return index.Insert(studies, i, file);
        if (record.date == date && !time.empty() && record.time <= timeValue) return index.Insert(studies, i, file);
    }
    return index.Insert(studies, studies.GetCount(), file);
}

TurSeriesIE* TurGeneralDirectoryInfo::FFindOrInsertSeries(TurIESet<TurSeriesIE>& series, TurDicomFileObject& file) {
    TurIOD& data = file.DataSet;
    data.FCurrent = 0;
    auto next = [&](TDicomTag tag) {
        const iDDE* element = data.FindNext(tag);
        return element != nullptr ? element->GetText() : std::string();
    };
    const std::string date = next(tags::SeriesDate);
    const std::string time = next(tags::SeriesTime);
    const std::string modality = next(tags::Modality);
    const std::string uid = next(tags::SeriesInstanceUID);
    const int32_t number = TurStr2Int(next(tags::SeriesNumber)).ToInt();
    const double timeValue = FTimeToValue(time);
    TKeyIndex<TSeriesKeys>& index = IndexOf<TKeyIndex<TSeriesKeys>>(series);
    const std::vector<TSeriesKeys>& keys = index.FKeys;
    const auto count = static_cast<uint32_t>(keys.size());
    for (uint32_t i = 0; i < count; ++i) {
        const TSeriesKeys& record = keys[i];
        if (record.uid == uid) return series.GetAt(i);
        if (record.modality != modality) continue;  // another modality's group
        if (record.number > number) return index.Insert(series, i, file);
        if (!date.empty() && record.date > date) return index.Insert(series, i, file);
        if (record.date == date && record.time > timeValue) return index.Insert(series, i, file);
        // The end of the modality's group.
        if (i + 1 < count && keys[i + 1].modality != modality) return index.Insert(series, i + 1, file);
    }
    return index.Insert(series, count, file);
}

template <class T>
void TurGeneralDirectoryInfo::FAddInstance(TurIESet<T>& list, TurDicomFileObject& file, const std::string& folder,
                                           const std::string& name) {
    const std::string fileID = FileIDOf(name);
    TInstanceIndex& index = IndexOf<TInstanceIndex>(list);
    const TInstanceKeys wanted = TInstanceIndex::KeysOf(T(file, fileID));
    const TInstanceIndex::TPlace place = index.PlaceOf(wanted);
    const std::optional<uint32_t> same = index.FindInstance(wanted.instance, place.scanEnd);
    if (same) {
        // One record of a SOP instance: the later-written file's, the one
        // already there when both were written at the same time. The
        // other file stays on the disc, out of the catalogue.
        const std::string old = NameOfFileID(list.GetAt(*same)->GetReferencedFileID());
        if (TurFileDateTime::IsEarlier(TurFileDateTime(Joined(folder, old)), TurFileDateTime(Joined(folder, name)))) {
            FNotes.push_back("The file \"" + old + "\" holds the same SOP instance as \"" + name +
                             "\"; it is left out of the catalogue.");
            index.Replace(list, *same, file, fileID);
        } else {
            FNotes.push_back("The file \"" + name + "\" holds the same SOP instance as \"" + old +
                             "\"; it is left out of the catalogue.");
        }
        return;
    }
    index.Insert(list, place.at, file, fileID);
}

std::string TurDicomDirObject::AddFile(const std::string& folder, const std::string& name) {
    return FGeneralDirectoryInfo->AddFile(folder, name);
}

}  // namespace NUV_dicom
