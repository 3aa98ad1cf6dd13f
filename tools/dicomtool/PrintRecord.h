#pragma once
// A per-image record as dicomtool prints it: one field a line as
// name<TAB>value, in the order of the record file, numbers of a list
// separated by blanks.
#include <array>
#include <charconv>
#include <ostream>
#include <string>

#include "catalogue/uDICOMFileWriteRead.h"

namespace dicomtool {

using NUV_dicom::TeqDICOMFileInfo;
using NUV_dicom::TeqRecordText;

template <typename Number>
std::string number(Number value) {
    std::array<char, 64> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

inline std::string number(const TeqRecordText<const std::string>& field) { return field.text; }

template <typename Container>
std::string numbers(const Container& values) {
    std::string text;
    for (const auto& value : values) {
        if (!text.empty()) text += ' ';
        text += number(value);
    }
    return text;
}

template <typename T, size_t N>
std::string number(const std::array<T, N>& values) {
    return numbers(values);
}

inline void printRecord(std::ostream& out, const TeqDICOMFileInfo& record) {
    VisitRecordFields(record, [&out](const char* name, size_t, const auto& field) {
        out << name << '\t' << number(field) << '\n';
    });
    out << "FrameLengths\t" << numbers(record.FrameLengths) << '\n';
    out << "FrameOffsets\t" << numbers(record.FrameOffsets) << '\n';
}

}  // namespace dicomtool
