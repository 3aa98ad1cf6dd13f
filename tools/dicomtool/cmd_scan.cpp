// dicomtool scan DIR: reads the header of every file below DIR with one
// file object, as a catalogue does, and prints how many were read and how
// many refused (their error texts go to stderr).
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "Command.h"
#include "dicom/factories/uFileObject.h"

namespace {

int runScan(const dicomtool::Args& args) {
    if (args.size() != 1) return dicomtool::usageError("scan");
    namespace fs = std::filesystem;
    std::error_code error;
    fs::recursive_directory_iterator entry(args[0], fs::directory_options::skip_permission_denied, error);
    if (error) {
        std::cerr << "dicomtool scan: " << args[0] << ": " << error.message() << '\n';
        return 1;
    }
    NUV_dicom::TurDicomFileObject file;
    long read = 0, refused = 0;
    for (; entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        if (error) break;
        if (!entry->is_regular_file(error)) continue;
        const std::string message = file.LoadHeader(entry->path().string());
        if (message.empty()) {
            ++read;
        } else {
            ++refused;
            std::cerr << message << '\n';
        }
    }
    std::cout << "read\t" << read << "\nrefused\t" << refused << '\n';
    return error ? 1 : 0;
}

const dicomtool::Command reg{"scan", "DIR", runScan};

}  // namespace
