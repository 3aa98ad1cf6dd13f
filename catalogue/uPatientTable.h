#pragma once
// Folding the flat series rows of a database or server answer into a patient
// list. A TeqPatientTable takes the rows one at a time, in any order, finds
// or makes the patient, the study and the series through three maps keyed by
// texts, and puts new nodes at sorted places: patients by name, studies
// newest first, series in runs of one modality ordered by number, date and
// time. One table serves one answer; its maps only point into the list.
// Patients and studies keep a place index beside the list, so a place is
// found in logarithmic time from keys made once per row, and the order is the
// one a walk down the list would give; series, whose keys never change, are
// sorted once. New nodes join the list at its end and take their places when
// the last row is in (OrderList), so that a long answer never shifts the list
// row by row. The tables hold their texts end to end and their entries in
// arrays, so a row costs few allocations beside its nodes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/PlaceIndex.h"
#include "catalogue/TextIndex.h"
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
    // Adds the series of the row under the study (numbered `studyNumber` by
    // the study table, found by `studyKey`) unless its key is known; takes
    // the row's series texts.
    void AddRecord(DB_RECORD_BUFFER& record, TeqStudyContainerNode& study, uint32_t studyNumber,
                   const std::string& studyKey);
    // Puts every study's series in their places.
    void OrderLists();

private:
    // Within a study, series stand in runs of one Modality in the order the
    // runs were opened, each run by order key, equal keys in arrival order.
    // Series never change once added, so one sort at the end places them all.
    struct SeriesPlace {
        uint32_t study;
        uint32_t run;
        uint32_t arrival;  // its index in the study's list as added
        uint32_t keyLength;
        size_t keyOffset;  // in FOrderKeys
    };
    struct Study {
        TeqStudyContainerNode* node = nullptr;
        uint32_t runs = 0;
        uint32_t lastRun = 0;       // that of the last series added,
        std::string lastModality;   // whose Modality this is
    };
    // The runs of a study with more than one: FRuns by (study number, Modality).
    TextIndex FRunKeys;
    std::vector<uint32_t> FRuns;
    TextIndex FSeriesKeys;
    std::vector<Study> FStudies;  // by study number
    std::vector<SeriesPlace> FPlaces;
    std::string FOrderKeys;  // end to end
    std::string FKey;        // the key of the row at hand
};

class TeqStudyTable {
public:
    // Finds or adds the study of the row under the patient (numbered
    // `patientNumber` by the patient table), sets its fields from the row,
    // then adds the series.
    void AddRecord(DB_RECORD_BUFFER& record, TeqPatientContainerNode& patient, uint32_t patientNumber,
                   const std::string& patientKey);
    // Puts every patient's studies, and their series, in their places.
    void OrderLists();

private:
    // A patient's studies stand newest first: by date-time key, the greater
    // first, equal keys in arrival order. While none of its studies has
    // changed its date or time they are sorted once at the end, with those
    // of the other patients; the first change gives the patient a place index.
    using StudyPlaces = PlaceIndex<std::string, std::greater<>>;
    struct Patient {
        TeqPatientContainerNode* node = nullptr;
        std::unique_ptr<StudyPlaces> places;
    };
    struct Study {
        TeqStudyContainerNode* node;
        uint32_t patient;  // the number of the patient it was made under
        uint32_t arrival;  // its index in that patient's list as added
    };
    struct StudyPlace {
        uint32_t patient;
        uint32_t arrival;
        std::string key;
    };
    TextIndex FStudyKeys;
    std::vector<Study> FStudies;         // by number
    std::vector<Patient> FPatients;      // by patient number
    std::vector<StudyPlace> FPlaces;     // of patients without a place index
    std::string FKey;                    // the key of the row at hand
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
    TextIndex FPatientKeys;
    std::vector<Patient> FPatients;          // by number
    PlaceIndex<std::string> FPatientPlaces;  // by Patient's Name
    TeqStudyTable FStudyTable;
};

}  // namespace NUV_dicom
