// Local database tables are ini files that people edit by hand: every field
// of every record is read, and the rows the local-database gate builds are
// applied, whatever the file holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FileFuzzInput.h"
#include "localdb/uIniDataSet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzfile::MemoryFile file(data, size);
    sources::TeqIniDataSet table;
    if (!table.Open(file.name())) {
        if (table.GetRecordCount() != 0) __builtin_trap();
        return 0;
    }
    size_t bytes = 0;
    for (table.First(); table.GetRecNo() < table.GetRecordCount(); table.Next())
        for (const std::string& field : table.GetFieldNames()) bytes += table.FieldByName(field).size();
    if (bytes > 0 && size == 0) __builtin_trap();

    table.ClearFilters();
    table.AddFilter("PATIENT_NAME", "sub", "A");
    table.AddFilter("STUDY_DATE_TIME", ">=", "2005/01/31");
    table.AddFilter("STUDY_DATE_TIME", "<=", "2005/12/31");
    const int32_t before = table.GetRecordCount();
    table.ApplyFilters();
    if (table.GetRecordCount() > before) __builtin_trap();
    table.Last();
    (void)table.FieldByName("ID");
    return 0;
}
