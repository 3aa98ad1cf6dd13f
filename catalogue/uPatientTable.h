#pragma once
// Folding the flat series rows of a database or server answer into a patient
// list. A TeqPatientTable takes the rows one at a time, in any order, finds
// or makes the patient, the study and the series through three maps keyed by
// texts, and puts new nodes at sorted places: patients by name, studies
// newest first, series in runs of one modality ordered by number, date and
// time. One table serves one answer; its maps only point into the list.
// Each level keeps a place index beside the list, so a place is found in
// logarithmic time from keys made once per row, and the order is the one a
// walk down the list would give. New nodes join the list at its end and take
// their places when the last row is in (OrderList), so that a long answer
// never shifts the list row by row.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "catalogue/PlaceIndex.h"
#include "catalogue/uPatientList.h"
#include "platform/DateTime.h"

namespace NUV_dicom {

// One series row of a database or server answer. Dates are "dd/mm/yyyy"
// texts, times DICOM times with or without ':' separators.
struct DB_RECORD_BUFFER {
    std::string PatientID;
    std::string PatientName;
    std::string PatientBirthDate;
    std::string PatientSex;
    std::string PatientCharacterSet;
    std::string StudyID;
    std::string StudyInstanceUID;
    std::string StudyDate;
    std::string StudyTime;
    std::string ModalitiesInStudy;
    std::string StudyDescription;
    std::string AccessionNumber;
    std::string ReferringPhysicianName;
    std::string StudyCharacterSet;
    uint16_t NumberOfImages = 0;
    std::string SeriesNumber;
    std::string SeriesInstanceUID;
    std::string SeriesDate;
    std::string SeriesTime;
    std::string Modality;
    std::string SeriesDescription;
    std::string InstitutionName;
    std::string SeriesCharacterSet;
    std::string SeriesFolder;
    uint8_t LocationStatus = 0;
};

// The text padded on the left with "0" to 12 characters (longer texts stay).
std::string PadSeriesNumber(std::string_view number);
// A "dd/mm/yyyy" date; the zero date (30/12/1899) for an empty text and for
// one that is no such date, so that it sorts as if it were empty.
platform::DateTime DateTextToDateTime(std::string_view text);
// A DICOM time "hhmmss.ffffff" or "hh:mm:ss.fff", to the millisecond. Parts
// outside their range count as 0; a text whose parts are not numbers counts
// as empty, 00:00:00.000.
platform::DateTime TimeTextToDateTime(std::string_view text);

class TeqSeriesTable {
public:
    // Adds the series of the row under the study unless its key is known.
    void AddRecord(const DB_RECORD_BUFFER& record, TeqStudyContainerNode& study, const std::string& patientKey);
    // Puts every study's series in their places.
    void OrderLists();

private:
    // A study's series: the run of each Modality in the order the runs were
    // opened, and the places by run and then order key.
    struct StudySeries {
        std::map<std::string, uint32_t> runs;
        PlaceIndex<std::pair<uint32_t, std::string>> places;
    };
    std::map<std::string, TeqSeriesContainerNode*> FSeries;
    std::unordered_map<TeqStudyContainerNode*, StudySeries> FStudySeries;
};

class TeqStudyTable {
public:
    // Finds or adds the study of the row under the patient, sets its fields
    // from the row, then adds the series.
    void AddRecord(const DB_RECORD_BUFFER& record, TeqPatientContainerNode& patient, const std::string& patientKey);
    // Puts every patient's studies, and their series, in their places.
    void OrderLists();

private:
    // Studies stand newest first: a place index with the greater date-time key first.
    using StudyPlaces = PlaceIndex<std::string, std::greater<>>;
    struct Study {
        TeqStudyContainerNode* node = nullptr;
        StudyPlaces* places = nullptr;  // those of the patient the study was made under
        StudyPlaces::Place place = -1;
    };
    std::map<std::string, Study> FStudies;
    std::unordered_map<TeqPatientContainerNode*, StudyPlaces> FPatientStudies;
    TeqSeriesTable FSeriesTable;
};

class TeqPatientTable {
public:
    // The list is filled, not owned.
    explicit TeqPatientTable(TeqPatientList& list);
    TeqPatientTable(const TeqPatientTable&) = delete;
    TeqPatientTable& operator=(const TeqPatientTable&) = delete;

    // Adds one row: its patient, study and series. A date or time that
    // cannot be read only sorts as an empty one; the row is added whole.
    // Rows of one key are one patient, which holds the Patient ID of its
    // last row as it came.
    void AddDBRecordBufferToPatientList(DB_RECORD_BUFFER record);
    // Puts the patients, studies and series of the rows in their places in
    // the list; called once, after the last row.
    void OrderList();

    // The Patient ID padded on the left with "0" to 10 characters, or the
    // Patient's Name when the ID is empty.
    static std::string PatientKey(const DB_RECORD_BUFFER& record);

private:
    struct Patient {
        TeqPatientContainerNode* node = nullptr;
        PlaceIndex<std::string>::Place place = -1;
    };
    TeqPatientList& FList;
    std::map<std::string, Patient> FPatients;
    PlaceIndex<std::string> FPatientPlaces;  // by Patient's Name
    TeqStudyTable FStudyTable;
};

}  // namespace NUV_dicom
