/*
 * Holds one process-wide catalogue and forwards folder requests to it; until SetCurrent installs
 * one, CatalogueFolder only returns an error text.
 */
#include "localdb/uLocalDBCatalogue.h"

#include <utility>

namespace sources {

namespace {

std::shared_ptr<TojLocalDBCatalogue>& Holder() {
    static std::shared_ptr<TojLocalDBCatalogue> catalogue;
    return catalogue;
}

}  // namespace

std::shared_ptr<TojLocalDBCatalogue> TojLocalDBCatalogue::Current() { return Holder(); }

std::shared_ptr<TojLocalDBCatalogue> TojLocalDBCatalogue::SetCurrent(std::shared_ptr<TojLocalDBCatalogue> catalogue) {
    // After the swap the parameter holds the former catalogue, which goes back to the caller.
    std::swap(Holder(), catalogue);
    return catalogue;
}

std::string CatalogueFolder(const std::string& folder, const std::string& errorFolder, bool write,
                            NUV_dicom::TeqPatientList& list) {
    // This copy of the pointer keeps the catalogue alive until the call ends.
    auto catalogue = TojLocalDBCatalogue::Current();
    if (!catalogue) return TojLocalDBCatalogue::kNoCatalogue + folder;
    return catalogue->Catalogue(folder, errorFolder, write, list);
}

}  // namespace sources
