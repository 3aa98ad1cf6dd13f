/*
 * Flattens data sets into a listing table with one row per element, kept as five parallel columns.
 * FillInfo clears the table, then AddSetRows walks the meta group and the data set depth first, so
 * a sequence or item row comes directly before the rows of its contents. Encapsulated pixel data
 * is broken down further into offset table, fragments and delimiter. Rows enter through AddRow,
 * which keeps the columns equally long, as ListingLines relies on when it joins them by index.
 */
#include "dicom/factories/uDicomFileObjectInfo.h"

#include <algorithm>

#include "dicom/objects/uDDEInfoTable.h"
#include "dicom/objects/uFrames.h"
#include "dicom/objects/uVR.h"

namespace NUV_dicom {

// --- TurDicomFileObjectInfo ---

int32_t TurDicomFileObjectInfo::AddRow(const std::string& tag, const std::string& vr, const std::string& length,
                                       const std::string& name, const std::string& value) {
    // The arguments put length before name while ListingLines prints name before length; both are
    // strings, so a swap would compile unnoticed.
    FTags.push_back(tag);
    FVRs.push_back(vr);
    FNames.push_back(name);
    FLengths.push_back(length);
    FValues.push_back(value);
    return GetCount() - 1;
}

void TurDicomFileObjectInfo::SetIndex(int32_t row) {
    // Locate's miss value of -1 is ignored, so the current row survives a failed search.
    if (row != -1) FIndex = row;
}

// Linear search for the first equal text, parentheses included, since AddElementRow stores tags in
// that form. A tag repeated in several items therefore finds its topmost row; a miss leaves FIndex
// alone.
int32_t TurDicomFileObjectInfo::Locate(const std::string& tag) {
    const auto hit = std::find(FTags.begin(), FTags.end(), tag);
    if (hit == FTags.end()) return -1;
    FIndex = static_cast<int32_t>(hit - FTags.begin());
    return FIndex;
}

void TurDicomFileObjectInfo::Clear() {
    FTags.clear();
    FVRs.clear();
    FNames.clear();
    FLengths.clear();
    FValues.clear();
    FIndex = 0;
}

// --- filling ---

namespace {

std::string TagColumn(const std::string& tagText) { return "(" + tagText + ")"; }

int32_t AddElementRow(TurDicomFileObjectInfo& info, const iDDE& element, const std::string& value) {
    return info.AddRow(TagColumn(element.GetTagText()), element.GetVRText(), element.GetVLText(), element.GetName(),
                       value);
}

int32_t AddElementRow(TurDicomFileObjectInfo& info, const iDDE& element) {
    return AddElementRow(info, element, element.GetText());
}

// Item 0 (the offset table), each frame's fragments, then the delimiter.
void AddEncapsulatedRows(TurDicomFileObjectInfo& info, TurEPDValue& pixels) {
    if (pixels.IsEmpty()) return;
    const TurFrames& frames = pixels.FFrames;
    const bool hasTable = frames.HasOffsetTable();
    AddElementRow(info, *pixels.GetAt(0),
                  hasTable ? "Basic Offset Table with Item Value " : "Basic Offset Table is not presented");
    const uint32_t frameCount = frames.GetCount();
    for (uint32_t i = 0; i < frameCount; ++i) {
        const TurFrame frame(&frames, static_cast<int32_t>(i));
        const uint32_t fragments = frame.GetFragmentCount();
        const uint32_t first = fragments > 0 ? frame.GetFirstItem() : 0;
        for (uint32_t j = 0; j < fragments; ++j) {
            std::string text = "Fragment : " + std::to_string(j);
            if (j == 0) {
                text += " - Frame : " + std::to_string(i);
                if (hasTable) text += " - Offset : " + std::to_string(frames.GetOffset(i));
            }
            // The index counts items of pixels: a frame starting at item 3 with two fragments
            // lists items 3 and 4, and only the row of item 3 names the frame.
            AddElementRow(info, *pixels.GetAt(first + j), text);
        }
    }
    // The frames never count the last element as a fragment; with item 0
    // alone there is no delimiter to list.
    if (pixels.GetCount() > 1) AddElementRow(info, *pixels.GetLast());
}

}  // namespace

void AddSetRows(TurDicomFileObjectInfo& info, const TurDDESet<iDDE>& set) {
    for (const iDDE* element : set.FElements) {
        AddElementRow(info, *element);
        // The value's class decides what lies below the row: a malformed
        // element whose value is not a set gets its row and nothing more.
        TurValueBasis* value = element->GetValueObject();
        if (element->GetVR() == VR::SQ || element->GetTag() == tags::Item) {
            // A sequence's value is a set of items and an item's value a set of elements, so one
            // recursion covers both levels.
            if (auto* nested = dynamic_cast<TurDDESet<iDDE>*>(value)) AddSetRows(info, *nested);
        } else if (element->GetTag() == tags::PixelData) {
            // Pixel data whose value is not a TurEPDValue keeps just the row added above.
            if (auto* pixels = dynamic_cast<TurEPDValue*>(value)) AddEncapsulatedRows(info, *pixels);
        }
    }
}

void FillInfo(TurDicomFileObjectInfo& info, const TurDDESet<iDDE>& metaGroup, const TurDDESet<iDDE>& dataSet) {
    info.Clear();
    AddSetRows(info, metaGroup);
    AddSetRows(info, dataSet);
}

int32_t AddReplyRow(TurDicomFileObjectInfo& info, uint32_t tag, uint32_t length, const std::string& value) {
    const auto group = static_cast<uint16_t>(tag >> 16), element = static_cast<uint16_t>(tag);
    const NUV_dicom::DDE_INFO* entry = NUV_dicom::DDEInfoTable().GetInfo(group, element);
    // Null texts in the table entry become empty strings, because a std::string must not be built
    // from a null pointer.
    return info.AddRow(TagColumn(FormatTag(group, element)), entry->VR != nullptr ? entry->VR : "",
                       FormatLength(length), entry->name != nullptr ? entry->name : "", value);
}

std::string ListingLines(const TurDicomFileObjectInfo& info) {
    std::string lines;
    for (size_t row = 0; row < info.FTags.size(); ++row) {
        lines += info.FTags[row] + '\t' + info.FVRs[row] + '\t' + info.FNames[row] + '\t' + info.FLengths[row] + '\t' +
                 info.FValues[row] + '\n';
    }
    return lines;
}

}  // namespace NUV_dicom
