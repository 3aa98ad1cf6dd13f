/*
 * Carries out the file operations on top of POSIX calls and std::filesystem, with errors turned
 * into results. Moves try a rename first and fall back to copying only when the kernel refuses for
 * a reason that a copy can get round; the source is removed after the copying has succeeded.
 * Folder moves reuse the recursive listing and the single-file copy. The CD drives come from one
 * process-wide provider behind a lock, and the default provider keeps its last answer until the
 * kernel marks its mount table as changed.
 */
#include "catalogue/uFileManager.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/MountTable.h"

namespace fs = std::filesystem;

namespace NUV_dicom {

namespace {

// Guards the pointer returned by Provider(), which must be read or replaced only while this is
// held. As a local static it is built at first use, so it is ready even for calls made during
// program start.
std::mutex& ProviderLock() {
    static std::mutex lock;
    return lock;
}

// One provider serves every TukFileManager, so short-lived managers still share the mount table it
// keeps open and the drives it remembers.
std::shared_ptr<const TukCDDriveProvider>& Provider() {
    static std::shared_ptr<const TukCDDriveProvider> provider = std::make_shared<TukMountTableCDDrives>();
    return provider;
}

// The path without its final separators ("/" stays "/").
std::string WithoutSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Compares the files themselves, not the spelling of the paths, so links and different routes to
// one file are recognised. A path that cannot be looked up, such as a target not made yet, counts
// as different.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

// The mount table open for reading when it is the kernel's (procfs), whose
// descriptor the kernel marks at every mount and unmount; -1 otherwise.
int OpenKernelMountTable(const fs::path& table) {
    const int fd = ::open(table.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct statfs system{};
    // The descriptor stays open and passes to the caller, which must close it.
    if (::fstatfs(fd, &system) == 0 && system.f_type == PROC_SUPER_MAGIC) return fd;
    ::close(fd);
    return -1;
}

// Whether a mount or an unmount happened since the last look (the look clears the mark).
bool MountTableChanged(int fd) {
    // The zero timeout makes this return at once. A failed poll gives -1 and counts as a change
    // too, which leads to a fresh reading rather than to an old answer.
    pollfd watch{fd, POLLPRI, 0};
    return ::poll(&watch, 1, 0) != 0;
}

// The whole open table read from its start.
std::optional<std::vector<platform::MountEntry>> ReadOpenMountTable(int fd) {
    // The descriptor is kept between readings and stands at the end after the last one, so it has
    // to be rewound.
    if (::lseek(fd, 0, SEEK_SET) != 0) return std::nullopt;
    std::string text;
    char block[4096];
    // A procfs file does not tell its length beforehand, so reading goes on until a read returns 0
    // bytes; an interrupted read is repeated.
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        text.append(block, size_t(n));
    }
    return platform::parseMountTable(text);
}

}  // namespace

TukMountTableCDDrives::TukMountTableCDDrives(fs::path mountTable) : FMountTable(std::move(mountTable)) {}

// Both negative states, not opened yet and not the kernel's table, leave nothing to close.
TukMountTableCDDrives::~TukMountTableCDDrives() {
    if (FWatch >= 0) ::close(FWatch);
}

std::vector<std::string> TukMountTableCDDrives::GetCDDrives() const {
    std::lock_guard<std::mutex> hold(FLock);
    // Tried once: -1 is remembered, and from then on the table is read by its path at every call.
    if (FWatch == kNotOpened) FWatch = OpenKernelMountTable(FMountTable);
    // FDrives is tested before the poll because the poll clears the mark. The poll also comes
    // before the reading below, so a mount that happens during the reading is marked again and
    // noticed at the next call.
    if (FWatch >= 0 && FDrives && !MountTableChanged(FWatch)) return *FDrives;
    const auto table = FWatch >= 0 ? ReadOpenMountTable(FWatch) : platform::readMountTable(FMountTable);
    // Roots are given a final '/' where it is missing: "/media/cd" becomes "/media/cd/".
    std::vector<std::string> roots;
    if (table)
        for (const platform::MountEntry& entry : *table)
            if ((entry.type == "iso9660" || entry.type == "udf") && !entry.mountPoint.empty())
                roots.push_back(entry.mountPoint.back() == '/' ? entry.mountPoint : entry.mountPoint + "/");
    // Only a watched table may be remembered; for another one nothing would tell when the answer
    // has gone stale.
    if (FWatch >= 0 && table) FDrives = roots;
    return roots;
}

std::shared_ptr<const TukCDDriveProvider> TukFileManager::SetCDDriveProvider(
    std::shared_ptr<const TukCDDriveProvider> provider) {
    if (!provider) provider = std::make_shared<TukMountTableCDDrives>();
    std::lock_guard<std::mutex> hold(ProviderLock());
    // After the swap the parameter holds the replaced provider, which goes back to the caller.
    std::swap(Provider(), provider);
    return provider;
}

void TukFileManager::GetCDDrives(std::vector<std::string>& list) {
    std::shared_ptr<const TukCDDriveProvider> provider;
    {
        // The lock covers only the copying of the pointer. The copy keeps the provider alive if
        // another thread replaces it meanwhile, and a slow provider does not hold up
        // SetCDDriveProvider.
        std::lock_guard<std::mutex> hold(ProviderLock());
        provider = Provider();
    }
    for (std::string& root : provider->GetCDDrives()) list.push_back(std::move(root));
}

// An empty path stays empty: a '/' added to it would turn the current folder into the root.
std::string TukFileManager::FAddSlash(const std::string& path) {
    return path.empty() || path.back() == '/' ? path : path + '/';
}

// Cuts by length without comparing, so every entry from first on must begin with the folder. With
// "/a" the cut is 3, and "/a/SUB/IMG1" becomes "SUB/IMG1".
void TukFileManager::FMakeRelative(std::vector<std::string>& list, size_t first, const std::string& folder) {
    const size_t cut = FAddSlash(folder).size();
    for (size_t i = first; i < list.size(); ++i) list[i].erase(0, std::min(cut, list[i].size()));
}

void TukFileManager::FMakeAbsolute(std::vector<std::string>& list, const std::string& folder) {
    const std::string prefix = FAddSlash(folder);
    for (std::string& name : list) name.insert(0, prefix);
}

// Appends names that still carry the folder's prefix; GetFileList cuts it off, while
// FMoveFolderByFiles needs it to open the sources.
int64_t TukFileManager::FFindFiles(std::vector<std::string>& list, const std::string& folder) {
    const std::string prefix = FAddSlash(folder);
    std::error_code error;
    struct Entry {
        std::string name;
        bool folder;
        uint64_t size;
    };
    std::vector<Entry> entries;
    // An empty folder is walked as ".", but the names are built from the empty prefix and so get
    // no "./". The entries are gathered first, which closes this folder before its sub-folders are
    // opened.
    for (fs::directory_iterator it(prefix.empty() ? "." : prefix, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code ignored;
        // The entry's own status is asked first, so a link to a folder is not taken for a folder;
        // following it could loop for ever.
        const fs::file_status own = it->symlink_status(ignored);
        if (fs::is_directory(own)) {
            entries.push_back({it->path().filename().string(), true, 0});
        } else if (fs::is_regular_file(it->status(ignored))) {  // a file, or a link to one
            const uintmax_t size = it->file_size(ignored);
            entries.push_back({it->path().filename().string(), false, ignored ? 0 : static_cast<uint64_t>(size)});
        }
    }
    // The system returns entries in no fixed order; sorting makes the list repeatable.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    int64_t total = 0;
    for (const Entry& entry : entries) {
        if (entry.folder) {
            total += FFindFiles(list, prefix + entry.name);
        } else {
            list.push_back(prefix + entry.name);
            total += static_cast<int64_t>(entry.size);
        }
    }
    return total;
}

int64_t TukFileManager::GetFileList(std::vector<std::string>& list, const std::string& folder) {
    const std::string prefix = FAddSlash(folder);
    // Entries the caller already had lie before this position and must not be cut.
    const size_t first = list.size();
    const int64_t total = FFindFiles(list, prefix);
    FMakeRelative(list, first, prefix);
    return total;
}

bool TukFileManager::FCopyInBlocks(const std::string& source, const std::string& target) {
    // Not blocking, so that a named pipe in a file's place cannot stop the
    // program; only a regular file is read.
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    bool copied = false;
    struct stat info{};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        platform::AtomicFile file(target);
        // One block at a time, so that a file of any size is copied in a
        // fixed amount of memory.
        std::vector<uint8_t> block(kCopyBlockSize);
        // The size seen at opening is the limit, so bytes appended during the copy are not
        // followed. A file of 2.5 MiB takes reads of 1, 1 and 0.5 MiB at most; an empty one skips
        // the loop and is committed empty.
        const auto size = static_cast<uint64_t>(info.st_size);
        uint64_t done = 0;
        copied = file.create();
        while (copied && done < size) {
            const auto wanted = static_cast<size_t>(std::min<uint64_t>(block.size(), size - done));
            const ssize_t n = ::read(fd, block.data(), wanted);
            if (n < 0 && errno == EINTR) continue;
            // An error, or the file got shorter.
            copied = n > 0 && file.write(block.data(), static_cast<size_t>(n));
            if (copied) done += static_cast<uint64_t>(n);
        }
        // The target is replaced only here, once every block has been written.
        copied = copied && file.commit();
    }
    ::close(fd);
    return copied;
}

bool TukFileManager::FCopyFile(const std::string& source, const std::string& target) {
    // A file copied onto itself is already there; writing it anew would
    // only risk it.
    if (SameFile(source, target)) return true;
    return FCopyInBlocks(source, target);
}

bool TukFileManager::FForceFileFolder(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) return false;
    std::error_code error;
    fs::create_directories(folder, error);
    // create_directories returns false for a folder that already exists, so the check afterwards
    // decides, not its result.
    return fs::is_directory(folder, error);
}

bool TukFileManager::ForceFileFolder(const std::string& path) { return FForceFileFolder(path); }

bool TukFileManager::CopyFile(const std::string& source, const std::string& target) {
    if (!FForceFileFolder(target)) return false;
    if (!FCopyFile(source, target)) return false;
    struct stat info{};
    if (::stat(target.c_str(), &info) != 0) return false;
    // The other permission bits are kept: 0444 becomes 0644. A target that its owner can already
    // write is left alone.
    return (info.st_mode & S_IWUSR) != 0 || ::chmod(target.c_str(), (info.st_mode & 07777) | S_IWUSR) == 0;
}

bool TukFileManager::FMoveFile(const std::string& source, const std::string& target) {
    if (::rename(source.c_str(), target.c_str()) == 0) return true;
    // EXDEV means that the two paths lie on different mounts, which a copy can overcome; any other
    // error is final.
    if (errno != EXDEV) return false;
    // Two mounts of one file system also say EXDEV: a file moved onto itself
    // must not be deleted after the copy.
    if (SameFile(source, target)) return true;
    if (!FCopyFile(source, target)) return false;
    ::unlink(source.c_str());
    return true;
}

bool TukFileManager::MoveFile(const std::string& source, const std::string& target) {
    // A rename would move a folder as well; this moves files only.
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(source, error))) return false;
    if (!FForceFileFolder(target)) return false;
    return FMoveFile(source, target);
}

bool TukFileManager::DeleteFile(const std::string& path) {
    std::error_code error;
    // The status is that of the link itself, so a broken link can be deleted and a link to a
    // folder is removed as a file.
    const fs::file_status status = fs::symlink_status(path, error);
    if (error || !fs::exists(status) || fs::is_directory(status)) return false;
    return ::unlink(path.c_str()) == 0;
}

bool TukFileManager::DeleteFolder(const std::string& folder) {
    if (folder.empty()) return false;
    // With a final '/' the system would follow a link to a folder; without it the link is seen as
    // a link and refused below.
    const std::string path = WithoutSlash(folder);
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(path, error))) return false;
    fs::remove_all(path, error);
    return !error;
}

bool TukFileManager::MoveFolder(const std::string& source, const std::string& target) {
    if (source.empty() || target.empty()) return false;
    const std::string from = WithoutSlash(source);
    const std::string to = WithoutSlash(target);
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(from, error))) return false;
    if (SameFile(from, to)) return true;
    // The final separators had to go first: the parent of "/b/c/" would be "/b/c", and the target
    // itself would be made.
    const fs::path parent = fs::path(to).parent_path();
    if (!parent.empty()) {
        fs::create_directories(parent, error);
        if (!fs::is_directory(parent, error)) return false;
    }
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    // ENOTEMPTY and EEXIST say that the target folder already holds entries; the files are then
    // merged into it one by one, replacing those of the same name.
    if (errno != EXDEV && errno != ENOTEMPTY && errno != EEXIST) return false;
    return FMoveFolderByFiles(from, to);
}

bool TukFileManager::FMoveFolderByFiles(const std::string& source, const std::string& target) {
    std::vector<std::string> sources;
    FFindFiles(sources, FAddSlash(source));
    OnMoveStart(static_cast<int32_t>(sources.size()));
    // Both lists keep the same order, so index i names one file on either side: moving "/a" to
    // "/b" pairs "/a/SUB/IMG1" with "/b/SUB/IMG1".
    std::vector<std::string> targets = sources;
    FMakeRelative(targets, 0, source);
    FMakeAbsolute(targets, target);
    for (size_t i = 0; i < sources.size(); ++i) {
        // A failure ends the move with the source still whole, since it is deleted only after the
        // last copy; files copied so far stay in the target.
        if (!CopyFile(sources[i], targets[i])) {
            OnMoveFinish();
            return false;
        }
        OnMoveProgress(static_cast<int32_t>(i + 1), targets[i]);
    }
    OnMoveFinish();
    DeleteFolder(source);
    return true;
}

int64_t TukFileManager::GetDiskFree(const std::string& path, int32_t unit) {
    if (path.empty() || unit == 0) return -1;
    // A path still to be made counts on the file system that will hold it.
    fs::path existing(path);
    std::error_code error;
    // Climbs until something exists: for "/data/new/x" with only "/data" present it stops at
    // "/data". A relative name may run out to an empty path, which then stands for the current
    // folder.
    while (!fs::exists(existing, error) && existing.has_relative_path() && existing != existing.parent_path())
        existing = existing.parent_path();
    if (existing.empty()) existing = ".";
    struct statvfs info{};
    if (::statvfs(existing.c_str(), &info) != 0) return -1;
    // The product of blocks and block size is formed in 128 bits so that it cannot overflow, then
    // capped at the largest int64_t. The division rounds down: 2621440 bytes in units of 1048576
    // give 2.
    const unsigned __int128 bytes = static_cast<unsigned __int128>(info.f_bavail) * info.f_frsize;
    const int64_t free = bytes > INT64_MAX ? INT64_MAX : static_cast<int64_t>(bytes);
    return free / static_cast<int64_t>(unit);
}

}  // namespace NUV_dicom
