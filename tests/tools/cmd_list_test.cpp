#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/TestSupport.h"

using namespace testsupport;

TEST(DicomtoolList, PrintsOneTabSeparatedRowPerElement) {
    if (pydicomDataDir().empty()) GTEST_SKIP() << "pydicom's sample files are not installed";
    const fs::path file = pydicomDataDir() / "test_files" / "MR_small.dcm";
    const CommandResult header = run(shellQuote(dicomtool()) + " list " + shellQuote(file.string()) + " --header");
    ASSERT_EQ(header.status, 0);
    std::istringstream lines(header.output);
    std::string line;
    std::vector<std::string> rows;
    while (std::getline(lines, line)) rows.push_back(line);
    ASSERT_EQ(rows.size(), 8u + 71u);  // the meta group, then the data set before its pixel data
    EXPECT_EQ(rows[4], "(0002,0010)\tUI\tTransfer Syntax UID\t20\t1.2.840.10008.1.2.1");
    EXPECT_EQ(rows[8], "(0008,0008)\tCS\tImage Type\t24\tDERIVED\\SECONDARY\\OTHER");
    const CommandResult whole = run(shellQuote(dicomtool()) + " list " + shellQuote(file.string()));
    EXPECT_NE(whole.output.find("(7FE0,0010)\tOW\tPixel Data\t8192\t"), std::string::npos);
    EXPECT_EQ(run(shellQuote(dicomtool()) + " list /nonexistent 2>/dev/null").status, 1);
}
