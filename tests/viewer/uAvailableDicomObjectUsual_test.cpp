/*
 * Builds image objects from in-memory records and checks what they derive: whether a lookup table
 * is wanted, the geometry of axial, coronal and sagittal planes, the slice spacing, and the pixels
 * that reach the screen. Record supplies one small signed record, and Sources stacks such records
 * into the list from which planes are made. The images look at their records by pointer, so a test
 * can still change a record after its image exists. In the rendering test the order matters: the
 * source frames must be delivered and updated before a plane asks for its visible rectangle,
 * because the plane takes its pixels from them.
 */
#include "viewer/packages/uAvailableDicomObjectUsual.h"

#include <gtest/gtest.h>

#include "viewer/mpr/uMPRProcessing.h"
#include "viewer/pixels/uScreenBuffer.h"

namespace {

using namespace viewer;

// For a grey record the frame length agrees with the geometry: 8 columns * 8 rows * 2 bytes = 128.
// Pixel representation 1 means signed samples, which the tests expect to find again on images and
// planes.
TojDICOMFileInfoWithPixelRepresentation Record(int32_t photometric, int32_t lutEntries) {
    TojDICOMFileInfoWithPixelRepresentation record;
    record.FileName = "IM7";
    record.Columns = 8;
    record.Rows = 8;
    record.BytesPerSample = 2;
    record.BitsStored = 12;
    record.SamplesPerPixel = photometric == kPhotometricRGB ? 3 : 1;
    record.Photometric = photometric;
    record.FrameCount = 1;
    record.FrameOffsets = {100};
    record.FrameLengths = {128};
    record.LutEntryCount = lutEntries;
    record.LutDataOffset = 900;
    record.PixelRepresentation = 1;
    return record;
}

// Catches the table request of an image. The image pointer stays null until On is called, so
// comparing it also shows that no request was made.
struct LutRequest {
    std::string path;
    int32_t offset = -1, length = -1;
    TyxAvailableDicomObjectBasis* image = nullptr;
    void On(const std::string& p, int32_t o, int32_t l, TyxAvailableDicomObjectBasis* i, uint16_t*,
            TeqSeriesContainerNode*) {
        path = p;
        offset = o;
        length = l;
        image = i;
    }
};

TEST(AvailableDicomObject, LookupTableOnlyForGreyRecordsThatNameOne) {
    struct Case {
        int32_t photometric, entries;
        bool table;
    };
    TyxScreenBuffer screen;
    // A table needs both a grey photometric and a non-zero entry count: 16 entries give one to
    // either monochrome kind, but not to RGB or YBR.
    for (const Case& c : {Case{kMonochrome2, 0, false}, Case{kMonochrome1, 16, true}, Case{kMonochrome2, 16, true},
                          Case{kPhotometricRGB, 16, false}, Case{kYBRFull, 16, false}}) {
        auto record = Record(c.photometric, c.entries);
        TyxAvailableDicomObjectUsual image(&record, &screen);
        EXPECT_EQ(image.GetLUTProcessing() != nullptr, c.table) << c.photometric << " " << c.entries;
        // An image without a table counts as loaded from the start, so that waiting for tables
        // never waits for it.
        EXPECT_EQ(image.IsLUTLoaded(), !c.table);
        EXPECT_EQ(image.GetPixelRepresentation(), 1);
        LutRequest request;
        image.OnLoadLUT.Set<&LutRequest::On>(&request);
        // The handler has to be connected before this call, as the request is raised within it and
        // checked right after.
        image.RequestLUT();
        EXPECT_EQ(request.image, c.table ? &image : nullptr);
        if (c.table) {
            EXPECT_EQ(request.path, "IM7");
            // 16 entries of two bytes each make 32 bytes.
            EXPECT_EQ(request.length, 32);
        }
        // Also called on the images without a table, where the loaded state must survive it.
        image.UpdateLUTProcessing();
        EXPECT_TRUE(image.IsLUTLoaded());
    }
}

// count source slices of columns x rows, slice locations 10.0, 12.5, ...
struct Sources {
    // The positions step by 5 along z while the locations step by 2.5, so a result tells which of
    // the two a spacing was taken from. The row direction along y differs from the x direction
    // expected of a coronal plane, which shows whether a plane copies or sets its cosines.
    Sources(int32_t count, int32_t columns, int32_t rows, float spacing) {
        for (int32_t i = 0; i < count; ++i) {
            auto record = std::make_unique<TojDICOMFileInfoWithPixelRepresentation>(Record(kMonochrome2, 0));
            record->Columns = columns;
            record->Rows = rows;
            record->RowSpacing = 0.7f;
            record->ColumnSpacing = 0.8f;
            record->SpacingBetweenSlices = spacing;
            record->SliceLocation = 10.0f + 2.5f * float(i);
            record->FrameLengths = {columns * rows * 2};
            record->RowCosines = {0.0f, 1.0f, 0.0f};
            record->ImagePosition = {0.0f, 0.0f, -5.0f * float(i)};
            records.push_back(std::move(record));
            // The image gets a raw pointer to the record. Growth of the vector moves only the
            // owning pointers, so the record's address stays valid.
            list.push_back(std::make_unique<TyxAvailableDicomObjectMPRContainer>(records.back().get(), &screen));
        }
    }
    // Members are destroyed in reverse order, so the images in the list go before the records and
    // the screen they were given.
    TyxScreenBuffer screen;
    std::vector<std::unique_ptr<TojDICOMFileInfoWithPixelRepresentation>> records;
    TyxImageList list;
};

TEST(AvailableDicomObject, PlanesTakeTheirGeometryFromTheSources) {
    // A spacing of 0 makes the planes work out the 2.5 between slices from the locations.
    Sources sources(120, 512, 400, 0.0f);
    TyxAvailableDicomObjectFactory factory;
    auto axial = factory.MakeMPRPlane(TyxAvailableDicomObjectMPR::kAxial, &sources.screen, &sources.list);
    auto coronal = factory.MakeMPRPlane(TyxAvailableDicomObjectMPR::kCoronal, &sources.screen, &sources.list);
    auto sagittal = factory.MakeMPRPlane(TyxAvailableDicomObjectMPR::kSagittal, &sources.screen, &sources.list);
    struct Case {
        TyxAvailableDicomObjectMPR* plane;
        int32_t rows, columns;
        float rowSpacing, columnSpacing, rowCosineX, columnCosineZ;
    };
    // The axial plane keeps the size and spacing of a source slice. The other two have one row per
    // slice, 120 rows at 2.5. The coronal plane keeps the 512 source columns, while the sagittal
    // one turns the 400 source rows into columns and so takes the row spacing 0.7 as its column
    // spacing. Both run down against z, hence the -1.
    const Case cases[] = {
        {axial.get(), 400, 512, 0.7f, 0.8f, 0.0f, 0.0f},
        {coronal.get(), 120, 512, 2.5f, 0.8f, 1.0f, -1.0f},
        {sagittal.get(), 120, 400, 2.5f, 0.7f, 0.0f, -1.0f},
    };
    for (const Case& c : cases) {
        const TeqDICOMFileInfo* r = c.plane->GetFileInfo();
        const int32_t kind = c.plane->GetMPRProcessing()->GetKind();
        EXPECT_EQ(r->Rows, c.rows) << kind;
        EXPECT_EQ(r->Columns, c.columns) << kind;
        EXPECT_FLOAT_EQ(r->RowSpacing, c.rowSpacing) << kind;
        EXPECT_FLOAT_EQ(r->ColumnSpacing, c.columnSpacing) << kind;
        EXPECT_FLOAT_EQ(r->RowCosines[0], c.rowCosineX) << kind;
        EXPECT_FLOAT_EQ(r->ColumnCosines[2], c.columnCosineZ) << kind;
        // A plane is computed and not read from a file, so it has no file name, no frame lengths
        // and no table offset.
        EXPECT_EQ(r->FileName, "");
        EXPECT_EQ(r->ImageType, "MPR");
        EXPECT_EQ(r->FrameCount, 1);
        EXPECT_TRUE(r->FrameLengths.empty());
        EXPECT_EQ(r->LutDataOffset, -1);
        // The area spans the source slice, 512 x 400 with inclusive last indices, whatever the
        // plane's own size is.
        EXPECT_EQ(r->AreaRight, 511);
        EXPECT_EQ(r->AreaBottom, 399);
        // Every plane reads signed samples as the source does.
        auto* port = static_cast<TukShowPortMPR*>(c.plane->GetShowPort());
        EXPECT_EQ(port->GetPixelRepresentation(), 1) << kind;
        EXPECT_NE(port->GetPixelsBuffer(), nullptr);
        EXPECT_EQ(c.plane->GetMPRProcessing()->GetCurrentSlice(), 0);
    }
    // The row count of a coronal plane can be changed, and both its record and its processing must
    // follow. An axial plane ignores the call and stays at 400.
    coronal->SetRowCount(60);
    axial->SetRowCount(60);
    EXPECT_EQ(coronal->GetFileInfo()->Rows, 60);
    EXPECT_EQ(coronal->GetShowPort()->GetDicomProcessing()->GetSourceHeight(), 60);
    EXPECT_EQ(axial->GetFileInfo()->Rows, 400);
}

TEST(AvailableDicomObject, SliceSpacing) {
    struct Case {
        int32_t count;
        float spacing, expected;
    };
    // A given spacing of 4.0 wins over the 2.5 between locations, and 0 falls back to the
    // locations. A negative spacing must come out positive. With one slice or none there is no
    // distance to take, so the result is 0.
    for (const Case& c : {Case{3, -2.5f, 2.5f}, Case{3, 0.0f, 2.5f}, Case{3, 4.0f, 4.0f}, Case{1, 0.0f, 0.0f},
                          Case{0, 0.0f, 0.0f}}) {
        Sources sources(c.count, 4, 4, c.spacing);
        EXPECT_FLOAT_EQ(TyxAvailableDicomObjectMPRPlane::FGetSliceSpacing(&sources.list), c.expected)
            << c.count << " " << c.spacing;
    }
    // Slices without locations (CT often has none): the distance of their positions.
    Sources unlocated(3, 4, 4, 0.0f);
    // Equal locations give no distance, which leaves the positions, 5 apart along z.
    for (auto& record : unlocated.records) record->SliceLocation = 0.0f;
    EXPECT_FLOAT_EQ(TyxAvailableDicomObjectMPRPlane::FGetSliceSpacing(&unlocated.list), 5.0f);
}

// Keeps the ticket of a frame request, which has to be handed back with the frame. The value 0
// stands for no request yet.
struct Ticket {
    uint64_t value = 0;
    void On(const std::string&, int32_t, int32_t, uint64_t ticket, TeqSeriesContainerNode*) { value = ticket; }
};

// The frames reach the sources as the load queue brings them: delivered, then
// the port's update. A source slice is never drawn, so nothing is rendered
// until a plane is; its rows stay top-down. Bright top rows must stay at the
// top of the axial plane, and the coronal plane is as high as the slices are apart.
TEST(AvailableDicomObject, PlanesShowSourcesLoadedLikeTheQueueUpright) {
    constexpr int32_t kColumns = 8, kRows = 8, kBright = 4000;
    Sources sources(4, kColumns, kRows, 0.0f);
    for (auto& record : sources.records) {
        // Equal locations make the planes use the positions, 5 apart. The window from 0 to 4000
        // maps the dark samples to 0 and the bright ones to 255.
        record->SliceLocation = 0.0f;
        record->WindowCount = 1;
        record->WindowWidths[0] = 4000;
        record->WindowCenters[0] = 2000;
    }
    std::vector<int16_t> frame(size_t(kColumns * kRows), 0);
    std::fill(frame.begin(), frame.begin() + 2 * kColumns, int16_t(kBright));  // rows 0 and 1
    for (const auto& source : sources.list) {
        TyxPixelsBuffer* pixels = source->GetShowPort()->GetPixelsBuffer();
        ASSERT_NE(pixels, nullptr);
        pixels->AllocateMainBuffer();
        Ticket ticket;
        pixels->OnRequestFrame.Set<&Ticket::On>(&ticket);
        // The call returns false because the frame is not there yet, and it is this call that
        // raises the request and fills the ticket needed below.
        ASSERT_TRUE(pixels->SetVisibleRect(0, 0, kColumns, kRows) == false && ticket.value != 0);
        ASSERT_TRUE(pixels->DeliverFrame(ticket.value, reinterpret_cast<const uint8_t*>(frame.data()),
                                         frame.size() * sizeof(int16_t)));
        source->GetShowPort()->Update();
        EXPECT_EQ(pixels->GetState(), TyxPixelsBuffer::kPrepared);
        EXPECT_EQ(reinterpret_cast<const int16_t*>(pixels->GetMainBuffer())[0], kBright) << "rows not top-down";
    }
    EXPECT_EQ(sources.screen.GetRenderedWidth(), 0) << "a source slice was rendered";

    TyxAvailableDicomObjectFactory factory;
    auto axial = factory.MakeMPRPlane(TyxAvailableDicomObjectMPR::kAxial, &sources.screen, &sources.list);
    TyxPixelsBuffer* plane = axial->GetShowPort()->GetPixelsBuffer();
    ASSERT_NE(plane, nullptr);
    plane->AllocateMainBuffer();
    // This time the call succeeds at once, since the source slices already hold their frames.
    ASSERT_TRUE(plane->SetVisibleRect(0, 0, kColumns, kRows));
    ASSERT_EQ(sources.screen.GetRenderedHeight(), kRows);
    // The row length is taken from the screen buffer and not from the image's 8 columns, so the
    // row offsets below follow what was rendered.
    const int32_t stride = sources.screen.GetRenderedWidth() * sources.screen.GetRenderedBytesPerPixel();
    const uint8_t* screen = sources.screen.GetBytes();
    // The screen buffer is bottom-up: its last row is the image's top.
    EXPECT_EQ(screen[size_t(stride) * (kRows - 1)], 255) << "the top rows are not at the top";
    EXPECT_EQ(screen[0], 0) << "the bottom row is not dark";

    auto coronal = factory.MakeMPRPlane(TyxAvailableDicomObjectMPR::kCoronal, &sources.screen, &sources.list);
    TyxPixelsBuffer* front = coronal->GetShowPort()->GetPixelsBuffer();
    ASSERT_NE(front, nullptr);
    front->AllocateMainBuffer();
    // The rectangle counts plane rows, one for each of the 4 slices, while the display height is
    // stretched to 20 / 0.8 = 25 rows.
    ASSERT_TRUE(front->SetVisibleRect(0, 0, kColumns, 4));
    // 4 slices 5 mm apart over pixels 0.8 mm wide.
    EXPECT_EQ(front->GetDisplayHeight(), int32_t(4 * 5.0 / 0.8));
}

TEST(AvailableDicomObject, PlanesOverColourOrNoSourcesHaveNoPixelBuffer) {
    Sources none(0, 4, 4, 1.0f);
    TyxAvailableDicomObjectMPRSide empty(&none.screen, &none.list);
    EXPECT_EQ(empty.GetShowPort()->GetPixelsBuffer(), nullptr);
    Sources colour(3, 4, 4, 1.0f);
    // One colour slice among grey ones is enough to leave the plane without a buffer. The record
    // is changed before the plane is made, and the plane still has a port to ask.
    colour.records[1]->Photometric = kPhotometricRGB;
    TyxAvailableDicomObjectMPRTop top(&colour.screen, &colour.list);
    EXPECT_EQ(top.GetShowPort()->GetPixelsBuffer(), nullptr);
}

}  // namespace
