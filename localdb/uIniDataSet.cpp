/*
 * Reads an ini file into rows of strings, narrows them with filter rows and writes single records
 * back. Load is the centre: Open, ApplyFilters and each successful AppendRecord or Delete go
 * through it, so they read the file again and undo earlier filtering. Filter rows sit in three
 * parallel vectors and have no effect before ApplyFilters. The values of a record follow the order
 * of FFieldNames, so an index from FieldIndex fits every loaded record. FRecNo is the shared
 * position for reading and deleting, and a reload can move it.
 */
#include "localdb/uIniDataSet.h"

#include <algorithm>
#include <unordered_map>

#include "platform/AtomicFile.h"
#include "platform/IniFile.h"
#include "platform/Text.h"

namespace sources {

namespace {

constexpr const char* kFieldSection = "0";
constexpr const char* kIdField = "ID";
constexpr const char* kStudyDateTimeField = "STUDY_DATE_TIME";

}  // namespace

TeqIniDataSet::TeqIniDataSet() = default;

TeqIniDataSet::~TeqIniDataSet() = default;

bool TeqIniDataSet::Open(const std::string& fileName) {
    FFileName = fileName;
    return Load();
}

bool TeqIniDataSet::Load() {
    platform::IniFile ini(FFileName);
    FFieldNames.clear();
    ClearRecords();
    if (FFileName.empty()) return false;
    FFieldNames = ini.ReadSection(kFieldSection);
    if (FFieldNames.empty()) return false;

    // Each key name, as written and folded as the ini file compares it, and
    // the fields it fills. Keys are looked up as written first: the files the
    // system writes spell them as section "0" does.
    std::unordered_map<std::string, std::vector<size_t>> fieldsByName, fieldsByFolded;
    // A name leads to a list of columns because several fields may fold to one name: with fields
    // "Id" and "ID", a key "id" has no exact match and fills both.
    for (size_t j = 0; j < FFieldNames.size(); ++j) {
        fieldsByName[FFieldNames[j]].push_back(j);
        fieldsByFolded[platform::lowerCase1252(FFieldNames[j])].push_back(j);
    }

    // Kept apart from the values because an empty first value also counts: a later key of the same
    // name must not replace it. One vector serves all records and is reset for each.
    std::vector<bool> filled(FFieldNames.size());
    bool first = true;
    ini.VisitAll([&](std::string_view, std::vector<std::pair<std::string_view, std::string>>& values) {
        if (first) {  // the field section, or whatever section a hand-edited file has first
            first = false;
            return;
        }
        // Every field gets its slot at once, so a key the section lacks reads as empty and the
        // columns stay aligned.
        auto record = std::make_unique<Record>(FFieldNames.size());
        std::fill(filled.begin(), filled.end(), false);
        for (auto& [key, value] : values) {
            const std::vector<size_t>* fields = nullptr;
            if (auto exact = fieldsByName.find(std::string(key)); exact != fieldsByName.end()) {
                fields = &exact->second;
            } else if (auto folded = fieldsByFolded.find(platform::lowerCase1252(key)); folded != fieldsByFolded.end()) {
                fields = &folded->second;
            }
            if (!fields) continue;
            for (size_t j : *fields) {
                if (filled[j]) continue;  // a key named twice: the first counts, as for every read
                filled[j] = true;
                (*record)[j] = value;
            }
        }
        FRecords.push_back(std::move(record));
    });
    // With no records the old index stays, possibly beyond the end; FRecord checks the range
    // before each use.
    if (!FRecords.empty()) FRecNo = 0;
    return true;
}

// With 3 records, 3 stays 3 and reads as empty, while 4 becomes 2. A loop must therefore test the
// index after each Next: one more step from the end would jump back to the last record.
void TeqIniDataSet::SetRecNo(int32_t n) {
    FRecNo = n;
    if (FRecNo > GetRecordCount()) FRecNo = GetRecordCount() - 1;
    if (FRecNo < 0) FRecNo = 0;
}

int32_t TeqIniDataSet::FieldIndex(const std::string& name) const {
    auto found = std::find(FFieldNames.begin(), FFieldNames.end(), name);
    return found == FFieldNames.end() ? -1 : static_cast<int32_t>(found - FFieldNames.begin());
}

// Also nullptr for a record that FreeRecord has emptied but ApplyFilters has not yet removed.
const TeqIniDataSet::Record* TeqIniDataSet::FRecord(int32_t record) const {
    if (record < 0 || record >= GetRecordCount()) return nullptr;
    return FRecords[static_cast<size_t>(record)].get();
}

std::string TeqIniDataSet::FieldByName(const std::string& name) const {
    const Record* record = FRecord(FRecNo);
    const int32_t field = FieldIndex(name);
    if (!record || field < 0 || static_cast<size_t>(field) >= record->size()) return "";
    return (*record)[static_cast<size_t>(field)];
}

bool TeqIniDataSet::AppendRecord(const std::vector<std::string>& values) {
    const int32_t idField = FieldIndex(kIdField);
    if (idField < 0 || static_cast<size_t>(idField) >= values.size()) return false;
    const std::string id = platform::trim(values[static_cast<size_t>(idField)]);
    // A record named "0" would be written over the list of field names.
    if (id.empty() || platform::sameTextIgnoringCase(id, kFieldSection)) return false;

    std::vector<std::pair<std::string, std::string>> keys;
    keys.reserve(FFieldNames.size());
    // Every field gets a key, so a short list of values still writes a full section; values beyond
    // the last field are ignored.
    for (size_t j = 0; j < FFieldNames.size(); ++j) keys.emplace_back(FFieldNames[j], j < values.size() ? values[j] : "");
    platform::IniFile ini(FFileName);
    try {
        ini.WriteStrings(id, keys);
    } catch (const platform::IniFileError&) {
        return false;
    }
    // The reload drops any filtering, so Last means the last section of the file. If an existing
    // section was rewritten in place, that can be another record than the one just written.
    Load();
    Last();
    return true;
}

bool TeqIniDataSet::Delete() {
    const Record* record = FRecord(FRecNo);
    if (!record || record->empty()) return false;
    // The section name comes from the first column, not from a search for "ID" as in AppendRecord.
    // The table must therefore keep ID as its first field, as LocalDBTemplate does.
    const std::string id = platform::trim(record->front());
    if (id.empty() || platform::sameTextIgnoringCase(id, kFieldSection)) return false;
    platform::IniFile ini(FFileName);
    try {
        ini.EraseSection(id);
    } catch (const platform::IniFileError&) {
        return false;
    }
    // Load sets the index to 0 while records remain, so it is saved first. Deleting index 4 of 5
    // records leaves it at 4, one past the end. If filters were applied, the same number now
    // counts in the unfiltered table.
    const int32_t previous = FRecNo;
    Load();
    SetRecNo(previous);
    return true;
}

void TeqIniDataSet::ClearFilters() {
    FFilterValues.clear();
    FFilterFieldNames.clear();
    FFilterOperators.clear();
}

void TeqIniDataSet::AddFilter(const std::string& fieldName, const std::string& op, const std::string& value) {
    FFilterFieldNames.push_back(fieldName);
    FFilterOperators.push_back(op);
    FFilterValues.push_back(value);
}

std::string TeqIniDataSet::GetFilterText(int32_t row) const {
    if (row < 0 || row >= GetFilterCount()) return "";
    const size_t r = static_cast<size_t>(row);
    return FFilterFieldNames[r] + " " + FFilterOperators[r] + " " + FFilterValues[r];
}

void TeqIniDataSet::ApplyFilters() {
    Load();
    // A failing record is only emptied here, so the indexes hold during the loop. The empty slots
    // are then removed in one pass.
    for (int32_t i = 0; i < GetRecordCount(); ++i) FilterRecord(i);
    std::erase_if(FRecords, [](const std::unique_ptr<Record>& record) { return !record; });
}

std::string RebuildDate(const std::string& date) {
    // The check on `from` is needed because substr throws when it starts beyond the end.
    // "05/11/2023 10:20" gives "2023/11/05", "05/11" gives "/11/05" and an empty text "//".
    auto part = [&](size_t from, size_t count) { return from < date.size() ? date.substr(from, count) : std::string(); };
    return part(6, 4) + "/" + part(3, 2) + "/" + part(0, 2);
}

bool TeqIniDataSet::MatchFilter(int32_t record, int32_t row) const {
    if (row < 0 || row >= GetFilterCount()) return true;
    const size_t r = static_cast<size_t>(row);
    const std::string& field = FFilterFieldNames[r];
    const std::string& op = FFilterOperators[r];
    const Record* values = FRecord(record);
    const int32_t index = FieldIndex(field);
    std::string value;
    // An unknown field or a missing record leaves the value empty and is compared like that, so
    // "!=" with a non-empty filter lets it pass.
    if (values && index >= 0 && static_cast<size_t>(index) < values->size())
        value = platform::upperCase1252((*values)[static_cast<size_t>(index)]);
    const std::string filter = platform::upperCase1252(FFilterValues[r]);
    // Only the record's side is rebuilt, so the caller must give the filter as "yyyy/mm/dd". The
    // time is cut off, which makes "=" match a whole day.
    if (field == kStudyDateTimeField) value = RebuildDate(value);

    if (op == "=") return value == filter;
    if (op == "!=") return value != filter;
    // Order is that of text, not of numbers: "10" is smaller than "9".
    if (op == "<=") return value <= filter;
    if (op == ">=") return value >= filter;
    if (op == ">") return value > filter;
    if (op == "<") return value < filter;
    // An empty filter is found in every value, so such a row drops nothing.
    if (op == "sub") return value.find(filter) != std::string::npos;
    return true;
}

bool TeqIniDataSet::FilterRecord(int32_t record) {
    if (!FRecord(record)) return false;
    // All rows must match; the first failing one ends the check. Without rows every record stays.
    for (int32_t row = 0; row < GetFilterCount(); ++row) {
        if (!MatchFilter(record, row)) {
            FreeRecord(record);
            return true;
        }
    }
    return false;
}

void TeqIniDataSet::FreeRecord(int32_t record) {
    if (record >= 0 && record < GetRecordCount()) FRecords[static_cast<size_t>(record)].reset();
}

void TeqIniDataSet::ClearRecords() { FRecords.clear(); }

const std::string& LocalDBTemplate() {
    // Built on the first call and shared afterwards. The order of the lines sets the column order
    // of new tables, and ID has to stay first for Delete.
    static const std::string text = [] {
        const char* lines[] = {
            "ID =", "PATIENT_ID =", "PATIENT_NAME =", "PATIENT_BIRTHDAY = ", "PATIENT_SEX = ", "STUDY_ID = ",
            "STUDY_MODALITYLIST =", "STUDY_DATE_TIME =", "STUDY_DESCRIPTION = ", "STUDY_UID = ",
            "STUDY_ACCESSNUMBER = ", "STUDY_REFERRINGPHYSICIAN =", "SERIES_NUMBER =", "SERIES_UID =",
            "SERIES_DATE_TIME =", "SERIES_MODALITY =", "SERIES_COUNTFILES =", "SERIES_COUNTLOCALIZER =",
            "FILE_NAME =", "FILE_OFFSETICON =", "CHECKED =", "SIZE_SERIES =", "RECORD_STATUS =", "MEDIA_ID =",
            "SET_RECORD_STATUS_TIME =", "BACKUP_DATE =", "RECORD_DATE_TIME =", "SERIES_DESCRIPTION =", "VERIFY =",
            "INSTITUTION_NAME =", "CHARSET =",
        };
        std::string t = "[0]";
        for (const char* line : lines) t += std::string("\r\n") + line;
        return t;
    }();
    return text;
}

bool CreateLocalDBFile(const std::string& fileName) {
    platform::AtomicFile file(fileName);
    const std::string& text = LocalDBTemplate();
    // The chain stops at the first failure, so commit is reached only after the whole text was
    // written.
    return file.create() && file.write(text.data(), text.size()) && file.commit();
}

}  // namespace sources
