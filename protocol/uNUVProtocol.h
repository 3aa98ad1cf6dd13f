#pragma once
// The system's own message protocol, the part that needs no socket: the
// message types, the 12-byte frame header and the fields a body is made of.
//
// Frame: "NUV", a zero byte, the message type, three zero bytes, the body
// length (unsigned 32-bit, big-endian), then the body. The header is the only
// big-endian part: every number inside a body is little-endian. A body is a
// sequence of fields without separators or padding:
//   text  1 byte n (0..255), then n bytes (8-bit Windows-1252, no terminator)
//   block 4 bytes n, then n bytes
//   byte, word (2 bytes), long (4 bytes)
// A route is a block holding a stack of 4-byte request tags, 6-byte hops
// (port, then the four numbers of an IPv4 address) and client ids.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/uBufferObject.h"

namespace sources {

using NUV_dicom::TurBufferObject;

// Message types (the header's type byte).
enum MessageType : uint8_t {
    kProbe = 201,           // no body; answered by kProbeAnswer on the same connection
    kProbeAnswer = 202,     // text: the prober's address as the server sees it
    kQuery = 211,           // patient-list query
    kPatientList = 212,
    kReadFile = 213,
    kFile = 214,
    kReadFilePart = 215,
    kFilePart = 216,
    kReadFileInfo = 217,
    kFileInfo = 218,
    kBurnSeries = 221,
    kMessage = 222,
    kEditSeries = 231,
    kDeleteSeries = 233,
    kTextList = 235,
};

inline constexpr uint32_t kHeaderSize = 12;
// The largest body a header can announce.
inline constexpr uint64_t kMaxBodySize = 0xFFFFFFFFull;
inline constexpr size_t kMaxTextSize = 255;

using Header = std::array<uint8_t, kHeaderSize>;

// The header of a frame of that type and body length.
Header buildFrameHeader(uint8_t type, uint32_t bodyLength);
// False when the first four bytes are not "NUV" and a zero byte (the frame is
// then refused); else the type and the body length. Nothing else of the
// header is checked.
bool readFrameHeader(const uint8_t* header, uint8_t& type, uint32_t& bodyLength);

// What the coder refuses and the decoder rejects: the text names the message
// type and the field.
class ProtocolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Names of the filter and edit fields by index, for error texts and listings.
const char* filterFieldName(int index);
const char* editFieldName(int index);

// The message's name in error texts: "message 213".
std::string messageName(uint8_t type);

// One field of a body over its value type: its size on the wire, writing the
// value at a position, reading it back from a position with a number of bytes
// left there: text (std::string), block (TurBufferObject), byte, word, long.
template <class T>
struct TurField;

template <class Number>
struct TurNumberField {
    static constexpr uint64_t Size(Number) { return sizeof(Number); }
    static uint8_t* Write(uint8_t* at, Number value);
    // False, value unchanged, when fewer than sizeof(Number) bytes are left.
    static bool Read(const uint8_t* at, uint64_t left, Number& value);
};

template <>
struct TurField<uint8_t> : TurNumberField<uint8_t> {};
template <>
struct TurField<uint16_t> : TurNumberField<uint16_t> {};
template <>
struct TurField<uint32_t> : TurNumberField<uint32_t> {};

template <>
struct TurField<std::string> {
    static uint64_t Size(const std::string& text) { return 1 + static_cast<uint64_t>(text.size()); }
    // The text must fit (at most 255 bytes); the coder checks before writing.
    static uint8_t* Write(uint8_t* at, const std::string& text);
    // False when the length byte or the bytes it announces run past `left`.
    static bool Read(const uint8_t* at, uint64_t left, std::string& text);
};

template <>
struct TurField<TurBufferObject> {
    static uint64_t Size(const TurBufferObject& block) { return 4 + static_cast<uint64_t>(block.Size()); }
    static uint8_t* Write(uint8_t* at, const TurBufferObject& block);
    // The block's bytes become the buffer's contents, position 0. False when
    // the length or the bytes run past `left` (nothing is allocated then);
    // std::bad_alloc when memory for them cannot be had.
    static bool Read(const uint8_t* at, uint64_t left, TurBufferObject& block);
};

}  // namespace sources
