// dicomtool statinfo FILE: every record of a record file ("StatInfo.dat"),
// one field per line as name<TAB>value, a blank line between records, and a
// last line records<TAB>N.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "Command.h"
#include "PrintRecord.h"
#include "catalogue/uDICOMFileWriteRead.h"

using namespace NUV_dicom;

namespace {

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
        dicomtool::printRecord(std::cout, *record);
    }
    if (reader.GetPosition() < bytes.size())
        std::cerr << "dicomtool statinfo: " << bytes.size() - reader.GetPosition()
                  << " bytes after the last complete record ignored\n";
    std::cout << "records\t" << count << '\n';
    return 0;
}

const dicomtool::Command reg{"statinfo", "FILE", runStatInfo};

}  // namespace
