#pragma once
// The element listing: one row of texts per data element (tag, VR, name,
// length, value), shown to a person and searched by tag text. The tag text
// and the row order are what readers rely on: "(0028,0103)" finds the first
// row of that tag in listing order, nested rows included.
#include <cstdint>
#include <string>
#include <vector>

#include "dicom/objects/uDDESet.h"

namespace NUV_dicom {

class TurDicomFileObjectInfo {
public:
    TurDicomFileObjectInfo() = default;

    // Appends one row; the result is its index. The argument order differs
    // from the column order.
    int32_t AddRow(const std::string& tag, const std::string& vr, const std::string& length, const std::string& name,
                   const std::string& value);
    int32_t GetCount() const { return static_cast<int32_t>(FTags.size()); }

    // -1 leaves the current row as it is; no range check here, the getters check.
    void SetIndex(int32_t row);
    // Texts of the current row; a row out of range raises std::out_of_range.
    std::string GetTag() const { return FTags.at(FRow()); }
    std::string GetVR() const { return FVRs.at(FRow()); }
    std::string GetName() const { return FNames.at(FRow()); }
    std::string GetLength() const { return FLengths.at(FRow()); }
    std::string GetValue() const { return FValues.at(FRow()); }
    // The font character set the information frame draws the cells with.
    uint8_t GetFlag() const { return FFlag; }

    // The first row whose tag text equals `tag` exactly becomes current and
    // its index is returned; -1 (current row unchanged) without a match.
    int32_t Locate(const std::string& tag);
    void Clear();

private:
    friend std::string ListingLines(const TurDicomFileObjectInfo& info);

    size_t FRow() const { return static_cast<size_t>(static_cast<uint32_t>(FIndex)); }

    int32_t FIndex = 0;
    std::vector<std::string> FTags;
    std::vector<std::string> FVRs;
    std::vector<std::string> FNames;
    std::vector<std::string> FLengths;
    std::vector<std::string> FValues;
    uint8_t FFlag = 1;
};

// Appends the rows of a set, depth first: a sequence's items and an item's
// elements follow their own row, and encapsulated pixel data is listed item
// by item with frame and fragment numbers.
void AddSetRows(TurDicomFileObjectInfo& info, const TurDDESet<iDDE>& set);

// What a file object lists: the listing is cleared, then the file meta
// information and the data set are listed in that order. The file object's
// FillInfo is this call on its MetaGroup and DataSet.
void FillInfo(TurDicomFileObjectInfo& info, const TurDDESet<iDDE>& metaGroup, const TurDDESet<iDDE>& dataSet);

// A row for an element that came as tag, length and value text (an element
// list received from a peer): VR and name come from the data dictionary.
int32_t AddReplyRow(TurDicomFileObjectInfo& info, uint32_t tag, uint32_t length, const std::string& value);

// Every row as one line: tag, VR, name, length and value texts separated by
// tabs, the texts' bytes unchanged, each line ending in '\n'.
std::string ListingLines(const TurDicomFileObjectInfo& info);

}  // namespace NUV_dicom
