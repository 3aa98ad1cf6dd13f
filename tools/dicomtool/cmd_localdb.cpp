// dicomtool localdb TABLE [--new] [FIELD OP VALUE]...: an ini-file table.
// --new writes the template of a new, empty local database table (never
// over an existing file); otherwise the records that pass every row are
// printed, one field a line as `field<TAB>value`, a blank line between
// records. A table that cannot be read prints the local database's error.
#include <filesystem>
#include <iostream>
#include <string>

#include "Command.h"
#include "localdb/uIniDataSet.h"

namespace {

int runLocalDB(const dicomtool::Args& args) {
    if (args.empty()) return dicomtool::usageError("localdb");
    const std::string& path = args[0];
    size_t first = 1;
    if (args.size() > 1 && args[1] == "--new") {
        if (args.size() != 2) return dicomtool::usageError("localdb");
        std::error_code error;
        if (std::filesystem::exists(path, error)) {
            std::cerr << path << ": exists; a new table is never written over a file\n";
            return 1;
        }
        if (!sources::CreateLocalDBFile(path)) {
            std::cerr << path << ": cannot be written\n";
            return 1;
        }
        return 0;
    }
    if ((args.size() - first) % 3 != 0) return dicomtool::usageError("localdb");

    sources::TeqIniDataSet table;
    if (!table.Open(path)) {
        std::cerr << "Can't open local database: " << path << '\n';
        return 1;
    }
    table.ClearFilters();
    for (size_t i = first; i < args.size(); i += 3) table.AddFilter(args[i], args[i + 1], args[i + 2]);
    table.ApplyFilters();
    const auto& fields = table.GetFieldNames();
    for (table.First(); table.GetRecNo() < table.GetRecordCount(); table.Next()) {
        if (table.GetRecNo() > 0) std::cout << '\n';
        for (const std::string& field : fields) std::cout << field << '\t' << table.FieldByName(field) << '\n';
    }
    return 0;
}

const dicomtool::Command reg{"localdb", "TABLE [--new] [FIELD OP VALUE]...", runLocalDB};

}  // namespace
