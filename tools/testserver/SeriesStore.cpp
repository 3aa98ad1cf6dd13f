/*
 * Turns a folder tree of DICOM file sets into the lists and files the test server sends. `Open`
 * must succeed first, because the other methods compare paths with the canonical root it stores.
 * `Records` walks the file sets and gives each series a made-up folder name holding its range of
 * records. When such a name comes back in a request, it is split again, either to cut the series'
 * own index out of the file set's index or to find the real file. Nothing is cached, so each call
 * reads the disk anew.
 */
#include "tools/testserver/SeriesStore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "catalogue/uDICOMFileWriteRead.h"
#include "catalogue/uDicomFileSet.h"
#include "catalogue/uPatientListTools.h"

namespace testserver {

namespace fs = std::filesystem;
using NUV_dicom::TeqFiltersContainer;
using NUV_dicom::TeqPatientContainer;
using NUV_dicom::TeqSeriesContainer;
using NUV_dicom::TeqStudyContainer;

namespace {

// The location status of a series kept on a server that answers.
constexpr uint8_t kOnLine = 1;

constexpr char kSeriesFolders[] = ".series/";
constexpr char kIndexFile[] = "StatInfo.dat";

// `first` and `count` are all that is needed to find the series again: "12-30" stands for the
// records 12 to 41. `SplitSeriesName` reads this form back, so the two must change together.
std::string SeriesFolder(const std::string& fileSet, int32_t first, int32_t count) {
    return fileSet + kSeriesFolders + std::to_string(first) + "-" + std::to_string(count) + "/";
}

// A name inside a series folder, split into the file set's folder, the
// records' range and the name in the folder; false for any other name.
bool SplitSeriesName(const std::string& name, std::string& fileSet, size_t& first, size_t& count,
                     std::string& rest) {
    const size_t at = name.find(std::string("/") + kSeriesFolders);
    if (at == std::string::npos) return false;
    // Skips the slash that was searched for and then ".series/". For "/d/a/.series/3-20/IM1" the
    // range text is "3-20", the file set "/d/a/" and the rest "IM1".
    const size_t range = at + 1 + std::strlen(kSeriesFolders);
    const size_t end = name.find('/', range);
    if (end == std::string::npos) return false;
    const std::string text = name.substr(range, end - range);
    unsigned long a = 0, b = 0;
    int used = 0;
    // `%n` stores how much text was used, so "3-20x" is refused although both numbers were read. A
    // count of 0 is refused as well.
    if (std::sscanf(text.c_str(), "%5lu-%5lu%n", &a, &b, &used) != 2 || static_cast<size_t>(used) != text.size() ||
        b == 0)
        return false;
    fileSet = name.substr(0, at + 1);
    first = a;
    count = b;
    rest = name.substr(end + 1);
    return true;
}

// A name inside a series folder as the file set's name; others unchanged.
std::string Unfold(const std::string& name) {
    std::string fileSet, rest;
    size_t first = 0, count = 0;
    return SplitSeriesName(name, fileSet, first, count, rest) ? fileSet + rest : name;
}

}  // namespace

bool SeriesStore::Open(const std::string& folder, std::string& error) {
    std::error_code failed;
    const fs::path root = fs::canonical(folder, failed);
    if (failed || !fs::is_directory(root, failed)) {
        error = "no folder " + folder;
        return false;
    }
    // The closing slash lets `Below` compare plain prefixes: without it, "/data2/x" would pass as
    // lying below "/data". A root of "/" already ends in one.
    FRoot = root.string();
    if (FRoot.back() != '/') FRoot += '/';
    return true;
}

std::vector<std::string> SeriesStore::FileSets() const {
    std::vector<std::string> folders;
    std::error_code failed;
    // The walk does not yield the root itself, so only folders below it can be file sets. An error
    // while walking ends the loop with the folders found so far instead of throwing.
    for (fs::recursive_directory_iterator it(FRoot, failed), end; !failed && it != end; it.increment(failed)) {
        if (!it->is_directory(failed)) continue;
        if (fs::is_regular_file(it->path() / "StatInfo.dat", failed)) folders.push_back(it->path().string() + "/");
    }
    // Directory order is unspecified; sorting keeps the order of the series in an answer the same
    // from call to call.
    std::sort(folders.begin(), folders.end());
    return folders;
}

std::string DicomDate(const std::string& shortDate) {
    int day = 0, month = 0, year = 0, used = 0;
    // One or two digits are taken for day and month, and the text must be used up: "5/3/2024"
    // gives "20240305", while "5/3/2024 x" gives "".
    if (std::sscanf(shortDate.c_str(), "%2d/%2d/%4d%n", &day, &month, &year, &used) != 3 ||
        static_cast<size_t>(used) != shortDate.size() || day < 1 || day > 31 || month < 1 || month > 12 ||
        year < 1)
        return "";
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
    return text;
}

Bytes SeriesStore::Records(TeqFiltersContainer filters, size_t& count) const {
    // `filters` is a copy, so rewriting its dates through these pointers leaves the caller's
    // filter as it was.
    std::string* from = filters.GetField(TeqFiltersContainer::DateFrom);
    std::string* to = filters.GetField(TeqFiltersContainer::DateTo);
    *from = DicomDate(*from);
    *to = DicomDate(*to);
    // The highest eight-digit text stands for an open end. An empty start date stays empty.
    if (to->empty()) *to = "99999999";

    BodyBuilder records;
    count = 0;
    for (const std::string& folder : FileSets()) {
        NUV_dicom::TurDicomFileSet set("");
        NUV_dicom::TeqPatientList list(NUV_dicom::kListPlain);
        // A file set whose DICOMDIR does not open, or whose filtered list is not delivered, is
        // left out; the others are still listed.
        if (!set.OpenDicomDir(folder + "DICOMDIR") || !set.GetPatientListFiltered(list, filters)) continue;
        NUV_dicom::TeqPatientListTools().ConvertDateTime(list);
        for (const auto& patient : list.Patients) {
            for (const auto& study : patient->Studies) {
                for (const auto& series : study->Series) {
                    for (int i = 0; i < 5; ++i) records.text(patient->GetField(i));
                    for (int i = 0; i < 9; ++i) records.text(study->GetField(i));
                    const int32_t files = series->GetCountFiles();
                    // The field has 16 bits, so the count is held to 0 to 65535 instead of
                    // wrapping round.
                    records.word(static_cast<uint16_t>(std::clamp<int32_t>(files, 0, 0xFFFF)));
                    for (int i = 0; i < 8; ++i) records.text(series->GetField(i));
                    records.text(SeriesFolder(folder, series->FirstRecordIndex, files)).byte(kOnLine);
                    ++count;
                }
            }
        }
    }
    BodyBuilder area;
    // The length counts its own four bytes: 100 bytes of records give 104, and no series at all
    // gives 4.
    area.dword(static_cast<uint32_t>(records.bytes().size() + 4)).raw(records.bytes());
    return area.bytes();
}

namespace {

bool Below(const std::string& root, const std::string& path) {
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0;
}

}  // namespace

std::string SeriesStore::Resolve(const std::string& name) const {
    std::error_code failed;
    const fs::path given(Unfold(name));
    // The name is unfolded first, as `canonical` needs an existing path. Links and ".." are
    // resolved before the comparison with the root, so the prefix test sees the place the name
    // really leads to.
    const fs::path real = fs::canonical(given.is_absolute() ? given : fs::path(FRoot) / given, failed);
    if (failed || !fs::is_regular_file(real, failed)) return "";
    return Below(FRoot, real.string()) ? real.string() : "";
}

bool SeriesStore::IsMissing(const std::string& name) const {
    std::error_code failed;
    const fs::path given(Unfold(name));
    const fs::path path = given.is_absolute() ? given : fs::path(FRoot) / given;
    // `symlink_status` does not follow a final link, so a link whose target is gone counts as
    // present and is not reported as missing.
    if (fs::symlink_status(path, failed).type() != fs::file_type::not_found) return false;
    // Unlike `canonical`, this accepts a path whose last parts do not exist: it resolves the
    // existing front and tidies the rest.
    const fs::path real = fs::weakly_canonical(path, failed);
    return !failed && Below(FRoot, real.string());
}

bool SeriesStore::IsSeriesIndex(const std::string& name) const {
    std::string fileSet, rest;
    size_t first = 0, count = 0;
    return SplitSeriesName(name, fileSet, first, count, rest) && rest == kIndexFile;
}

bool SeriesStore::SeriesIndex(const std::string& name, Bytes& index, std::string& error) const {
    std::string fileSet, rest;
    size_t first = 0, count = 0;
    // The split is taken as successful here, so the name must be one that `IsSeriesIndex` accepts.
    SplitSeriesName(name, fileSet, first, count, rest);
    const std::string path = Resolve(fileSet + kIndexFile);
    if (path.empty()) {
        error = "no file set index for " + name;
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto records = NUV_dicom::TeqDICOMFileWriteRead().ReadAll(bytes.data(), bytes.size());
    // For "3-20" the index must hold at least 23 records, since counting starts at 0 and record 22
    // is the last one wanted.
    if (first + count > records.size()) {
        error = "the file set index " + path + " holds " + std::to_string(records.size()) + " records, not " +
                std::to_string(first) + " to " + std::to_string(first + count - 1);
        return false;
    }
    index.clear();
    for (size_t i = first; i < first + count; ++i) {
        const std::vector<uint8_t> record = NUV_dicom::TeqDICOMFileWriteRead::EncodeRecord(*records[i]);
        index.insert(index.end(), record.begin(), record.end());
    }
    return true;
}

}  // namespace testserver
