#pragma once
// The demonstration file set for the browser's tests, made by `dicomtool
// make-demo`: a folder with "StatInfo.dat", so that the program's one source
// is its "Current Local" tab, and the patient names pydicom reads from its
// DICOMDIR.
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace browsertest {

// Makes the set in `folder` (which must not exist yet); an error text, empty on success.
inline std::string MakeDemo(const std::filesystem::path& folder) {
    const testsupport::CommandResult made = testsupport::run(
        testsupport::shellQuote(testsupport::dicomtool()) + " make-demo " + testsupport::shellQuote(folder.string()) +
        " 2>&1");
    if (made.status != 0) return "make-demo failed: " + made.output;
    return "";
}

// The PatientName of every PATIENT record of the set's DICOMDIR as pydicom
// reads it, sorted.
inline std::vector<std::string> PydicomPatientNames(const std::filesystem::path& folder) {
    const std::string script =
        "import sys, pydicom\n"
        "d = pydicom.dcmread(sys.argv[1])\n"
        "for r in d.DirectoryRecordSequence:\n"
        "    if r.DirectoryRecordType == 'PATIENT': print(str(r.PatientName))\n";
    const testsupport::CommandResult read =
        testsupport::run(testsupport::shellQuote(testsupport::python3()) + " -c " + testsupport::shellQuote(script) +
                         " " + testsupport::shellQuote((folder / "DICOMDIR").string()));
    std::vector<std::string> names;
    std::istringstream lines(read.output);
    for (std::string line; std::getline(lines, line);) names.push_back(line);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace browsertest
