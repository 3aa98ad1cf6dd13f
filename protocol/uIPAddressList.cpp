/*
 * Pushes, reads and removes IPv4 addresses as four raw bytes at the end of a borrowed buffer,
 * finding the newest one from the buffer's current size.
 */
#include "protocol/uIPAddressList.h"

#include <arpa/inet.h>

#include <cstdint>

namespace sources {

bool TojIPAddressList::Push(const std::string& address) {
    if (!FBuffer || address.find('\0') != std::string::npos) return false;
    in_addr parsed{};
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) return false;
    // s_addr holds the address in network order: first number first.
    return FBuffer->Append(4, &parsed.s_addr);
}

std::string TojIPAddressList::Peek() {
    if (!FBuffer || FBuffer->Size() < 4) return "";
    const uint32_t at = FBuffer->Size() - 4;
    FBuffer->SetPosition(at);
    const uint8_t* bytes = FBuffer->Buffer() + at;
    return std::to_string(bytes[0]) + '.' + std::to_string(bytes[1]) + '.' + std::to_string(bytes[2]) + '.' +
           std::to_string(bytes[3]);
}

void TojIPAddressList::Drop() {
    if (FBuffer && FBuffer->Size() >= 4) FBuffer->CutEnd(4);
}

}  // namespace sources
