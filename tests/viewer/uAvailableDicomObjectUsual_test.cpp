#include "viewer/uAvailableDicomObjectUsual.h"

#include <gtest/gtest.h>

#include "viewer/uMPRProcessing.h"
#include "viewer/uScreenBuffer.h"

namespace {

using namespace viewer;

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
    for (const Case& c : {Case{kMonochrome2, 0, false}, Case{kMonochrome1, 16, true}, Case{kMonochrome2, 16, true},
                          Case{kPhotometricRGB, 16, false}, Case{kYBRFull, 16, false}}) {
        auto record = Record(c.photometric, c.entries);
        TyxAvailableDicomObjectUsual image(&record, &screen);
        EXPECT_EQ(image.GetLUTProcessing() != nullptr, c.table) << c.photometric << " " << c.entries;
        EXPECT_EQ(image.IsLUTLoaded(), !c.table);
        EXPECT_EQ(image.GetPixelRepresentation(), 1);
        LutRequest request;
        image.OnLoadLUT.Set<&LutRequest::On>(&request);
        image.RequestLUT();
        EXPECT_EQ(request.image, c.table ? &image : nullptr);
        if (c.table) {
            EXPECT_EQ(request.path, "IM7");
            EXPECT_EQ(request.length, 32);
        }
        image.UpdateLUTProcessing();
        EXPECT_TRUE(image.IsLUTLoaded());
    }
}

// count source slices of columns x rows, slice locations 10.0, 12.5, ...
struct Sources {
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
            records.push_back(std::move(record));
            list.push_back(std::make_unique<TyxAvailableDicomObjectMPRContainer>(records.back().get(), &screen));
        }
    }
    TyxScreenBuffer screen;
    std::vector<std::unique_ptr<TojDICOMFileInfoWithPixelRepresentation>> records;
    TyxImageList list;
};

TEST(AvailableDicomObject, PlanesTakeTheirGeometryFromTheSources) {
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
        EXPECT_EQ(r->FileName, "");
        EXPECT_EQ(r->ImageType, "MPR");
        EXPECT_EQ(r->FrameCount, 1);
        EXPECT_TRUE(r->FrameLengths.empty());
        EXPECT_EQ(r->LutDataOffset, -1);
        EXPECT_EQ(r->AreaRight, 511);
        EXPECT_EQ(r->AreaBottom, 399);
        // Every plane reads signed samples as the source does.
        auto* port = static_cast<TukShowPortMPR*>(c.plane->GetShowPort());
        EXPECT_EQ(port->GetPixelRepresentation(), 1) << kind;
        EXPECT_NE(port->GetPixelsBuffer(), nullptr);
        EXPECT_EQ(c.plane->GetMPRProcessing()->GetCurrentSlice(), 0);
    }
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
    for (const Case& c : {Case{3, -2.5f, 2.5f}, Case{3, 0.0f, 2.5f}, Case{3, 4.0f, 4.0f}, Case{1, 0.0f, 0.0f},
                          Case{0, 0.0f, 0.0f}}) {
        Sources sources(c.count, 4, 4, c.spacing);
        EXPECT_FLOAT_EQ(TyxAvailableDicomObjectMPRPlane::FGetSliceSpacing(&sources.list), c.expected)
            << c.count << " " << c.spacing;
    }
}

TEST(AvailableDicomObject, PlanesOverColourOrNoSourcesHaveNoPixelBuffer) {
    Sources none(0, 4, 4, 1.0f);
    TyxAvailableDicomObjectMPRSide empty(&none.screen, &none.list);
    EXPECT_EQ(empty.GetShowPort()->GetPixelsBuffer(), nullptr);
    Sources colour(3, 4, 4, 1.0f);
    colour.records[1]->Photometric = kPhotometricRGB;
    TyxAvailableDicomObjectMPRTop top(&colour.screen, &colour.list);
    EXPECT_EQ(top.GetShowPort()->GetPixelsBuffer(), nullptr);
}

}  // namespace
