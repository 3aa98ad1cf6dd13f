#pragma once
// The DICOMDIR reader of the running program: the file set's DICOMDIR read
// through the query filter into the patient list.
#include "sources/TojBasisLocalGate.h"

namespace sources {

class TojFileSetReader : public TojDicomDirReader {
public:
    bool ReadFiltered(const std::string& dicomDirName, NUV_dicom::TeqPatientList& list,
                      const NUV_dicom::TeqFiltersContainer& filters) const override;
};

}  // namespace sources
