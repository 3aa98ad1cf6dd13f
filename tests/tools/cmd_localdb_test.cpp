/*
 * Runs `dicomtool localdb` on INI tables in a temporary folder: it writes a template, lists
 * records, filters them by key, operator and value, and checks the refusals.
 */
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

using namespace testsupport;

namespace {

CommandResult localdb(const std::string& arguments) { return run(shellQuote(dicomtool()) + " localdb " + arguments); }

TEST(DicomtoolLocalDB, WritesTheTemplateAndPrintsTheRecordsThatPass) {
    TempDir dir;
    const std::string table = shellQuote((dir / "db.ini").string());
    ASSERT_EQ(localdb(table + " --new").status, 0);
    // The 11 characters are "[0]", "ID =" and their two CR LF pairs (3 + 2 + 4 + 2).
    EXPECT_EQ(readText(dir / "db.ini").substr(0, 11), "[0]\r\nID =\r\n");
    EXPECT_EQ(localdb(table + " --new 2>/dev/null").status, 1) << "an existing table is never overwritten";
    EXPECT_EQ(localdb(table).output, "") << "no records";

    writeText(dir / "two.ini",
              "[0]\r\nID =\r\nPATIENT_NAME =\r\nSTUDY_DATE_TIME =\r\n"
              "[1]\r\nID=1\r\nPATIENT_NAME=Smith^Emily\r\nSTUDY_DATE_TIME=31/01/2005 10:00:00\r\n"
              "[2]\r\nID=2\r\nPATIENT_NAME=Doe\r\nSTUDY_DATE_TIME=30/01/2005 23:59:59\r\n");
    const std::string two = shellQuote((dir / "two.ini").string());
    EXPECT_EQ(localdb(two).output,
              "ID\t1\nPATIENT_NAME\tSmith^Emily\nSTUDY_DATE_TIME\t31/01/2005 10:00:00\n\n"
              "ID\t2\nPATIENT_NAME\tDoe\nSTUDY_DATE_TIME\t30/01/2005 23:59:59\n");
    // The quotes keep the shell from taking '>=' as a redirection. The condition gives the year
    // first although the table stores the day first.
    EXPECT_EQ(localdb(two + " STUDY_DATE_TIME '>=' 2005/01/31").output.substr(0, 5), "ID\t1\n");
    // Both conditions must hold: Smith^Emily contains "mil" but is dated the 31st, and Doe does
    // not contain it, so no record is left.
    EXPECT_EQ(localdb(two + " PATIENT_NAME sub mil STUDY_DATE_TIME '<=' 2005/01/30").output, "");

    const CommandResult missing = localdb(shellQuote((dir / "none.ini").string()) + " 2>&1");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.output, "Can't open local database: " + (dir / "none.ini").string() + "\n");
    EXPECT_EQ(localdb(two + " PATIENT_NAME sub 2>/dev/null").status, 2) << "a row lacks its value";
}

}  // namespace
