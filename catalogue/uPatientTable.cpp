#include "catalogue/uPatientTable.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/Text.h"

namespace NUV_dicom {

namespace {

constexpr size_t kPatientKeyWidth = 10;
constexpr size_t kSeriesNumberWidth = 12;

std::string padLeft(std::string_view text, size_t width) {
    std::string padded(text);
    if (padded.size() < width) padded.insert(0, width - padded.size(), '0');
    return padded;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), isDigit); }

// Up to `count` characters from `first`; empty past the end.
std::string_view piece(std::string_view text, size_t first, size_t count) {
    return first < text.size() ? text.substr(first, count) : std::string_view();
}

// A two-character time part, compared as text with "00" and `max`; "00"
// outside that range.
std::string_view timePart(std::string_view part, std::string_view max) {
    return part < "00" || part > max ? std::string_view("00") : part;
}

// "yyyymmdd" followed by "hhnnss": the sort key of a date and a time text.
std::string dateTimeKey(const std::string& date, const std::string& time) {
    return platform::formatDateTime("yyyymmdd", DateTextToDateTime(date)) +
           platform::formatDateTime("hhnnss", TimeTextToDateTime(time));
}

std::string seriesOrderKey(const std::string& number, const std::string& date, const std::string& time) {
    return PadSeriesNumber(number) + dateTimeKey(date, time);
}

}  // namespace

std::string PadSeriesNumber(std::string_view number) { return padLeft(number, kSeriesNumberWidth); }

platform::DateTime DateTextToDateTime(std::string_view text) {
    // Day and month of one or two digits, a year of four, '/' between them.
    const size_t first = text.find('/');
    const size_t second = first == std::string_view::npos ? first : text.find('/', first + 1);
    if (second == std::string_view::npos) return {};
    const std::string_view day = text.substr(0, first);
    const std::string_view month = text.substr(first + 1, second - first - 1);
    const std::string_view year = text.substr(second + 1);
    if (!allDigits(day) || day.size() > 2 || !allDigits(month) || month.size() > 2 || !allDigits(year) ||
        year.size() != 4)
        return {};
    const int d = *platform::parseInt32(day), m = *platform::parseInt32(month), y = *platform::parseInt32(year);
    if (!platform::isValidDate(y, m, d)) return {};
    return platform::encodeDate(y, m, d);
}

platform::DateTime TimeTextToDateTime(std::string_view text) {
    if (text.empty()) return {};
    std::string_view hours = timePart(piece(text, 0, 2), "23");
    std::string_view minutes = "00", seconds = "00";
    std::string fraction = "000";
    size_t at = 2;
    if (text.size() >= 4) {
        if (!isDigit(text[at])) ++at;  // a separator
        minutes = timePart(piece(text, at, 2), "59");
        at += 2;
    }
    if (at < text.size()) {
        if (!isDigit(text[at])) ++at;
        seconds = timePart(piece(text, at, 2), "59");
        at += 2;
    }
    if (at < text.size()) {
        fraction = std::string(piece(text, at + 1, 3));  // after the decimal point
        fraction.resize(3, '0');
        if (!allDigits(fraction)) fraction = "000";
    }
    const std::array<std::optional<int32_t>, 4> parts = {platform::parseInt32(hours), platform::parseInt32(minutes),
                                                         platform::parseInt32(seconds), platform::parseInt32(fraction)};
    for (const auto& part : parts)
        if (!part || *part < 0) return {};
    try {
        return platform::encodeTime(*parts[0], *parts[1], *parts[2], *parts[3]);
    } catch (const platform::DateError&) {
        return {};
    }
}

std::string TeqPatientTable::PatientKey(const DB_RECORD_BUFFER& record) {
    if (record.PatientID.empty()) return record.PatientName;
    return padLeft(record.PatientID, kPatientKeyWidth);
}

void TeqPatientTable::AddDBRecordBufferToPatientList(DB_RECORD_BUFFER record) {
    const std::string key = PatientKey(record);
    TeqPatientContainerNode*& patient = FPatients[key];
    if (!patient) {
        auto& patients = FList.Patients;
        const auto place = std::find_if(patients.begin(), patients.end(), [&](const auto& p) {
            return p->GetField(TeqPatientContainer::PatientName) > record.PatientName;
        });
        patient = patients.insert(place, std::make_unique<TeqPatientContainerNode>())->get();
    }
    // The key groups and finds the patient; the node shows the real ID.
    patient->SetField(TeqPatientContainer::PatientID, record.PatientID);
    patient->SetField(TeqPatientContainer::PatientName, record.PatientName);
    patient->SetField(TeqPatientContainer::BirthDate, record.PatientBirthDate);
    patient->SetField(TeqPatientContainer::Sex, record.PatientSex);
    patient->SetField(TeqPatientContainer::CharacterSet, record.PatientCharacterSet);
    FStudyTable.AddRecord(record, *patient, key);
}

void TeqStudyTable::AddRecord(const DB_RECORD_BUFFER& record, TeqPatientContainerNode& patient,
                              const std::string& patientKey) {
    TeqStudyContainerNode*& study = FStudies[patientKey + record.StudyInstanceUID];
    if (!study) {
        const std::string key = dateTimeKey(record.StudyDate, record.StudyTime);
        auto& studies = patient.Studies;
        const auto place = std::find_if(studies.begin(), studies.end(), [&](const auto& s) {
            return dateTimeKey(s->GetField(TeqStudyContainer::StudyDate), s->GetField(TeqStudyContainer::StudyTime)) <
                   key;
        });
        study = studies.insert(place, std::make_unique<TeqStudyContainerNode>())->get();
        study->Parent = &patient;
    }
    const std::string* const fields[] = {
        &record.StudyID,          &record.StudyInstanceUID, &record.StudyDate,
        &record.StudyTime,        &record.ModalitiesInStudy, &record.StudyDescription,
        &record.AccessionNumber,  &record.ReferringPhysicianName, &record.StudyCharacterSet,
    };
    for (int i = 0; i < study->GetCountFields(); ++i) study->SetField(i, *fields[i]);
    FSeriesTable.AddRecord(record, *study, patientKey);
}

void TeqSeriesTable::AddRecord(const DB_RECORD_BUFFER& record, TeqStudyContainerNode& study,
                               const std::string& patientKey) {
    TeqSeriesContainerNode*& known = FSeries[patientKey + record.StudyInstanceUID + record.SeriesInstanceUID];
    if (known) return;

    auto series = std::make_unique<TeqSeriesContainerNode>(record.NumberOfImages, 0);
    series->Parent = &study;
    const std::string* const fields[] = {
        &record.SeriesNumber, &record.SeriesInstanceUID, &record.SeriesDate,      &record.SeriesTime,
        &record.Modality,     &record.SeriesDescription, &record.InstitutionName, &record.SeriesCharacterSet,
    };
    for (int i = 0; i < series->GetCountFields(); ++i) series->SetField(i, *fields[i]);
    series->Folder = record.SeriesFolder;
    series->LocationStatus = record.LocationStatus;

    // Within the run of series of the same Modality, before the first with a
    // greater key; a Modality not there yet opens a run at the end.
    auto& list = study.Series;
    const std::string key = seriesOrderKey(record.SeriesNumber, record.SeriesDate, record.SeriesTime);
    auto sameModality = [&](size_t i) { return list[i]->GetField(TeqSeriesContainer::Modality) == record.Modality; };
    size_t place = list.size();
    for (size_t i = 0; i < list.size(); ++i) {
        if (!sameModality(i)) continue;
        const TeqSeriesContainerNode& other = *list[i];
        if (seriesOrderKey(other.GetField(TeqSeriesContainer::SeriesNumber),
                           other.GetField(TeqSeriesContainer::SeriesDate),
                           other.GetField(TeqSeriesContainer::SeriesTime)) > key) {
            place = i;
            break;
        }
        if (i + 1 == list.size() || !sameModality(i + 1)) {
            place = i + 1;
            break;
        }
    }
    known = list.insert(list.begin() + static_cast<std::ptrdiff_t>(place), std::move(series))->get();
}

}  // namespace NUV_dicom
