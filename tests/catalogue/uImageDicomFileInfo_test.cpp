/*
 * Writes small DICOM images into a temporary folder and reads them back as TurImageDicomFileInfo
 * records, then compares the record's fields with the elements that went in. WriteImage builds and
 * saves an image from text keys and ready-made elements, while Raw and Sequence make the elements
 * that need a fixed VR or nesting. The record is made either straight from a folder and a file
 * name or through CreateFromRecord from an IMAGE record's file ID. Offsets are checked against the
 * raw bytes of the saved file. FValid tells whether the record can be used, and the failing cases
 * also expect an empty list of frame offsets.
 */
#include "catalogue/uImageDicomFileInfo.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "catalogue/uDirectoryRecord.h"
#include "dicom/factories/uFileObject.h"
#include "dicom/factories/uTransferSyntax.h"
#include "dicom/objects/uValueInterface.h"
#include "tests/support/TestSupport.h"

using namespace NUV_dicom;
using namespace testsupport;

namespace {

using Keys = std::vector<std::pair<TDicomTag, std::string>>;

// An explicit VR little endian image of 4 x 2 8-bit pixels a frame, with the
// keys (texts) and the extra elements.
void WriteImage(const fs::path& path, const Keys& keys, std::vector<iDDE*> extra = {}, const char* sopClass = nullptr,
                int frames = 1) {
    // The elements given as raw pointers are handed to the data set and not touched again here.
    // The ASSERT_TRUE at the end leaves just this function when it fails, so a caller goes on and
    // then fails on its own checks of the record.
    TurDicomFileObject file;
    file.DataSet.SetTransferSyntax(TransferSyntax::ExplicitLittleEndian);
    // With a null sopClass the image is a Secondary Capture, a class that counts as not
    // photographic when the image time is chosen.
    file.DataSet.Insert(NewDirectoryElement(tags::SOPClassUID, {sopClass ? sopClass : "1.2.840.10008.5.1.4.1.1.7"}));
    file.DataSet.Insert(NewDirectoryElement(tags::SOPInstanceUID, {"1.2.3.4"}));
    file.DataSet.Insert(NewDirectoryElement(tags::Rows, {2}));
    file.DataSet.Insert(NewDirectoryElement(tags::Columns, {4}));
    file.DataSet.Insert(NewDirectoryElement(tags::BitsAllocated, {8}));
    for (const auto& [tag, text] : keys) file.DataSet.Insert(NewDirectoryElement(tag, {text}));
    // Number of Frames is left out for a single frame, which lets a caller put its own value into
    // extra without a second element of the same tag.
    if (frames > 1) file.DataSet.Insert(NewDirectoryElement(tags::NumberOfFrames, {std::to_string(frames)}));
    for (iDDE* element : extra) file.DataSet.Insert(element);
    std::vector<uint8_t> pixels(static_cast<size_t>(8 * frames));
    // Byte i holds i * 3 cut to 8 bits, so the 8-byte frames differ: frame 0 begins 0, 3, 6 and
    // frame 1 begins 24, 27, 30. A wrong frame offset therefore shows in the bytes.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 3);
    // TDDEBytes is given a pointer into pixels, which lives until the function ends and so is
    // still there while Save runs.
    file.DataSet.Insert(NewDirectoryElement(tags::PixelData, {TDDEBytes{static_cast<uint32_t>(pixels.size()), pixels.data()}}));
    ASSERT_TRUE(file.Save(path.string(), true));
}

// An explicit VR little endian element of long form read from its bytes.
iDDE* Raw(TDicomTag tag, const char* vr, const std::vector<uint8_t>& value) {
    // The header takes 12 bytes: group and element with the low byte first, two letters of VR, two
    // zero bytes and a 32-bit length. Just the lowest length byte is filled, so value must not
    // exceed 255 bytes. A value of 6 bytes gives the length 6, 0, 0, 0 and 18 bytes in all.
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(tag.group), static_cast<uint8_t>(tag.group >> 8),
                                  static_cast<uint8_t>(tag.element), static_cast<uint8_t>(tag.element >> 8),
                                  static_cast<uint8_t>(vr[0]), static_cast<uint8_t>(vr[1]), 0, 0,
                                  static_cast<uint8_t>(value.size()), 0, 0, 0};
    bytes.insert(bytes.end(), value.begin(), value.end());
    return DirectoryElementFactory().CreateDDE(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// A sequence of one item holding the elements.
iDDE* Sequence(TDicomTag tag, std::vector<iDDE*> elements) {
    iDDE* sequence = DirectoryElementFactory().NewSequence(tag.group, tag.element, false);
    iDDE* item = DirectoryElementFactory().NewItem(false);
    // The elements go into the item first and the item then goes into the sequence, so the nesting
    // is complete when the caller gets it.
    for (iDDE* element : elements) item->GetItemValue()->Insert(element);
    sequence->GetSQValue()->Insert(item);
    return sequence;
}

}  // namespace

// Each case writes one image, reads it and runs its own check. Multi-valued texts use the DICOM
// separator, a backslash, which is doubled in the C++ literals.
TEST(ImageDicomFileInfo, FieldsFromTheElements) {
    TempDir dir;
    struct Case {
        const char* what;
        Keys keys;
        // Null takes WriteImage's default class.
        const char* sopClass;
        std::function<void(const TurImageDicomFileInfo&)> check;
    };
    const Case cases[] = {
        {"two presets", {{tags::WindowCenter, "40\\400"}, {tags::WindowWidth, "350\\2000"}}, nullptr,
         [](const auto& r) {
             // "40\400" and "350\2000" hold two values each, so index 1 is the second preset:
             // centre 400 with width 2000.
             EXPECT_EQ(r.WindowCount, 2);
             EXPECT_EQ(r.WindowCenters[1], 400);
             EXPECT_EQ(r.WindowWidths[1], 2000);
         }},
        {"seven centres", {{tags::WindowCenter, "1\\2\\3\\4\\5\\6\\7"}}, nullptr,
         [](const auto& r) {
             // The record keeps at most five presets. Of seven centres the first five stay and the
             // last two are dropped, so index 4 holds 5.
             EXPECT_EQ(r.WindowCount, 5);
             EXPECT_EQ(r.WindowCenters[4], 5);
         }},
        {"widths alone", {{tags::WindowWidth, "100\\200\\300"}}, nullptr,
         [](const auto& r) {
             // The count does not depend on the centres: with no Window Center at all, three
             // widths still give 3.
             EXPECT_EQ(r.WindowCount, 3);
             EXPECT_EQ(r.WindowWidths[2], 300);
         }},
        {"photographic: acquisition time",
         {{tags::InstanceCreationTime, "010000"}, {tags::AcquisitionTime, "020000"}, {tags::ContentTime, "030000"}},
         "1.2.840.10008.5.1.4.1.1.77.1.4", [](const auto& r) { EXPECT_EQ(r.ImageTime, "020000"); }},
        {"other: content time",
         {{tags::InstanceCreationTime, "010000"}, {tags::AcquisitionTime, "020000"}, {tags::ContentTime, "030000"}},
         nullptr, [](const auto& r) { EXPECT_EQ(r.ImageTime, "030000"); }},
        {"other: creation time", {{tags::InstanceCreationTime, "010000"}, {tags::AcquisitionTime, "020000"}}, nullptr,
         [](const auto& r) { EXPECT_EQ(r.ImageTime, "010000"); }},
        {"cine rate", {{tags::CineRate, "25"}, {tags::FrameTime, "33.3"}}, nullptr,
         [](const auto& r) { EXPECT_EQ(r.CineInterval, 40); }},
        {"cine rate 0", {{tags::CineRate, "0"}}, nullptr, [](const auto& r) { EXPECT_EQ(r.CineInterval, -1); }},
        {"frame time", {{tags::FrameTime, "33.3"}, {tags::RecommendedDisplayFrameRate, "4"}}, nullptr,
         [](const auto& r) {
             // Intervals are whole milliseconds. The frame time 33.3 is cut to 33, and a display
             // rate of 4 frames a second gives 1000 / 4 = 250. In the cases above, a cine rate of
             // 25 gives 1000 / 25 = 40 and wins over the frame time, while a rate of 0 gives -1
             // instead of a division by zero.
             EXPECT_EQ(r.CineInterval, 33);
             EXPECT_EQ(r.DisplayInterval, 250);
         }},
        {"pixel spacing", {{tags::PixelSpacing, "0.5\\0.7"}}, nullptr,
         [](const auto& r) {
             // Pixel Spacing lists the distance between rows first and the distance between
             // columns second, so 0.5 belongs to the rows.
             EXPECT_FLOAT_EQ(r.RowSpacing, 0.5f);
             EXPECT_FLOAT_EQ(r.ColumnSpacing, 0.7f);
             EXPECT_EQ(r.SpacingUnit, "mm");
         }},
        {"no spacing", {}, nullptr,
         [](const auto& r) {
             // Without a spacing both distances stand at 1 and the unit is empty. The empty unit
             // is what tells this preset from a real spacing of 1 mm.
             EXPECT_EQ(r.RowSpacing, 1.0f);
             EXPECT_EQ(r.ColumnSpacing, 1.0f);
             EXPECT_EQ(r.SpacingUnit, "");
             EXPECT_EQ(r.AreaShape, kAreaNone);
         }},
        {"rectangular shutter first",
         {{tags::ShutterShape, "CIRCULAR\\RECTANGULAR"},
          {tags::ShutterLeftVerticalEdge, "1"},
          {tags::ShutterRightVerticalEdge, "3"},
          {tags::ShutterUpperHorizontalEdge, "0"},
          {tags::ShutterLowerHorizontalEdge, "2"},
          {tags::CollimatorShape, "CIRCULAR"}},
         nullptr,
         [](const auto& r) {
             // The shutter names two shapes and the rectangular one is taken, although the
             // circular one comes first. The circular collimator is passed over because the
             // shutter already gave an area.
             EXPECT_EQ(r.AreaShape, kAreaRectangular);
             EXPECT_EQ(r.AreaLeft, 1);
             EXPECT_EQ(r.AreaRight, 3);
             EXPECT_EQ(r.AreaBottom, 2);
         }},
        {"circular collimator", {{tags::CollimatorShape, "CIRCULAR"}, {tags::CenterOfCircularCollimator, "5\\6"},
                                 {tags::RadiusOfCircularCollimator, "7"}},
         nullptr,
         [](const auto& r) {
             // A circle uses the same fields with another meaning: AreaTop and AreaLeft hold the
             // row and column of the centre, and AreaRight holds the radius, not an edge. Code
             // that reads these fields has to look at AreaShape first.
             EXPECT_EQ(r.AreaShape, kAreaCircular);
             EXPECT_EQ(r.AreaTop, 5);
             EXPECT_EQ(r.AreaLeft, 6);
             EXPECT_EQ(r.AreaRight, 7);
         }},
        {"polygonal shutter", {{tags::ShutterShape, "POLYGONAL"}, {tags::VerticesOfThePolygonalShutter, "4\\1\\9\\3\\2\\8"}},
         nullptr,
         [](const auto& r) {
             // The vertices are pairs of row and column: (4,1), (9,3) and (2,8). The area is the
             // box around them, so the rows run from 2 to 9 and the columns from 1 to 8.
             EXPECT_EQ(r.AreaShape, kAreaPolygonal);
             EXPECT_EQ(r.AreaTop, 2);
             EXPECT_EQ(r.AreaBottom, 9);
             EXPECT_EQ(r.AreaLeft, 1);
             EXPECT_EQ(r.AreaRight, 8);
         }},
        {"geometry and numbers",
         {{tags::ImagePositionPatient, "1\\2\\3"}, {tags::ImageOrientationPatient, "1\\0\\0\\0\\1\\0"},
          {tags::InstanceNumber, " 12 "}, {tags::Modality, "MR"}, {tags::PhotometricInterpretation, "MONOCHROME1"},
          {tags::RescaleSlope, "2.5"}, {tags::ImageType, "DERIVED\\SECONDARY"}},
         nullptr,
         [](const auto& r) {
             // The position keeps its three numbers in file order, so index 2 is the z value 3.
             EXPECT_EQ(r.ImagePosition[2], 3.0f);
             // The orientation has six numbers, first the three cosines of the row and then the
             // three of the column. Index 1 of the second group is the fifth number, 1.
             EXPECT_EQ(r.ColumnCosines[1], 1.0f);
             // The blanks around " 12 " are trimmed.
             EXPECT_EQ(r.InstanceNumber, "12");
             EXPECT_EQ(r.ModalityIndex, 2);
             EXPECT_EQ(r.Photometric, kMonochrome1);
             EXPECT_FLOAT_EQ(r.RescaleSlope, 2.5f);
             // A multi-valued Image Type stays one text with its separator.
             EXPECT_EQ(r.ImageType, "DERIVED\\SECONDARY");
         }},
    };
    // The cases share one file name, so each image overwrites the one before and the record has to
    // be made after the write.
    for (const Case& c : cases) {
        WriteImage(dir / "image.dcm", c.keys, {}, c.sopClass);
        const TurImageDicomFileInfo record(dir.path().string(), "image.dcm");
        SCOPED_TRACE(c.what);
        // A record is valid even though these images lack most of the optional elements; "no
        // spacing", for one, adds no keys at all.
        EXPECT_TRUE(record.FValid);
        c.check(record);
    }
}

// Offsets in the record count from the start of the file, and the test proves it by looking up the
// known bytes there. It covers tables inside sequences, an icon with its own Rows, Columns and
// PixelData, and three frames of uncompressed pixels.
TEST(ImageDicomFileInfo, LookupTablesAndIconStandAtTheirOffsets) {
    TempDir dir;
    // The three runs begin with different bytes, so an offset that leads to the wrong element
    // fails the comparison.
    const uint8_t lut[6] = {1, 2, 3, 4, 5, 6}, voi[4] = {9, 8, 7, 6}, icon[4] = {0xAA, 0xBB, 0xCC, 0xDD};
    // A LUT Descriptor holds the number of entries, the first value mapped and the bits an entry.
    // {3, 0, 16} goes with 3 * 2 = 6 bytes of data and {2, 7, 16} with 4 bytes. The icon's Rows,
    // Columns and PixelData have the same tags as the image's own, and must not take their place.
    std::vector<iDDE*> extra = {
        Sequence(tags::ModalityLUTSequence,
                 {NewDirectoryElement(tags::LUTDescriptor, {3, 0, 16}),
                  Raw(tags::LUTData, "OW", {lut, lut + 6})}),
        Sequence(tags::VOILUTSequence, {NewDirectoryElement(tags::LUTDescriptor, {2, 7, 16}),
                                        Raw(tags::LUTData, "OW", {voi, voi + 4})}),
        Sequence(tags::IconImageSequence, {NewDirectoryElement(tags::Rows, {2}), NewDirectoryElement(tags::Columns, {2}),
                                           NewDirectoryElement(tags::PixelData, {TDDEBytes{4, icon}})}),
    };
    WriteImage(dir / "lut.dcm", {}, extra, nullptr, 3);
    const TurImageDicomFileInfo record(dir.path().string(), "lut.dcm");
    ASSERT_TRUE(record.FValid);
    // The whole file is read as plain bytes, header included, so that an offset can serve directly
    // as an index.
    const std::vector<uint8_t> bytes = readBytes(dir / "lut.dcm");
    // The VOI LUT, later in tag order, replaces the modality LUT's place.
    EXPECT_EQ(record.LutEntryCount, 2);
    // The first value comes from the same table as the entry count: 7 from the VOI LUT, not 0 from
    // the modality LUT.
    EXPECT_EQ(record.LutFirstValue, 7);
    // This has to stop the test on failure: an offset of -1, the value for an absent element,
    // would make the iterator below point before the buffer.
    ASSERT_GT(record.LutDataOffset, 0);
    EXPECT_TRUE(std::equal(voi, voi + 4, bytes.begin() + record.LutDataOffset));
    ASSERT_GT(record.IconPixelDataOffset, 0);
    EXPECT_TRUE(std::equal(icon, icon + 4, bytes.begin() + record.IconPixelDataOffset));
    // Both the count and the size of the list are asserted before the loop uses them as bounds.
    ASSERT_EQ(record.FrameCount, 3);
    ASSERT_EQ(record.FrameOffsets.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(record.FrameLengths[i], 8);
        // The second byte of each frame is compared: indices 1, 9 and 17 hold 3, 27 and 51. The
        // first byte of frame 0 is 0 and would be a weaker mark.
        EXPECT_EQ(bytes[record.FrameOffsets[i] + 1], static_cast<uint8_t>((8 * i + 1) * 3));
    }
    // A record made from an IMAGE record finds the file in the file set's folder.
    fs::create_directories(dir / "sub");
    // The copy has the same bytes, so its frame offsets must equal those of the first record.
    fs::copy_file(dir / "lut.dcm", dir / "sub" / "lut.dcm");
    TurImageIE image;
    // A file ID in an IMAGE record separates its parts with backslashes. The record made from it
    // holds the name with forward slashes.
    image.SetReferencedFileID("sub\\lut.dcm");
    // CreateFromRecord returns its object through this reference, and the test deletes it.
    TurImageDicomFileInfo* made = nullptr;
    TurImageDicomFileInfo::CreateFromRecord(dir.path().string(), image, made);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->FValid);
    EXPECT_EQ(made->FileName, "sub/lut.dcm");
    EXPECT_EQ(made->FrameOffsets, record.FrameOffsets);
    delete made;
}

// Three ways to fail: a file that is not DICOM, a DICOM file without pixel data and a file that
// does not exist. None may throw out of the constructor; the caller learns of the failure from
// FValid.
TEST(ImageDicomFileInfo, RecordsThatAreNotValid) {
    TempDir dir;
    writeText(dir / "text", "no DICOM file");
    // This file loads, so its name is recorded, but there are no pixels to give a place for.
    TurDicomFileObject noPixels;
    noPixels.DataSet.SetTransferSyntax(TransferSyntax::ExplicitLittleEndian);
    noPixels.DataSet.Insert(NewDirectoryElement(tags::SOPClassUID, {"1.2.840.10008.5.1.4.1.1.7"}));
    noPixels.DataSet.Insert(NewDirectoryElement(tags::Rows, {2}));
    ASSERT_TRUE(noPixels.Save((dir / "nopixels").string(), true));
    for (const char* name : {"text", "nopixels", "missing"}) {
        const TurImageDicomFileInfo record(dir.path().string(), name);
        EXPECT_FALSE(record.FValid) << name;
        // Only a file that does not load leaves the name at its preset.
        EXPECT_EQ(record.FileName, std::string(name) == "nopixels" ? "nopixels" : "") << name;
        // With no offsets left in the record, a caller that loops over the frames does nothing.
        EXPECT_TRUE(record.FrameOffsets.empty()) << name;
    }
}

// The record keeps one offset and one length for a frame. In encapsulated pixel data a fragment
// has an item header of its own, so a frame split over several fragments is not one run of bytes
// and cannot be described that way. The same image in one fragment serves as the counterpart.
TEST(ImageDicomFileInfo, FramesInSeveralFragmentsGiveNoValidRecord) {
    NUV_REQUIRE_TOOL("dcmcjpeg");
    TempDir dir;
    // A 64 x 64 image in fragments of at most 1 KB.
    TurDicomFileObject file;
    file.DataSet.SetTransferSyntax(TransferSyntax::ExplicitLittleEndian);
    for (const auto& [tag, value] : std::vector<std::pair<TDicomTag, int>>{
             {tags::SamplesPerPixel, 1}, {tags::Rows, 64}, {tags::Columns, 64}, {tags::BitsAllocated, 16},
             {tags::BitsStored, 12}, {tags::HighBit, 11}, {tags::PixelRepresentation, 0}})
        file.DataSet.Insert(NewDirectoryElement(tag, {value}));
    file.DataSet.Insert(NewDirectoryElement(tags::SOPClassUID, {"1.2.840.10008.5.1.4.1.1.7"}));
    file.DataSet.Insert(NewDirectoryElement(tags::SOPInstanceUID, {"1.2.3.5"}));
    file.DataSet.Insert(NewDirectoryElement(tags::PhotometricInterpretation, {"MONOCHROME2"}));
    // 64 * 64 pixels of 2 bytes make 8192 bytes.
    std::vector<uint8_t> pixels(64 * 64 * 2);
    // The bytes lie between 0 and 12, so the largest 16-bit sample is 12 * 256 + 12 = 3084 and
    // fits the 12 bits stored. The values vary from pixel to pixel; the compressed frame must stay
    // above 1 KB, or split.dcm would have a single fragment too.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 7919) % 13);
    file.DataSet.Insert(NewDirectoryElement(tags::PixelData, {TDDEBytes{static_cast<uint32_t>(pixels.size()), pixels.data()}}));
    ASSERT_TRUE(file.Save((dir / "native.dcm").string(), true));
    // The option +e1 asks for lossless JPEG and +fs 1 limits a fragment to 1 KB.
    ASSERT_EQ(run("dcmcjpeg +e1 +fs 1 " + shellQuote((dir / "native.dcm").string()) + " " +
                  shellQuote((dir / "split.dcm").string()))
                  .status,
              0);
    // The same conversion without the limit. As the two files differ just in their fragments, the
    // different results below cannot come from the compression.
    ASSERT_EQ(run("dcmcjpeg +e1 " + shellQuote((dir / "native.dcm").string()) + " " +
                  shellQuote((dir / "whole.dcm").string()))
                  .status,
              0);
    EXPECT_FALSE(TurImageDicomFileInfo(dir.path().string(), "split.dcm").FValid);
    const TurImageDicomFileInfo whole(dir.path().string(), "whole.dcm");
    EXPECT_TRUE(whole.FValid);
    EXPECT_EQ(whole.Compression, kLosslessJPEG);
}

// Checks how several ultrasound regions become one area, and that a modality LUT gives the LUT
// fields when no VOI LUT follows to replace them.
TEST(ImageDicomFileInfo, UltrasoundRegionsAndAModalityLutAlone) {
    TempDir dir;
    // Makes a region item from its two corners: x0, y0 is the upper left and x1, y1 the lower
    // right, in pixels.
    auto region = [](uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
        iDDE* item = DirectoryElementFactory().NewItem(false);
        for (const auto& [tag, value] : std::vector<std::pair<TDicomTag, uint32_t>>{
                 {tags::RegionLocationMinX0, x0}, {tags::RegionLocationMinY0, y0},
                 {tags::RegionLocationMaxX1, x1}, {tags::RegionLocationMaxY1, y1}})
            item->GetItemValue()->Insert(NewDirectoryElement(tag, {value}));
        return item;
    };
    iDDE* regions = DirectoryElementFactory().NewSequence(0x0018, 0x6011, false);
    iDDE* first = region(10, 20, 30, 40);
    // In DICOM the unit code 3 stands for centimetres. Just the first region carries a unit and
    // deltas.
    first->GetItemValue()->Insert(NewDirectoryElement(tags::PhysicalUnitsXDirection, {3}));
    first->GetItemValue()->Insert(NewDirectoryElement(tags::PhysicalDeltaX, {0.25}));
    first->GetItemValue()->Insert(NewDirectoryElement(tags::PhysicalDeltaY, {0.5}));
    regions->GetSQValue()->Insert(first);
    regions->GetSQValue()->Insert(region(5, 25, 35, 38));      // widens left and right
    regions->GetSQValue()->Insert(DirectoryElementFactory().NewItem(false));  // empty: no change
    const uint8_t lut[4] = {1, 2, 3, 4};
    WriteImage(dir / "us.dcm", {}, {regions, Sequence(tags::ModalityLUTSequence,
                                                      {NewDirectoryElement(tags::LUTDescriptor, {0, 5, 16}),
                                                       Raw(tags::LUTData, "OW", {lut, lut + 4})})});
    const TurImageDicomFileInfo record(dir.path().string(), "us.dcm");
    ASSERT_TRUE(record.FValid);
    // The area is the box around the regions (10,20)-(30,40) and (5,25)-(35,38): left min(10, 5) =
    // 5, top min(20, 25) = 20, right max(30, 35) = 35, bottom max(40, 38) = 40. Had the empty item
    // counted as zeros, left and top would be 0.
    EXPECT_EQ(record.AreaLeft, 5);
    EXPECT_EQ(record.AreaTop, 20);
    EXPECT_EQ(record.AreaRight, 35);
    EXPECT_EQ(record.AreaBottom, 40);
    EXPECT_EQ(record.SpacingUnit, "cm");
    // The delta in x is the distance between columns and the delta in y the distance between rows.
    // The later regions have no deltas and leave these values alone.
    EXPECT_FLOAT_EQ(record.ColumnSpacing, 0.25f);
    EXPECT_FLOAT_EQ(record.RowSpacing, 0.5f);
    // The 0 of the descriptor is passed on as it was written. It does not mean that there is no
    // table, since the data offset below is set.
    EXPECT_EQ(record.LutEntryCount, 0);
    EXPECT_EQ(record.LutFirstValue, 5);
    const std::vector<uint8_t> bytes = readBytes(dir / "us.dcm");
    ASSERT_GT(record.LutDataOffset, 0);
    EXPECT_TRUE(std::equal(lut, lut + 4, bytes.begin() + record.LutDataOffset));
    // An absent icon is marked by -1.
    EXPECT_EQ(record.IconPixelDataOffset, -1);
}

// Number of Frames is a claim of the file, and the record has to check it against the bytes
// present before it lists offsets. The test does this for plain pixel data and for encapsulated
// data.
TEST(ImageDicomFileInfo, MoreFramesThanThePixelDataHoldsGiveNoValidRecord) {
    TempDir dir;
    struct Case {
        const char* what;
        const char* frames;  // Number of Frames of an image of 8 bytes a frame
        // The frames of pixel data really in the file, whatever Number of Frames says.
        int framesWritten;
        bool valid;
    };
    const Case cases[] = {
        {"two billion frames in one frame's bytes", "2000000000", 1, false},
        {"three frames in two frames' bytes", "3", 2, false},
        {"two frames in two frames' bytes", "2", 2, true},
        {"one frame claimed of two frames' bytes", "1", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<iDDE*> extra = {NewDirectoryElement(tags::NumberOfFrames, {std::string(c.frames)})};
        // The image's own Number of Frames is left out: the case's stands alone.
        TurDicomFileObject file;
        WriteImage(dir / "frames.dcm", {}, extra, nullptr, 1);
        // Calling WriteImage with two frames would add a second Number of Frames, so the pixel
        // data of the finished file is replaced instead.
        if (c.framesWritten > 1) {
            // Load returns an error text, which is empty on success.
            ASSERT_TRUE(file.Load((dir / "frames.dcm").string()).empty());
            std::vector<uint8_t> pixels(static_cast<size_t>(8 * c.framesWritten), 7);
            // The old element is taken out first so that the data set holds one PixelData.
            file.DataSet.RemoveTag(tags::PixelData);
            file.DataSet.Insert(
                NewDirectoryElement(tags::PixelData, {TDDEBytes{static_cast<uint32_t>(pixels.size()), pixels.data()}}));
            ASSERT_TRUE(file.Save((dir / "frames.dcm").string(), true));
        }
        // The claim is valid while frames * 8 does not exceed the bytes present. Three frames need
        // 24 bytes and 16 are there, so the record is refused; two need exactly 16. One claimed
        // frame needs 8, and the surplus does no harm. Two billion frames would need
        // 16,000,000,000 bytes, a product that does not fit 32 bits.
        const TurImageDicomFileInfo record(dir.path().string(), "frames.dcm");
        EXPECT_EQ(record.FValid, c.valid);
        if (!c.valid) {
            EXPECT_TRUE(record.FrameOffsets.empty());
        }
    }

    // Encapsulated: one fragment cannot hold two billion frames.
    NUV_REQUIRE_PYTHON_MODULES("pydicom");
    // The script writes an RLE Lossless image whose single fragment has 72 bytes: 64 for the RLE
    // header and 8 of data. The length of the pixel data is left undefined, as encapsulated data
    // requires.
    const std::string script =
        "import sys\n"
        "from pydicom.dataset import Dataset, FileMetaDataset\n"
        "from pydicom.encaps import encapsulate\n"
        "ds = Dataset()\n"
        "ds.file_meta = FileMetaDataset()\n"
        "ds.file_meta.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.7'\n"
        "ds.file_meta.MediaStorageSOPInstanceUID = '1.2.3.9'\n"
        "ds.file_meta.TransferSyntaxUID = '1.2.840.10008.1.2.5'\n"
        "ds.SOPClassUID = '1.2.840.10008.5.1.4.1.1.7'\n"
        "ds.SOPInstanceUID = '1.2.3.9'\n"
        "ds.Rows, ds.Columns, ds.BitsAllocated, ds.SamplesPerPixel = 2, 4, 8, 1\n"
        "ds.NumberOfFrames = 2000000000\n"
        "ds.PixelData = encapsulate([bytes(64) + bytes(8)])\n"
        "ds['PixelData'].is_undefined_length = True\n"
        "ds['PixelData'].VR = 'OB'\n"
        "ds.is_little_endian, ds.is_implicit_VR = True, False\n"
        "ds.save_as(sys.argv[1], write_like_original=False)\n";
    testsupport::writeText(dir / "make.py", script);
    ASSERT_EQ(run(python3() + " " + shellQuote((dir / "make.py").string()) + " " +
                  shellQuote((dir / "rle.dcm").string()))
                  .status,
              0);
    const TurImageDicomFileInfo rle(dir.path().string(), "rle.dcm");
    // The compression is set although the record is not valid, so FValid is the field to ask, not
    // the others.
    EXPECT_EQ(rle.Compression, kCompressionRLE);
    EXPECT_FALSE(rle.FValid);
    EXPECT_TRUE(rle.FrameOffsets.empty());
}

TEST(ImageDicomFileInfo, AFrameTimePastWhatTheFieldHoldsStandsAtItsBound) {
    TempDir dir;
    // 3e9 lies above the 32-bit maximum of 2147483647 and -3e9 below the minimum. Converting such
    // a number straight to an integer is undefined in C++, so it must be bounded first. A value in
    // range is cut, not rounded: 40.9 gives 40.
    const std::pair<const char*, int32_t> cases[] = {
        {"3e9", std::numeric_limits<int32_t>::max()},
        {"-3e9", std::numeric_limits<int32_t>::min()},
        {"40.9", 40},
    };
    for (const auto& [text, interval] : cases) {
        WriteImage(dir / "time.dcm", {{tags::FrameTime, text}});
        const TurImageDicomFileInfo record(dir.path().string(), "time.dcm");
        // A frame time out of range does not make the image unusable.
        EXPECT_TRUE(record.FValid) << text;
        EXPECT_EQ(record.CineInterval, interval) << text;
    }
}

// The file ID comes from the IMAGE record, so it may name a place outside the file set's folder.
// Such an ID must give a record that is not valid.
TEST(ImageDicomFileInfo, ARecordMadeFromAnImageRecordStaysInsideItsFolder) {
    TempDir dir;
    fs::create_directories(dir / "set");
    // This is a proper image, so the cases that lead to it can fail just because of where it lies,
    // not because of what it holds.
    WriteImage(dir / "outside.dcm", {});
    WriteImage(dir / "set" / "inside.dcm", {});
    // The refused IDs are a step up, a step into a folder followed by two steps up, an absolute
    // path and a path with a drive letter. The second shows that looking at the first part of the
    // ID is not enough.
    const std::pair<std::string, bool> cases[] = {
        {"inside.dcm", true},
        {"..\\outside.dcm", false},
        {"SUB\\..\\..\\outside.dcm", false},
        {(dir / "outside.dcm").string(), false},
        {"C:\\outside.dcm", false},
    };
    for (const auto& [id, valid] : cases) {
        TurImageIE image;
        image.SetReferencedFileID(id);
        TurImageDicomFileInfo* made = nullptr;
        TurImageDicomFileInfo::CreateFromRecord((dir / "set").string(), image, made);
        // A refused ID still gives an object, so callers have to test FValid and not the pointer.
        ASSERT_NE(made, nullptr) << id;
        EXPECT_EQ(made->FValid, valid) << id;
        EXPECT_EQ(made->FrameOffsets.empty(), !valid) << id;
        delete made;
    }
}
