#pragma once
// A whole file mapped read-only into memory for as long as the object holds
// it. Readers parse straight from the mapping and copy what they keep, so
// the mapping can go as soon as the parse is done.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile() { unmap(); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the whole file (after unmapping what was held). On failure the
    // result is false and errorText() says why in the system's words; an
    // empty file cannot be mapped and says so.
    bool map(const std::string& fileName);
    void unmap();

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool isMapped() const { return data_ != nullptr; }
    // The system's text for the last failure of map(); empty after success.
    const std::string& errorText() const { return errorText_; }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    std::string errorText_;
};

// The system's message for an errno value ("No such file or directory").
std::string systemErrorText(int error);

}  // namespace platform
