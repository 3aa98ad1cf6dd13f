/*
 * Checks that copies of a file record stand on their own and that photometric names map to their
 * numbers. The copies are made by Clone and by building the derived record from a plain one, then
 * compared after the original is gone.
 */
#include "catalogue/uDICOMFileInfo.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace NUV_dicom;

namespace {

TeqDICOMFileInfo recordWithFrames() {
    TeqDICOMFileInfo r;
    r.FileName = "SE1/IM1";
    r.FrameCount = 2;
    r.FrameLengths = {100, 200};
    r.FrameOffsets = {1000, 1100};
    r.WindowCount = 1;
    r.WindowWidths[0] = 400;
    r.ImageType = "ORIGINAL";
    return r;
}

}  // namespace

TEST(DICOMFileInfo, ClonesOwnTheirResultsAndKeepThePixelRepresentation) {
    auto source = std::make_unique<TeqDICOMFileInfo>(recordWithFrames());
    source->OkmeraResults = {{"IM1", 10, 20, 14, "nodule"}, {"IM1", 30, 40, 8, ""}};
    TojDICOMFileInfoWithPixelRepresentation withPR(*source);
    EXPECT_EQ(withPR.PixelRepresentation, 0);
    withPR.PixelRepresentation = 1;
    const auto plain = source->Clone();
    const TeqDICOMFileInfo expected = *source;
    // The source is destroyed before the comparisons, so the copies must hold results of their
    // own; expected is a separate copy taken beforehand.
    source.reset();
    EXPECT_EQ(*plain, expected);
    EXPECT_EQ(static_cast<const TeqDICOMFileInfo&>(withPR), expected);
    const auto prCopy = withPR.Clone();
    EXPECT_EQ(prCopy->PixelRepresentation, 1);
    EXPECT_EQ(prCopy->OkmeraResults.size(), 2u);
    // Through the base, a copy is a plain record.
    const TeqDICOMFileInfo& asBase = withPR;
    EXPECT_EQ(typeid(*asBase.Clone()), typeid(TeqDICOMFileInfo));
}

TEST(DICOMFileInfo, PhotometricKinds) {
    const std::pair<const char*, int32_t> cases[] = {
        {"MONOCHROME1", 1}, {"MONOCHROME2", 2}, {"RGB", 3}, {"YBR_FULL", 4}, {"PALETTE COLOR", 5},
        {"HSV", 6}, {"ARGB", 7}, {"CMYK", 8}, {"YBR_FULL_422", 9}, {"YBR_PARTIAL_422", 10},
        {"MONOCHROME2 ", -1}, {"rgb", -1}, {"", -1}, {"YBR_ICT", -1},
    };
    // The match is exact: a trailing space or lower case gives -1, the value for an unknown name.
    for (const auto& [text, kind] : cases) EXPECT_EQ(TeqDICOMFileInfo::PhotometricKind(text), kind) << text;
}
