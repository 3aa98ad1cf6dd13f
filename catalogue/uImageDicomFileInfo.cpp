/*
 * Fills an image record from one DICOM file. The constructor loads the file, FRead walks the data
 * set once and hands each element to FReadElement, and FReadPixelDataFrames then turns the pixel
 * data into one offset and one length per frame. File positions are summed from element sizes
 * during the walk, so a reader that needs an offset is handed the one where its value starts. The
 * frame step must come last, because it uses the geometry, frame count and compression gathered
 * before it. FValid becomes true only when that step succeeds.
 */
#include "catalogue/uImageDicomFileInfo.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#include "catalogue/uDirectoryRecord.h"
#include "catalogue/uReestr.h"
#include "dicom/factories/uFileObject.h"
#include "dicom/factories/uTransferSyntax.h"
#include "dicom/objects/uAssertion.h"
#include "dicom/objects/uFrames.h"
#include "dicom/objects/uValueInterface.h"
#include "platform/RootedName.h"
#include "platform/Text.h"

namespace NUV_dicom {

namespace {

constexpr const char* kVLPhotographicImageStorage = "1.2.840.10008.5.1.4.1.1.77.1.4";
// An RLE frame opens with 16 numbers of 4 bytes, the segment count and up to 15 segment offsets,
// which makes 64 bytes.
constexpr uint32_t kRLEHeaderSize = 64;
// An item header is a 4-byte tag and a 4-byte length; items carry no value representation, so this
// holds for explicit and implicit syntaxes alike.
constexpr uint32_t kItemHeaderSize = 8;
constexpr uint64_t kMaxOffset = std::numeric_limits<int32_t>::max();

std::string Cut(const std::string& text, size_t size) { return text.substr(0, size); }

// Component i of a text value; empty when it has none.
std::string Component(const iDDE& element, uint32_t index) {
    const TurCharArray* chars = element.GetCharArray();
    // A value without a character array is one single text, so only index 0 can give something.
    if (chars == nullptr) return index == 0 ? element.GetText() : std::string();
    return index < chars->GetCount() ? chars->GetValue(index) : std::string();
}

uint32_t ComponentCount(const iDDE& element) {
    const TurCharArray* chars = element.GetCharArray();
    return chars != nullptr ? chars->GetCount() : (element.GetText().empty() ? 0 : 1);
}

// A time in milliseconds as a whole number, truncated toward zero; a value
// past what the field holds stands at its bound, and one that is no number
// gives -1 (not given).
int32_t Milliseconds(float value) {
    // NaN has to be caught first: both comparisons below are false for it, and the cast would then
    // be undefined.
    if (std::isnan(value)) return -1;
    // The bound is 2 to the power 31, because a float cannot hold 2147483647 exactly; a value
    // equal to the bound is already too large for the cast.
    if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

float Decimal(const iDDE& element, uint32_t index = 0) { return TurStr2Float(Component(element, index)).ToFloat(); }
int32_t Integer(const iDDE& element, uint32_t index = 0) { return TurStr2Int(Component(element, index)).ToInt(); }

// The first (or index-th) number of a value of unsigned numbers, either byte order.
template <class T>
std::optional<T> Number(const iDDE* element, uint32_t index = 0) {
    if (element == nullptr) return std::nullopt;
    // The class of the value tells both number type and byte order, so an element of another type,
    // or an index past the count, falls through to nullopt.
    if (auto* little = element->AsCVSingle<T, TurLEV>(); little != nullptr && index < little->GetCount())
        return little->GetField(index).Get();
    if (auto* big = element->AsCVSingle<T, TurBEV>(); big != nullptr && index < big->GetCount())
        return big->GetField(index).Get();
    return std::nullopt;
}

std::optional<uint16_t> Word(const iDDE* element, uint32_t index = 0) {
    if (auto value = Number<uint16_t>(element, index)) return value;
    // A signed value keeps its 16 bits: -1 comes back as 65535.
    if (auto value = Number<int16_t>(element, index)) return static_cast<uint16_t>(*value);
    return std::nullopt;
}

// The data set of the first item of a sequence element, or null.
const TurDDESet<iDDE>* FirstItem(const iDDE& sequence) {
    const auto* items = dynamic_cast<const TurDDESet<iDDE>*>(sequence.GetValueObject());
    if (items == nullptr || items->IsEmpty()) return nullptr;
    const iDDE* item = items->GetAt(0);
    if (item->GetTag() != tags::Item) return nullptr;
    return dynamic_cast<const TurDDESet<iDDE>*>(item->GetValueObject());
}

// The element of tag in the first item of a sequence whose value starts at
// valueOffset in the file, with the file offset of its value.
const iDDE* InFirstItem(const iDDE& sequence, uint32_t valueOffset, TDicomTag tag, uint64_t& offset) {
    const TurDDESet<iDDE>* keys = FirstItem(sequence);
    if (keys == nullptr) return nullptr;
    // The first key stands right behind the item header. With the sequence value at 1000 the keys
    // start at 1008; if one key of 14 bytes comes before the wanted one and that has an 8-byte
    // header, the offset is 1008 + 14 + 8 = 1030.
    uint64_t position = uint64_t{valueOffset} + kItemHeaderSize;
    for (const iDDE* element : keys->FElements) {
        if (element->GetTag() == tag.Value()) {
            offset = position + element->GetHeaderSize();
            return element;
        }
        position += element->GetSize();
    }
    // The offset is not written when the tag is not found, so callers must test the returned
    // pointer before they use it.
    return nullptr;
}

const char* UnitText(uint16_t units) {
    static const char* const kUnits[] = {"",      "Percent",  "dB",     "cm",        "seconds", "hertz",  "dB/seconds",
                                         "cm/sec", "cm 2", "cm 2 /sec", "cm 3", "cm 3 /sec", "degrees"};
    // The table covers codes 0 to 12; a higher code gives an empty text, as 0 does.
    return units < std::size(kUnits) ? kUnits[units] : "";
}

bool StartsWithStartOfImage(const iDDE& fragment) {
    const uint8_t* bytes = fragment.GetBuffer();
    // FF D8 opens each JPEG image. The null and size tests must come before the bytes are looked
    // at.
    return bytes != nullptr && fragment.GetValueSize() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
}

}  // namespace

TurImageDicomFileInfo::TurImageDicomFileInfo(const std::string& folder, const std::string& name) {
    TurDicomFileObject file;
    // Load returns a text that is empty on success. On a failure the record keeps no file name and
    // FValid stays false.
    if (!file.Load((std::filesystem::path(folder) / name).string()).empty()) return;
    try {
        // An exception part-way keeps the fields filled so far, and the name is still stored
        // below, so a caller must look at FValid before using the rest.
        FRead(file);
    } catch (const TurAssertion&) {
        FValid = false;  // a value of a class its tag never has
    } catch (const std::out_of_range&) {
        FValid = false;
    }
    // A name cut to the field would name another file.
    FileName = name.size() < kFileNameSize ? name : std::string();
}

void TurImageDicomFileInfo::FRead(TurDicomFileObject& file) {
    const iDDE* sopClass = file.MetaGroup.Find(tags::MediaStorageSOPClassUID);
    // Must be known before the walk, since FReadElement chooses the image time by it.
    FPhotographic = sopClass != nullptr && sopClass->GetText() == kVLPhotographicImageStorage;
    RowSpacing = ColumnSpacing = 1.0f;
    const TurIOD& data = file.DataSet;
    // The data set starts where the preamble and the meta group end. Each element must add its
    // whole size below, including those no field is read from, or all later offsets would be
    // wrong.
    uint64_t position = TurPreamble::kSize + uint64_t{file.MetaGroup.GetSize()};
    const iDDE* pixelData = nullptr;
    uint64_t pixelOffset = 0;
    for (const iDDE* element : data.FElements) {
        const uint64_t valueOffset = position + element->GetHeaderSize();
        // Only top-level elements are walked, so the Pixel Data of an icon, which lies inside its
        // sequence, is not taken for the image's own.
        if (element->GetTag() == tags::PixelData) {
            pixelData = element;
            pixelOffset = valueOffset;
        }
        // Clamped and not cut: an offset past 32 bits stays above kMaxOffset and is refused later,
        // where a plain cast would wrap it to a small and plausible one.
        FReadElement(*element, data, static_cast<uint32_t>(std::min(valueOffset, uint64_t{UINT32_MAX})));
        position += element->GetSize();
    }
    // A transfer syntax not listed here is passed on as kUncompressed; whether the value is split
    // into items is decided later by its length field, not by this kind.
    int compression = kUncompressed;
    switch (file.GetTransferSyntax()) {
        case TransferSyntax::JpegLossless: compression = kLosslessJPEG; break;
        case TransferSyntax::Rle: compression = kCompressionRLE; break;
        case TransferSyntax::JpegBaseline: compression = kBaselineJPEG; break;
        default: break;
    }
    Compression = compression;
    // Fields read from other elements stay filled, but the record is not valid. Past this test the
    // offset fits 32 bits.
    if (pixelData == nullptr || pixelOffset > kMaxOffset) return;
    FValid = FReadPixelDataFrames(*pixelData, static_cast<uint32_t>(pixelOffset), compression);
}

void TurImageDicomFileInfo::FReadElement(const iDDE& element, const TurIOD& data, uint32_t valueOffset) {
    const uint32_t tag = element.GetTag();
    auto is = [tag](TDicomTag t) { return tag == t.Value(); };
    // Elements arrive in tag order, so where several tags write one field the later one wins,
    // unless a test below prevents it.
    if (is(tags::ImageType)) {
        ImageType = Cut(element.GetText(), kImageTypeSize - 1);
    } else if (is(tags::InstanceCreationTime)) {
        ImageTime = Cut(element.GetText(), kImageTimeSize - 1);
    } else if (is(tags::AcquisitionTime)) {
        // For a photographic image the acquisition time replaces the creation time. Clearing the
        // flag then keeps Content Time, whose tag comes next, from overwriting it.
        if (FPhotographic) {
            ImageTime = Cut(element.GetText(), kImageTimeSize - 1);
            FTakeContentTime = false;
        }
    } else if (is(tags::ContentTime)) {
        if (FTakeContentTime) ImageTime = Cut(element.GetText(), kImageTimeSize - 1);
    } else if (is(tags::Modality)) {
        ModalityIndex = TurReestrModalities().GetIndex(element.GetText());
    } else if (is(tags::RecommendedDisplayFrameRate)) {
        // Frames per second become whole milliseconds per frame: 30 gives 33. Zero is skipped
        // because it would be a division by zero.
        if (const int32_t rate = Integer(element); rate != 0) DisplayInterval = 1000 / rate;
    } else if (is(tags::ContrastBolusAgent)) {
        ContrastAgent = Cut(element.GetText(), 50);
    } else if (is(tags::CineRate)) {
        if (const int32_t rate = Integer(element); rate != 0) CineInterval = 1000 / rate;
    } else if (is(tags::SliceThickness)) {
        SliceThickness = Decimal(element);
    } else if (is(tags::SpacingBetweenSlices)) {
        SpacingBetweenSlices = Decimal(element);
    } else if (is(tags::FrameTime)) {
        // Cine Rate has the lower tag and is read first; an interval it has set to zero or more is
        // kept, and Frame Time counts only while the field is negative.
        if (CineInterval < 0) CineInterval = Milliseconds(Decimal(element));
    } else if (is(tags::ImagerPixelSpacing) || is(tags::PixelSpacing)) {
        // Pixel Spacing has the higher tag, so it replaces Imager Pixel Spacing, and also a
        // spacing from the ultrasound regions, when both are present. Component 0 is the distance
        // between rows, component 1 between columns.
        RowSpacing = Decimal(element, 0);
        ColumnSpacing = Decimal(element, 1);
        SpacingUnit = "mm";
    } else if (is(tags::ShutterShape) || is(tags::CollimatorShape)) {
        FReadActiveArea(element, data, tag);
    } else if (is(tags::SequenceOfUltrasoundRegions)) {
        FReadUltrasoundRegions(element);
    } else if (is(tags::InstanceNumber)) {
        InstanceNumber = TurStr2Int(element.GetText()).ToString();
    } else if (is(tags::ImagePositionPatient)) {
        for (uint32_t i = 0; i < 3; ++i) ImagePosition[i] = Decimal(element, i);
    } else if (is(tags::ImageOrientationPatient)) {
        // One value holds both directions: components 0 to 2 for the row, 3 to 5 for the column.
        for (uint32_t i = 0; i < 3; ++i) RowCosines[i] = Decimal(element, i);
        for (uint32_t i = 0; i < 3; ++i) ColumnCosines[i] = Decimal(element, i + 3);
    } else if (is(tags::SliceLocation)) {
        SliceLocation = Decimal(element);
    } else if (is(tags::SamplesPerPixel)) {
        if (const auto value = Word(&element)) {
            SamplesPerPixel = *value;
            // A single sample has no plane order, so the field is reset; Planar Configuration has
            // a higher tag and still writes its own value if present.
            if (*value == 1) PlanarConfiguration = 0;
        }
    } else if (is(tags::PhotometricInterpretation)) {
        // A text that gives no known kind leaves the field as it was.
        if (const int32_t kind = PhotometricKind(element.GetText()); kind != kPhotometricNone) Photometric = kind;
    } else if (is(tags::PlanarConfiguration)) {
        if (const auto value = Word(&element)) PlanarConfiguration = *value;
    } else if (is(tags::NumberOfFrames)) {
        FrameCount = Integer(element);
    } else if (is(tags::Rows)) {
        if (const auto value = Word(&element)) Rows = *value;
    } else if (is(tags::Columns)) {
        if (const auto value = Word(&element)) Columns = *value;
    } else if (is(tags::BitsAllocated)) {
        // Whole bytes only: 16 bits give 2 and 12 give 1, while 1 bit gives 0, which FFrameSize
        // treats as unknown geometry.
        if (const auto value = Word(&element)) BytesPerSample = *value >> 3;
    } else if (is(tags::BitsStored)) {
        if (const auto value = Word(&element)) BitsStored = *value;
    } else if (is(tags::HighBit)) {
        if (const auto value = Word(&element)) HighBit = *value;
    } else if (is(tags::WindowCenter)) {
        FReadWindowCenter(element);
    } else if (is(tags::WindowWidth)) {
        FReadWindowWidth(element);
    } else if (is(tags::RescaleIntercept)) {
        RescaleIntercept = Decimal(element);
    } else if (is(tags::RescaleSlope)) {
        RescaleSlope = Decimal(element);
    } else if (is(tags::ModalityLUTSequence) || is(tags::VOILUTSequence)) {
        // Both sequences fill the same table fields, so the VOI table, with the higher tag,
        // replaces what the modality table wrote there.
        FReadLookupTable(element, valueOffset);
    } else if (is(tags::IconImageSequence)) {
        FReadIcon(element, valueOffset);
    }
}

void TurImageDicomFileInfo::FReadWindowCenter(const iDDE& element) {
    WindowCenters.fill(0);
    // The count is capped at kMaxWindows, so the loop stays inside the array however many
    // components the file gives.
    WindowCount = static_cast<int32_t>(std::min<uint32_t>(ComponentCount(element), kMaxWindows));
    for (int32_t i = 0; i < WindowCount; ++i) WindowCenters[i] = Decimal(element, static_cast<uint32_t>(i));
}

void TurImageDicomFileInfo::FReadWindowWidth(const iDDE& element) {
    WindowWidths.fill(0);
    // Window Center has the lower tag and normally sets the count. Widths set it only when no
    // centre did, so two centres with three widths give two windows.
    if (WindowCount < 1) WindowCount = static_cast<int32_t>(std::min<uint32_t>(ComponentCount(element), kMaxWindows));
    for (int32_t i = 0; i < WindowCount; ++i) WindowWidths[i] = Decimal(element, static_cast<uint32_t>(i));
}

void TurImageDicomFileInfo::FReadActiveArea(const iDDE& element, const TurIOD& data, uint32_t base) {
    if (AreaShape >= 0) return;  // the first shape wins
    const std::string shape = element.GetText();
    // The shutter and collimator groups are laid out alike, so a bound is found by its distance
    // from the shape's own tag: 0x02 after Shutter Shape (0018,1600) is the left edge (0018,1602),
    // and after Collimator Shape (0018,1700) it is (0018,1702).
    auto at = [&](uint32_t offset) {
        const uint32_t tag = base + offset;
        return data.Find(TDicomTag{static_cast<uint16_t>(tag >> 16), static_cast<uint16_t>(tag & 0xFFFF)});
    };
    auto set = [](int32_t& field, const iDDE* bound, uint32_t index = 0) {
        // An absent bound leaves its field unchanged.
        if (bound != nullptr) field = Integer(*bound, index);
    };
    // The shape is searched for as part of the text, so a text that names several takes the first
    // branch that matches, rectangular before circular before polygonal.
    if (shape.find("RECTANGULAR") != std::string::npos) {
        AreaShape = kAreaRectangular;
        set(AreaLeft, at(0x02));
        set(AreaRight, at(0x04));
        set(AreaTop, at(0x06));
        set(AreaBottom, at(0x08));
    } else if (shape.find("CIRCULAR") != std::string::npos) {
        AreaShape = kAreaCircular;
        // A circle reuses the edge fields: AreaTop holds the row of the centre, AreaLeft its
        // column and AreaRight the radius; AreaBottom is not written.
        const iDDE* centre = at(0x10);
        set(AreaTop, centre, 0);
        set(AreaLeft, centre, 1);
        set(AreaRight, at(0x12));
    } else if (shape.find("POLYGONAL") != std::string::npos) {
        AreaShape = kAreaPolygonal;
        if (const iDDE* vertices = at(0x20)) {
            // Vertices are row and column pairs, and the polygon is reduced to the box around
            // them. The division drops an odd component at the end, so 7 components give 3
            // vertices.
            const uint32_t count = ComponentCount(*vertices) / 2;
            for (uint32_t i = 0; i < count; ++i) {
                const int32_t row = Integer(*vertices, 2 * i), column = Integer(*vertices, 2 * i + 1);
                // The first vertex seeds all four edges, so that their earlier values take no part
                // in the minimum and maximum. Vertices (10, 20) and (50, 5) give top 10, bottom
                // 50, left 5 and right 20.
                if (i == 0) {
                    AreaTop = AreaBottom = row;
                    AreaLeft = AreaRight = column;
                }
                FSetMin(AreaTop, row);
                FSetMax(AreaBottom, row);
                FSetMin(AreaLeft, column);
                FSetMax(AreaRight, column);
            }
        }
    }
}

void TurImageDicomFileInfo::FReadUltrasoundRegions(const iDDE& element) {
    const auto* items = dynamic_cast<const TurDDESet<iDDE>*>(element.GetValueObject());
    if (items == nullptr) return;
    // The first region overwrites the bounds and the later ones only widen them, so the area ends
    // as the box around all regions: x ranges 100 to 300 and 50 to 200 give left 50 and right 300.
    bool first = true;
    for (const iDDE* item : items->FElements) {
        if (item->GetTag() != tags::Item) continue;
        const auto* keys = dynamic_cast<const TurDDESet<iDDE>*>(item->GetValueObject());
        if (keys == nullptr) continue;
        // Each bound is optional, and one that is absent leaves its field alone.
        const auto x0 = Number<uint32_t>(keys->Find(tags::RegionLocationMinX0));
        const auto y0 = Number<uint32_t>(keys->Find(tags::RegionLocationMinY0));
        const auto x1 = Number<uint32_t>(keys->Find(tags::RegionLocationMaxX1));
        const auto y1 = Number<uint32_t>(keys->Find(tags::RegionLocationMaxY1));
        if (first) {
            first = false;
            if (x0) AreaLeft = static_cast<int32_t>(*x0);
            if (y0) AreaTop = static_cast<int32_t>(*y0);
            if (x1) AreaRight = static_cast<int32_t>(*x1);
            if (y1) AreaBottom = static_cast<int32_t>(*y1);
            // Unit and spacings come from the first region alone. The X delta is the step from
            // column to column and the Y delta from row to row, hence the crossed names.
            if (const auto units = Word(keys->Find(tags::PhysicalUnitsXDirection))) SpacingUnit = UnitText(*units);
            if (const auto dx = Number<double>(keys->Find(tags::PhysicalDeltaX)))
                ColumnSpacing = static_cast<float>(*dx);
            if (const auto dy = Number<double>(keys->Find(tags::PhysicalDeltaY))) RowSpacing = static_cast<float>(*dy);
            continue;
        }
        if (keys->IsEmpty()) continue;
        if (x0) FSetMin(AreaLeft, static_cast<int32_t>(*x0));
        if (y0) FSetMin(AreaTop, static_cast<int32_t>(*y0));
        if (x1) FSetMax(AreaRight, static_cast<int32_t>(*x1));
        if (y1) FSetMax(AreaBottom, static_cast<int32_t>(*y1));
    }
}

void TurImageDicomFileInfo::FReadLookupTable(const iDDE& element, uint32_t valueOffset) {
    if (element.GetValueSize() == 0) return;
    uint64_t offset = 0;
    // The pointer is tested first, as the offset means something only when the table data was
    // found.
    if (InFirstItem(element, valueOffset, tags::LUTData, offset) != nullptr && offset <= kMaxOffset)
        LutDataOffset = static_cast<int32_t>(offset);
    uint64_t unused = 0;
    if (const iDDE* descriptor = InFirstItem(element, valueOffset, tags::LUTDescriptor, unused)) {
        // The descriptor's first number is the count of entries and its second the first input
        // value mapped. Word hands over bits, so a signed -1024 arrives here as 64512.
        if (const auto count = Word(descriptor, 0)) LutEntryCount = *count;
        if (const auto first = Word(descriptor, 1)) LutFirstValue = *first;
    }
}

void TurImageDicomFileInfo::FReadIcon(const iDDE& element, uint32_t valueOffset) {
    if (element.GetValueSize() == 0) return;
    uint64_t offset = 0;
    const iDDE* pixels = InFirstItem(element, valueOffset, tags::PixelData, offset);
    // Each of these cases leaves IconPixelDataOffset as it was and does not affect whether the
    // record is valid.
    if (pixels == nullptr || pixels->GetValueSize() == 0 || offset > kMaxOffset) return;
    IconPixelDataOffset = static_cast<int32_t>(offset);
}

bool TurImageDicomFileInfo::FReadPixelDataFrames(const iDDE& pixelData, uint32_t valueOffset, int compressionKind) {
    // A missing, zero or negative Number of Frames counts as one frame, which also keeps the
    // division below from meeting a zero.
    FrameCount = std::max(FrameCount, 1);
    const auto count = static_cast<uint32_t>(FrameCount);
    std::vector<uint64_t> offsets, lengths;
    // A defined length means native pixels in one block; an undefined one means encapsulated data,
    // split into items.
    if (pixelData.GetVL() != kUndefinedLength) {
        // Number of Frames is only a claim: the frames must be in the value.
        // A frame takes the bytes of its geometry when that is known, at
        // least one byte when not; whatever a single frame's value holds
        // stays its frame.
        if (count > 1 && uint64_t{count} * FFrameSize() > pixelData.GetVL()) return false;
        // The value is cut into equal parts: 2000 bytes with 4 frames give 500 each, at 0, 500,
        // 1000 and 1500 from its start. Bytes left over by the division belong to no frame.
        const uint32_t length = pixelData.GetVL() / count;
        for (uint32_t i = 0; i < count; ++i) {
            offsets.push_back(uint64_t{valueOffset} + uint64_t{length} * i);
            lengths.push_back(length);
        }
    } else {
        auto* value = dynamic_cast<TurEPDValue*>(pixelData.GetValueObject());
        if (value == nullptr || value->IsEmpty()) return false;
        // Where each item of the value starts in the file.
        std::vector<uint64_t> starts;
        uint64_t position = valueOffset;
        // Each item gets an entry, the offset table included, so that starts can be indexed with
        // the same item numbers as the value.
        for (const iDDE* item : value->FElements) {
            starts.push_back(position);
            position += item->GetSize();
        }
        // The frames as item ranges: by the offset table, else by the same
        // rules as the decoders (a fragment a frame, or the JPEG
        // start-of-image marker, or all fragments one frame).
        struct Range {
            uint32_t first, fragments;
        };
        std::vector<Range> frames;
        std::vector<uint32_t> fragments;
        // Item 0 is the offset table and never a fragment; the tag test leaves out a closing
        // delimiter.
        for (uint32_t i = 1; i < value->GetCount(); ++i)
            if (value->GetAt(i)->GetTag() == tags::Item) fragments.push_back(i);
        TurFrames& list = value->FFrames;
        // A table whose offsets miss the item starts is not used, and the frames are then told by
        // the rules below.
        if (list.HasOffsetTable() && list.OffsetsFallOnItemStarts()) {
            for (uint32_t i = 0; i < list.GetCount(); ++i) {
                const TurFrame frame(&list, static_cast<int32_t>(i));
                frames.push_back({frame.GetFirstItem(), frame.GetFragmentCount()});
            }
        } else if (count > 1 && fragments.size() == count) {
            for (const uint32_t item : fragments) frames.push_back({item, 1});
        } else if (compressionKind == kLosslessJPEG || compressionKind == kBaselineJPEG) {
            for (const uint32_t item : fragments) {
                // The first fragment opens a frame whatever its bytes, so that back() has one to
                // extend. Fragments that begin with marker, no marker, marker give two frames, of
                // 2 fragments and 1.
                if (frames.empty() || StartsWithStartOfImage(*value->GetAt(item)))
                    frames.push_back({item, 1});
                else
                    ++frames.back().fragments;
            }
        } else if (!fragments.empty()) {
            frames.push_back({fragments.front(), static_cast<uint32_t>(fragments.size())});
        }
        // Whichever rule found the frames, their number must agree with the declared count, too
        // many being refused like too few.
        if (frames.size() != count) return false;
        for (const Range& frame : frames) {
            // One offset and length cannot name a frame in several fragments.
            if (frame.fragments != 1) return false;
            const iDDE* fragment = value->GetAt(frame.first);
            uint64_t offset = starts[frame.first] + fragment->GetHeaderSize();
            uint64_t length = fragment->GetValueSize();
            if (compressionKind == kCompressionRLE) {
                // Tested before the subtraction, which would wrap on an unsigned length. A
                // fragment value of 1000 bytes at 500 is recorded as 936 bytes at 564, behind its
                // header.
                if (length < kRLEHeaderSize) return false;
                offset += kRLEHeaderSize;
                length -= kRLEHeaderSize;
            }
            offsets.push_back(offset);
            lengths.push_back(length);
        }
    }
    for (size_t i = 0; i < offsets.size(); ++i)
        if (offsets[i] > kMaxOffset || lengths[i] > kMaxOffset) return false;  // past what the record holds
    // Written only after each frame has passed, so a refusal leaves both tables as they were.
    FrameOffsets.assign(offsets.begin(), offsets.end());
    FrameLengths.assign(lengths.begin(), lengths.end());
    return true;
}

uint64_t TurImageDicomFileInfo::FFrameSize() const {
    // With 1 as the size, the caller's test only asks for at least one byte per frame.
    if (Rows <= 0 || Columns <= 0 || BytesPerSample <= 0) return 1;
    // Widened before multiplying, as the product can pass 32 bits. 512 rows by 512 columns with
    // one sample of 2 bytes give 524288; a sample count below 1 is taken as 1.
    return uint64_t(Rows) * uint64_t(Columns) * uint64_t(std::max(SamplesPerPixel, 1)) * uint64_t(BytesPerSample);
}

void TurImageDicomFileInfo::FSetMin(int32_t& field, int32_t value) { field = std::min(field, value); }
void TurImageDicomFileInfo::FSetMax(int32_t& field, int32_t value) { field = std::max(field, value); }

void TurImageDicomFileInfo::CreateFromRecord(const std::string& folder, const TurImageIE& record,
                                             TurImageDicomFileInfo*& info) {
    // The ID is a name under the folder: one that is absolute or leads out
    // of it is refused, and the record stays not valid.
    std::vector<std::string> components;
    // splitUnderRoot returns a text that is empty when the ID is accepted. In both outcomes info
    // is overwritten with an object made by new, which the caller has to delete; an object it
    // pointed to before is not freed here.
    if (!platform::splitUnderRoot(platform::trim(record.GetReferencedFileID()), components).empty()) {
        info = new TurImageDicomFileInfo;
        return;
    }
    std::string name;
    // The parts are joined with "/" and no leading one, so PT000000 and IM000001 give
    // PT000000/IM000001, still relative to the folder.
    for (const std::string& component : components) name += (name.empty() ? "" : "/") + component;
    info = new TurImageDicomFileInfo(folder, name);
}

}  // namespace NUV_dicom
