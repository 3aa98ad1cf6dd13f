#pragma once
// An edit of a selection of series, cut into the requests that carry it. The
// local database reads which values an edit changes and writes only those,
// but a server reads the seven texts of message 231 and may write them all
// into every file it names. So the series are grouped by the patient and
// study values they hold, and each group gets a request whose values the
// user did not change are the group's own: no request carries one patient's
// identity to another's files.
#include <vector>

#include "catalogue/uEditContainer.h"
#include "sources/SourceManagerLinks.h"

namespace sources {

struct EditRequest {
    SeriesList series;
    NUV_dicom::TeqEditContainer edit;  // which values changed as in the user's edit
};

// The groups in the order of their first series; the birth date of a group
// as a DICOM date ("yyyymmdd") when the list holds it as "dd/mm/yyyy".
std::vector<EditRequest> EditRequestsFor(const SeriesList& series, const NUV_dicom::TeqEditContainer& edit);

}  // namespace sources
