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

namespace {

template <typename Number>
std::string number(Number value) {
    std::array<char, 64> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

template <typename Container>
std::string numbers(const Container& values) {
    std::string text;
    for (const auto& value : values) {
        if (!text.empty()) text += ' ';
        text += number(value);
    }
    return text;
}

void printRecord(std::ostream& out, const TeqDICOMFileInfo& r) {
    const auto line = [&out](const char* name, const std::string& value) { out << name << '\t' << value << '\n'; };
    line("FileName", r.FileName);
    line("FrameCount", number(r.FrameCount));
    line("Rows", number(r.Rows));
    line("Columns", number(r.Columns));
    line("AreaShape", number(r.AreaShape));
    line("AreaLeft", number(r.AreaLeft));
    line("AreaTop", number(r.AreaTop));
    line("AreaRight", number(r.AreaRight));
    line("AreaBottom", number(r.AreaBottom));
    line("ImagePosition", numbers(r.ImagePosition));
    line("RowCosines", numbers(r.RowCosines));
    line("ColumnCosines", numbers(r.ColumnCosines));
    line("ImageType", r.ImageType);
    line("BitsStored", number(r.BitsStored));
    line("BytesPerSample", number(r.BytesPerSample));
    line("HighBit", number(r.HighBit));
    line("ModalityIndex", number(r.ModalityIndex));
    line("Compression", number(r.Compression));
    line("PlanarConfiguration", number(r.PlanarConfiguration));
    line("Photometric", number(r.Photometric));
    line("SamplesPerPixel", number(r.SamplesPerPixel));
    line("RescaleIntercept", number(r.RescaleIntercept));
    line("RescaleSlope", number(r.RescaleSlope));
    line("RowSpacing", number(r.RowSpacing));
    line("ColumnSpacing", number(r.ColumnSpacing));
    line("SpacingUnit", r.SpacingUnit);
    line("WindowCount", number(r.WindowCount));
    line("WindowWidths", numbers(r.WindowWidths));
    line("WindowCenters", numbers(r.WindowCenters));
    line("InstanceNumber", r.InstanceNumber);
    line("SliceLocation", number(r.SliceLocation));
    line("SliceThickness", number(r.SliceThickness));
    line("SpacingBetweenSlices", number(r.SpacingBetweenSlices));
    line("CineInterval", number(r.CineInterval));
    line("DisplayInterval", number(r.DisplayInterval));
    line("ImageTime", r.ImageTime);
    line("ContrastAgent", r.ContrastAgent);
    line("LutEntryCount", number(r.LutEntryCount));
    line("LutFirstValue", number(r.LutFirstValue));
    line("LutDataOffset", number(r.LutDataOffset));
    line("IconPixelDataOffset", number(r.IconPixelDataOffset));
    line("FrameLengths", numbers(r.FrameLengths));
    line("FrameOffsets", numbers(r.FrameOffsets));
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
