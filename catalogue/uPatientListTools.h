#pragma once
// Tools that reshape patient lists before the browser shows them or a
// selection is viewed: cut a long answer, merge a new answer into the list
// shown, mark where the series are stored, make dates and times readable,
// pick out the selected series of one patient, and tell whether a list holds
// one modality only. TeqPatientListTools owns one of each and forwards to
// them, so that callers hold a single object.
#include <cstdint>
#include <memory>
#include <vector>

#include "catalogue/uDicomTextConversions.h"
#include "catalogue/uPatientList.h"

namespace NUV_dicom {

// The settings file and key of the limit, and the limit without them.
inline constexpr const char* kMaxCountVisibleRecordsFile = "MaxCountVisibleRecords.ini";
inline constexpr const char* kCountRecordSection = "CountRecord";
inline constexpr const char* kCountRecKey = "CountRec";
inline constexpr int32_t kDefaultCountRec = 100;

class TeqPatientListBuilder {
public:
    // A deep copy of the patient of the first selected series that keeps only
    // the series whose Series Instance UID is selected (in their order) and
    // the studies left with a series. Null for an empty selection or a series
    // that hangs under no patient.
    std::unique_ptr<TeqPatientContainerNode> BuildSelected(const std::vector<TeqSeriesContainerNode*>& selected) const;
};

class TeqPatientListLimiter {
public:
    // "CountRec" of [CountRecord] in "MaxCountVisibleRecords.ini" of the
    // current folder; 100 when the file or the key is missing or unreadable.
    int32_t ReadLimit() const;
    // Deletes, from the patient at which the running count of series reaches
    // the limit, that patient and every later one.
    void Limit(TeqPatientList& list) const;
};

class TeqPatientListJoinder {
public:
    // Merges copies of what the source holds into the target, matching
    // patients by Patient ID, studies and series by instance UID and records
    // by object identity; the source is left unchanged.
    void Join(TeqPatientList& target, const TeqPatientList& source) const;
};

class TojPatientListSetLocationStatus {
public:
    void SetLocationStatus(TeqPatientList& list, int32_t status) const;
};

class TeqPatientListDateTimeConverter {
public:
    // Birth, study and series dates become "dd/mm/yyyy" and study and series
    // times "HH:nn:ss"; texts already converted stay. A date that is no valid
    // date is left as it is; the other fields are converted all the same.
    void ConvertDateTime(TeqPatientList& list) const;

private:
    template <typename Node>
    void FConvertNode(Node& node) const;

    TeqConvertDateTimeDicomLibrary FConverter;
};

class TeqPatientListTools {
public:
    TeqPatientListTools();
    ~TeqPatientListTools();
    TeqPatientListTools(const TeqPatientListTools&) = delete;
    TeqPatientListTools& operator=(const TeqPatientListTools&) = delete;

    // The caller owns the new patient.
    std::unique_ptr<TeqPatientContainerNode> BuildSelected(const std::vector<TeqSeriesContainerNode*>& selected) const;
    void Limit(TeqPatientList& list) const;
    void Join(TeqPatientList& target, const TeqPatientList& source) const;
    void SetLocationStatus(TeqPatientList& list, int32_t status) const;
    // True when the list holds one patient and all its series carry the
    // Modality of its first series; false also for a patient without series.
    bool IsOneModality(const TeqPatientList& list) const;
    void ConvertDateTime(TeqPatientList& list) const;

private:
    std::unique_ptr<TeqPatientListBuilder> FBuilder;
    std::unique_ptr<TeqPatientListLimiter> FLimiter;
    std::unique_ptr<TeqPatientListJoinder> FJoinder;
    std::unique_ptr<TojPatientListSetLocationStatus> FLocationStatus;
    std::unique_ptr<TeqPatientListDateTimeConverter> FDateTimeConverter;
};

}  // namespace NUV_dicom
