#pragma once
// Bytes written by hand in the protocol tests: hex pairs and quoted texts,
//   Bytes("0A 00 00 00 'A.DCM' 05")
// blanks between items are ignored. Routes made of request tag and hops.
#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/uBufferObject.h"
#include "platform/LittleEndian.h"
#include "protocol/uIPAddressList.h"

namespace protocoltest {

using NUV_dicom::TurBufferObject;
using sources::TojIPAddressList;

inline std::vector<uint8_t> Bytes(const std::string& text) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == ' ') {
            ++i;
        } else if (c == '\'') {
            const size_t end = text.find('\'', i + 1);
            if (end == std::string::npos) throw std::invalid_argument("unclosed quote in " + text);
            bytes.insert(bytes.end(), text.begin() + static_cast<long>(i) + 1, text.begin() + static_cast<long>(end));
            i = end + 1;
        } else {
            bytes.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
            i += 2;
        }
    }
    return bytes;
}

inline std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The bytes of a buffer object.
inline std::vector<uint8_t> Contents(const TurBufferObject& buffer) {
    return buffer.Size() ? std::vector<uint8_t>(buffer.Buffer(), buffer.Buffer() + buffer.Size())
                         : std::vector<uint8_t>();
}

inline TurBufferObject& Fill(TurBufferObject& buffer, const std::vector<uint8_t>& bytes) {
    buffer.Clear();
    buffer.Append(static_cast<uint32_t>(bytes.size()), bytes.data());
    return buffer;
}

// A requester's return route: request tag, then its hop (port, address).
inline void MakeReturnRoute(TurBufferObject& route, uint32_t tag, uint16_t port, const std::string& address) {
    uint8_t bytes[6];
    platform::StoreLittleEndian(bytes, tag);
    route.Append(4, bytes);
    platform::StoreLittleEndian(bytes, port);
    route.Append(2, bytes);
    TojIPAddressList list;
    list.SetBuffer(&route);
    if (!list.Push(address)) throw std::invalid_argument("bad address " + address);
}

}  // namespace protocoltest
