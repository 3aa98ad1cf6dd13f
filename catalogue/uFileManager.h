#pragma once
// The file and folder operations of the catalogue and the local database:
// listing every file under a folder, copying, moving and deleting files and
// folder trees, making the folder of a path, free disc space, the CD drives.
// Every operation reports failure by its result (false, or -1 for the free
// space) and shows nothing.
//
// Paths are texts of 8-bit bytes with '/' as separator. Files are copied
// block by block through platform::AtomicFile: a target is at every moment
// either its old content or the complete new one, and it is on the disc when
// the operation returns.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/EventClosure.h"

namespace NUV_dicom {

// Where TukFileManager::GetCDDrives finds the CD drives. The system's provider
// reads the mount table; tests and other platforms put their own in its place
// with TukFileManager::SetCDDriveProvider.
class TukCDDriveProvider {
public:
    virtual ~TukCDDriveProvider() = default;
    // The root of every CD drive that holds a mounted disc, each ending in
    // '/', the way a file name is put after it.
    virtual std::vector<std::string> GetCDDrives() const = 0;
};

// The mount points of the optical disc volumes (file system types "iso9660"
// and "udf") of a mount table, in the table's order; none when the table
// cannot be read.
//
// The local sources ask before every file they read. The kernel's table is
// therefore kept open and read again only after the kernel reports a mount
// or an unmount on it; any other table is read at every call.
class TukMountTableCDDrives : public TukCDDriveProvider {
public:
    explicit TukMountTableCDDrives(std::filesystem::path mountTable = "/proc/self/mounts");
    ~TukMountTableCDDrives() override;
    TukMountTableCDDrives(const TukMountTableCDDrives&) = delete;
    TukMountTableCDDrives& operator=(const TukMountTableCDDrives&) = delete;
    std::vector<std::string> GetCDDrives() const override;

private:
    static constexpr int kNotOpened = -2;

    std::filesystem::path FMountTable;
    mutable std::mutex FLock;
    // The open kernel table; -1 for another table, kNotOpened before the first call.
    mutable int FWatch = kNotOpened;
    // The drives of the watched table's last reading.
    mutable std::optional<std::vector<std::string>> FDrives;
};

class TukFileManager {
public:
    // The bytes a copy holds in memory at once, whatever the file's size.
    static constexpr size_t kCopyBlockSize = 1 << 20;

    TukFileManager() = default;
    TukFileManager(const TukFileManager&) = delete;
    TukFileManager& operator=(const TukFileManager&) = delete;

    // Progress of a folder move that goes file by file: the number of files,
    // once after the source has been listed; the files done so far (from 1)
    // and the target's name after each copy; and the end, also when the move
    // stops at a file that failed.
    platform::EventClosure<int32_t> OnMoveStart;
    platform::EventClosure<int32_t, const std::string&> OnMoveProgress;
    platform::EventClosure<> OnMoveFinish;

    // Appends every file under the folder, sub-folders included, by its name
    // relative to the folder ("SUB/IMG1"); returns their total size in bytes.
    // Each folder's entries are taken in byte-wise order of their names, a
    // sub-folder's files where the sub-folder's name stands. Regular files
    // and links to them are listed; links to folders are not followed, and
    // other entries (pipes, devices, broken links) and folders that cannot
    // be read are left out.
    int64_t GetFileList(std::vector<std::string>& list, const std::string& folder);
    // Copies the file, making the target's folder first; the target is then
    // writable by its owner (a file copied from a read-only disc thus is).
    bool CopyFile(const std::string& source, const std::string& target);
    // Makes the target's folder, then moves the file: a rename within one
    // file system; across file systems a copy, on the disc before the source
    // is deleted. The result is that of the rename or the copy; a folder is
    // not moved (false).
    bool MoveFile(const std::string& source, const std::string& target);
    // True when the file (not a folder) existed and was deleted; a read-only
    // file is deleted too.
    bool DeleteFile(const std::string& path);
    // True when the folder existed and its whole tree was deleted; links in
    // it are deleted, not what they point to.
    bool DeleteFolder(const std::string& folder);
    // Moves a folder tree: one rename within one file system, missing
    // parents of the target made first; file by file, with the events, when
    // the target lies on another file system or is a folder that holds
    // files already. True when the whole tree was moved.
    bool MoveFolder(const std::string& source, const std::string& target);
    // True when the folder part of the path exists or was made, with every
    // missing parent; false for a path without a folder part.
    bool ForceFileFolder(const std::string& path);
    // Free bytes for an unprivileged user on the file system of the path (or
    // of its nearest existing parent folder) divided by the unit; -1 when
    // that cannot be read or the unit is 0.
    int64_t GetDiskFree(const std::string& path, int32_t unit);
    // Appends the root of every CD drive that holds a disc (the provider's).
    void GetCDDrives(std::vector<std::string>& list);

    // Sets the provider that GetCDDrives asks, process-wide; null puts the
    // system's back. Returns the provider it replaces.
    static std::shared_ptr<const TukCDDriveProvider> SetCDDriveProvider(
        std::shared_ptr<const TukCDDriveProvider> provider);

private:
    int64_t FFindFiles(std::vector<std::string>& list, const std::string& folder);
    bool FCopyFile(const std::string& source, const std::string& target);
    bool FMoveFile(const std::string& source, const std::string& target);
    // Copies a regular file block by block into the target (replaced whole).
    static bool FCopyInBlocks(const std::string& source, const std::string& target);
    bool FMoveFolderByFiles(const std::string& source, const std::string& target);
    static bool FForceFileFolder(const std::string& path);
    static std::string FAddSlash(const std::string& path);
    static void FMakeRelative(std::vector<std::string>& list, size_t first, const std::string& folder);
    static void FMakeAbsolute(std::vector<std::string>& list, const std::string& folder);
};

}  // namespace NUV_dicom
