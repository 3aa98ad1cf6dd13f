/*
 * Path and file helpers for the local database. The containment checks resolve links through the
 * file system and so need existing paths, while ParentFolderOf, RecordSeriesFolder and WithSlash
 * work on the text alone. Free names are looked up, not reserved, so a caller has to create the
 * file or remember the name before asking again.
 */
#include "localdb/uLocalDBFiles.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "catalogue/uFileManager.h"
#include "platform/Text.h"

namespace sources {

namespace fs = std::filesystem;

// A path that does not exist cannot be made canonical and counts as outside.
bool IsInsideSeriesRoot(const std::string& root, const std::string& path) {
    if (root.empty() || path.empty()) return false;
    std::error_code error;
    const fs::path base = fs::canonical(root, error);
    if (error) return false;
    const fs::path inner = fs::canonical(path, error);
    if (error) return false;
    // Compares whole path parts, not text: "/data/db2" is not inside "/data/db".
    auto b = base.begin(), i = inner.begin();
    for (; b != base.end(); ++b, ++i)
        if (i == inner.end() || *b != *i) return false;
    // Something must be left over, so the root itself is not inside.
    return i != inner.end();
}

std::string SeriesTreeOf(const std::string& root, const std::string& folder) {
    if (!IsInsideSeriesRoot(root, folder)) return "";
    std::error_code error;
    const fs::path base = fs::canonical(root, error);
    const fs::path inner = fs::canonical(folder, error);
    if (error) return "";
    auto part = inner.begin();
    // Skips as many parts as the root has; the check at the top guarantees one more. Root
    // "/data/db" and folder "/data/db/7/sub" give "/data/db/7/".
    for (auto b = base.begin(); b != base.end(); ++b) ++part;
    return WithSlash((base / *part).string());
}

std::string FreeTimeName(const LocalDBClock& clock, const char* pattern,
                         const std::function<bool(const std::string&)>& taken) {
    // The time value counts in days, and a day has 86,400,000 milliseconds.
    const double millisecond = 1.0 / 86400000.0;
    platform::DateTime time = clock ? clock() : platform::now();
    for (;;) {
        std::string name = platform::formatDateTime(pattern, time);
        if (!taken || !taken(name)) return name;
        time.value += millisecond;
    }
}

bool PathExists(const std::string& path) {
    struct stat st{};
    // lstat does not follow links, so a link whose target is missing still counts as a name in
    // use.
    return ::lstat(path.c_str(), &st) == 0;
}

std::string FreeNameIn(const std::string& folder, const std::string& fileName) {
    std::string name = fileName;
    // The number follows the extension: "a.dcm" becomes "a.dcm_1", then "a.dcm_2".
    for (int k = 1; PathExists(folder + name); ++k) name = fileName + "_" + std::to_string(k);
    return folder + name;
}

namespace {

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

namespace {

std::string SetAside(const std::string& file, const std::string& folder, bool move) {
    NUV_dicom::TukFileManager files;
    const std::string base = WithSlash(folder);
    // The "x" stands in for a file name, as the call is given a file path and not a folder.
    if (!files.ForceFileFolder(base + "x")) return "";
    const std::string target = FreeNameIn(base, FileNameOf(file));
    return (move ? files.MoveFile(file, target) : files.CopyFile(file, target)) ? target : "";
}

}  // namespace

std::string CopyAside(const std::string& file, const std::string& folder) { return SetAside(file, folder, false); }

std::string MoveAside(const std::string& file, const std::string& folder) { return SetAside(file, folder, true); }

bool SameContent(const std::string& a, const std::string& b) {
    std::error_code error;
    if (fs::file_size(a, error) != fs::file_size(b, error) || error) return false;
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) return false;
    std::vector<char> ba(1 << 16), bb(1 << 16);
    for (;;) {
        fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
        fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
        if (fa.gcount() != fb.gcount()) return false;
        if (!std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin())) return false;
        // Equal only if both streams stopped at the end of the file and not at a read error. With
        // exactly 65536 bytes the first round fills the buffers and a second, empty one ends the
        // loop.
        if (fa.gcount() == 0 || !fa) return fa.eof() && fb.eof();
    }
}

std::string ParentFolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string RecordSeriesFolder(const std::string& id, const std::string& fileName) {
    const size_t end = fileName.find_last_of("/\\");
    if (end == std::string::npos) return "";
    const std::string folder = fileName.substr(0, end);
    const std::string name = platform::trim(id);
    if (name.empty()) return folder;
    // Goes from the innermost folder outwards: ID "7" and "/db/7/sub/a.dcm" skip "sub" and give
    // "/db/7". Without a match the file's own folder is returned.
    for (size_t stop = folder.size(); stop != std::string::npos && stop > 0;) {
        const size_t separator = folder.find_last_of("/\\", stop - 1);
        const size_t start = separator == std::string::npos ? 0 : separator + 1;
        if (folder.compare(start, stop - start, name) == 0 && stop - start == name.size()) return folder.substr(0, stop);
        stop = separator;
    }
    return folder;
}

// "a//" becomes "a/"; an empty text becomes "/".
std::string WithSlash(std::string folder) {
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder + "/";
}

}  // namespace sources
