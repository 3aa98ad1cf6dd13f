// dicomtool record FILE: the per-image record filled from FILE, one field a
// line as dicomtool statinfo prints it, then valid<TAB>0|1.
#include <filesystem>
#include <iostream>

#include "Command.h"
#include "PrintRecord.h"
#include "catalogue/uImageDicomFileInfo.h"

namespace {

int runRecord(const dicomtool::Args& args) {
    if (args.size() != 1) return dicomtool::usageError("record");
    const std::filesystem::path path(args[0]);
    const NUV_dicom::TurImageDicomFileInfo record(path.parent_path().string(), path.filename().string());
    dicomtool::printRecord(std::cout, record);
    std::cout << "valid\t" << (record.FValid ? 1 : 0) << '\n';
    return 0;
}

const dicomtool::Command reg{"record", "FILE", runRecord};

}  // namespace
