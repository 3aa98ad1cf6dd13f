/*
 * Checks how file records are turned into bytes, appended to a file and read back. A record takes
 * 696 bytes plus 8 for each frame, four for its length and four for its offset, and records follow
 * one another without a file header. Tests compare whole records after a round trip, read a file
 * made by a separate script, and damage encoded bytes at known offsets to see where reading stops.
 * The reader is given a block of memory once and moves on by one record a call.
 */
#include "catalogue/uDICOMFileWriteRead.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <random>

#include "tests/support/TestSupport.h"

using namespace NUV_dicom;

using namespace testsupport;

namespace {

using Records = std::vector<std::unique_ptr<TeqDICOMFileInfo>>;

// A record with every stored field away from its preset.
TeqDICOMFileInfo fullRecord(int32_t frames) {
    TeqDICOMFileInfo r;
    r.FileName = "IMAGES/SE000001/IM000017";
    r.FrameCount = frames;
    r.Rows = 512;
    r.Columns = 256;
    r.AreaShape = kAreaCircular;
    r.AreaLeft = 128;
    r.AreaTop = 100;
    r.AreaRight = 90;
    r.AreaBottom = 7;
    r.ImagePosition = {-125.5f, 3.25f, 1e-3f};
    r.RowCosines = {1, 0, 0};
    r.ColumnCosines = {0, 0.70710677f, -0.70710677f};
    r.ImageType = "ORIGINAL\\PRIMARY\\AXIAL";
    r.BitsStored = 12;
    r.BytesPerSample = 2;
    r.HighBit = 11;
    r.ModalityIndex = 1;
    r.Compression = kLosslessJPEG;
    r.PlanarConfiguration = 0;
    r.Photometric = kMonochrome2;
    r.SamplesPerPixel = 1;
    r.RescaleIntercept = -1024;
    r.RescaleSlope = 0.5f;
    r.RowSpacing = 0.625f;
    r.ColumnSpacing = 0.7f;
    r.SpacingUnit = "mm";
    r.WindowCount = 2;
    r.WindowWidths = {400, 1500, 0, 0, 0};
    r.WindowCenters = {40, -600, 0, 0, 0};
    r.InstanceNumber = "-17";
    r.SliceLocation = -42.5f;
    r.SliceThickness = 1.25f;
    r.SpacingBetweenSlices = 1.0f;
    r.CineInterval = 40;
    r.DisplayInterval = 33;
    r.ImageTime = "143005.123456";
    r.ContrastAgent = "Iodine \xE9";  // Windows-1252 byte kept as it is
    r.LutEntryCount = 4096;
    r.LutFirstValue = -2048;
    r.LutDataOffset = 1234;
    r.IconPixelDataOffset = 5678;
    // A count of -1 or 0 runs no pass and leaves both arrays empty. With 3 the lengths are 1000,
    // 1001, 1002 and the offsets 4000, 5000, 6000, so a swapped or shifted entry is seen.
    for (int32_t i = 0; i < frames; ++i) {
        r.FrameLengths.push_back(1000 + i);
        r.FrameOffsets.push_back(4000 + 1000 * i);
    }
    return r;
}

Records readBytes(const std::vector<uint8_t>& bytes) {
    // The reader is a temporary, yet the records outlive it because each is handed out as its own
    // unique_ptr. The overload in testsupport takes a path instead, hence the qualified calls
    // below.
    return TeqDICOMFileWriteRead().ReadAll(bytes.data(), bytes.size());
}

}  // namespace

TEST(DICOMFileWriteRead, AppendedRecordsReadBackEqualAndSized) {
    struct Case { const char* what; TeqDICOMFileInfo record; size_t size; };
    const Case cases[] = {
        {"preset record", TeqDICOMFileInfo(), 696},
        {"no frames given", fullRecord(-1), 696},
        {"zero frames", fullRecord(0), 696},
        {"three frames", fullRecord(3), 720},
    };
    TempDir dir;
    const auto path = dir / "StatInfo.dat";
    size_t total = 0;
    TeqDICOMFileWriteRead writer;
    for (const Case& c : cases) {
        ASSERT_NE(writer.AppendRecord(path.string(), c.record), 0) << c.what;
        total += c.size;
        EXPECT_EQ(fs::file_size(path), total) << c.what;
    }
    const Records back = readBytes(testsupport::readBytes(path));
    ASSERT_EQ(back.size(), std::size(cases));
    for (size_t i = 0; i < back.size(); ++i) EXPECT_EQ(*back[i], cases[i].record) << cases[i].what;
}

TEST(DICOMFileWriteRead, LongTextsAreCutToTheirFieldAndTerminated) {
    TeqDICOMFileInfo record;
    record.FileName = std::string(300, 'F');
    record.SpacingUnit = "millimetres per pixel";
    record.ImageTime = std::string(19, '9');
    const auto bytes = TeqDICOMFileWriteRead::EncodeRecord(record);
    ASSERT_EQ(bytes.size(), 696u);
    // The file name field has 256 bytes and the last one holds the terminating zero, so 255 of the
    // 300 letters stay. In the same way 11 characters of the unit and 18 of the time survive.
    EXPECT_EQ(bytes[255], 0);
    const Records back = readBytes(bytes);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->FileName, std::string(255, 'F'));
    EXPECT_EQ(back[0]->SpacingUnit, "millimetres");
    EXPECT_EQ(back[0]->ImageTime, std::string(18, '9'));
}

TEST(DICOMFileWriteRead, RefusesFrameArraysThatDisagreeWithTheCount) {
    TeqDICOMFileInfo record = fullRecord(3);
    // Three frames with two offsets cannot be laid out, so encoding gives no bytes and the append
    // stops before a file is created.
    record.FrameOffsets.pop_back();
    EXPECT_TRUE(TeqDICOMFileWriteRead::EncodeRecord(record).empty());
    TempDir dir;
    EXPECT_EQ(TeqDICOMFileWriteRead().AppendRecord((dir / "StatInfo.dat").string(), record), 0);
    EXPECT_FALSE(fs::exists(dir / "StatInfo.dat"));
    EXPECT_EQ(TeqDICOMFileWriteRead().AppendRecord((dir / "missing" / "StatInfo.dat").string(), fullRecord(1)), 0);
}

TEST(DICOMFileWriteRead, ARecordCutByAFullDiscIsTakenOffAgain) {
    TempDir dir;
    const auto path = dir / "StatInfo.dat";
    TeqDICOMFileWriteRead writer;
    ASSERT_NE(writer.AppendRecord(path.string(), fullRecord(1)), 0);
    // A child process whose files may not grow past 800 bytes stands in for
    // a full disc: the 720-byte record gets only 96 bytes written.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignoring the signal makes a write past the limit fail with an error instead of ending
        // the child, so the writer's own handling runs.
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {800, 800};
        const bool limited = setrlimit(RLIMIT_FSIZE, &limit) == 0;
        const bool refused = TeqDICOMFileWriteRead().AppendRecord(path.string(), fullRecord(3)) == 0;
        // _exit keeps the child from going on with the test and from running exit handlers or
        // flushing output buffers copied from the parent. The result travels as the exit status,
        // since a failed expectation in the child would not reach the parent.
        _exit(limited && refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The first record is 696 + 8 = 704 bytes; the 96 bytes that fitted under the limit must be
    // gone, or the next record would start in the middle of a torn one.
    EXPECT_EQ(fs::file_size(path), 704u);
    ASSERT_NE(writer.AppendRecord(path.string(), fullRecord(2)), 0);
    const Records back = readBytes(testsupport::readBytes(path));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(*back[0], fullRecord(1));
    EXPECT_EQ(*back[1], fullRecord(2));
}

// The file is written by an independent encoder made from the format table.
TEST(DICOMFileWriteRead, ReadsAFileWrittenFromTheFormatTable) {
    TempDir dir;
    const auto json = dir / "records.json";
    writeText(json, R"([
      {"FileName": "IM1", "FrameCount": 2, "Rows": 64, "Columns": 32, "ImagePosition": [1.5, -2.0, 3.0],
       "ImageType": "DERIVED\\SECONDARY", "WindowCount": 1, "WindowWidths": [350.5, 0, 0, 0, 0],
       "WindowCenters": [-40.25, 0, 0, 0, 0], "InstanceNumber": "7", "ImageTime": "101010",
       "ContrastAgent": "None", "IconPixelDataOffset": 999, "RescaleSlope": 2.5,
       "FrameLengths": [10, 20], "FrameOffsets": [700, 710], "Fill": 171, "Reserved": 3735928559},
      {"FileName": "IM2", "Photometric": 3, "SamplesPerPixel": 3, "SliceThickness": 5.0}
    ])");
    const auto file = dir / "StatInfo.dat";
    const std::string script = (sourceDir() / "tools" / "make_statinfo.py").string();
    ASSERT_EQ(run(shellQuote(python3()) + " " + shellQuote(script) + " " + shellQuote(file.string()) + " < " +
                  shellQuote(json.string()))
                  .status,
              0);
    const Records back = readBytes(testsupport::readBytes(file));
    ASSERT_EQ(back.size(), 2u);

    const TeqDICOMFileInfo& a = *back[0];
    EXPECT_EQ(a.FileName, "IM1");
    EXPECT_EQ(a.FrameCount, 2);
    EXPECT_EQ(a.Rows, 64);
    EXPECT_EQ(a.Columns, 32);
    EXPECT_EQ(a.ImagePosition, (std::array<float, 3>{1.5f, -2.0f, 3.0f}));
    EXPECT_EQ(a.ImageType, "DERIVED\\SECONDARY");
    EXPECT_EQ(a.WindowCount, 1);
    EXPECT_EQ(a.WindowWidths[0], 350.5);
    EXPECT_EQ(a.WindowCenters[0], -40.25);
    EXPECT_EQ(a.InstanceNumber, "7");
    EXPECT_EQ(a.ImageTime, "101010");
    EXPECT_EQ(a.ContrastAgent, "None");
    EXPECT_EQ(a.IconPixelDataOffset, 999);
    EXPECT_EQ(a.RescaleSlope, 2.5f);
    EXPECT_EQ(a.FrameLengths, (std::vector<int32_t>{10, 20}));
    EXPECT_EQ(a.FrameOffsets, (std::vector<int32_t>{700, 710}));

    // Fields left out of the second entry must read back as a new record's presets, so the whole
    // record is compared.
    TeqDICOMFileInfo expected;
    expected.FileName = "IM2";
    expected.Photometric = kPhotometricRGB;
    expected.SamplesPerPixel = 3;
    expected.SliceThickness = 5.0f;
    EXPECT_EQ(*back[1], expected);
}

TEST(DICOMFileWriteRead, DamagedBlocksGiveTheCompleteRecordsBeforeTheDamage) {
    const auto one = TeqDICOMFileWriteRead::EncodeRecord(fullRecord(-1));
    const auto three = TeqDICOMFileWriteRead::EncodeRecord(fullRecord(3));
    const auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    auto withCount = [&](int32_t count) {
        auto bytes = three;
        // The frame count sits right behind the 256 bytes of the file name. The frame data stays
        // 24 bytes long, whatever count is written.
        std::memcpy(bytes.data() + 256, &count, 4);  // the test machine is little-endian
        return bytes;
    };
    auto unterminated = one;
    std::memset(unterminated.data() + 324, 'T', 100);  // Image Type fills its field

    // used is where the reader stands after the last complete record; a failed read must not move
    // it. A count of 0x7FFFFFFF asks for 17179869176 bytes, which 32-bit arithmetic would wrap to
    // -8 and take as fitting. A negative count reads as no frames and uses 696 bytes, leaving 24
    // that are too few for another record.
    struct Case { const char* what; std::vector<uint8_t> bytes; size_t records; size_t used; };
    const Case cases[] = {
        {"empty block", {}, 0, 0},
        {"one record in 1000 bytes", join(one, std::vector<uint8_t>(304, 0xEE)), 1, 696},
        {"block cut", std::vector<uint8_t>(one.begin(), one.end() - 1), 0, 0},
        {"frames cut", join(one, std::vector<uint8_t>(three.begin(), three.end() - 1)), 1, 696},
        {"huge frame count", join(one, withCount(0x7FFFFFFF)), 1, 696},
        {"frame count covering the rest", join(withCount(3), withCount(3)), 2, 1440},
        {"negative frame count", withCount(-7), 1, 696},
    };
    for (const Case& c : cases) {
        TeqDICOMFileWriteRead reader;
        reader.SetBlock(c.bytes.data(), c.bytes.size());
        size_t count = 0;
        while (reader.ReadRecord()) ++count;
        EXPECT_EQ(count, c.records) << c.what;
        EXPECT_EQ(reader.GetPosition(), c.used) << c.what;
    }
    const Records back = readBytes(unterminated);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->ImageType, std::string(100, 'T'));
    EXPECT_TRUE(readBytes(withCount(-7))[0]->FrameLengths.empty());
    // Window counts past the five presets the record holds.
    for (const int32_t windows : {5, 6, -1, 0x7FFFFFFF}) {
        auto bytes = one;
        // The presets fill five places, so 5 is kept, while 6, -1 and 0x7FFFFFFF drop to 0 and not
        // to the nearest valid count.
        std::memcpy(bytes.data() + 484, &windows, 4);
        EXPECT_EQ(readBytes(bytes)[0]->WindowCount, windows == 5 ? 5 : 0) << windows;
    }
}

TEST(DICOMFileWriteRead, GarbageBlocksAreReadWithinTheirBounds) {
    std::mt19937 random(20240609);
    // 695 bytes are one short of a record and 696 hold exactly one without frames; the longer
    // blocks let random counts send the reader onwards. The fixed seed repeats the same bytes on
    // each run.
    for (size_t size : {695u, 696u, 5000u, 70000u}) {
        std::vector<uint8_t> bytes(size);
        for (auto& b : bytes) b = static_cast<uint8_t>(random());
        TeqDICOMFileWriteRead reader;
        reader.SetBlock(bytes.data(), bytes.size());
        while (auto record = reader.ReadRecord()) {
            // A name field without a zero byte may give its full 256 characters.
            EXPECT_LE(record->FileName.size(), 256u);
            EXPECT_LE(reader.GetPosition(), size);
        }
    }
}
