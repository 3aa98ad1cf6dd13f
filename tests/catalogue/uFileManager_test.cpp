/*
 * Checks the file operations on real temporary folders: listing, copying, moving, deleting, making
 * folders, measuring free space and finding disc drives. Failures come back as return values, and
 * the checks then look at what is left on disc, since a failed copy must not harm the old target
 * or leave a partial file. A folder move is a single rename where that is possible and otherwise
 * goes file by file; only the second way raises the start, progress and finish events. The drive
 * provider is static, so the test that replaces it has to put the former one back.
 */
#include "catalogue/uFileManager.h"

#include <gtest/gtest.h>

#include <fstream>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "tests/support/TestSupport.h"

using namespace NUV_dicom;

namespace {

namespace fs = std::filesystem;
using NUV_dicom::TukCDDriveProvider;
using NUV_dicom::TukFileManager;
using NUV_dicom::TukMountTableCDDrives;
using testsupport::CurrentDirScope;
using testsupport::FileSizeLimit;
using testsupport::folderEntries;
using testsupport::readText;
using testsupport::TempDir;
using testsupport::writeText;

std::string S(const fs::path& path) { return path.string(); }

TEST(TukFileManager, ListsEveryFileBelowAFolderInNameOrderRelativeWithSlashes) {
    TempDir dir;
    TukFileManager files;
    std::vector<std::string> list;
    // The return value is the sum of the file sizes in bytes, so an empty folder gives 0.
    EXPECT_EQ(files.GetFileList(list, S(dir.path())), 0);
    EXPECT_TRUE(list.empty()) << "an empty folder";

    fs::create_directories(dir / "SUB" / "DEEP");
    writeText(dir / "b", "22");
    writeText(dir / "A", "1");
    writeText(dir / "SUB" / "IMG1", "333");
    writeText(dir / "SUB" / "DEEP" / "X", "4444");
    writeText(dir / "SUB.txt", "55555");
    writeText(dir / "elsewhere", "666666");
    fs::create_directory(dir / "linked");
    writeText(dir / "linked" / "hidden", "not listed");
    fs::create_directory_symlink(dir / "linked", dir / "SUB" / "folderlink");  // not followed
    fs::create_symlink(dir / "A", dir / "filelink");                           // a file
    fs::create_symlink(dir / "missing", dir / "broken");                       // no file
    ASSERT_EQ(::mkfifo(S(dir / "pipe").c_str(), 0600), 0);                     // never opened

    // Names are ordered by byte within each folder, capitals before small letters. The files of
    // SUB come before SUB.txt because the folder is placed by its own name; sorting whole paths
    // would turn that round, as '.' is lower than '/'.
    const std::vector<std::string> expected = {"A",        "SUB/DEEP/X", "SUB/IMG1",     "SUB.txt",
                                               "b",        "elsewhere",  "filelink",     "linked/hidden"};
    for (const std::string& folder : {S(dir.path()), S(dir.path()) + "/"}) {
        // The call adds to the list, so the entry already there must stay in front. It is taken
        // off before the comparison.
        list = {"kept"};
        // The sizes follow the order of the expected list and add up to 32. The link to A counts
        // with the 1 byte of the file it points to; the broken link and the pipe add nothing.
        EXPECT_EQ(files.GetFileList(list, folder), 1 + 4 + 3 + 5 + 2 + 6 + 1 + 10) << folder;
        list.erase(list.begin());
        EXPECT_EQ(list, expected) << folder;
    }
}

TEST(TukFileManager, SizesAboveFourGigabytesAddUp) {
    TempDir dir;
    const int fd = ::open(S(dir / "big").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 5'000'000'000LL), 0);  // sparse: takes no disc space
    ::close(fd);
    writeText(dir / "small", "abc");
    TukFileManager files;
    std::vector<std::string> list;
    // The sum is beyond the 4,294,967,295 that 32 bits can hold, so both the single size and the
    // total need 64 bits.
    EXPECT_EQ(files.GetFileList(list, S(dir.path())), 5'000'000'003LL);
}

TEST(TukFileManager, CopyMakesTheFolderAndAWritableTarget) {
    TempDir dir;
    writeText(dir / "source", "pixels");
    fs::permissions(dir / "source", fs::perms::owner_read | fs::perms::group_read);  // as from a disc
    TukFileManager files;
    ASSERT_TRUE(files.CopyFile(S(dir / "source"), S(dir / "new" / "deeper" / "target")));
    EXPECT_EQ(readText(dir / "new" / "deeper" / "target"), "pixels");
    // The source is read-only, so copying its permissions along with its content would leave a
    // target that could not be changed later.
    EXPECT_NE(fs::status(dir / "new" / "deeper" / "target").permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(readText(dir / "source"), "pixels");

    // An existing target, read-only, is replaced and made writable.
    writeText(dir / "old", "old content, longer");
    fs::permissions(dir / "old", fs::perms::owner_read);
    ASSERT_TRUE(files.CopyFile(S(dir / "source"), S(dir / "old")));
    // The old text was longer than the new one, so writing over it without cutting it off would
    // leave a tail behind "pixels".
    EXPECT_EQ(readText(dir / "old"), "pixels");
    EXPECT_NE(fs::status(dir / "old").permissions() & fs::perms::owner_write, fs::perms::none);

    // Failures leave the target as it was and nothing beside it.
    struct Case { std::string source, target; };
    writeText(dir / "kept", "kept");
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo(S(dir / "pipe").c_str(), 0600), 0);
    // Source problems come first: missing, a folder, a pipe. In the last case the source is good,
    // but "kept" is a file and no folder can be made in its place.
    const Case failures[] = {
        {S(dir / "missing"), S(dir / "kept")},
        {S(dir / "folder"), S(dir / "kept")},
        {S(dir / "pipe"), S(dir / "kept")},  // not opened for reading as a stream: no hang
        {S(dir / "source"), S(dir / "kept" / "below")},  // a file where the folder should be
    };
    for (const Case& c : failures) {
        EXPECT_FALSE(files.CopyFile(c.source, c.target)) << c.source << " -> " << c.target;
        EXPECT_EQ(readText(dir / "kept"), "kept");
    }
    // The full list of names would show a temporary file left behind by one of the failed copies.
    EXPECT_EQ(folderEntries(dir.path()),
              (std::vector<std::string>{"folder", "kept", "new", "old", "pipe", "source"}));
    // A copy onto itself keeps the file.
    EXPECT_TRUE(files.CopyFile(S(dir / "kept"), S(dir.path()) + "/./kept"));
    EXPECT_EQ(readText(dir / "kept"), "kept");
}

TEST(TukFileManager, ACopyOntoAFullDiscLeavesTheOldTarget) {
    TempDir dir;
    // The source has 65,536 bytes and the limit below is 4096, so the copy breaks off after it has
    // begun to write, as it would on a full disc.
    writeText(dir / "source", std::string(64 * 1024, 'x'));
    writeText(dir / "target", "the old target");
    TukFileManager files;
    {
        // The inner block ends the limit before the results are read and checked.
        FileSizeLimit full(4096);
        EXPECT_FALSE(files.CopyFile(S(dir / "source"), S(dir / "target")));
    }
    EXPECT_EQ(readText(dir / "target"), "the old target");
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"source", "target"}));
}

TEST(TukFileManager, ACopyHoldsOneBlockInMemoryWhateverTheFileSize) {
    TempDir dir;
    constexpr long long kSize = 96LL << 20;
    const int fd = ::open(S(dir / "big").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, kSize), 0);  // sparse: only the copy takes disc space
    // The last three bytes are the only ones that are not zero, so reading them back from the copy
    // shows that it reached the end of the source.
    ASSERT_EQ(::pwrite(fd, "end", 3, kSize - 3), 3);
    ::close(fd);
    // On Linux ru_maxrss is in kilobytes and is a peak that never falls, so the difference between
    // two readings is how far the copy raised it. The bound of 32L << 10 is 32,768 KB, or 32 MB, a
    // third of the file.
    auto peakKilobytes = [] {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    };
    const long before = peakKilobytes();
    TukFileManager files;
    ASSERT_TRUE(files.CopyFile(S(dir / "big"), S(dir / "copy")));
    // The whole file in memory would raise the peak by its 96 MB.
    EXPECT_LT(peakKilobytes() - before, 32L << 10);
    EXPECT_EQ(fs::file_size(dir / "copy"), static_cast<uintmax_t>(kSize));
    std::ifstream copy(dir / "copy", std::ios::binary);
    copy.seekg(kSize - 3);
    std::string end(3, '\0');
    copy.read(end.data(), 3);
    EXPECT_EQ(end, "end");
}

TEST(TukFileManager, MoveRenamesAndMakesTheFolder) {
    TempDir dir;
    writeText(dir / "a", "image");
    TukFileManager files;
    ASSERT_TRUE(files.MoveFile(S(dir / "a"), S(dir / "x" / "y" / "b")));
    EXPECT_FALSE(fs::exists(dir / "a"));
    EXPECT_EQ(readText(dir / "x" / "y" / "b"), "image");
    // The file has already moved away, so this is a move with a missing source; it must fail and
    // must not create an empty target.
    EXPECT_FALSE(files.MoveFile(S(dir / "a"), S(dir / "c")));
    EXPECT_FALSE(fs::exists(dir / "c"));
    EXPECT_FALSE(files.MoveFile(S(dir / "x"), S(dir / "z"))) << "a folder is no file";
    EXPECT_TRUE(fs::exists(dir / "x"));
    // Source and target are the same file. A move that copied and then deleted, or cleared the
    // target first, would lose it.
    EXPECT_TRUE(files.MoveFile(S(dir / "x" / "y" / "b"), S(dir / "x" / "y" / "b")));
    EXPECT_EQ(readText(dir / "x" / "y" / "b"), "image") << "a file moved onto itself stays";
}

TEST(TukFileManager, DeletesFilesAndFolderTrees) {
    TempDir dir;
    TukFileManager files;
    writeText(dir / "ro", "x");
    fs::permissions(dir / "ro", fs::perms::owner_read);
    // On POSIX systems removing a file needs write permission on its folder, not on the file, so a
    // read-only file can go.
    EXPECT_TRUE(files.DeleteFile(S(dir / "ro")));
    EXPECT_FALSE(fs::exists(dir / "ro"));
    EXPECT_FALSE(files.DeleteFile(S(dir / "ro"))) << "a missing file";
    fs::create_directory(dir / "folder");
    EXPECT_FALSE(files.DeleteFile(S(dir / "folder"))) << "a folder is not a file";

    fs::create_directories(dir / "tree" / "sub");
    writeText(dir / "tree" / "sub" / "f", "x");
    fs::create_directory(dir / "outside");
    writeText(dir / "outside" / "kept", "kept");
    // Deleting the tree must remove this link itself. Following it would empty a folder that lies
    // outside the tree.
    fs::create_directory_symlink(dir / "outside", dir / "tree" / "link");
    // The trailing slash must not matter, as with the listing above.
    EXPECT_TRUE(files.DeleteFolder(S(dir / "tree") + "/"));
    EXPECT_FALSE(fs::exists(dir / "tree"));
    EXPECT_EQ(readText(dir / "outside" / "kept"), "kept") << "a link's target stays";
    EXPECT_FALSE(files.DeleteFolder(S(dir / "tree"))) << "a missing folder";
    EXPECT_FALSE(files.DeleteFolder("")) << "an empty path is no folder";
}

// Records the events of a folder move. A start count of -1 means that no start was reported, which
// keeps it apart from a start with zero files.
struct MoveEvents {
    int32_t started = -1;
    std::vector<std::pair<int32_t, std::string>> progress;
    int finished = 0;
    void Start(int32_t count) { started = count; }
    void Progress(int32_t done, const std::string& target) { progress.emplace_back(done, target); }
    void Finish() { ++finished; }
    // The handlers point to this object, so it has to live as long as moves run on the manager.
    void Bind(TukFileManager& files) {
        files.OnMoveStart.Set<&MoveEvents::Start>(this);
        files.OnMoveProgress.Set<&MoveEvents::Progress>(this);
        files.OnMoveFinish.Set<&MoveEvents::Finish>(this);
    }
};

// Builds three files in a fixed order of listing: S1/I1, S1/I2, top. The counts and progress lists
// expected in the move tests rest on it.
void MakeTree(const fs::path& root) {
    fs::create_directories(root / "S1");
    writeText(root / "S1" / "I1", "one");
    writeText(root / "S1" / "I2", "two");
    writeText(root / "top", "three");
}

TEST(TukFileManager, MovingAFolderWithinOneFileSystemIsOneRename) {
    TempDir dir;
    MakeTree(dir / "src");
    TukFileManager files;
    MoveEvents events;
    events.Bind(files);
    // The parent folder "new" does not exist yet, so the move has to make it before it can rename.
    ASSERT_TRUE(files.MoveFolder(S(dir / "src") + "/", S(dir / "new" / "dst")));
    EXPECT_FALSE(fs::exists(dir / "src"));
    EXPECT_EQ(readText(dir / "new" / "dst" / "S1" / "I2"), "two");
    EXPECT_EQ(events.started, -1) << "a rename reports no progress";
    EXPECT_EQ(events.finished, 0);
    EXPECT_FALSE(files.MoveFolder(S(dir / "src"), S(dir / "other"))) << "a missing source";
    // A folder cannot become part of itself; the move is refused, and the check below shows that
    // the tree is still whole.
    EXPECT_FALSE(files.MoveFolder(S(dir / "new"), S(dir / "new" / "dst" / "inside"))) << "into itself";
    EXPECT_EQ(readText(dir / "new" / "dst" / "top"), "three");
}

TEST(TukFileManager, MovingAFolderOntoOneWithFilesGoesFileByFile) {
    TempDir dir;
    MakeTree(dir / "src");
    // The target exists and is not empty, and a rename cannot replace such a folder. That forces
    // the way file by file, which merges the two trees.
    fs::create_directories(dir / "dst" / "S1");
    writeText(dir / "dst" / "S1" / "I1", "replaced");
    writeText(dir / "dst" / "own", "kept");
    TukFileManager files;
    MoveEvents events;
    events.Bind(files);
    ASSERT_TRUE(files.MoveFolder(S(dir / "src"), S(dir / "dst")));
    EXPECT_FALSE(fs::exists(dir / "src"));
    EXPECT_EQ(readText(dir / "dst" / "S1" / "I1"), "one");
    EXPECT_EQ(readText(dir / "dst" / "own"), "kept");
    // Only the files of the source count. The target's own file is neither counted nor touched.
    EXPECT_EQ(events.started, 3);
    // The number is how many files are done, starting at 1, and comes with the full path of the
    // target file.
    const std::vector<std::pair<int32_t, std::string>> progress = {
        {1, S(dir / "dst" / "S1" / "I1")}, {2, S(dir / "dst" / "S1" / "I2")}, {3, S(dir / "dst" / "top")}};
    EXPECT_EQ(events.progress, progress);
    EXPECT_EQ(events.finished, 1);
}

TEST(TukFileManager, AFolderMoveThatFailsAtAFileKeepsTheSource) {
    TempDir dir;
    MakeTree(dir / "src");
    // I1 can be copied, but I2 meets a folder with content, which a file cannot replace. The move
    // therefore fails at its second file of three.
    fs::create_directories(dir / "dst" / "S1" / "I2");  // a folder where the second file should go
    writeText(dir / "dst" / "S1" / "I2" / "x", "x");
    TukFileManager files;
    MoveEvents events;
    events.Bind(files);
    EXPECT_FALSE(files.MoveFolder(S(dir / "src"), S(dir / "dst")));
    EXPECT_EQ(events.started, 3);
    EXPECT_EQ(events.progress.size(), 1u);
    // Finish comes after a failed move too, so a listener that opened a progress display at the
    // start can close it. Success is told by the return value alone.
    EXPECT_EQ(events.finished, 1);
    // The source file is still there because the copying failed before the source was deleted.
    EXPECT_EQ(readText(dir / "src" / "S1" / "I2"), "two");
    EXPECT_EQ(readText(dir / "dst" / "S1" / "I1"), "one") << "what was copied stays";
}

// A folder on another file system than the temporary folder, when the
// machine has one (the shared-memory file system).
fs::path OtherFileSystemFolder(const fs::path& near) {
    struct stat a{}, b{};
    // Equal device numbers mean one file system, where a plain rename would work and the copying
    // would go untested. The empty path tells the caller to skip the test.
    if (::stat("/dev/shm", &b) != 0 || ::stat(near.c_str(), &a) != 0 || a.st_dev == b.st_dev) return {};
    if (::access("/dev/shm", W_OK) != 0) return {};
    return "/dev/shm";
}

TEST(TukFileManager, MovesAcrossFileSystemsCopyThenDelete) {
    TempDir dir;
    const fs::path shm = OtherFileSystemFolder(dir.path());
    if (shm.empty()) GTEST_SKIP() << "no second writable file system on this machine";
    // The process number keeps test runs at the same time out of each other's folder. What an
    // earlier run with the same number may have left is removed first.
    const fs::path other = shm / ("nuvtest-move-" + std::to_string(::getpid()));
    fs::remove_all(other);
    MakeTree(dir / "src");
    writeText(dir / "file", "single");
    TukFileManager files;
    MoveEvents events;
    events.Bind(files);
    EXPECT_TRUE(files.MoveFile(S(dir / "file"), S(other / "f" / "file")));
    EXPECT_FALSE(fs::exists(dir / "file"));
    EXPECT_EQ(readText(other / "f" / "file"), "single");
    // The target does not exist, so within one file system this would be a rename without events.
    // A rename cannot cross file systems, hence the three files reported below.
    EXPECT_TRUE(files.MoveFolder(S(dir / "src"), S(other / "tree")));
    EXPECT_FALSE(fs::exists(dir / "src"));
    EXPECT_EQ(readText(other / "tree" / "S1" / "I1"), "one");
    EXPECT_EQ(readText(other / "tree" / "top"), "three");
    EXPECT_EQ(events.started, 3);
    EXPECT_EQ(events.finished, 1);
    // This folder lies outside the temporary one, so it has to be removed by hand.
    fs::remove_all(other);
}

TEST(TukFileManager, ForcesTheFolderOfAFilePath) {
    TempDir dir;
    TukFileManager files;
    EXPECT_TRUE(files.ForceFileFolder(S(dir / "a" / "b" / "file")));
    EXPECT_TRUE(fs::is_directory(dir / "a" / "b"));
    EXPECT_TRUE(files.ForceFileFolder(S(dir / "a" / "b" / "file"))) << "an existing folder";
    // Only the folder part of the path is made; the last part is taken as a file name and not
    // created.
    EXPECT_FALSE(fs::exists(dir / "a" / "b" / "file"));
    writeText(dir / "plain", "x");
    EXPECT_FALSE(files.ForceFileFolder(S(dir / "plain" / "file"))) << "a file in the folder's place";
    EXPECT_FALSE(files.ForceFileFolder("file")) << "no folder part";
}

TEST(TukFileManager, FreeSpaceInUnits) {
    TempDir dir;
    TukFileManager files;
    struct statvfs info{};
    ASSERT_EQ(::statvfs(dir.path().c_str(), &info), 0);
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize bytes; dividing by
    // 1024 gives the unit asked for below.
    const int64_t kilobytes = static_cast<int64_t>(info.f_bavail * info.f_frsize / 1024);
    // Other programs write meanwhile: a megabyte of slack.
    EXPECT_NEAR(static_cast<double>(files.GetDiskFree(S(dir.path()), 1024)), static_cast<double>(kilobytes), 1024.0);
    EXPECT_NEAR(static_cast<double>(files.GetDiskFree(S(dir / "not" / "yet"), 1024)), static_cast<double>(kilobytes),
                1024.0)
        << "a path still to be made counts on its parent's file system";
    // Failure is -1, because 0 is a proper answer for a full disc.
    EXPECT_EQ(files.GetDiskFree("", 1024), -1);
    EXPECT_EQ(files.GetDiskFree(S(dir.path()), 0), -1) << "no division by zero";
}

TEST(TukFileManager, CDDrivesAreTheMountPointsOfOpticalVolumes) {
    TempDir dir;
    // The type is the third field, so the tmpfs line is passed over although its mount point
    // contains "iso9660". Lines with too few fields are skipped. Fields may be parted by a tab,
    // and the octal codes \040, \011 and \134 stand for blank, tab and backslash.
    writeText(dir / "mounts",
              "/dev/vda / ext4 rw,relatime 0 0\n"
              "/dev/sr0 /media/user/DISC\\040ONE iso9660 ro,nosuid 0 0\n"
              "short line\n"
              "\n"
              "/dev/sr1 /mnt/udf udf ro 0 0\n"
              "tmpfs /media/iso9660 tmpfs rw 0 0\n"
              "/dev/sr2\t/mnt/tab\\011and\\134slash iso9660 ro 0 0");  // no final line end
    // The roots keep the order of the table, not that of the alphabet, and each gets a closing
    // slash.
    const std::vector<std::string> expected = {"/media/user/DISC ONE/", "/mnt/udf/", "/mnt/tab\tand\\slash/"};
    EXPECT_EQ(TukMountTableCDDrives(dir / "mounts").GetCDDrives(), expected);
    EXPECT_TRUE(TukMountTableCDDrives(dir / "missing").GetCDDrives().empty());
    {  // A table that is no kernel table is read at every call.
        const TukMountTableCDDrives drives(dir / "mounts");
        EXPECT_EQ(drives.GetCDDrives(), expected);
        // The same object is asked again after the file has changed, so an answer remembered from
        // the first call would fail.
        writeText(dir / "mounts", "/dev/sr0 /cd iso9660 ro 0 0\n");
        EXPECT_EQ(drives.GetCDDrives(), std::vector<std::string>{"/cd/"});
        // The kernel's table, kept open, answers alike until a mount changes it.
        const TukMountTableCDDrives system;
        const std::vector<std::string> now = system.GetCDDrives();
        EXPECT_EQ(system.GetCDDrives(), now);
        EXPECT_EQ(TukMountTableCDDrives().GetCDDrives(), now);
    }

    struct TwoDrives : TukCDDriveProvider {
        std::vector<std::string> GetCDDrives() const override { return {"/cd1/", "/cd2/"}; }
    };
    auto previous = TukFileManager::SetCDDriveProvider(std::make_shared<TwoDrives>());
    // There is a provider even before one is set, so callers need not check for its absence.
    ASSERT_NE(previous, nullptr);
    std::vector<std::string> list = {"kept"};
    TukFileManager().GetCDDrives(list);
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "/cd1/", "/cd2/"}));
    // Null does not leave the manager without a provider; it brings back the default one.
    TukFileManager::SetCDDriveProvider(nullptr);
    list.clear();
    TukFileManager().GetCDDrives(list);  // this machine's own table
    for (const std::string& root : list) EXPECT_EQ(root.back(), '/');
    TukFileManager::SetCDDriveProvider(previous);
}

}  // namespace
