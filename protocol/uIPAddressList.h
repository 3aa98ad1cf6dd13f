#pragma once
// A route seen as a stack of IPv4 addresses of four bytes each, newest at
// the end (10.1.2.3 is the bytes 0A 01 02 03). The list only borrows the
// route: attach it, push or take an address, let the list go.
#include <string>

#include "catalogue/uBufferObject.h"

namespace sources {

using NUV_dicom::TurBufferObject;

class TojIPAddressList {
public:
    TojIPAddressList() = default;

    // Attaches the route (not owned; null detaches).
    void SetBuffer(TurBufferObject* buffer) { FBuffer = buffer; }

    // Appends the four bytes of a dotted IPv4 address. Only a text that
    // inet_pton accepts as such is taken (four decimal numbers 0..255);
    // anything else, or no route attached, leaves the route as it was and
    // gives false.
    bool Push(const std::string& address);
    // The last four bytes of the route as "a.b.c.d"; the read position moves
    // to size - 4. "" with no route or a route shorter than four bytes,
    // which is then left as it was.
    std::string Peek();
    // Removes the last four bytes; a route shorter than four bytes stays.
    void Drop();

private:
    TurBufferObject* FBuffer = nullptr;
};

}  // namespace sources
