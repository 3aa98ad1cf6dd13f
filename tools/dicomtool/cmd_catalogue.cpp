// dicomtool catalogue DIR [--errors ROOT]: makes DIR a file set: every file
// below it catalogued into a new DICOMDIR, then DIR/DICOMDIR and
// DIR/StatInfo.dat written. Prints
//   refused<TAB>TEXT     each file the DICOMDIR builder refused
//   note<TAB>TEXT        each file left out as a duplicate
//   files<TAB>N<TAB>added<TAB>A<TAB>progress<TAB>P
// (N files offered, A calls of the file-added callback, P of the progress
// callback during the build). With --errors, refused files are logged in
// "DicomkDirErrors.log" below ROOT and moved there. A save that fails prints
// its error text on stderr, status 1; refusals alone leave status 0.
#include <iostream>
#include <string>

#include "Command.h"
#include "catalogue/uDicomFileSet.h"

namespace {

using namespace NUV_dicom;

struct Counts {
    int32_t files = 0;
    int32_t added = 0;
    int32_t progress = 0;
};

int32_t OnFileAdded(void* userData, int32_t count, int32_t) {
    auto& counts = *static_cast<Counts*>(userData);
    counts.files = count;
    ++counts.added;
    return 0;
}

int32_t OnProgress(void* userData, int32_t, int32_t, int32_t count) {
    auto& counts = *static_cast<Counts*>(userData);
    counts.files = count;
    ++counts.progress;
    return 0;
}

int runCatalogue(const dicomtool::Args& args) {
    std::string errorRoot;
    if (args.size() == 3 && args[1] == "--errors")
        errorRoot = args[2];
    else if (args.size() != 1)
        return dicomtool::usageError("catalogue");
    TurDicomFileSet set(errorRoot);
    Counts counts;
    set.FFileAdded = {OnFileAdded, &counts};
    set.FProgress = {OnProgress, &counts};
    set.CreateFromFolder(args[0]);
    const std::vector<std::string>* notes =
        set.GetDicomDir() != nullptr ? &set.GetDicomDir()->FGeneralDirectoryInfo->FNotes : nullptr;
    for (const std::string& refusal : set.FRefusals) std::cout << "refused\t" << refusal << '\n';
    if (notes != nullptr)
        for (const std::string& note : *notes) std::cout << "note\t" << note << '\n';
    std::cout << "files\t" << counts.files << "\tadded\t" << counts.added << "\tprogress\t" << counts.progress
              << '\n';
    set.FProgress = {};
    if (!set.SaveDicomDir() || !set.SaveStatInfo()) {
        std::cerr << "dicomtool catalogue: " << set.FErrorText << '\n';
        return 1;
    }
    return 0;
}

const dicomtool::Command reg{"catalogue", "DIR [--errors ROOT]", runCatalogue};

}  // namespace
