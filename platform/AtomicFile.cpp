#include "platform/AtomicFile.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {}

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::fail(const std::string& what, int error) {
    failure_ = what;
    error_ = error;
    discard();
    errno = error;
    return false;
}

bool AtomicFile::create() {
    discard();
    std::filesystem::path folder = target_.parent_path();
    if (folder.empty()) folder = ".";
    std::string pattern = (folder / ("." + target_.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return fail("cannot create a temporary file in " + folder.string(), errno);
    fd_ = fd;
    temporary_ = pattern;
    // mkstemp makes the file private to its owner; it gets the permissions of
    // the regular file it replaces, or those of a new file. A link is not
    // followed, not even to read the permissions of what it names.
    struct stat old{};
    mode_t mode = 0666;
    if (::lstat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    if (::fchmod(fd_, mode) != 0) return fail("cannot set the permissions of the temporary file", errno);
    return true;
}

bool AtomicFile::write(const void* data, size_t size) {
    if (fd_ < 0) return fail("no temporary file to write", EBADF);
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd_, bytes + written, size - written);
        if (n < 0 && errno == EINTR) continue;
        // A regular file takes at least one byte or says why not; nothing
        // written without an error is taken for a full disc.
        if (n <= 0) return fail("cannot write the temporary file", n < 0 ? errno : ENOSPC);
        written += static_cast<size_t>(n);
    }
    return true;
}

uint8_t* AtomicFile::map(size_t size) {
    if (fd_ < 0 || view_ != nullptr) {
        fail("no temporary file to map", EBADF);
        return nullptr;
    }
    if (size == 0) {
        fail("cannot map an empty file", EINVAL);
        return nullptr;
    }
    // The blocks are allocated now: writing to a mapping whose blocks the
    // disc cannot give ends the process with SIGBUS.
    int error = 0;
    do error = ::posix_fallocate(fd_, 0, static_cast<off_t>(size));
    while (error == EINTR);
    if (error != 0) {
        fail("cannot give the temporary file its size", error);
        return nullptr;
    }
    void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (view == MAP_FAILED) {
        fail("cannot map the temporary file", errno);
        return nullptr;
    }
    view_ = static_cast<uint8_t*>(view);
    viewSize_ = size;
    return view_;
}

bool AtomicFile::unmap() {
    if (view_ == nullptr) return true;
    const bool flushed = ::msync(view_, viewSize_, MS_SYNC) == 0;
    const int error = errno;
    ::munmap(view_, viewSize_);
    view_ = nullptr;
    viewSize_ = 0;
    errno = error;
    return flushed;
}

bool AtomicFile::commit() {
    if (fd_ < 0) return fail("no temporary file to commit", EBADF);
    if (!unmap()) return fail("cannot flush the temporary file", errno);
    if (::fsync(fd_) != 0) return fail("cannot flush the temporary file", errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return fail("cannot close the temporary file", errno);
    // rename replaces the folder entry, so a link in the target's place is
    // replaced, not followed.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail("cannot replace the file", errno);
    temporary_.clear();
    // The rename itself lasts once the folder is on the disc.
    std::filesystem::path folder = target_.parent_path();
    if (folder.empty()) folder = ".";
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return fail("cannot open the folder to flush it", errno);
    // A folder whose file system has nothing to flush for it says EINVAL.
    const bool flushed = ::fsync(dir) == 0 || errno == EINVAL;
    const int error = errno;
    ::close(dir);
    if (!flushed) return fail("cannot flush the folder", error);
    return true;
}

void AtomicFile::discard() {
    if (view_ != nullptr) {
        ::munmap(view_, viewSize_);
        view_ = nullptr;
        viewSize_ = 0;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

}  // namespace platform
