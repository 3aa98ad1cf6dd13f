#pragma once
// What the local database asks of a file set: catalogue a folder of DICOM
// files, optionally writing its "DICOMDIR" and "StatInfo.dat" into it, and
// list its series. The program puts the file set behind it; a test may put
// its own. Without one, every request fails with kNoCatalogue and the local
// database changes nothing.
#include <memory>
#include <string>

#include "catalogue/uPatientList.h"

namespace sources {

class TojLocalDBCatalogue {
public:
    static constexpr const char* kNoCatalogue = "No file set is available to catalogue ";

    virtual ~TojLocalDBCatalogue() = default;

    // Catalogues `folder` (ending in '/'); files it refuses are logged in
    // "DicomkDirErrors.log" in `errorFolder` (none when empty). With `write`
    // the folder gets its "DICOMDIR" and "StatInfo.dat". The list (kind 3)
    // gets one node per patient, study and series; each series node's Folder
    // ends in '/' and its record and other file names are relative to it.
    // An error text, empty on success.
    virtual std::string Catalogue(const std::string& folder, const std::string& errorFolder, bool write,
                                  NUV_dicom::TeqPatientList& list) = 0;

    static std::shared_ptr<TojLocalDBCatalogue> Current();
    // Returns the one it replaces.
    static std::shared_ptr<TojLocalDBCatalogue> SetCurrent(std::shared_ptr<TojLocalDBCatalogue> catalogue);
};

// Catalogue through the current one, or kNoCatalogue + folder.
std::string CatalogueFolder(const std::string& folder, const std::string& errorFolder, bool write,
                            NUV_dicom::TeqPatientList& list);

}  // namespace sources
