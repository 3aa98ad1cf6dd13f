#pragma once
// Lung CAD results of a series, read from the "Okmera.dat" text beside it:
// one finding a line, five words separated by single blanks:
//   key (the base name of an image's file), row, column, size, label.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace NUV_dicom {

struct TojOKMERAInfo {
    std::string Key;    // the base name of the per-image record's file
    int32_t X = 0;      // centre column in image pixels (third word)
    int32_t Y = 0;      // centre row in image pixels (second word)
    int32_t Size = 0;   // diameter in pixels
    std::string Label;  // fifth word, unchanged

    std::unique_ptr<TojOKMERAInfo> Clone() const { return std::make_unique<TojOKMERAInfo>(*this); }
    friend bool operator==(const TojOKMERAInfo&, const TojOKMERAInfo&) = default;
};

// Parses one line into `record`. Returns an error text, empty on success: the
// second, third and fourth words must be decimal integers (an empty word, as
// in a blank line, is not). Words past the fifth are ignored.
std::string ParseOKMERAInfoLine(std::string_view line, TojOKMERAInfo& record);

// Reads every line of the block (lines end at CR, LF or CR LF; a final line
// end adds no empty line) into `list`, in line order. A bad line is skipped
// and the good ones are kept. Returns an error text that names each skipped
// line with its fault, one a line; empty when every line was read.
std::string ReadOKMERAInfoList(const void* start, size_t size, std::vector<TojOKMERAInfo>& list);

class TeqDICOMFileInfo;

// True when the result belongs to the image of that file: the file's base
// name (after its last slash or backslash) equals the result's key exactly;
// an empty key belongs to no file.
bool OKMERAInfoMatchesFile(const TojOKMERAInfo& result, std::string_view fileName);

// Appends to the record's lung CAD results a copy of each result that
// matches its file name, in list order.
void AttachOKMERAInfoList(const std::vector<TojOKMERAInfo>& results, TeqDICOMFileInfo& record);

}  // namespace NUV_dicom
