// dicomtool build-dicomdir DIR NAME...: adds the files (names relative to
// DIR) to a new DICOMDIR in the given order and saves it as DIR/DICOMDIR;
// prints each refusal text and each note of a file left out as a duplicate.
#include <iostream>
#include <string>

#include "Command.h"
#include "catalogue/uDirRecSequence.h"

namespace {

int runBuildDicomDir(const dicomtool::Args& args) {
    if (args.size() < 2) return dicomtool::usageError("build-dicomdir");
    NUV_dicom::TurDicomDirObject dicomdir;
    std::vector<std::string>& notes = dicomdir.FGeneralDirectoryInfo->FNotes;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string refusal = dicomdir.AddFile(args[0], args[i]);
        if (!refusal.empty()) std::cout << refusal << '\n';
        for (const std::string& note : notes) std::cout << note << '\n';
        notes.clear();
    }
    const std::string error = dicomdir.Save(args[0] + "/DICOMDIR");
    if (error.empty()) return 0;
    std::cout << error << '\n';
    return 1;
}

const dicomtool::Command reg{"build-dicomdir", "DIR NAME...", runBuildDicomDir};

}  // namespace
