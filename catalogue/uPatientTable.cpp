#include "catalogue/uPatientTable.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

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

// Nodes were appended in the order of their places; this puts them in list order.
template <class Node, class Places>
void putInOrder(std::vector<std::unique_ptr<Node>>& nodes, const Places& places) {
    const auto order = places.Order();
    if (order.size() != nodes.size()) throw std::logic_error("a patient list changed beside its table");
    std::vector<std::unique_ptr<Node>> ordered;
    ordered.reserve(nodes.size());
    for (const auto place : order) ordered.push_back(std::move(nodes[static_cast<size_t>(place)]));
    nodes.swap(ordered);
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

TeqPatientTable::TeqPatientTable(TeqPatientList& list) : FList(list) {
    // Patients already listed take part in the placing, as in a walk down the list.
    for (const auto& patient : FList.Patients)
        FPatientPlaces.Insert(patient->GetField(TeqPatientContainer::PatientName));
}

void TeqPatientTable::AddDBRecordBufferToPatientList(DB_RECORD_BUFFER record) {
    const std::string key = PatientKey(record);
    Patient& patient = FPatients[key];
    if (!patient.node) {
        // Before the first patient whose name is greater: by name, equal names in arrival order.
        patient.place = FPatientPlaces.Insert(record.PatientName);
        patient.node = FList.Patients.emplace_back(std::make_unique<TeqPatientContainerNode>()).get();
    } else if (FPatientPlaces.KeyAt(patient.place) != record.PatientName) {
        // A new name leaves the patient where it stands; later patients are placed against it.
        FPatientPlaces.SetKey(patient.place, record.PatientName);
    }
    TeqPatientContainerNode& node = *patient.node;
    // The key groups and finds the patient; the node shows the real ID.
    node.SetField(TeqPatientContainer::PatientID, record.PatientID);
    node.SetField(TeqPatientContainer::PatientName, record.PatientName);
    node.SetField(TeqPatientContainer::BirthDate, record.PatientBirthDate);
    node.SetField(TeqPatientContainer::Sex, record.PatientSex);
    node.SetField(TeqPatientContainer::CharacterSet, record.PatientCharacterSet);
    FStudyTable.AddRecord(record, node, key);
}

void TeqStudyTable::AddRecord(const DB_RECORD_BUFFER& record, TeqPatientContainerNode& patient,
                              const std::string& patientKey) {
    // The key joins its texts without a separator, so it may find a study
    // made under another patient; that study is the one the row goes to.
    Study& study = FStudies[patientKey + record.StudyInstanceUID];
    if (!study.node) {
        // Before the first study with a smaller date-time key: newest first, equal keys in arrival order.
        study.places = &FPatientStudies[&patient];
        study.place = study.places->Insert(dateTimeKey(record.StudyDate, record.StudyTime));
        study.node = patient.Studies.emplace_back(std::make_unique<TeqStudyContainerNode>()).get();
        study.node->Parent = &patient;
    } else if (study.node->GetField(TeqStudyContainer::StudyDate) != record.StudyDate ||
               study.node->GetField(TeqStudyContainer::StudyTime) != record.StudyTime) {
        // The study keeps its place; later studies are placed against its new date and time.
        study.places->SetKey(study.place, dateTimeKey(record.StudyDate, record.StudyTime));
    }
    const std::string* const fields[] = {
        &record.StudyID,          &record.StudyInstanceUID, &record.StudyDate,
        &record.StudyTime,        &record.ModalitiesInStudy, &record.StudyDescription,
        &record.AccessionNumber,  &record.ReferringPhysicianName, &record.StudyCharacterSet,
    };
    for (int i = 0; i < study.node->GetCountFields(); ++i) study.node->SetField(i, *fields[i]);
    FSeriesTable.AddRecord(record, *study.node, patientKey);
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
    // greater key; a Modality not there yet opens a run at the end. Series
    // never change once added, so the runs stay whole and each stays sorted:
    // the list is ordered by run, then key, equal keys in arrival order.
    StudySeries& order = FStudySeries[&study];
    const uint32_t run =
        order.runs.try_emplace(record.Modality, static_cast<uint32_t>(order.runs.size())).first->second;
    order.places.Insert({run, seriesOrderKey(record.SeriesNumber, record.SeriesDate, record.SeriesTime)});
    known = study.Series.emplace_back(std::move(series)).get();
}

void TeqPatientTable::OrderList() {
    putInOrder(FList.Patients, FPatientPlaces);
    FStudyTable.OrderLists();
}

void TeqStudyTable::OrderLists() {
    for (auto& [patient, places] : FPatientStudies)
        putInOrder(patient->Studies, places);
    FSeriesTable.OrderLists();
}

void TeqSeriesTable::OrderLists() {
    for (auto& [study, order] : FStudySeries) putInOrder(study->Series, order.places);
}

}  // namespace NUV_dicom
