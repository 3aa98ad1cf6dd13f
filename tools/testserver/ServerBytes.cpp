/*
 * Builds and takes apart the protocol's messages byte by byte. `BodyBuilder` calls append to one
 * buffer and return the builder, so a body is written as a chain in field order;
 * `LenientBodyReader` walks a body in that same order with a position that only moves forward.
 * Numbers inside a body are little-endian, while the body length in a frame header is big-endian.
 */
#include "tools/testserver/ServerBytes.h"

#include <arpa/inet.h>

#include <cstring>

namespace testserver {

BodyBuilder& BodyBuilder::text(const std::string& s) {
    // The length goes in front as a single byte, which is why 255 is the limit: a text of 300
    // bytes is written as 255 followed by its first 255 bytes.
    const size_t n = s.size() < 255 ? s.size() : 255;
    bytes_.push_back(static_cast<uint8_t>(n));
    bytes_.insert(bytes_.end(), s.begin(), s.begin() + static_cast<long>(n));
    return *this;
}

BodyBuilder& BodyBuilder::block(const Bytes& b) {
    dword(static_cast<uint32_t>(b.size()));
    return raw(b);
}

BodyBuilder& BodyBuilder::byte(uint8_t v) {
    bytes_.push_back(v);
    return *this;
}

BodyBuilder& BodyBuilder::word(uint16_t v) { return byte(static_cast<uint8_t>(v)).byte(static_cast<uint8_t>(v >> 8)); }

BodyBuilder& BodyBuilder::dword(uint32_t v) {
    // Low half first, and `word` puts its low byte first: 0x12345678 becomes 78 56 34 12.
    return word(static_cast<uint16_t>(v)).word(static_cast<uint16_t>(v >> 16));
}

BodyBuilder& BodyBuilder::raw(const Bytes& b) {
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    return *this;
}

bool LenientBodyReader::take(size_t n) {
    // Each advance of `at_` is checked here first, so the subtraction cannot wrap and a huge `n`
    // is caught without being added to anything. One failure is final: later reads give empty
    // values too.
    if (!good_ || n > b_.size() - at_) {
        good_ = false;
        return false;
    }
    return true;
}

Bytes LenientBodyReader::block() {
    if (!take(4)) return {};
    const uint32_t n = le32(&b_[at_]);
    at_ += 4;
    if (!take(n)) return {};
    Bytes out(b_.begin() + static_cast<long>(at_), b_.begin() + static_cast<long>(at_ + n));
    at_ += n;
    return out;
}

std::string LenientBodyReader::text() {
    if (!take(1)) return {};
    const size_t n = b_[at_++];
    if (!take(n)) return {};
    std::string out(b_.begin() + static_cast<long>(at_), b_.begin() + static_cast<long>(at_ + n));
    at_ += n;
    return out;
}

uint8_t LenientBodyReader::byte() { return take(1) ? b_[at_++] : 0; }

uint32_t LenientBodyReader::dword() {
    if (!take(4)) return 0;
    const uint32_t v = le32(&b_[at_]);
    at_ += 4;
    return v;
}

Bytes frameHeader(uint8_t type, uint32_t n) {
    return {'N', 'U', 'V', 0, type, 0, 0, 0, static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
            static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
}

Bytes frame(uint8_t type, const Bytes& body) {
    Bytes bytes = frameHeader(type, static_cast<uint32_t>(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

bool hasFrameTag(const uint8_t* header) {
    return header[0] == 'N' && header[1] == 'U' && header[2] == 'V' && header[3] == 0;
}

uint32_t bodyLength(const uint8_t* header) {
    return static_cast<uint32_t>(header[8]) << 24 | static_cast<uint32_t>(header[9]) << 16 |
           static_cast<uint32_t>(header[10]) << 8 | header[11];
}

uint32_t le32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool hopOf(const Bytes& route, std::string& address, uint16_t& port) {
    if (route.size() < 10) return false;
    const uint8_t* hop = &route[route.size() - 6];
    // The low byte of the port comes first: 144 and 31 give 144 + 31 * 256 = 8080.
    port = static_cast<uint16_t>(hop[0] | hop[1] << 8);
    address = std::to_string(hop[2]) + "." + std::to_string(hop[3]) + "." + std::to_string(hop[4]) + "." +
              std::to_string(hop[5]);
    return true;
}

Bytes addressBytes(const std::string& text) {
    in_addr a{};
    Bytes out(4, 0);
    // `inet_pton` stores the address in network order, so copying its memory puts the first number
    // first on any machine.
    if (inet_pton(AF_INET, text.c_str(), &a) == 1) std::memcpy(out.data(), &a, 4);
    return out;
}

}  // namespace testserver
