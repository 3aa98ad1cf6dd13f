/*
 * Checks how a series is matched against the table's records and how a match is taken out. Four
 * records differ in patient ID, status or file; searches and a removal then run in turn on the
 * same open table, so their order matters.
 */
#include "localdb/uCheckLocalDBForSeries.h"

#include <gtest/gtest.h>

#include "LocalDBTestSupport.h"

using namespace localdbtest;
using sources::TCheckLocalDBForSeries;

namespace {

TEST(TCheckLocalDBForSeries, QuotesAreLeftOutOfTheSearchAndStatusThreeIsNeverFound) {
    EXPECT_EQ(TCheckLocalDBForSeries::StripQuotes("O'Br`ien''"), "OBrien");
    EXPECT_EQ(TCheckLocalDBForSeries::StripQuotes(""), "");

    Database db;
    sources::TeqIniDataSet table;
    ASSERT_TRUE(table.Open(db.table));
    auto add = [&](const char* id, const char* patient, const char* status, const std::string& file) {
        std::vector<std::string> values(table.GetFieldNames().size());
        auto set = [&](const char* field, const std::string& value) { values[table.FieldIndex(field)] = value; };
        set("ID", id);
        set("PATIENT_ID", patient);
        set("STUDY_UID", "1.2");
        set("SERIES_UID", "1.2.3");
        set("RECORD_STATUS", status);
        set("FILE_NAME", file);
        ASSERT_TRUE(table.AppendRecord(values));
    };
    add("1", "O'Brien", "0", "");                       // stored with its quote: not found by OBrien
    add("2", "OBrien", "3", db.root + "2/IMG");         // removed from the database: never found
    add("3", "obrien", "0", db.root + "3/sub/IMG");
    add("4", "OBrien", "0", db.root + "4/IMG");

    TCheckLocalDBForSeries check;
    check.Table = &table;
    check.SeriesRoot = db.root;
    TCheckLocalDBForSeries::OldCopy found;
    // The search text becomes OBrien and 1.2.3. Record 1 keeps its quote, 2 has status 3, and 3
    // matches because case is ignored.
    ASSERT_TRUE(check.FindSeries("O'Brien", "1.2", "'1.2.3'", found));
    EXPECT_EQ(found.id, "3");
    EXPECT_EQ(found.folder, db.root + "3/sub/");
    check.RemoveOld(found);  // only the first match goes
    ASSERT_TRUE(check.FindSeries("OBrien", "1.2", "1.2.3", found));
    EXPECT_EQ(found.id, "4");
    EXPECT_FALSE(check.FindSeries("OBrien", "1.2", "1.2.4", found));
    // A failed search has to clear the match left from record 4.
    EXPECT_TRUE(found.id.empty());
    table.Load();
    // Records 1, 2 and 4 remain: one with status 3 still counts.
    EXPECT_EQ(table.GetRecordCount(), 3);
}

}  // namespace
