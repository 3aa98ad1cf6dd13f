// dicomtool make-demo DIR: the program's demonstration file set, made from
// nothing by this library's own writer and then catalogued (DICOMDIR and
// "StatInfo.dat" in DIR). Two patients, each series in its own sub-folder:
//   SE000001  CT scout: one coronal image (ORIGINAL\PRIMARY\LOCALIZER) that
//             crosses every axial slice;
//   SE000002  CT axial: 40 slices of 512 x 512, 16-bit, rescale -1024,
//             0.7 mm pixels, 5 mm apart, windows 40/400 and -600/1500;
//   SE000003  MR sagittal: 20 slices of 256 x 256, JPEG lossless.
// The images are drawn phantoms (body, lungs, heart, spine and a nodule; a
// head with its skull and ventricles). Every UID is fixed, below this
// library's own root, so that two runs give the same files. DIR is made
// when missing and must hold nothing yet. Prints nothing on success.
#include <filesystem>
#include <iostream>
#include <string>

#include "Command.h"
#include "tools/demoset/DemoSet.h"

namespace {

namespace fs = std::filesystem;

int runMakeDemo(const dicomtool::Args& args) {
    if (args.size() != 1) return dicomtool::usageError("make-demo");
    const std::string dir = args[0];
    std::error_code error;
    if (fs::exists(dir, error) && !fs::is_empty(dir, error)) {
        std::cerr << "dicomtool make-demo: " << dir << " is not empty\n";
        return 1;
    }
    demoset::MakeChest(dir);
    demoset::MakeHead(dir);
    const std::string failed = demoset::Catalogue(dir);
    if (!failed.empty()) {
        std::cerr << "dicomtool make-demo: " << failed << '\n';
        return 1;
    }
    return 0;
}

const dicomtool::Command reg{"make-demo", "DIR", runMakeDemo};

}  // namespace
