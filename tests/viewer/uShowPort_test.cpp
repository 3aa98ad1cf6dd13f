/*
 * Tests the path of one DICOM frame from its record to a canvas cell, a bitmap or a JPEG, using
 * fakes that write their calls to a shared log. A frame arrives in two steps: a Redraw without
 * pixels raises OnLoadFrame with a ticket and a length, and bytes delivered under that ticket let
 * the next Redraw draw. PortBench wires record, screen buffer, overlays, image and cell together,
 * while FrameFeeder plays the loader. The screen depth is global state, so the test that changes
 * it also puts it back.
 */
#include "viewer/slots/uShowPort.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "CanvasFakes.h"
#include "tests/support/TestSupport.h"
#include "viewer/packages/uAvailableDicomObjectUsual.h"
#include "viewer/pixels/uDisplayTools.h"
#include "viewer/pixels/uScreenBuffer.h"

namespace {

using namespace viewer;
using canvastest::FakeCanvasCell;
using canvastest::RecordingOverlays;
namespace fs = std::filesystem;

// A grey record of columns x rows 8-bit samples, one native frame.
TojDICOMFileInfoWithPixelRepresentation GreyRecord(int32_t columns, int32_t rows, int32_t photometric = kMonochrome2) {
    TojDICOMFileInfoWithPixelRepresentation record;
    record.FileName = "IM0";
    record.Columns = columns;
    record.Rows = rows;
    record.BytesPerSample = 1;
    record.BitsStored = 8;
    record.HighBit = 7;
    // kPhotometricRGB alone gets three samples; other photometric values stay at one, including
    // those that end up with no pixel buffer.
    record.SamplesPerPixel = photometric == kPhotometricRGB ? 3 : 1;
    record.PlanarConfiguration = 0;
    record.Photometric = photometric;
    record.FrameCount = 1;
    record.FrameOffsets = {0};
    // The length follows the samples: 32 x 16 grey gives 512 bytes, 16 x 16 RGB gives 768.
    record.FrameLengths = {columns * rows * record.SamplesPerPixel};
    record.WindowCount = 1;
    // Width 256 around centre 128 spans the 8-bit range, so rows with different samples stay
    // different on screen.
    record.WindowWidths[0] = 256;
    record.WindowCenters[0] = 128;
    return record;
}

// Hands a port its frame: the frame memory, the request, the bytes.
class FrameFeeder {
public:
    // Binds before the first Redraw, because the ticket is handed out only through OnLoadFrame.
    explicit FrameFeeder(TukShowPortCommon* port) : Port(port) {
        port->OnLoadFrame.Set<&FrameFeeder::FOnLoad>(this);
        port->AllocatePixels();
    }
    // Each row holds its row number times `step`.
    void Feed(int32_t step = 1) {
        Port->Redraw();  // asks for the frame
        // Ticket stays 0 until FOnLoad has run, so a port that raised no request ends Feed here.
        ASSERT_NE(Ticket, 0u);
        const TeqDICOMFileInfo* record = Port->GetAvailableObject()->GetFileInfo();
        std::vector<uint8_t> bytes(static_cast<size_t>(Length));
        // With 32 columns and step 10, byte 64 lies in row 2 and gets 20. The cast wraps, so with
        // step 1 row 256 of a 512-row image is 0 again.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t((int32_t(i) / (record->Columns * record->SamplesPerPixel)) * step);
        ASSERT_TRUE(Port->GetPixelsBuffer()->DeliverFrame(Ticket, bytes.data(), bytes.size()));
    }

    TukShowPortCommon* Port;
    uint64_t Ticket = 0;
    int32_t Length = 0;

private:
    // Keeps just the ticket and length; the bytes follow later from Feed, so the request and its
    // answer are separate steps as with a real loader.
    void FOnLoad(const std::string&, int32_t, int32_t length, TukShowPortBasis*, uint64_t ticket,
                 TeqSeriesContainerNode*) {
        Ticket = ticket;
        Length = length;
    }
};

struct PortBench {
    explicit PortBench(TojDICOMFileInfoWithPixelRepresentation r, int32_t width = 64, int32_t height = 64)
        : record(std::move(r)), overlays(&log), image(&record, &screen, &overlays), cell(width, height, &log) {
        port()->SetCanvas(&cell);
    }
    TukShowPortUsual* port() { return image.GetShowPortUsual(); }
    // Feeds the frame, draws it once and empties the log, so a test afterwards sees the calls it
    // caused itself.
    void Load(int32_t step = 1) {
        FrameFeeder feeder(port());
        feeder.Feed(step);
        port()->Redraw();
        log.clear();
    }

    // The order of the members matters: overlays takes the address of log, and image takes those
    // of record, screen and overlays. Destruction runs backwards, so the image can still report
    // its port's deletion to living overlays.
    std::vector<std::string> log;
    TojDICOMFileInfoWithPixelRepresentation record;
    TyxScreenBuffer screen;
    RecordingOverlays overlays;
    TyxAvailableDicomObjectUsual image;
    FakeCanvasCell cell;
};

TEST(ShowPort, RedrawRendersCopiesThenDrawsOverlaysInOrder) {
    PortBench bench(GreyRecord(32, 16));
    bench.Load(10);
    bench.port()->GetDicomProcessing()->SetShowMarks(true);
    TukShowPortBasis* drawn = nullptr;
    struct Listener {
        TukShowPortBasis** drawn;
        void On(TukShowPortBasis* port) { *drawn = port; }
    } listener{&drawn};
    bench.port()->OnDrawn.Set<&Listener::On>(&listener);
    bench.port()->Redraw();
    // The image keeps its 32 x 16 pixels inside the 64 x 64 cell. The final 3 is the bytes per
    // pixel, so this expects a screen depth of 24 or 32. Labels come before Repaint, measurements
    // and marks after it.
    const std::vector<std::string> expected = {"SetImageWidth 32", "SetImageHeight 16", "DrawScreenBuffer 32x16x3",
                                               "labels", "Repaint", "ClearShapeBackgrounds", "measurements",
                                               "marks"};
    EXPECT_EQ(bench.log, expected);
    EXPECT_EQ(drawn, bench.port());
    // Top row first: row 0 is black, row 15 bright (the window spans 0..255).
    EXPECT_EQ(bench.cell.At(0, 0), 0);
    // Step 10 stores 150 in row 15 and 10 in row 1, so an upside-down image would fail here.
    EXPECT_GT(bench.cell.At(0, 15), bench.cell.At(0, 1));

    bench.log.clear();
    bench.port()->GetDicomProcessing()->SetShowMarks(false);
    bench.port()->Redraw();
    EXPECT_EQ(bench.log.back(), "measurements");
}

TEST(ShowPort, NothingIsDrawnWithoutACanvasOrBeforeTheFrameArrives) {
    PortBench bench(GreyRecord(16, 16));
    // Feed is not called: the feeder records the request and leaves it unanswered, which keeps the
    // port waiting.
    FrameFeeder feeder(bench.port());
    bench.log.clear();
    bench.port()->Redraw();  // the frame is asked for, not drawn
    EXPECT_TRUE(bench.log.empty());
    EXPECT_NE(feeder.Ticket, 0u);
    bench.port()->SetCanvas(nullptr);
    // Drops whatever detaching the canvas logged, so the check covers Draw and Redraw alone.
    bench.log.clear();
    bench.port()->Draw();
    bench.port()->Redraw();
    EXPECT_TRUE(bench.log.empty());
}

TEST(ShowPort, ScreenDepthSetsHeaderAndBytesPerPixel) {
    struct Case {
        int32_t depth, bits, bytes;
    };
    // The depth is shared by the whole process; without restoring it, later tests would render
    // with the last case's depth of 8.
    const int32_t saved = TyxDisplayTools::GetScreenDepth();
    // Depth 32 still gives 24-bit pixels of three bytes, and 16 falls back to 8-bit grey. The
    // depth is set before the bench is built, so each port starts under the depth being tested.
    for (const Case& c : {Case{24, 24, 3}, Case{32, 24, 3}, Case{16, 8, 1}, Case{8, 8, 1}}) {
        TyxDisplayTools::SetScreenDepth(c.depth);
        PortBench bench(GreyRecord(8, 8));
        const auto& info = bench.port()->GetBitmapInfo();
        EXPECT_EQ(bench.port()->GetScreenBytesPerPixel(), c.bytes) << c.depth;
        EXPECT_EQ(info[14] | (info[15] << 8), c.bits) << c.depth;
        // The grey palette after the 40-byte header.
        EXPECT_EQ(info[40 + 4 * 200], 200);
        // Palette entries take four bytes, so entry 200 starts at byte 840 and its reserved byte
        // is 843.
        EXPECT_EQ(info[40 + 4 * 200 + 3], 0);
    }
    TyxDisplayTools::SetScreenDepth(saved);
}

// Reads a little-endian word byte by byte, which works at unaligned header offsets such as 2 and
// on hosts of either byte order.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

class ShowPortSave : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("showport_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // A test that stops while the folder is read-only would otherwise leave files that cannot
        // be removed.
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(ShowPortSave, BmpBytesFollowTheHeaderTable) {
    PortBench bench(GreyRecord(40, 20));
    bench.Load(12);
    const fs::path file = dir / "image.bmp";
    bench.port()->SaveToFile(file.string());
    const std::vector<uint8_t> bytes = testsupport::readBytes(file);
    const uint32_t w = 40, h = 20;
    // The 1078 bytes are 14 of file header, 40 of info header and 256 palette entries of 4. With
    // 2400 pixel bytes the file has 3478; rows of 120 bytes need no padding, being a multiple of
    // four.
    ASSERT_EQ(bytes.size(), w * h * 3 + 1078);
    struct Field {
        size_t at;
        uint32_t value;
        const char* name;
    };
    const Field fields[] = {
        {2, w * h * 3 + 1078, "file size"}, {6, 0, "reserved"},      {10, 1078, "pixel offset"},
        {14, 40, "header size"},            {18, w, "width"},        {22, h, "height"},
        {30, 0, "compression"},             {34, w * h * 3, "image size"}, {38, 29993, "x resolution"},
        {42, 29993, "y resolution"},        {46, 256, "colours used"}, {50, 0, "colours important"},
    };
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(bytes[26] | bytes[27] << 8, 1);   // planes
    EXPECT_EQ(bytes[28] | bytes[29] << 8, 24);  // bit count
    for (const Field& f : fields) EXPECT_EQ(U32(bytes, f.at), f.value) << f.name;
    EXPECT_EQ(bytes[54 + 4 * 77], 77);  // palette entry 77
    // Bottom row first: the first pixel row is image row 19.
    bench.port()->Redraw();
    EXPECT_EQ(bytes[1078], bench.cell.At(0, 19));
    // The last stored row starts at 1078 + 19 x 120 = 3358 and is the top row of the image.
    EXPECT_EQ(bytes[1078 + (h - 1) * w * 3], bench.cell.At(0, 0));

    // An independent reader confirms size and row order; without Pillow the byte checks above
    // still count.
    if (testsupport::havePythonModules("PIL")) {
        const auto result = testsupport::run(testsupport::python3() + " -c \"from PIL import Image; im = Image.open('" +
                                             file.string() + "'); print(im.size, im.convert('L').getpixel((0, 19)))\"");
        EXPECT_EQ(result.output, "(40, 20) " + std::to_string(bench.cell.At(0, 19)) + "\n");
    }
}

TEST_F(ShowPortSave, ExtensionsCompareExactlyAndJpegDecodes) {
    PortBench bench(GreyRecord(64, 32));
    bench.Load(8);
    // Upper case, other spellings and a name without an extension write no file at all.
    for (const char* name : {"a.BMP", "a.JPG", "a.jpeg", "a.png", "noextension"}) {
        bench.port()->SaveToFile((dir / name).string());
        EXPECT_FALSE(fs::exists(dir / name)) << name;
    }
    const fs::path jpeg = dir / "image.jpg";
    bench.port()->SaveToFile(jpeg.string());
    const std::vector<uint8_t> bytes = testsupport::readBytes(jpeg);
    ASSERT_GT(bytes.size(), 4u);
    // FF D8 is the marker that opens a JPEG stream.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    NUV_REQUIRE_PYTHON_MODULES("PIL");
    const auto result = testsupport::run(testsupport::python3() + " -c \"from PIL import Image; im = Image.open('" +
                                         jpeg.string() + "').convert('L'); print(im.size, im.getpixel((5, 31)))\"");
    const int32_t expected = bench.cell.At(5, 31);
    // The prefix "(64, 32) " is nine characters long, so the grey value starts at position 9.
    ASSERT_EQ(result.output.rfind("(64, 32) ", 0), 0u) << result.output;
    // JPEG is lossy, so the grey of row 31, stored as 248, may differ by up to 6 from the cell.
    EXPECT_NEAR(std::stoi(result.output.substr(9)), expected, 6);
}

TEST_F(ShowPortSave, NothingIsWrittenInAReadOnlyFolderOrBeforeTheImageIsInMemory) {
    PortBench loaded(GreyRecord(16, 16));
    loaded.Load();
    // Root writes into folders without write permission: it gets /proc instead.
    const fs::path readOnly = geteuid() == 0 ? fs::path("/proc") : dir;
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    loaded.port()->SaveToFile((readOnly / "x.bmp").string());
    loaded.port()->SaveToFile((readOnly / "x.jpg").string());
    // Write access returns before the second half, so that there an empty folder can be put down
    // to the unloaded image and not to the permissions.
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(readOnly / "x.bmp"));
    EXPECT_FALSE(fs::exists(readOnly / "x.jpg"));
    EXPECT_TRUE(fs::is_empty(dir));

    PortBench empty(GreyRecord(16, 16));
    empty.port()->SaveToFile((dir / "y.bmp").string());
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST(ShowPort, ImageWithoutPixelBufferDrawsBlackAndSavesNothing) {
    for (int32_t kind : {5, 6, 7, 8, 9, 10}) {
        PortBench bench(GreyRecord(16, 16, kind));
        EXPECT_EQ(bench.port()->GetPixelsBuffer(), nullptr) << kind;
        EXPECT_EQ(bench.port()->GetPixelsMemorySize(), 0u);
        EXPECT_EQ(bench.port()->AllocatePixels(), 0u);
        EXPECT_FALSE(bench.port()->GetPixelValue(1, 1).has_value());
        bench.log.clear();
        bench.port()->Redraw();
        // With no buffer to render, the port clears the canvas first instead of drawing a screen
        // buffer.
        EXPECT_EQ(bench.log.front(), "Clear") << kind;
        bench.port()->SaveToFile("/nonexistent-folder/x.bmp");
    }
    auto wide = GreyRecord(16, 16);
    // Four-byte samples get no buffer either, even with an ordinary grey photometric.
    wide.BytesPerSample = 4;
    PortBench bench(wide);
    EXPECT_EQ(bench.port()->GetPixelsBuffer(), nullptr);
}

TEST(ShowPort, ColourImagesGetNoWindowLevel) {
    PortBench bench(GreyRecord(16, 16, kPhotometricRGB));
    EXPECT_NE(bench.port()->GetPixelsBuffer(), nullptr);
    EXPECT_EQ(bench.port()->GetWindowLevel(), nullptr);
    EXPECT_FALSE(bench.port()->GetMeasurement()->IsMonochromeImage());
    PortBench grey(GreyRecord(16, 16));
    EXPECT_NE(grey.port()->GetWindowLevel(), nullptr);
    // Port and processing share one window level object, so a change through either is seen by
    // both.
    EXPECT_EQ(grey.port()->GetDicomProcessing()->GetWindowLevel(), grey.port()->GetWindowLevel());
}

// Large cells at every zoom: the render never writes past the screen buffer.
TEST(ShowPort, LargeCellsAtAllZoomsStayInsideTheScreenBuffer) {
    struct Cell {
        int32_t width, height;
    };
    for (const Cell& c : {Cell{2560, 1440}, Cell{3840, 2160}}) {
        PortBench bench(GreyRecord(512, 512), c.width, c.height);
        bench.Load(1);
        bench.port()->SetZoomMode(TyxDicomProcessingBasis::kZoomFixed);
        // The zooms reach from about 51 pixels a side to 5120, which is beyond both cells, so the
        // larger ones have to be clipped.
        for (float zoom : {0.1f, 0.33f, 1.0f, 2.5f, 7.0f, 10.0f}) {
            bench.port()->GetDicomProcessing()->SetZoom(zoom);
            bench.log.clear();
            bench.port()->Redraw();
            // An empty log would mean nothing was drawn and the size checks would prove nothing.
            ASSERT_FALSE(bench.log.empty()) << c.width << " " << zoom;
            EXPECT_LE(bench.cell.ImageWidth, c.width);
            EXPECT_LE(bench.cell.ImageHeight, c.height);
        }
    }
}

TEST(ShowPort, ContainerUpdateLeavesTheCanvasAlone) {
    // Wired by hand because PortBench holds the usual kind of image, not the container.
    std::vector<std::string> log;
    auto record = GreyRecord(16, 16);
    TyxScreenBuffer screen;
    RecordingOverlays overlays(&log);
    TyxAvailableDicomObjectMPRContainer image(&record, &screen, &overlays);
    FakeCanvasCell cell(64, 64, &log);
    image.GetShowPortMPRContainer()->SetCanvas(&cell);
    log.clear();
    image.GetShowPortMPRContainer()->Update();
    EXPECT_TRUE(log.empty());
}

TEST(ShowPort, DeletingAPortTellsTheOverlays) {
    std::vector<std::string> log;
    RecordingOverlays overlays(&log);
    TyxScreenBuffer screen;
    auto record = GreyRecord(8, 8);
    {
        // Both images share one record, screen and overlays. Leaving the block destroys their two
        // ports while the overlays live on, hence the count of 2.
        TyxAvailableDicomObjectUsual first(&record, &screen, &overlays);
        TyxAvailableDicomObjectUsual second(&record, &screen, &overlays);
    }
    EXPECT_EQ(overlays.Deleted, 2);
}

}  // namespace
