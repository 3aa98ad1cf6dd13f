#include "catalogue/uPatientTable.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>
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

// `places` name nodes by group and by arrival (their index in the group's
// list as added), the places of a group together and in list order; this
// puts each of those groups' nodes in that order.
template <class Place, class GroupOf, class NodesOf>
void putGroupsInOrder(const std::vector<Place>& places, GroupOf groupOf, NodesOf nodesOf) {
    using Nodes = std::remove_reference_t<decltype(nodesOf(groupOf(places.front())))>;
    Nodes ordered;
    for (size_t first = 0, end = 0; first < places.size(); first = end) {
        Nodes& nodes = nodesOf(groupOf(places[first]));
        ordered.clear();
        for (end = first; end < places.size() && groupOf(places[end]) == groupOf(places[first]); ++end)
            ordered.push_back(std::move(nodes.at(places[end].arrival)));
        if (ordered.size() != nodes.size()) throw std::logic_error("a patient list changed beside its table");
        nodes.swap(ordered);
    }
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
    bool added = false;
    const uint32_t number = FPatientKeys.Add(key, added);
    if (added) {
        // Before the first patient whose name is greater: by name, equal names in arrival order.
        Patient& patient = FPatients.emplace_back();
        patient.place = FPatientPlaces.Insert(record.PatientName);
        patient.node = FList.Patients.emplace_back(std::make_unique<TeqPatientContainerNode>()).get();
    } else if (FPatientPlaces.KeyAt(FPatients[number].place) != record.PatientName) {
        // A new name leaves the patient where it stands; later patients are placed against it.
        FPatientPlaces.SetKey(FPatients[number].place, record.PatientName);
    }
    TeqPatientContainerNode& node = *FPatients[number].node;
    // The key groups and finds the patient; the node shows the real ID.
    node.SetField(TeqPatientContainer::PatientID, std::move(record.PatientID));
    node.SetField(TeqPatientContainer::PatientName, std::move(record.PatientName));
    node.SetField(TeqPatientContainer::BirthDate, std::move(record.PatientBirthDate));
    node.SetField(TeqPatientContainer::Sex, std::move(record.PatientSex));
    node.SetField(TeqPatientContainer::CharacterSet, std::move(record.PatientCharacterSet));
    FStudyTable.AddRecord(record, node, number, key);
}

void TeqStudyTable::AddRecord(DB_RECORD_BUFFER& record, TeqPatientContainerNode& patient, uint32_t patientNumber,
                              const std::string& patientKey) {
    // The key joins its texts without a separator, so it may find a study
    // made under another patient; that study is the one the row goes to.
    FKey.assign(patientKey).append(record.StudyInstanceUID);
    bool added = false;
    const uint32_t number = FStudyKeys.Add(FKey, added);
    if (added) {
        if (patientNumber >= FPatients.size()) FPatients.resize(patientNumber + 1);
        Patient& parent = FPatients[patientNumber];
        parent.node = &patient;
        const auto arrival = static_cast<uint32_t>(patient.Studies.size());
        std::string key = dateTimeKey(record.StudyDate, record.StudyTime);
        if (parent.places)
            parent.places->Insert(std::move(key));
        else
            FPlaces.push_back({patientNumber, arrival, std::move(key)});
        FStudies.push_back({patient.Studies.emplace_back(std::make_unique<TeqStudyContainerNode>()).get(),
                            patientNumber, arrival});
        FStudies.back().node->Parent = &patient;
    } else if (const Study& study = FStudies[number];
               study.node->GetField(TeqStudyContainer::StudyDate) != record.StudyDate ||
               study.node->GetField(TeqStudyContainer::StudyTime) != record.StudyTime) {
        // The study keeps its place; later studies are placed against its new date and time.
        std::string key = dateTimeKey(record.StudyDate, record.StudyTime);
        Patient& parent = FPatients[study.patient];
        if (!parent.places && key != dateTimeKey(study.node->GetField(TeqStudyContainer::StudyDate),
                                                 study.node->GetField(TeqStudyContainer::StudyTime))) {
            // The first change among the patient's studies: a place index takes
            // them over, in arrival order, each with the key of its date and time.
            parent.places = std::make_unique<StudyPlaces>();
            for (const auto& made : parent.node->Studies)
                parent.places->Insert(dateTimeKey(made->GetField(TeqStudyContainer::StudyDate),
                                                  made->GetField(TeqStudyContainer::StudyTime)));
        }
        if (parent.places) parent.places->SetKey(static_cast<StudyPlaces::Place>(study.arrival), std::move(key));
    }
    TeqStudyContainerNode& study = *FStudies[number].node;
    // The series need no study text of the row but its key.
    std::string* const fields[] = {
        &record.StudyID,          &record.StudyInstanceUID, &record.StudyDate,
        &record.StudyTime,        &record.ModalitiesInStudy, &record.StudyDescription,
        &record.AccessionNumber,  &record.ReferringPhysicianName, &record.StudyCharacterSet,
    };
    for (int i = 0; i < study.GetCountFields(); ++i) study.SetField(i, std::move(*fields[i]));
    FSeriesTable.AddRecord(record, study, number, FKey);
}

void TeqSeriesTable::AddRecord(DB_RECORD_BUFFER& record, TeqStudyContainerNode& study, uint32_t studyNumber,
                               const std::string& studyKey) {
    FKey.assign(studyKey).append(record.SeriesInstanceUID);
    bool added = false;
    FSeriesKeys.Add(FKey, added);
    if (!added) return;

    // Within the run of series of the same Modality, before the first with a
    // greater key; a Modality not there yet opens a run at the end.
    if (studyNumber >= FStudies.size()) FStudies.resize(studyNumber + 1);
    Study& known = FStudies[studyNumber];
    known.node = &study;
    if (known.runs == 0) {
        known.runs = 1;
        known.lastModality = record.Modality;
    } else if (known.lastModality != record.Modality) {
        auto runOf = [&](const std::string& modality, uint32_t next) {
            FKey.assign(reinterpret_cast<const char*>(&studyNumber), sizeof studyNumber).append(modality);
            const uint32_t runKey = FRunKeys.Add(FKey, added);
            if (added) FRuns.push_back(next);
            return FRuns[runKey];
        };
        if (known.runs == 1) runOf(known.lastModality, 0);  // the first run, known only as the last one so far
        known.lastRun = runOf(record.Modality, known.runs);
        if (known.lastRun == known.runs) ++known.runs;
        known.lastModality = record.Modality;
    }
    const std::string key = seriesOrderKey(record.SeriesNumber, record.SeriesDate, record.SeriesTime);
    FPlaces.push_back({studyNumber, known.lastRun, static_cast<uint32_t>(study.Series.size()),
                       static_cast<uint32_t>(key.size()), FOrderKeys.size()});
    FOrderKeys.append(key);

    auto series = std::make_unique<TeqSeriesContainerNode>(record.NumberOfImages, 0);
    series->Parent = &study;
    std::string* const fields[] = {
        &record.SeriesNumber, &record.SeriesInstanceUID, &record.SeriesDate,      &record.SeriesTime,
        &record.Modality,     &record.SeriesDescription, &record.InstitutionName, &record.SeriesCharacterSet,
    };
    for (int i = 0; i < series->GetCountFields(); ++i) series->SetField(i, std::move(*fields[i]));
    series->Folder = std::move(record.SeriesFolder);
    series->LocationStatus = record.LocationStatus;
    study.Series.push_back(std::move(series));
}

void TeqPatientTable::OrderList() {
    putInOrder(FList.Patients, FPatientPlaces);
    FStudyTable.OrderLists();
}

void TeqStudyTable::OrderLists() {
    for (Patient& patient : FPatients)
        if (patient.places) putInOrder(patient.node->Studies, *patient.places);
    // The others: by patient, then the greater key first; the sort keeps arrival order among equals.
    std::erase_if(FPlaces, [this](const StudyPlace& place) { return FPatients[place.patient].places != nullptr; });
    std::stable_sort(FPlaces.begin(), FPlaces.end(), [](const StudyPlace& a, const StudyPlace& b) {
        return a.patient != b.patient ? a.patient < b.patient : a.key > b.key;
    });
    putGroupsInOrder(
        FPlaces, [](const StudyPlace& place) { return place.patient; },
        [this](uint32_t patient) -> auto& { return FPatients[patient].node->Studies; });
    FSeriesTable.OrderLists();
}

void TeqSeriesTable::OrderLists() {
    // By study, run and key; the sort keeps arrival order among equals.
    const std::string_view keys = FOrderKeys;
    std::stable_sort(FPlaces.begin(), FPlaces.end(), [keys](const SeriesPlace& a, const SeriesPlace& b) {
        if (a.study != b.study) return a.study < b.study;
        if (a.run != b.run) return a.run < b.run;
        return keys.substr(a.keyOffset, a.keyLength) < keys.substr(b.keyOffset, b.keyLength);
    });
    putGroupsInOrder(
        FPlaces, [](const SeriesPlace& place) { return place.study; },
        [this](uint32_t study) -> auto& { return FStudies[study].node->Series; });
}

}  // namespace NUV_dicom
