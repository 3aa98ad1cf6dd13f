#pragma once
// A file replaced as a whole. The new bytes go into a temporary file beside
// the target, which is flushed to the disc and only then renamed over it, so
// that the target is at every moment either the old file or the complete new
// one; a failure at any step leaves the old file as it was and removes the
// temporary file. A target that is a symbolic link is itself replaced by the
// new file: a save never writes through a link into the file it names,
// wherever that lies. A replaced regular file keeps its permissions; the
// file that replaces a link gets those of a new file.
//
//   platform::AtomicFile file(path);
//   if (!file.create() || !file.write(bytes.data(), bytes.size()) || !file.commit())
//       report(file.failure() + ": " + systemErrorText(file.error()));
//
// The bytes are given either by write() (any number of calls) or, once, into
// the mapping that map() returns.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

class AtomicFile {
public:
    explicit AtomicFile(std::filesystem::path target);
    // Removes the temporary file unless commit() succeeded.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file in the target's folder.
    bool create();
    // Appends size bytes, with as many write calls as it takes.
    bool write(const void* data, size_t size);
    // Gives the temporary file size bytes of disc space, all zero, and maps
    // them for writing; null on failure. A full disc fails here rather than
    // while the mapping is written to.
    uint8_t* map(size_t size);
    // Flushes the mapping and the file, closes it, renames it over the
    // target and flushes the folder. True when all of it succeeded.
    bool commit();
    // Removes the temporary file; the target stays as it was.
    void discard();

    const std::filesystem::path& target() const { return target_; }
    // The step that failed last, as "cannot write the temporary file", and
    // the system's error number of that failure (also left in errno when
    // the failing call returns); empty and 0 before.
    const std::string& failure() const { return failure_; }
    int error() const { return error_; }

private:
    bool fail(const std::string& what, int error);
    bool unmap();

    std::filesystem::path target_;
    std::string temporary_;
    int fd_ = -1;
    uint8_t* view_ = nullptr;
    size_t viewSize_ = 0;
    std::string failure_;
    int error_ = 0;
};

}  // namespace platform
