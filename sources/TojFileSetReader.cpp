/*
 * Reads the patient list from a DICOMDIR through a fresh TurDicomFileSet per call, stopping with
 * false if opening it fails.
 */
#include "sources/TojFileSetReader.h"

#include "catalogue/uDicomFileSet.h"

namespace sources {

bool TojFileSetReader::ReadFiltered(const std::string& dicomDirName, NUV_dicom::TeqPatientList& list,
                                    const NUV_dicom::TeqFiltersContainer& filters) const {
    NUV_dicom::TurDicomFileSet set("");
    return set.OpenDicomDir(dicomDirName) && set.GetPatientListFiltered(list, filters);
}

}  // namespace sources
