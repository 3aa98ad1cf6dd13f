#pragma once
// Turns the arguments of a request into the body of its message. Every
// operation builds the body into `body` (replacing what it held) and returns
// an empty text, or refuses with a text naming the message type and the field
// and leaves `body` empty: a text over 255 bytes (never cut), a word count
// over 65535, a body over 4 GiB - 1. The coder only reads its arguments; the
// caller's owning pointers release them after the call. No state of the
// coder reaches a message.
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/uBufferObject.h"
#include "catalogue/uEditContainer.h"
#include "catalogue/uFiltersContainer.h"

namespace sources {

using NUV_dicom::TurBufferObject;

class TurNUVProtocolCoder {
public:
    using Body = std::vector<uint8_t>;
    using Names = std::vector<std::string>;
    using Filters = NUV_dicom::TeqFiltersContainer;
    using Edit = NUV_dicom::TeqEditContainer;

    // 211, the patient-list query: route, the 12 filter texts in field order,
    // user name, password.
    std::string Encode211(const TurBufferObject& route, const Filters& filters, const std::string& user,
                          const std::string& password, Body& body) const;
    // 213, read a whole file: route, return route, file name.
    std::string Encode213(const TurBufferObject& route, const TurBufferObject& returnRoute, const std::string& fileName,
                          Body& body) const;
    // 215, read part of a file: ..., file name, offset, length and the two
    // option bytes passed through as given.
    std::string Encode215(const TurBufferObject& route, const TurBufferObject& returnRoute, const std::string& fileName,
                          uint32_t offset, uint32_t length, uint8_t option1, uint8_t option2, Body& body) const;
    // 217, read a file's element listing: route, return route, file name.
    std::string Encode217(const TurBufferObject& route, const TurBufferObject& returnRoute, const std::string& fileName,
                          Body& body) const;
    // 221, series to be burned: a long count, then the file names trimmed of
    // blanks and control characters at both ends.
    std::string Encode221(const TurBufferObject& route, const TurBufferObject& returnRoute, const Names& fileNames,
                          Body& body) const;
    // 231, edit series: a word count, the file names as they are, the seven
    // edit texts in GetField order, the 12 filter texts.
    std::string Encode231(const TurBufferObject& route, const TurBufferObject& returnRoute, const Names& fileNames,
                          const Edit& edit, const Filters& filters, Body& body) const;
    // 233, delete series: a word count, the file names, the 12 filter texts.
    std::string Encode233(const TurBufferObject& route, const TurBufferObject& returnRoute, const Names& fileNames,
                          const Filters& filters, Body& body) const;
};

}  // namespace sources
