/*
 * Converts frame headers and single body fields between values and wire bytes. A field's Write
 * returns the position just after what it wrote, so writes chain without a separate offset; it
 * checks no bounds and relies on a body measured beforehand. Read checks the bytes left before it
 * touches the data and reports a short input as false.
 */
#include "protocol/uNUVProtocol.h"

#include <cstring>
#include <new>

#include "platform/LittleEndian.h"

namespace sources {

namespace {

constexpr uint8_t kTag[4] = {'N', 'U', 'V', 0};

constexpr const char* kFilterFieldNames[] = {
    "filter patient name",        "filter patient ID",          "filter patient sex",
    "filter date from",           "filter date to",             "filter modality list",
    "filter accession number",    "filter referring physician", "filter study instance UID",
    "filter study description",   "filter series instance UID", "filter verify status",
};

constexpr const char* kEditFieldNames[] = {
    "edit patient name",        "edit patient ID",       "edit birth date",        "edit sex",
    "edit referring physician", "edit accession number", "edit study description",
};

}  // namespace

Header buildFrameHeader(uint8_t type, uint32_t bodyLength) {
    // The braces zero the array, which leaves bytes 5 to 7 at the zeros the frame form asks for.
    Header header{};
    std::memcpy(header.data(), kTag, sizeof kTag);
    header[4] = type;
    // Highest byte first: a length of 258 is stored as 00 00 01 02.
    header[8] = static_cast<uint8_t>(bodyLength >> 24);
    header[9] = static_cast<uint8_t>(bodyLength >> 16);
    header[10] = static_cast<uint8_t>(bodyLength >> 8);
    header[11] = static_cast<uint8_t>(bodyLength);
    return header;
}

// The caller must supply all 12 bytes. On false, type and bodyLength keep their old values.
bool readFrameHeader(const uint8_t* header, uint8_t& type, uint32_t& bodyLength) {
    if (std::memcmp(header, kTag, sizeof kTag) != 0) return false;
    type = header[4];
    bodyLength = static_cast<uint32_t>(header[8]) << 24 | static_cast<uint32_t>(header[9]) << 16 |
                 static_cast<uint32_t>(header[10]) << 8 | header[11];
    return true;
}

const char* filterFieldName(int index) {
    return index >= 0 && index < static_cast<int>(std::size(kFilterFieldNames)) ? kFilterFieldNames[index] : "";
}

const char* editFieldName(int index) {
    return index >= 0 && index < static_cast<int>(std::size(kEditFieldNames)) ? kEditFieldNames[index] : "";
}

std::string messageName(uint8_t type) { return "message " + std::to_string(type); }

template <class Number>
uint8_t* TurNumberField<Number>::Write(uint8_t* at, Number value) {
    platform::StoreLittleEndian(at, value);
    return at + sizeof(Number);
}

template <class Number>
bool TurNumberField<Number>::Read(const uint8_t* at, uint64_t left, Number& value) {
    if (left < sizeof(Number)) return false;
    value = platform::LoadLittleEndian<Number>(at);
    return true;
}

// The member bodies are defined in this file only, so the three widths used by TurField are
// instantiated here for other files to link against.
template struct TurNumberField<uint8_t>;
template struct TurNumberField<uint16_t>;
template struct TurNumberField<uint32_t>;

uint8_t* TurField<std::string>::Write(uint8_t* at, const std::string& text) {
    *at++ = static_cast<uint8_t>(text.size());
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

bool TurField<std::string>::Read(const uint8_t* at, uint64_t left, std::string& text) {
    // The order matters: the first test keeps at[0] from being read when nothing is left and left
    // - 1 from wrapping. With 4 bytes left, a length byte of 3 fits and 4 is refused.
    if (left < 1 || left - 1 < at[0]) return false;
    text.assign(reinterpret_cast<const char*>(at + 1), at[0]);
    return true;
}

uint8_t* TurField<TurBufferObject>::Write(uint8_t* at, const TurBufferObject& block) {
    at = TurField<uint32_t>::Write(at, block.Size());
    if (block.Size() > 0) std::memcpy(at, block.Buffer(), block.Size());
    return at + block.Size();
}

bool TurField<TurBufferObject>::Read(const uint8_t* at, uint64_t left, TurBufferObject& block) {
    uint32_t size = 0;
    // A successful read of the length proves that left is at least 4, so the subtraction cannot
    // wrap.
    if (!TurField<uint32_t>::Read(at, left, size) || left - 4 < size) return false;
    block.Clear();
    if (!block.Append(size, at + 4)) throw std::bad_alloc();
    return true;
}

}  // namespace sources
