#pragma once
// The local database's catalogue in the running program: the folder made a
// file set (NUV_dicom::TurDicomFileSet), its "DICOMDIR" and "StatInfo.dat"
// written when asked, its records exported into the list.
#include "localdb/uLocalDBCatalogue.h"

namespace sources {

class TojFileSetCatalogue : public TojLocalDBCatalogue {
public:
    static constexpr const char* kNothingCatalogued = "No DICOM file to catalogue in ";

    // Refused files are set aside below `errorFolder` and the folder is
    // catalogued all the same; an error only when no file could be added,
    // the DICOMDIR could not be written or no "StatInfo.dat" was.
    std::string Catalogue(const std::string& folder, const std::string& errorFolder, bool write,
                          NUV_dicom::TeqPatientList& list) override;
};

}  // namespace sources
