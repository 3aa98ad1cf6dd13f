// dicomtool patients DICOMDIR [--kind K] [--filter NAME=TEXT]...: the patient
// list of a file set as a tree, one node a line, indented two blanks a level:
//   patient<TAB>PatientID=...<TAB>PatientName=...<TAB>...
//     study<TAB>StudyID=...<TAB>...
//       series<TAB>SeriesNumber=...<TAB>...<TAB>Folder=...<TAB>FileSetRoot=...
//               <TAB>FirstRecordIndex=N<TAB>Files=N<TAB>OtherFiles=N
//         file<TAB>NAME          (records, list kinds 2 and 3)
//         other<TAB>NAME         (other files, list kinds 1 and 3)
// Last line: patients<TAB>P<TAB>studies<TAB>S<TAB>series<TAB>N. K is the list
// kind (default 3). A filter NAME is a filter field's name (PATIENT_NAME,
// STUDY_MODALITYLIST, ...) or DATE_FROM / DATE_TO ("yyyymmdd"; open ends by
// default); with a filter the filtered list is printed. A backslash, tab or
// line end inside a value or name is printed as "\\", "\t", "\n".
#include <iostream>
#include <string>

#include "Command.h"
#include "Escape.h"
#include "catalogue/uDicomFileSet.h"
#include "platform/Text.h"

namespace {

using namespace NUV_dicom;

const char* const kPatientFields[] = {"PatientID", "PatientName", "BirthDate", "Sex", "CharacterSet"};
const char* const kStudyFields[] = {"StudyID",          "StudyInstanceUID", "StudyDate",
                                    "StudyTime",        "Modalities",       "StudyDescription",
                                    "AccessionNumber",  "ReferringPhysician", "CharacterSet"};
const char* const kSeriesFields[] = {"SeriesNumber", "SeriesInstanceUID", "SeriesDate",        "SeriesTime",
                                     "Modality",     "SeriesDescription", "InstitutionName",   "CharacterSet"};

template <class Node, size_t N>
std::string Fields(const Node& node, const char* const (&names)[N]) {
    std::string text;
    for (size_t i = 0; i < N; ++i)
        text += std::string("\t") + names[i] + "=" + dicomtool::escapeValue(node.GetField(static_cast<int>(i)));
    return text;
}

// The filter field of a name; -1 for none. The two dates share one name in
// the container, so they go by DATE_FROM and DATE_TO here.
int FilterField(const std::string& name) {
    if (name == "DATE_FROM") return TeqFiltersContainer::DateFrom;
    if (name == "DATE_TO") return TeqFiltersContainer::DateTo;
    for (int i = 0; i < TeqFiltersContainer::kCountFields; ++i)
        if (i != TeqFiltersContainer::DateFrom && i != TeqFiltersContainer::DateTo &&
            name == TeqFiltersContainer::GetFieldName(i))
            return i;
    return -1;
}

int runPatients(const dicomtool::Args& args) {
    if (args.empty()) return dicomtool::usageError("patients");
    int kind = kListFileInfosAndOtherFiles;
    TeqFiltersContainer filters("");
    for (int i = 0; i < filters.GetCountFields(); ++i) filters.GetField(i)->clear();
    *filters.GetField(TeqFiltersContainer::DateTo) = "99999999";
    bool filtered = false;
    for (size_t i = 1; i < args.size(); ++i) {
        if (i + 1 >= args.size()) return dicomtool::usageError("patients");
        const std::string& value = args[++i];
        if (args[i - 1] == "--kind") {
            const auto parsed = platform::parseInt32(value);
            if (!parsed || *parsed < 0 || *parsed > 3) return dicomtool::usageError("patients");
            kind = *parsed;
        } else if (args[i - 1] == "--filter") {
            const size_t equals = value.find('=');
            const int field = FilterField(value.substr(0, equals));
            if (equals == std::string::npos || field < 0) return dicomtool::usageError("patients");
            *filters.GetField(field) = value.substr(equals + 1);
            filtered = true;
        } else {
            return dicomtool::usageError("patients");
        }
    }

    TurDicomFileSet set("");
    TeqPatientList list(static_cast<uint8_t>(kind));
    if (!set.OpenDicomDir(args[0]) ||
        !(filtered ? set.GetPatientListFiltered(list, filters) : set.GetPatientList(list))) {
        std::cout << set.FErrorText << '\n';
        return 1;
    }
    size_t studies = 0, series = 0;
    for (const auto& patient : list.Patients) {
        std::cout << "patient" << Fields(*patient, kPatientFields) << '\n';
        for (const auto& study : patient->Studies) {
            ++studies;
            std::cout << "  study" << Fields(*study, kStudyFields) << '\n';
            for (const auto& node : study->Series) {
                ++series;
                std::cout << "    series" << Fields(*node, kSeriesFields)
                          << "\tFolder=" << dicomtool::escapeValue(node->Folder)
                          << "\tFileSetRoot=" << dicomtool::escapeValue(node->FileSetRoot)
                          << "\tFirstRecordIndex=" << node->FirstRecordIndex << "\tFiles=" << node->GetCountFiles()
                          << "\tOtherFiles=" << node->GetCountOtherFiles() << '\n';
                for (const auto& record : node->FileInfos)
                    std::cout << "      file\t" << dicomtool::escapeValue(record->FileName) << '\n';
                for (const std::string& name : node->OtherFiles)
                    std::cout << "      other\t" << dicomtool::escapeValue(name) << '\n';
            }
        }
    }
    std::cout << "patients\t" << list.Patients.size() << "\tstudies\t" << studies << "\tseries\t" << series << '\n';
    return 0;
}

const dicomtool::Command reg{"patients", "DICOMDIR [--kind K] [--filter NAME=TEXT]...", runPatients};

}  // namespace
