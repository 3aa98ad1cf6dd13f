#pragma once
// What the test server serves: the series below one folder. Each folder
// below it that holds its own "StatInfo.dat" is one file set, and its
// DICOMDIR lists its patients. Files are served only when their real path
// lies inside the folder.
//
// The program takes a remote series as one series per folder with an index
// of its own, so each series is served in a folder of its own inside its
// file set, ".series/FIRST-COUNT/": its "StatInfo.dat" is made from the
// file set's, its records FIRST to FIRST + COUNT - 1, and any other name in
// it is the file set's file of that name.
#include <cstddef>
#include <string>
#include <vector>

#include "catalogue/uFiltersContainer.h"
#include "tools/testserver/ServerBytes.h"

namespace testserver {

class SeriesStore {
public:
    // False (with an error text) when the folder does not exist.
    bool Open(const std::string& folder, std::string& error);
    const std::string& Root() const { return FRoot; }

    // The file-set folders below the root, each ending in '/', sorted.
    std::vector<std::string> FileSets() const;
    // The record area of a 212 for the series that pass the filter (dates as
    // "dd/mm/yyyy", as the browser sends them): the long N, then one record
    // per series, located at its folder.
    Bytes Records(NUV_dicom::TeqFiltersContainer filters, size_t& count) const;
    // The real path of a file inside the root (a relative name is taken
    // from the root); empty when the name leads
    // elsewhere or names no regular file.
    std::string Resolve(const std::string& name) const;
    // True when the name leads inside the root but nothing is there: such
    // a file is answered as an empty one, as a server answers for a
    // series without lung CAD results.
    bool IsMissing(const std::string& name) const;

    // Whether the name is the "StatInfo.dat" of a series folder.
    bool IsSeriesIndex(const std::string& name) const;
    // That index, made from its file set's; false with an error text when
    // the file set's index is not there or holds too few records.
    bool SeriesIndex(const std::string& name, Bytes& index, std::string& error) const;

private:
    std::string FRoot;  // canonical, ending in '/'
};

// "d/m/yyyy" as "yyyymmdd"; empty when the text is no such date.
std::string DicomDate(const std::string& shortDate);

}  // namespace testserver
