/*
 * Drives a monochrome pixel buffer through a fake show port and checks its frame memory, its
 * readout and the screen bytes it renders. A port's record is filled in first, Build sets up the
 * buffer, Show asks for a frame under a ticket, and Deliver answers that request; ShowWith does
 * both. On the way into memory a frame is turned bottom-up, inverted or mapped through a lookup
 * table; the render then takes it through the window table. That table and the screen depth are
 * shared between ports, so the tests refill the one and restore the other.
 */
#include "viewer/pixels/uMonochromBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "dicom/codecs/uImageConverter.h"
#include "platform/MessageHook.h"
#include "tests/support/TestSupport.h"
#include "tests/viewer/PixelsBufferFixture.h"
#include "viewer/pixels/uLUTProcessing.h"

using namespace testsupport;

namespace {

// Records the messages of the Qt-free layers for its lifetime.
class MessageRecorder {
public:
    MessageRecorder() {
        // The hook captures this, so the recorder has to stay at one address while installed. It
        // is set in the constructor body, when texts already exists, and the destructor puts the
        // previous hook back before texts is destroyed.
        previous_ = platform::SetMessageHook([this](const std::string& text) { texts.push_back(text); });
    }
    ~MessageRecorder() { platform::SetMessageHook(previous_); }
    std::vector<std::string> texts;

private:
    platform::MessageHook previous_;
};

// A w x h ramp of distinct 8-bit samples, file order.
std::vector<uint8_t> Ramp(int32_t w, int32_t h) {
    std::vector<uint8_t> bytes(size_t(w) * h);
    // Adding the row number makes a step down a column differ from a plain multiple of the width.
    // In an 8 x 4 ramp the last byte is 31 * 7 + 3 = 220, still below the point where the cast
    // wraps at 256.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + i / size_t(w));
    return bytes;
}

// The window table level of a value under the port's current window.
uint8_t Level(FakeShowPort& port, int64_t value) {
    // The table is shared, so it is refilled from this port's window before the lookup; otherwise
    // the level could come from the window of another port. The two bounds together span signed
    // and unsigned 16-bit values.
    port.windowLevel.UpdateColorTable(-32768, 65535);
    return TyxColorTable::Shared().Lookup(value);
}

}  // namespace

TEST(TyxMonochromBuffer, ReadoutGivesTheModalityValueOfAFramePoint) {
    // The expected values follow sample * slope + intercept: 1000 * 2 - 1024 = 976. A slope of 0
    // or -1 counts as 1 and an intercept of -1 as 0, so 50 stays 50 and 100 with intercept 5 gives
    // 105. The representation decides whether 0xFFF6 is -10 or 65526. MONOCHROME1 samples are held
    // inverted but read out as stored, and a result beyond 32 bits stops at INT32_MAX.
    const struct {
        int32_t bytes, representation, photometric, bitsStored;
        float slope, intercept;
        int32_t sample, expected;
    } cases[] = {
        {2, 0, kMonochrome2, 16, 1.0f, -1024.0f, 1000, -24},  {2, 0, kMonochrome2, 16, 2.0f, -1024.0f, 1000, 976},
        {1, 0, kMonochrome2, 8, 1.0f, -1.0f, 50, 50},         {2, 1, kMonochrome2, 16, 1.0f, 0.0f, 0xFFF6, -10},
        {2, 0, kMonochrome2, 16, 1.0f, 0.0f, 0xFFF6, 65526},  {1, 1, kMonochrome2, 8, 1.0f, 0.0f, 0xF0, -16},
        {2, 0, kMonochrome2, 16, 0.0f, 5.0f, 100, 105},       {2, 0, kMonochrome2, 16, -1.0f, 0.0f, 7, 7},
        {2, 0, kMonochrome1, 12, 1.0f, 0.0f, 4000, 4000},     {2, 0, kMonochrome2, 16, 1e9f, 1e9f, 60000, INT32_MAX},
    };
    for (const auto& c : cases) {
        FakeShowPort port(2, 2, c.bytes);
        port.record.PixelRepresentation = c.representation;
        port.record.Photometric = c.photometric;
        port.record.BitsStored = c.bitsStored;
        port.record.RescaleSlope = c.slope;
        port.record.RescaleIntercept = c.intercept;
        port.Build();
        // The readout is an optional, so this tests for a missing value, which a sample of 0 could
        // not be mistaken for.
        EXPECT_FALSE(port.buffer->GetPixelValue(0, 0)) << "before the frame";
        const std::vector<int32_t> samples{c.sample, 1, 2, 3};
        std::vector<uint8_t> bytes = c.bytes == 2 ? Words(samples) : std::vector<uint8_t>{uint8_t(c.sample), 1, 2, 3};
        ASSERT_TRUE(port.ShowWith(bytes));
        EXPECT_EQ(port.buffer->GetPixelValue(0, 0), c.expected) << c.sample << " slope " << c.slope;
        // One step beyond each edge of the 2 x 2 frame: left, right, below and above.
        for (const auto& [x, y] : {std::pair{-1, 0}, {2, 0}, {0, 2}, {0, -1}})
            EXPECT_FALSE(port.buffer->GetPixelValue(x, y));
    }
    // 1 2 / 3 4 in file order, held bottom-up as 3 4 1 2.
    FakeShowPort port(2, 2, 1);
    port.Build();
    ASSERT_TRUE(port.ShowWith({1, 2, 3, 4}));
    EXPECT_EQ(std::vector<uint8_t>(port.buffer->GetMainBuffer(), port.buffer->GetMainBuffer() + 4),
              (std::vector<uint8_t>{3, 4, 1, 2}));
    // Readout takes file coordinates and finds the memory row itself: point (0, 0) lies in memory
    // row 2 - 1 - 0 = 1, the third byte held, which is 1. Point (1, 1) lies in memory row 0, the
    // second byte, which is 4.
    EXPECT_EQ(port.buffer->GetPixelValue(0, 0), 1);
    EXPECT_EQ(port.buffer->GetPixelValue(1, 1), 4);
}

// The expected value is computed from the untransformed samples in each orientation, so readout
// has to undo turns and flips and keep answering in file coordinates.
TEST(TyxMonochromBuffer, ReadoutFollowsEveryOrientationOfPydicomsFrame) {
    NUV_REQUIRE_PYDICOM_FILES();
    TempDir dir;
    const fs::path ct = pydicomDataDir() / "test_files" / "CT_small.dcm";
    const CommandResult values =
        run(shellQuote(python3()) + " " + shellQuote((sourceDir() / "tests/tools/render_reference.py").string()) +
            " values " + shellQuote(ct.string()) + " " + shellQuote((dir / "values.raw").string()));
    ASSERT_EQ(values.status, 0);
    int width = 0, height = 0;
    double slope = 0, intercept = 0;
    // The script prints the size and the rescale values on its output and writes the samples to
    // the raw file; fewer than four parsed fields would leave the size at 0, so the test stops
    // here.
    ASSERT_EQ(std::sscanf(values.output.c_str(), "%d %d %lf %lf", &width, &height, &slope, &intercept), 4);
    const std::vector<uint8_t> raw = readBytes(dir / "values.raw");
    std::vector<int32_t> samples(size_t(width) * height);
    std::memcpy(samples.data(), raw.data(), samples.size() * 4);

    FakeShowPort port(width, height, 2);
    port.record.PixelRepresentation = 1;
    port.record.RescaleSlope = float(slope);
    port.record.RescaleIntercept = float(intercept);
    port.Build();
    const std::vector<uint8_t> frame = Words(samples);
    for (int turn = 0; turn < 4; ++turn)
        for (const bool mirror : {false, true}) {
            // Each pass starts from the unturned geometry, so turns and mirrors do not pile up
            // from one orientation to the next.
            port.geometry->Reset();
            for (int t = 0; t < turn; ++t) port.geometry->RotateRight();
            if (mirror) port.geometry->FlipHorizontal();
            // Show returns false when the frame has to be read again, as after a turn, and the
            // request is then answered. When the memory can serve the orientation it returns true,
            // and a delivery would have no request to answer.
            if (!port.Show(1000, 1000)) {
                ASSERT_TRUE(port.Deliver(frame));
            }
            // Differences are counted and checked once per orientation, so a wrong mapping gives
            // one failure line instead of one for each pixel.
            int wrong = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (port.buffer->GetPixelValue(x, y) != int32_t(samples[size_t(y) * width + x] * slope + intercept))
                        ++wrong;
            EXPECT_EQ(wrong, 0) << "turns " << turn << " mirror " << mirror;
        }
}

TEST(TyxMonochromBuffer, FrameStepsInvertMapAndKeepSigns) {
    // MONOCHROME1: XOR with 2^bits stored - 1, cut to the sample width.
    const struct {
        // Twelve bits give the mask 4095, so 0 becomes 4095 and the reverse. Bits stored of -1 or
        // 0 invert the full sample: 1 ^ 0xFFFF = 0xFFFE. Twenty bits give 0xFFFFF, which a word
        // cuts to 0xFFFF, so 5 becomes 0xFFFA, and a byte cuts to 0xFF.
        int32_t bytes, bitsStored, sample, held;
    } inversions[] = {{2, 12, 0, 4095}, {2, 12, 4095, 0}, {1, 8, 0, 255}, {2, -1, 0, 0xFFFF},
                      {2, 0, 1, 0xFFFE}, {1, 20, 0, 255}, {2, 20, 5, 0xFFFA}};
    for (const auto& c : inversions) {
        FakeShowPort port(4, 1, c.bytes);
        port.record.Photometric = kMonochrome1;
        port.record.BitsStored = c.bitsStored;
        port.Build();
        const std::vector<int32_t> samples{c.sample, c.sample, c.sample, c.sample};
        ASSERT_TRUE(port.ShowWith(c.bytes == 2 ? Words(samples) : std::vector<uint8_t>(4, uint8_t(c.sample))));
        const uint8_t* held = port.buffer->GetMainBuffer();
        // Words are held low byte first, so the second byte is shifted up to rebuild the sample.
        EXPECT_EQ(c.bytes == 2 ? held[0] | held[1] << 8 : held[0], c.held) << c.bitsStored << " " << c.sample;
    }

    // A lookup table of 4096 entries from 100: 50 takes entry 0, 10000 entry 4095.
    FakeShowPort port(4, 1, 2);
    port.record.LutEntryCount = 4096;
    port.record.LutFirstValue = 100;
    port.Build();
    // Entry count and first value are on the record before the table object is made from it. Entry
    // i then gets the value 20000 + i, which makes the entry a sample was mapped to readable from
    // the result.
    TyxLUTProcessing lut(&port.record);
    std::iota(lut.GetTable(), lut.GetTable() + 4096, uint16_t(20000));
    lut.SetLoaded();
    port.record.PixelRepresentation = 1;
    // This first frame is shown before the buffer has the table, so its memory holds samples that
    // have not been mapped.
    ASSERT_TRUE(port.ShowWith(Words({50, 10000, 101, 100})));
    // The table arrives: frame memory and pixel representation stay, the frame is read again.
    uint8_t* memory = port.buffer->GetMainBuffer();
    port.buffer->SetPixelRepresentation(1);
    port.buffer->SetLUTProcessing(&lut);
    port.windowLevel.Initialise(&port.record, port.geometry.get(), &lut);
    EXPECT_EQ(port.buffer->GetMainBuffer(), memory);
    EXPECT_EQ(port.buffer->GetPixelRepresentation(), 1);
    // Frame and orientation have not changed, yet one more request is expected: the mapping
    // happens as a frame is taken into memory, so samples held from before the table cannot be
    // used.
    const size_t before = port.requests.size();
    ASSERT_TRUE(port.ShowWith(Words({50, 10000, 101, 100})));
    EXPECT_EQ(port.requests.size(), before + 1);
    const uint16_t* words = reinterpret_cast<const uint16_t*>(port.buffer->GetMainBuffer());
    // 50 lies below the first value and takes entry 0; 10000 - 100 = 9900 lies past the end and
    // takes entry 4095, giving 24095; 101 takes entry 1, giving 20001.
    EXPECT_EQ((std::vector<uint16_t>(words, words + 4)), (std::vector<uint16_t>{20000, 24095, 20001, 20000}));

    // A signed sample of -1000 reaches the window table as -1000.
    FakeShowPort signedPort(4, 1, 2);
    signedPort.record.PixelRepresentation = 1;
    signedPort.Build();
    signedPort.windowLevel.SetWidth(100);
    signedPort.windowLevel.SetCentre(-1000);
    ASSERT_TRUE(signedPort.ShowWith(Words({-1000, -1051, -949, 0})));
    // The window reaches from about -1050 to -950, so its centre gives 127, -1051 falls to 0 and
    // -949 rises to 255. Read as unsigned, -1000 would be 64536 and come out white.
    EXPECT_EQ(signedPort.Levels(), (std::vector<uint8_t>{127, 0, 255, 255}));
}

// The expected levels are built from the file-order frame by walking its rows backwards, because
// the render goes through bottom-up memory from its first wanted row.
TEST(TyxMonochromBuffer, PlainRenderWalksTheRectangleFromMemoryRowHMinusBottom) {
    const int32_t w = 9, h = 6;
    const std::vector<uint8_t> frame = Ramp(w, h);
    FakeShowPort port(w, h, 1);
    port.Build();
    port.windowLevel.SetWidth(255);
    port.windowLevel.SetCentre(127);
    ASSERT_TRUE(port.ShowWith(frame));
    // 9 wide renders 8; rows bottom first.
    EXPECT_EQ(port.buffer->GetDisplayWidth(), 8);
    EXPECT_EQ(port.screen.GetRenderedWidth(), 8);
    EXPECT_EQ(port.screen.GetRenderedHeight(), 6);
    std::vector<uint8_t> expected;
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < 8; ++x) expected.push_back(Level(port, frame[size_t(y) * w + x]));
    EXPECT_EQ(port.Levels(), expected);
    // Rectangle (1, 1, 6, 4): file rows 1..3 bottom first, columns 1..4.
    ASSERT_TRUE(port.buffer->SetVisibleRect(1, 1, 6, 4));
    expected.clear();
    for (int y = 3; y >= 1; --y)
        for (int x = 1; x < 5; ++x) expected.push_back(Level(port, frame[size_t(y) * w + x]));
    EXPECT_EQ(port.Levels(), expected);
    // A rectangle outside the frame is cut to it.
    ASSERT_TRUE(port.buffer->SetVisibleRect(-50, -3, 500, 900));
    EXPECT_EQ(port.screen.GetRenderedWidth(), 8);
    EXPECT_EQ(port.screen.GetRenderedHeight(), 6);
    // 24-bit screens get three equal bytes a pixel.
    EXPECT_EQ(port.screen.GetRenderedBytesPerPixel(), 3);
    EXPECT_EQ(port.screen.GetBytes()[0], port.screen.GetBytes()[2]);
}

TEST(TyxMonochromBuffer, ZoomedRenderStepsAndBlendsAsThePartSays) {
    const int32_t w = 8, h = 4;
    std::vector<int32_t> values(w * h);
    for (int i = 0; i < w * h; ++i) values[size_t(i)] = 1000 + 37 * i;
    FakeShowPort port(w, h, 2);
    port.Build();
    port.windowLevel.SetWidth(65535);
    port.windowLevel.SetCentre(32767);
    // Memory value at (memory row, column): file row h - 1 - row.
    auto at = [&](int row, int column) -> double {
        if (row >= h || column >= w) return 0.0;
        return values[size_t(h - 1 - row) * w + column];
    };
    // Zoom 0.5: every second sample of every second row, unblended.
    port.geometry->SetZoom(0.5f);
    // The first Show finds no frame in memory and just asks for it; the render follows with the
    // delivery.
    ASSERT_FALSE(port.Show(100, 100));
    ASSERT_TRUE(port.Deliver(Words(values)));
    EXPECT_EQ(port.screen.GetRenderedWidth(), 4);
    EXPECT_EQ(port.screen.GetRenderedHeight(), 2);
    std::vector<uint8_t> expected;
    // Memory rows 0 and 2 are file rows 3 and 1, and columns 0, 2, 4 and 6 are taken from each.
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i) expected.push_back(Level(port, int64_t(at(2 * j, 2 * i))));
    EXPECT_EQ(port.Levels(), expected);
    // Zoom 2: each sample once as it is, once blended half and half with its
    // right neighbour or the row above; the last column and top row blend with 0.
    port.geometry->SetZoom(2.0f);
    // A new zoom is rendered from the frame already held, so Show succeeds without a delivery.
    ASSERT_TRUE(port.Show(100, 100));
    EXPECT_EQ(port.screen.GetRenderedWidth(), 16);
    EXPECT_EQ(port.screen.GetRenderedHeight(), 8);
    expected.clear();
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 16; ++i) {
            const int y = j / 2, x = i / 2;
            const double fx = i % 2 ? 0.5 : 0.0, fy = j % 2 ? 0.5 : 0.0;
            // The four weights add up to 1, and the sum is truncated before the lookup. For j = 0,
            // i = 5 the neighbours are at(0, 2) = 1962 and at(0, 3) = 1999; half of each gives
            // 1980.5, looked up as 1980. Where i and j are both odd, four samples count a quarter
            // each.
            const double value = at(y, x) * (1 - fx) * (1 - fy) + at(y, x + 1) * fx * (1 - fy) +
                                 at(y + 1, x + 1) * fx * fy + at(y + 1, x) * (1 - fx) * fy;
            expected.push_back(Level(port, int64_t(value)));
        }
    EXPECT_EQ(port.Levels(), expected);
    // At zoom 2 a rectangle 257 wide renders 512 pixels.
    FakeShowPort wide(300, 2, 1);
    wide.Build();
    wide.geometry->SetZoom(2.0f);
    ASSERT_FALSE(wide.buffer->SetVisibleRect(0, 0, 257, 2));
    // The whole 300 x 2 frame is delivered although the rectangle shows part of it. The 257
    // columns at zoom 2 make 514 pixels, cut to 512 as a multiple of 4.
    ASSERT_TRUE(wide.Deliver(std::vector<uint8_t>(600, 9)));
    EXPECT_EQ(wide.screen.GetRenderedWidth(), 512);
}

TEST(TyxMonochromBuffer, ATurnReadsTheFrameAgainAFlipDoesNot) {
    FakeShowPort port(6, 4, 1, 3);
    port.Build();
    const std::vector<uint8_t> frame = Ramp(6, 4);
    ASSERT_TRUE(port.ShowWith(frame));
    ASSERT_EQ(port.requests.size(), 1u);
    EXPECT_EQ(port.requests[0].path, "image.dcm");
    EXPECT_EQ(port.requests[0].offset, 1000);
    // The frame length in bytes: 6 columns by 4 rows by 1 byte.
    EXPECT_EQ(port.requests[0].length, 24);
    port.geometry->FlipHorizontal();
    // A flip just changes the direction in which the held memory is walked, so the render succeeds
    // and the request count stays at 1.
    EXPECT_TRUE(port.Show(100, 100));
    port.geometry->FlipVertical();
    EXPECT_TRUE(port.Show(100, 100));
    EXPECT_EQ(port.requests.size(), 1u);
    EXPECT_TRUE(port.buffer->GetFlipRows());
    EXPECT_TRUE(port.buffer->GetFlipColumns());
    port.geometry->RotateRight();
    // A quarter turn changes how the samples lie in memory, so the held frame no longer serves and
    // a second request goes out.
    EXPECT_FALSE(port.Show(100, 100));
    ASSERT_EQ(port.requests.size(), 2u);
    ASSERT_TRUE(port.Deliver(frame));
    // Both flips and a right turn make a left turn.
    EXPECT_TRUE(port.buffer->GetTurn90());
    // The two flips are a half turn and have been folded into the quarter turn, so none is left to
    // apply while rendering. The oriented width is now the 4 rows of the file frame.
    EXPECT_FALSE(port.buffer->GetFlipRows() || port.buffer->GetFlipColumns());
    EXPECT_EQ(port.buffer->GetOrientedWidth(), 4);
    // Right then left: read again and shown unturned.
    port.geometry->RotateLeft();
    EXPECT_FALSE(port.Show(100, 100));
    ASSERT_TRUE(port.Deliver(frame));
    EXPECT_FALSE(port.buffer->GetTurn270() || port.buffer->GetTurn90());
    // Another frame: read again, at its own offset.
    port.frames->SetFrame(2);
    EXPECT_FALSE(port.Show(100, 100));
    // Frames of 24 bytes follow each other from offset 1000, so frame 2 starts at 1048.
    EXPECT_EQ(port.requests.back().offset, 1000 + 2 * 24);
    ASSERT_TRUE(port.Deliver(frame));
    EXPECT_EQ(port.buffer->GetFrameHeld(), 2);
    // An RLE frame is asked for with its 64-byte header.
    FakeShowPort rle(6, 4, 1);
    rle.record.Compression = kCompressionRLE;
    rle.Build();
    EXPECT_FALSE(rle.Show(100, 100));
    // The request starts 64 bytes before the offset in the table and is longer by the same amount:
    // 88 bytes from 936.
    EXPECT_EQ(rle.requests.back().offset, 1000 - 64);
    EXPECT_EQ(rle.requests.back().length, 24 + 64);
}

// Frame memory held for a larger frame (an MPR plane whose slab shrank)
// stays whole through a turn: the frame grown back is read into all of it.
TEST(TyxMonochromBuffer, ATurnKeepsTheFrameMemoryTheBufferHolds) {
    FakeShowPort port(6, 4, 1);
    port.Build();
    ASSERT_EQ(port.buffer->GetHeldMemorySize(), 24u);
    // The record shrinks after the memory was allocated, so the frame now needs 12 of the 24 bytes
    // held.
    port.record.Rows = 2;
    ASSERT_TRUE(port.ShowWith(Ramp(6, 2)));
    port.geometry->RotateRight();
    EXPECT_FALSE(port.Show(100, 100));
    ASSERT_TRUE(port.Deliver(Ramp(6, 2)));
    ASSERT_TRUE(port.buffer->GetTurn270());
    // If the turn had replaced the memory with one sized for the current 12 bytes, the 4-row frame
    // below would no longer fit.
    EXPECT_EQ(port.buffer->GetHeldMemorySize(), 24u);
    port.record.Rows = 4;
    // AllocateMainBuffer returns the bytes newly taken; with memory already held it takes none.
    EXPECT_EQ(port.buffer->AllocateMainBuffer(), 0u);
    port.geometry->RotateLeft();
    EXPECT_FALSE(port.Show(100, 100));
    EXPECT_TRUE(port.Deliver(Ramp(6, 4)));
    // Point (5, 3) is sample 3 * 6 + 5 = 23, the last of the frame, so the read has filled the
    // memory to its end.
    EXPECT_EQ(port.buffer->GetPixelValue(5, 3), Ramp(6, 4)[23]);
}

// TakeFrame stores the frame and leaves rendering to the next Show, while a delivered frame is
// rendered straight away. Both ports get the same bytes and must end with the same levels and
// readout.
TEST(TyxMonochromBuffer, ATakenFrameWaitsForTheNextRenderAndShowsLikeADeliveredOne) {
    const std::vector<uint8_t> frame = Ramp(8, 4);
    FakeShowPort delivered(8, 4, 1), taken(8, 4, 1);
    delivered.Build();
    taken.Build();
    ASSERT_TRUE(delivered.ShowWith(frame));
    EXPECT_FALSE(taken.Show(100, 100));
    const uint64_t ticket = taken.requests.back().ticket;
    // A refused ticket leaves the pending request untouched: the right ticket still succeeds on
    // the next line.
    EXPECT_FALSE(taken.buffer->TakeFrame(ticket + 1, frame.data(), frame.size()));
    ASSERT_TRUE(taken.buffer->TakeFrame(ticket, frame.data(), frame.size()));
    EXPECT_FALSE(taken.buffer->TakeFrame(ticket, frame.data(), frame.size()));  // used once
    EXPECT_EQ(taken.buffer->GetState(), TyxPixelsBuffer::kFrameArrived);
    // A width of 0 shows that taking the frame has not touched the screen.
    EXPECT_EQ(taken.screen.GetRenderedWidth(), 0);
    // The next repaint renders it without asking again.
    const size_t requests = taken.requests.size();
    ASSERT_TRUE(taken.Show(100, 100));
    EXPECT_EQ(taken.requests.size(), requests);
    EXPECT_EQ(taken.buffer->GetState(), TyxPixelsBuffer::kPrepared);
    EXPECT_EQ(taken.Levels(), delivered.Levels());
    EXPECT_EQ(taken.buffer->GetPixelValue(5, 2), delivered.buffer->GetPixelValue(5, 2));
}

TEST(TyxMonochromBuffer, StaleShortLongAndBrokenFramesNeverReachTheScreenWrong) {
    const std::vector<uint8_t> frame = Ramp(8, 4);
    {  // Freed, allocated again, another frame, a newer request: the old ticket is dropped.
        FakeShowPort port(8, 4, 1, 2);
        port.Build();
        EXPECT_FALSE(port.Show(100, 100));
        const uint64_t first = port.requests.back().ticket;
        // Freeing the memory voids the ticket that is out, and allocating again does not revive
        // it; a late frame must not land in memory it was not requested for.
        port.buffer->FreeMainBuffer();
        EXPECT_FALSE(port.buffer->DeliverFrame(first, frame.data(), frame.size()));
        port.buffer->AllocateMainBuffer();
        EXPECT_FALSE(port.buffer->DeliverFrame(first, frame.data(), frame.size()));
        EXPECT_FALSE(port.Show(100, 100));
        port.frames->SetFrame(1);
        // The frame number changed between request and delivery, so the bytes belong to frame 0
        // and are refused. The following Show asks again for frame 1.
        EXPECT_FALSE(port.Deliver(frame));
        EXPECT_FALSE(port.Show(100, 100));
        const uint64_t second = port.requests.back().ticket;
        EXPECT_TRUE(port.Deliver(frame));
        EXPECT_FALSE(port.buffer->DeliverFrame(second, frame.data(), frame.size()));  // used once
        EXPECT_EQ(port.buffer->GetState(), TyxPixelsBuffer::kPrepared);
        // Ticket 0 stands for no request and is refused.
        EXPECT_FALSE(port.buffer->DeliverFrame(0, frame.data(), frame.size()));
    }
    {  // Native: a long frame is cut to the memory, a short one leaves zeros.
        FakeShowPort port(8, 4, 1);
        port.Build();
        std::vector<uint8_t> longer = frame;
        longer.resize(1000, 77);
        ASSERT_TRUE(port.ShowWith(longer));
        // Freeing and allocating drops the frame held, so ShowWith asks again, and the bytes
        // behind the short frame come out as 0 instead of samples left from the long one.
        port.buffer->FreeMainBuffer();
        port.buffer->AllocateMainBuffer();
        ASSERT_TRUE(port.ShowWith({1, 2, 3}));
        EXPECT_EQ(port.buffer->GetPixelValue(2, 0), 3);
        EXPECT_EQ(port.buffer->GetPixelValue(3, 0), 0);
        EXPECT_EQ(port.buffer->GetPixelValue(7, 3), 0);
    }
    // Compressed: broken, empty and overlong frames show black and read "no value".
    for (const int32_t compression : {kCompressionRLE, kLosslessJPEG, kBaselineJPEG})
        for (const size_t size : {size_t(0), size_t(3), size_t(100), size_t(8 * 4 * 2 * 4 + 64 * 1024 + 1)}) {
            FakeShowPort port(8, 4, 2);
            port.record.Compression = compression;
            port.Build();
            std::vector<uint8_t> bytes(size, 0xAB);
            EXPECT_FALSE(port.Show(100, 100));
            port.Deliver(bytes);
            EXPECT_TRUE(port.buffer->IsBlack()) << compression << " " << size;
            EXPECT_EQ(port.Levels(), std::vector<uint8_t>(8 * 4, 0));
            // A black frame has no samples behind it, so readout gives no value instead of 0.
            EXPECT_FALSE(port.buffer->GetPixelValue(0, 0));
        }
    {  // A frame too large for memory: the message, no memory and none
        // counted as taken, nothing asked for.
        MessageRecorder messages;
        FakeShowPort huge(1 << 30, 1 << 30, 2);
        huge.Build();
        EXPECT_EQ(huge.buffer->GetMainBuffer(), nullptr);
        EXPECT_EQ(messages.texts, std::vector<std::string>{"MainBuffer = NULL!"});
        EXPECT_EQ(huge.buffer->AllocateMainBuffer(), 0u);
        EXPECT_EQ(huge.buffer->FreeMainBuffer(), 0u);
        EXPECT_FALSE(huge.Show(100, 100));
        EXPECT_TRUE(huge.requests.empty());
    }
    {  // Without frames nothing is asked for; without memory neither.
        FakeShowPort port(8, 4, 1, 0);
        port.Build();
        EXPECT_FALSE(port.Show(100, 100));
        EXPECT_TRUE(port.requests.empty());
        FakeShowPort unallocated(8, 4, 1);
        unallocated.Build();
        unallocated.buffer->FreeMainBuffer();
        EXPECT_FALSE(unallocated.Show(100, 100));
        EXPECT_TRUE(unallocated.requests.empty());
        EXPECT_EQ(unallocated.buffer->FreeMainBuffer(), 0u);
        // The 32 bytes are 8 * 4 * 1. Both calls report a change in memory, so freeing what is
        // already free and allocating what is already there give 0.
        EXPECT_EQ(unallocated.buffer->AllocateMainBuffer(), 32u);
        EXPECT_EQ(unallocated.buffer->AllocateMainBuffer(), 0u);
    }
}

TEST(TyxMonochromBuffer, CompressedFramesDecodeLikeTheirSamples) {
    const NUV_dicom::TojImageConverter& converter = SharedImageConverter();
    const int32_t w = 13, h = 7;
    std::vector<int32_t> values(size_t(w) * h);
    // The samples stay within 12 bits and jump between neighbours: index 13 gives 4043 and index
    // 14 gives 4354 - 4096 = 258. A shifted row or swapped byte therefore shows up in the exact
    // comparison below.
    for (size_t i = 0; i < values.size(); ++i) values[i] = int32_t((i * 311) % 4096);
    const std::vector<uint8_t> native = Words(values);
    for (const auto codec : {NUV_dicom::TojFrameCodec::RLE, NUV_dicom::TojFrameCodec::LosslessJPEG}) {
        const auto format = NUV_dicom::TojFrameFormat::Grey(w, h, 12);
        std::vector<uint8_t> stream(size_t(NUV_dicom::TojImageConverter::EncodeCapacity(codec, format)));
        const int64_t size = converter.EncodeFrame(codec, format, native.data(), native.size(), stream.data(),
                                                   stream.size());
        ASSERT_GT(size, 0);
        // The stream was sized for the worst case; it is cut to the encoded length so that the
        // port gets no trailing bytes.
        stream.resize(size_t(size));
        FakeShowPort port(w, h, 2);
        port.record.Compression = codec == NUV_dicom::TojFrameCodec::RLE ? kCompressionRLE : kLosslessJPEG;
        port.Build();
        ASSERT_TRUE(port.ShowWith(stream));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(port.buffer->GetPixelValue(x, y), values[size_t(y) * w + x]) << x << "," << y;
    }
    // Baseline JPEG: 8-bit samples, widened to words in a 2-byte image.
    std::vector<uint8_t> grey(size_t(w) * h);
    // The width of 13 is odd, so the alternation continues across row ends and forms a
    // checkerboard.
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i % 2 ? 200 : 40);
    const auto format = NUV_dicom::TojFrameFormat::Grey(w, h, 8);
    std::vector<uint8_t> stream(
        size_t(NUV_dicom::TojImageConverter::EncodeCapacity(NUV_dicom::TojFrameCodec::BaselineJPEG, format)));
    const int64_t size = converter.EncodeFrame(NUV_dicom::TojFrameCodec::BaselineJPEG, format, grey.data(),
                                               grey.size(), stream.data(), stream.size());
    ASSERT_GT(size, 0);
    stream.resize(size_t(size));
    for (const int32_t bytes : {1, 2}) {
        FakeShowPort port(w, h, bytes);
        port.record.Compression = kBaselineJPEG;
        port.Build();
        ASSERT_TRUE(port.ShowWith(stream));
        EXPECT_FALSE(port.buffer->IsBlack());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_NEAR(*port.buffer->GetPixelValue(x, y), grey[size_t(y) * w + x], 40) << bytes;
    }
}

TEST(TyxMonochromBuffer, LargeCanvasesGrowTheScreenBufferAndEightBitScreensTakeOneByte) {
    // Recording from the start lets the test show that growing the screen buffer raised no
    // message.
    MessageRecorder messages;
    FakeShowPort port(2560, 1440, 2);
    port.Build();
    std::vector<int32_t> values(size_t(2560) * 1440);
    for (size_t i = 0; i < values.size(); ++i) values[i] = int32_t(i % 65536);
    ASSERT_TRUE(port.ShowWith(Words(values)));
    EXPECT_EQ(port.screen.GetRenderedWidth(), 2560);
    EXPECT_EQ(port.screen.GetRenderedHeight(), 1440);
    EXPECT_GE(port.screen.GetSize(), size_t(2560) * 1440 * 3);
    port.geometry->SetZoom(1.5f);
    EXPECT_TRUE(port.Show(2560, 1440));
    // 2560 / 1.5 leaves room for 1706 whole columns; they make 2559 pixels, which is cut to 2556.
    EXPECT_EQ(port.screen.GetRenderedWidth(), 2556);  // 1.5 x 1706 columns, to a multiple of 4
    EXPECT_TRUE(messages.texts.empty());

    // The depth is static and outlives this test, so it is saved here and put back before the
    // default depth is checked below.
    const int32_t depth = TyxDisplayTools::GetScreenDepth();
    TyxDisplayTools::SetScreenDepth(16);
    FakeShowPort eight(8, 2, 1);
    eight.Build();
    ASSERT_TRUE(eight.ShowWith(std::vector<uint8_t>(16, 100)));
    EXPECT_EQ(eight.screen.GetRenderedBytesPerPixel(), 1);
    TyxDisplayTools::SetScreenDepth(depth);
    TyxDisplayTools tools;
    // A new object reports -1 until Initialization has run.
    EXPECT_EQ(tools.GetBitsPerPixel(), -1);
    tools.Initialization();
    EXPECT_EQ(tools.GetBitsPerPixel(), 24);
}
