#pragma once
// The cause of a failed read, kept beside the system's own error text.
#include <cstdint>
#include <string>

namespace NUV_dicom {

// Why the last read of a data set failed: what went wrong, the byte offset
// of the element where it did (from the start of the bytes read; the file
// object counts from the start of the file) and the element's tag when its
// header could be read. Empty `what` when the last read succeeded.
struct TReadFailure {
    std::string what;
    uint64_t offset = 0;
    bool hasTag = false;
    uint32_t tag = 0;

    bool IsSet() const { return !what.empty(); }
    // "element (0010,0010) at byte 1234: what", or "at byte 1234: what"
    // without a tag; empty when not set.
    std::string Text() const;
};

}  // namespace NUV_dicom
