// dicomtool list FILE [--header]: the element listing of a file, one row a
// line: tag, VR, name, length and value texts separated by tabs, the bytes
// of the texts unchanged. A file that cannot be read prints its error text.
#include <iostream>
#include <string>

#include "Command.h"
#include "dicom/factories/uDicomFileObjectInfo.h"
#include "dicom/factories/uFileObject.h"

namespace {

int runList(const dicomtool::Args& args) {
    const bool header = args.size() == 2 && args[1] == "--header";
    if (args.size() != 1 && !header) return dicomtool::usageError("list");
    NUV_dicom::TurDicomFileObject file;
    const std::string error = header ? file.LoadHeader(args[0]) : file.Load(args[0]);
    if (!error.empty()) {
        std::cerr << error << '\n';
        return 1;
    }
    NUV_dicom::TurDicomFileObjectInfo info;
    file.FillInfo(info);
    std::cout << NUV_dicom::ListingLines(info);
    return 0;
}

const dicomtool::Command reg{"list", "FILE [--header]", runList};

}  // namespace
