// dicomtool load FILE [--header]: reads a file with the file object (the
// whole file, or with --header everything before its pixel data) and prints
// the error text (and, on a second line, the cause the reading found: the
// element, its byte offset in the file and what went wrong), or "ok", the
// transfer-syntax code and the number of top-level elements of the data
// set, tab-separated.
#include <iostream>
#include <string>

#include "Command.h"
#include "dicom/factories/uFileObject.h"

namespace {

int runLoad(const dicomtool::Args& args) {
    const bool header = args.size() == 2 && args[1] == "--header";
    if (args.size() != 1 && !header) return dicomtool::usageError("load");
    NUV_dicom::TurDicomFileObject file;
    const std::string error = header ? file.LoadHeader(args[0]) : file.Load(args[0]);
    if (!error.empty()) {
        std::cout << error << '\n';
        if (file.GetReadFailure().IsSet()) std::cout << file.GetReadFailure().Text() << '\n';
        return 1;
    }
    std::cout << "ok\t" << int(file.GetTransferSyntax()) << '\t' << file.DataSet.GetCount() << '\n';
    return 0;
}

const dicomtool::Command reg{"load", "FILE [--header]", runLoad};

}  // namespace
