#include "localdb/uIniDataSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

using sources::TeqIniDataSet;
using testsupport::readText;
using testsupport::TempDir;
using testsupport::writeText;

namespace {

// A table with the fields ID, PATIENT_NAME, STUDY_DATE_TIME and one record per entry.
std::string Table(const std::vector<std::vector<std::string>>& records) {
    std::string text = "[0]\r\nID =\r\nPATIENT_NAME =\r\nSTUDY_DATE_TIME =\r\n";
    for (const auto& r : records)
        text += "[" + r[0] + "]\r\nID=" + r[0] + "\r\nPATIENT_NAME=" + r[1] + "\r\nSTUDY_DATE_TIME=" + r[2] + "\r\n";
    return text;
}

std::vector<std::string> Ids(TeqIniDataSet& table) {
    std::vector<std::string> ids;
    for (table.First(); table.GetRecNo() < table.GetRecordCount(); table.Next()) ids.push_back(table.FieldByName("ID"));
    return ids;
}

TEST(TeqIniDataSet, TemplateIsWrittenByteForByte) {
    TempDir dir;
    const std::string name = (dir / "LocalDB.ini").string();
    ASSERT_TRUE(sources::CreateLocalDBFile(name));
    const std::string text = readText(name);
    EXPECT_EQ(text, sources::LocalDBTemplate());
    EXPECT_EQ(text.substr(0, 11), "[0]\r\nID =\r\n");
    EXPECT_EQ(text.substr(text.size() - 11), "\r\nCHARSET =") << "no line break after the last line";
    size_t lines = 0, blanks = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
        ++lines;
        if (text[at - 1] == ' ') ++blanks;
    }
    EXPECT_EQ(lines, 31u);
    EXPECT_EQ(blanks, 6u) << "six field lines end in a blank";
    EXPECT_NE(text.find("\r\nPATIENT_BIRTHDAY = \r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nSTUDY_ACCESSNUMBER = \r\n"), std::string::npos);

    TeqIniDataSet table;
    ASSERT_TRUE(table.Open(name));
    EXPECT_EQ(table.GetFieldNames().size(), 31u);
    EXPECT_EQ(table.GetRecordCount(), 0);
    EXPECT_EQ(table.GetRecNo(), -1);
    EXPECT_EQ(table.FieldByName("ID"), "");
}

TEST(TeqIniDataSet, LoadsWhatTheFileHolds) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
        bool opened;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"no file", nullptr, false, {}},
        {"garbage", "\x01\xff garbage = = [\r\n\r[[[", false, {}},
        {"only the field section", "[0]\r\nID =\r\nNAME =", true, {}},
        {"records", "[0]\nID=\nNAME=\n[a]\nID=a\n[b]\nNAME=x\nID=b", true, {"a", "b"}},
        {"a record before the field section", "[x]\r\nID=x\r\n[0]\r\nID=\r\nNAME=\r\n[y]\r\nID=y", true, {"", "y"}},
        {"a repeated section reads once", "[0]\nID=\n[a]\nID=a\n[A]\nID=z\n", true, {"a"}},
        {"field section without keys", "[0]\n[a]\nID=a\n", false, {}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string name = (dir / "t.ini").string();
        if (c.text) writeText(name, c.text);
        TeqIniDataSet table;
        EXPECT_EQ(table.Open(name), c.opened) << c.name;
        EXPECT_EQ(Ids(table), c.ids) << c.name;
    }
}

TEST(TeqIniDataSet, HugeLinesLoad) {
    TempDir dir;
    const std::string huge(2 << 20, 'x');
    writeText(dir / "t.ini", "[0]\r\nID=\r\nNAME=\r\n[a]\r\nID=a\r\nNAME=" + huge + "\r\n[" + huge + "\r\n" + huge);
    TeqIniDataSet table;
    ASSERT_TRUE(table.Open((dir / "t.ini").string()));
    EXPECT_EQ(Ids(table), std::vector<std::string>{"a"});
    table.First();
    EXPECT_EQ(table.FieldByName("NAME").size(), huge.size());
}

TEST(TeqIniDataSet, NavigationClampsTheIndex) {
    TempDir dir;
    writeText(dir / "t.ini", Table({{"1", "A", ""}, {"2", "B", ""}, {"3", "C", ""}}));
    TeqIniDataSet table;
    ASSERT_TRUE(table.Open((dir / "t.ini").string()));
    struct Case {
        int32_t set, expected;
    };
    for (const Case c : {Case{0, 0}, {2, 2}, {3, 3}, {4, 2}, {-5, 0}, {100, 2}}) {
        table.SetRecNo(c.set);
        EXPECT_EQ(table.GetRecNo(), c.expected) << "SetRecNo(" << c.set << ")";
    }
    table.Last();
    EXPECT_EQ(table.FieldByName("PATIENT_NAME"), "C");
    table.Next();
    EXPECT_EQ(table.GetRecNo(), 3) << "Next from the last record goes one past the end";
    EXPECT_EQ(table.FieldByName("PATIENT_NAME"), "") << "past the end reads empty";
    EXPECT_EQ(table.FieldIndex("patient_name"), -1) << "field names match case-sensitively";

    TempDir empty;
    writeText(empty / "t.ini", "[0]\nID=\n");
    TeqIniDataSet none;
    ASSERT_TRUE(none.Open((empty / "t.ini").string()));
    none.Last();
    EXPECT_EQ(none.GetRecNo(), 0) << "Last on an empty table";
}

TEST(TeqIniDataSet, FilterRowsKeepTheRecordsThatPassEveryRow) {
    TempDir dir;
    writeText(dir / "t.ini", Table({{"1", "Smith^Emily", "31/01/2005 10:00:00"},
                                    {"2", "Doe^John", "30/01/2005 23:59:59"},
                                    {"3", "\xe9lise", "01/02/2005"},
                                    {"4", "Doe", "2/3"}}));
    struct Row {
        const char *field, *op, *value;
    };
    struct Case {
        std::vector<Row> rows;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {{}, {"1", "2", "3", "4"}},
        {{{"STUDY_DATE_TIME", ">=", "2005/01/31"}}, {"1", "3"}},
        {{{"STUDY_DATE_TIME", "<=", "2005/01/31"}}, {"1", "2", "4"}},  // "2/3" rebuilds to "//2/" and sorts first
        {{{"STUDY_DATE_TIME", ">=", "2005/01/01"}, {"STUDY_DATE_TIME", "<=", "2005/01/31"}}, {"1", "2"}},
        {{{"PATIENT_NAME", "sub", "mil"}}, {"1"}},
        {{{"PATIENT_NAME", "sub", ""}}, {"1", "2", "3", "4"}},
        {{{"PATIENT_NAME", "=", "doe^john"}}, {"2"}},
        {{{"PATIENT_NAME", "!=", "DOE^JOHN"}}, {"1", "3", "4"}},
        {{{"PATIENT_NAME", "<", "DOE^"}}, {"4"}},  // a prefix is the smaller
        {{{"PATIENT_NAME", ">", "Z"}}, {"3"}},     // bytes compare unsigned
        {{{"PATIENT_NAME", "=", "\xc9LISE"}}, {"3"}},  // accented letters upper-case too
        {{{"PATIENT_NAME", "like", "nothing"}}, {"1", "2", "3", "4"}},
        {{{"PATIENT_NAME", "SUB", "mil"}}, {"1", "2", "3", "4"}},  // operators match exactly
        {{{"NO_SUCH_FIELD", "=", "x"}}, {}},
        {{{"NO_SUCH_FIELD", "=", ""}}, {"1", "2", "3", "4"}},
    };
    TeqIniDataSet table;
    ASSERT_TRUE(table.Open((dir / "t.ini").string()));
    for (const Case& c : cases) {
        table.ClearFilters();
        std::string described;
        for (const Row& r : c.rows) {
            table.AddFilter(r.field, r.op, r.value);
            described += std::string(r.field) + " " + r.op + " " + r.value + "; ";
        }
        table.ApplyFilters();
        EXPECT_EQ(Ids(table), c.ids) << described;
    }
    EXPECT_EQ(sources::RebuildDate("31/01/2005 10:00:00"), "2005/01/31");
    EXPECT_EQ(sources::RebuildDate(""), "//");
}

TEST(TeqIniDataSet, AppendAndDeleteRewriteTheFile) {
    TempDir dir;
    const std::string name = (dir / "t.ini").string();
    writeText(name, Table({{"1", "A", ""}, {"2", "B", ""}}));
    TeqIniDataSet table;
    ASSERT_TRUE(table.Open(name));

    ASSERT_TRUE(table.AppendRecord({"3", "C", "01/01/2001 10:00:00"}));
    EXPECT_EQ(Ids(table), (std::vector<std::string>{"1", "2", "3"}));
    table.Last();
    EXPECT_EQ(table.GetRecNo(), 2);

    ASSERT_TRUE(table.AppendRecord({"1", "A2"})) << "a missing value is written empty";
    EXPECT_EQ(Ids(table), (std::vector<std::string>{"1", "2", "3"})) << "an existing record stays where it stands";
    table.First();
    EXPECT_EQ(table.FieldByName("PATIENT_NAME"), "A2");
    EXPECT_EQ(table.FieldByName("STUDY_DATE_TIME"), "");

    table.SetRecNo(2);
    ASSERT_TRUE(table.Delete());
    EXPECT_EQ(table.GetRecordCount(), 2);
    EXPECT_EQ(table.GetRecNo(), 2) << "deleting the last record leaves the index at the count";
    table.SetRecNo(0);
    ASSERT_TRUE(table.Delete());
    EXPECT_EQ(table.GetRecNo(), 0);
    EXPECT_EQ(Ids(table), (std::vector<std::string>{"2"}));
    EXPECT_EQ(readText(name).substr(0, 5), "[0]\r\n") << "the field section stays first";
}

TEST(TeqIniDataSet, FailedWritesAreReportedAndChangeNothing) {
    TempDir dir;
    const std::string name = (dir / "t.ini").string();
    writeText(name, Table({{"1", "A", ""}}));
    const std::string before = readText(name);
    TeqIniDataSet table;
    ASSERT_TRUE(table.Open(name));
    EXPECT_FALSE(table.AppendRecord({"2", "line\r\nbreak"}));
    EXPECT_FALSE(table.AppendRecord({"", "no id"}));
    EXPECT_FALSE(table.AppendRecord({"0", "the field section"}));
    EXPECT_FALSE(table.AppendRecord({}));
    {
        testsupport::FileSizeLimit full(before.size());
        EXPECT_FALSE(table.AppendRecord({"2", "B"})) << "a full disc";
    }
    EXPECT_EQ(readText(name), before);
    EXPECT_EQ(table.GetRecordCount(), 1);

    TeqIniDataSet unopened;
    EXPECT_FALSE(unopened.Delete()) << "no current record";
    EXPECT_FALSE(unopened.AppendRecord({"1"})) << "no fields";
}

TEST(TeqIniDataSet, WrittenTablesReadBackInConfigparser) {
    NUV_REQUIRE_PYTHON_MODULES("configparser");
    TempDir dir;
    const std::string name = (dir / "t.ini").string();
    ASSERT_TRUE(sources::CreateLocalDBFile(name));
    TeqIniDataSet table;
    ASSERT_TRUE(table.Open(name));
    const size_t fields = table.GetFieldNames().size();
    for (const char* id : {"b", "a", "c"}) {
        std::vector<std::string> values(fields, std::string("v") + id);
        values[0] = id;
        ASSERT_TRUE(table.AppendRecord(values));
    }
    table.SetRecNo(1);
    ASSERT_TRUE(table.Delete());
    writeText(dir / "read.py",
              "import configparser, sys\n"
              "p = configparser.ConfigParser(interpolation=None)\n"
              "p.optionxform = str\n"
              "p.read(sys.argv[1], encoding='latin-1')\n"
              "for s in p.sections()[1:]:\n"
              "    print(s, p[s]['ID'], p[s]['PATIENT_NAME'], p[s]['CHARSET'], len(p[s]))\n");
    const auto result = testsupport::run(testsupport::python3() + " " + testsupport::shellQuote((dir / "read.py").string()) +
                                         " " + testsupport::shellQuote(name));
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "b b vb vb 31\nc c vc vc 31\n");
}

}  // namespace
