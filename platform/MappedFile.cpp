/*
 * Maps a regular file into memory and keeps only the address and size, since the mapping outlives
 * the descriptor used to make it. map() releases the previous mapping first, so after a failure
 * the object is empty and errorText_ holds the reason.
 */
#include "platform/MappedFile.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string systemErrorText(int error) { return std::system_category().message(error); }

namespace {

// Closes a descriptor when the mapping exists or the attempt failed.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

bool MappedFile::map(const std::string& fileName) {
    unmap();
    errorText_.clear();
    const Descriptor fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    // When open fails, fstat is not called, so errno is still that of open.
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0) {
        errorText_ = systemErrorText(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        errorText_ = systemErrorText(S_ISDIR(status.st_mode) ? EISDIR : ENODEV);
        return false;
    }
    // mmap refuses a length of zero with a message about an invalid argument, so this case gets
    // its own text.
    if (status.st_size == 0) {
        errorText_ = "The file is empty";
        return false;
    }
    const auto size = static_cast<size_t>(status.st_size);
    void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (view == MAP_FAILED) {
        errorText_ = systemErrorText(errno);
        return false;
    }
    data_ = static_cast<const uint8_t*>(view);
    size_ = size;
    return true;
}

void MappedFile::unmap() {
    // data_ is null when nothing is mapped, which makes repeated calls and the destructor
    // harmless.
    if (data_ != nullptr) ::munmap(const_cast<uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}

}  // namespace platform
