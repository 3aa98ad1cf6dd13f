#pragma once
// The bytes of the message protocol as a remote server writes and reads
// them, by hand and apart from the program's coder and decoder: frames,
// body fields and routes. The test server and the tests' fake server are
// built on these, so that they check the program against the protocol
// rather than against itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testserver {

using Bytes = std::vector<uint8_t>;

constexpr size_t kHeaderSize = 12;

// Little-endian fields of a body, written by hand.
class BodyBuilder {
public:
    // A text of up to 255 bytes; longer texts are cut.
    BodyBuilder& text(const std::string& s);
    BodyBuilder& block(const Bytes& b);
    BodyBuilder& byte(uint8_t v);
    BodyBuilder& word(uint16_t v);
    BodyBuilder& dword(uint32_t v);
    BodyBuilder& raw(const Bytes& b);
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

// A body read field by field. A field that runs past the end gives an empty
// value, and the reader is no longer good.
class LenientBodyReader {
public:
    explicit LenientBodyReader(const Bytes& body) : b_(body) {}
    Bytes block();
    std::string text();
    uint8_t byte();
    uint32_t dword();
    bool good() const { return good_; }

private:
    bool take(size_t n);

    const Bytes& b_;
    size_t at_ = 0;
    bool good_ = true;
};

// The header ("NUV", a zero byte, the type, three zero bytes, the body
// length big-endian) and the body.
Bytes frame(uint8_t type, const Bytes& body);
// The 12 bytes in front of a body of `length` bytes.
Bytes frameHeader(uint8_t type, uint32_t length);
// Of a 12-byte header: whether its first four bytes are the tag, and the body length.
bool hasFrameTag(const uint8_t* header);
uint32_t bodyLength(const uint8_t* header);

uint32_t le32(const uint8_t* p);

// The requester's hop in a route (the request tag, then port and address):
// its last six bytes. False when the route is too short to hold both.
bool hopOf(const Bytes& route, std::string& address, uint16_t& port);

// The four numbers of a dotted IPv4 address, first number first; four zero
// bytes when the text is none.
Bytes addressBytes(const std::string& text);

}  // namespace testserver
