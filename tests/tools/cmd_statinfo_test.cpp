/*
 * Builds a StatInfo.dat of two records from JSON with make_statinfo.py, adds stray bytes to its
 * end and checks the text that `dicomtool statinfo` prints. The first record sets several fields
 * and the second only its name, so one run shows both given values and what is printed for absent
 * ones. The text is checked by its beginning, by runs of neighbouring lines and by its line count.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/TestSupport.h"

using namespace testsupport;

TEST(DicomtoolStatInfo, PrintsEveryFieldOfEveryRecord) {
    TempDir dir;
    const auto path = dir / "StatInfo.dat";
    writeText(dir / "records.json", R"([
      {"FileName": "SE1/IM1", "FrameCount": 2, "FrameLengths": [100, 200], "FrameOffsets": [1000, 1100],
       "ImagePosition": [-1.5, 0, 2], "RescaleSlope": 0.1},
      {"FileName": "SE1/IM2"}
    ])");
    const std::string script = (sourceDir() / "tools" / "make_statinfo.py").string();
    ASSERT_EQ(run(shellQuote(python3()) + " " + shellQuote(script) + " " + shellQuote(path.string()) + " < " +
                  shellQuote((dir / "records.json").string()))
                  .status,
              0);
    auto bytes = readBytes(path);
    bytes.resize(bytes.size() + 10);  // a cut record after the last one
    writeBytes(path, bytes);

    const CommandResult result =
        run(shellQuote(dicomtool()) + " statinfo " + shellQuote(path.string()) + " 2>/dev/null");
    // The ten stray bytes must neither fail the command nor count as a third record.
    ASSERT_EQ(result.status, 0);
    const std::string& out = result.output;
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(out.rfind("FileName\tSE1/IM1\nFrameCount\t2\nRows\t-1\n", 0), 0u) << out;
    for (const char* lines : {"\nImagePosition\t-1.5 0 2\n", "\nRescaleSlope\t0.1\n", "\nSliceThickness\t-1\n",
                              "\nWindowWidths\t0 0 0 0 0\n",
                              "\nFrameLengths\t100 200\nFrameOffsets\t1000 1100\n\nFileName\tSE1/IM2\n",
                              "\nIconPixelDataOffset\t-1\nFrameLengths\t\nFrameOffsets\t\nrecords\t2\n"})
        EXPECT_NE(out.find(lines), std::string::npos) << lines;
    EXPECT_TRUE(out.ends_with("records\t2\n"));
    // 43 fields per record, one blank line between the records, the count.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 43 * 2 + 1 + 1);

    const auto missing = dir / "missing";
    EXPECT_EQ(run(shellQuote(dicomtool()) + " statinfo " + shellQuote(missing.string()) + " 2>/dev/null").status, 1);
}
