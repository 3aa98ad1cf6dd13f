// dicomtool statinfo FILE: every record of a record file ("StatInfo.dat"),
// one field per line as name<TAB>value, a blank line between records, and a
// last line records<TAB>N.
#include <array>
#include <charconv>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "Command.h"
#include "catalogue/uDICOMFileWriteRead.h"

using namespace NUV_dicom;

namespace {

template <typename Number>
std::string number(Number value) {
    std::array<char, 64> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

std::string number(const TeqRecordText<const std::string>& field) { return field.text; }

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

void printRecord(std::ostream& out, const TeqDICOMFileInfo& record) {
    VisitRecordFields(record, [&out](const char* name, size_t, const auto& field) {
        out << name << '\t' << number(field) << '\n';
    });
    out << "FrameLengths\t" << numbers(record.FrameLengths) << '\n';
    out << "FrameOffsets\t" << numbers(record.FrameOffsets) << '\n';
}

int runStatInfo(const dicomtool::Args& args) {
    if (args.size() != 1) return dicomtool::usageError("statinfo");
    std::ifstream file(args[0], std::ios::binary);
    if (!file) {
        std::cerr << "dicomtool statinfo: cannot open \"" << args[0] << "\"\n";
        return 1;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        std::cerr << "dicomtool statinfo: cannot read \"" << args[0] << "\"\n";
        return 1;
    }
    TeqDICOMFileWriteRead reader;
    reader.SetBlock(bytes.data(), bytes.size());
    size_t count = 0;
    while (auto record = reader.ReadRecord()) {
        if (count++ > 0) std::cout << '\n';
        printRecord(std::cout, *record);
    }
    if (reader.GetPosition() < bytes.size())
        std::cerr << "dicomtool statinfo: " << bytes.size() - reader.GetPosition()
                  << " bytes after the last complete record ignored\n";
    std::cout << "records\t" << count << '\n';
    return 0;
}

const dicomtool::Command reg{"statinfo", "FILE", runStatInfo};

}  // namespace
