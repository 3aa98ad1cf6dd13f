#pragma once
// A table kept in an ini file: the keys of section "0" are the field names,
// every later section is one record named by its "ID" field. The local
// database keeps its series in one, the window/level presets theirs.
//
// The table is read whole on every Load (one reading of the file); filter
// rows then drop in memory the records that fail one of them. A change
// (AppendRecord, Delete) replaces the file at once and reads it again.
//
//   TeqIniDataSet table;
//   table.Open(path);
//   table.ClearFilters();
//   table.AddFilter("PATIENT_NAME", "sub", "MIL");
//   table.ApplyFilters();
//   for (table.First(); table.GetRecNo() < table.GetRecordCount(); table.Next())
//       use(table.FieldByName("PATIENT_ID"));
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sources {

class TeqIniDataSet {
public:
    TeqIniDataSet();
    ~TeqIniDataSet();
    TeqIniDataSet(const TeqIniDataSet&) = delete;
    TeqIniDataSet& operator=(const TeqIniDataSet&) = delete;

    // Keeps the name and loads the file.
    bool Open(const std::string& fileName);
    // Reads the file again, without filters. False, with no field and no
    // record, when it is missing or section "0" has no keys; the current
    // index then stays. The first section is never a record, whatever its name.
    bool Load();

    const std::string& GetFileName() const { return FFileName; }
    int32_t GetRecordCount() const { return static_cast<int32_t>(FRecords.size()); }
    // -1 before any record was read; may equal the count (one past the last).
    int32_t GetRecNo() const { return FRecNo; }
    // n above the count becomes count - 1, then a negative value 0; the
    // count itself is kept.
    void SetRecNo(int32_t n);
    void First() { SetRecNo(0); }
    void Next() { SetRecNo(FRecNo + 1); }
    void Last() { SetRecNo(GetRecordCount() - 1); }

    const std::vector<std::string>& GetFieldNames() const { return FFieldNames; }
    // Exact, case-sensitive match; -1 when no field has the name.
    int32_t FieldIndex(const std::string& name) const;
    // The field of the current record; empty when there is no current record
    // or no such field.
    std::string FieldByName(const std::string& name) const;

    // Writes the record (values in field order, missing ones empty) into
    // the section named by its "ID" value, in one replacement of the file:
    // a new section at the end, an existing one rewritten where it stands.
    // Then reloads and moves to the last record. False, with the file as it
    // was, when the record has no ID, its ID names the field section, a value
    // holds a line end or the file cannot be replaced.
    bool AppendRecord(const std::vector<std::string>& values);
    // Erases the section of the current record (named by its first field),
    // reloads without filters and goes back to the same index. False when
    // there is no current record or the file was not written.
    bool Delete();

    void ClearFilters();
    void AddFilter(const std::string& fieldName, const std::string& op, const std::string& value);
    // Load, then drop every record that fails a row; the order of the others
    // stays.
    void ApplyFilters();
    // One row against one record; both sides upper-cased (Windows-1252).
    // STUDY_DATE_TIME values "dd/mm/yyyy ..." are compared as "yyyy/mm/dd".
    // Operators "=", "!=", "<=", ">=", ">", "<" (bytes as unsigned, a prefix
    // the smaller) and "sub" (the value occurs in the record); any other
    // lets the record pass.
    bool MatchFilter(int32_t record, int32_t row) const;
    // True (and the record freed) when a row fails.
    bool FilterRecord(int32_t record);
    void FreeRecord(int32_t record);
    void ClearRecords();

    // The number of filter rows, and one row as "field op value".
    int32_t GetFilterCount() const { return static_cast<int32_t>(FFilterValues.size()); }
    std::string GetFilterText(int32_t row) const;

private:
    using Record = std::vector<std::string>;
    const Record* FRecord(int32_t record) const;

    std::string FFileName;
    std::vector<std::unique_ptr<Record>> FRecords;
    std::vector<std::string> FFieldNames;
    std::vector<std::string> FFilterValues;
    std::vector<std::string> FFilterFieldNames;
    std::vector<std::string> FFilterOperators;
    int32_t FRecNo = -1;
};

// A date text "dd/mm/yyyy..." rebuilt as "yyyy/mm/dd" from its characters
// 7 to 10, 4 and 5, 1 and 2; characters the text lacks are left out.
std::string RebuildDate(const std::string& date);

// The text of a new, empty local database table: "[0]" and the 31 field
// lines, CR LF between lines and none after the last.
const std::string& LocalDBTemplate();
// Writes the template as a whole new file; false when it cannot be written.
bool CreateLocalDBFile(const std::string& fileName);

}  // namespace sources
