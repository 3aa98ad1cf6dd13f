#pragma once
// Turns a received body back into objects and fires one event per message
// type. What an event gets belongs to its receiver: it is handed over by
// reference, and the receiver takes (moves) what it keeps; whatever it leaves,
// and everything decoded for an unset event, is freed when Dispatch returns.
//
// Nothing of a body is trusted: every text, block and count, and the record
// area of 212, is checked against the bytes left before it is read or
// allocated. A body that does not hold together is refused as a whole:
// Dispatch returns a text naming the message type and the field, frees what
// it had built and fires nothing. Bytes after the last field of a fixed-shape
// message are ignored.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/uBufferObject.h"
#include "catalogue/uEditContainer.h"
#include "catalogue/uFiltersContainer.h"
#include "catalogue/uPatientList.h"
#include "dicom/factories/uDicomFileObjectInfo.h"
#include "platform/EventClosure.h"

namespace sources {

class TurNUVProtocolDecoder {
public:
    using Buffer = std::unique_ptr<NUV_dicom::TurBufferObject>;  // a route or a block of bytes
    using Filters = std::unique_ptr<NUV_dicom::TeqFiltersContainer>;
    using Edit = std::unique_ptr<NUV_dicom::TeqEditContainer>;
    using PatientList = std::unique_ptr<NUV_dicom::TeqPatientList>;
    using Listing = std::unique_ptr<NUV_dicom::TurDicomFileObjectInfo>;
    using Texts = std::vector<std::string>;

    // 211: route, filters container, user name, password.
    platform::EventClosure<Buffer&, Filters&, std::string&, std::string&> OnQuery;
    // 212: return route, data route, patient list (kind 0).
    platform::EventClosure<Buffer&, Buffer&, PatientList&> OnPatientList;
    // 213: route, return route, file name.
    platform::EventClosure<Buffer&, Buffer&, std::string&> OnReadFile;
    // 214: return route, the file's bytes.
    platform::EventClosure<Buffer&, Buffer&> OnFile;
    // 215: route, return route, file name, offset, length, option 1, option 2.
    platform::EventClosure<Buffer&, Buffer&, std::string&, uint32_t, uint32_t, uint8_t, uint8_t> OnReadFilePart;
    // 216: return route, the bytes read, status byte.
    platform::EventClosure<Buffer&, Buffer&, uint8_t> OnFilePart;
    // 217: route, return route, file name.
    platform::EventClosure<Buffer&, Buffer&, std::string&> OnReadFileInfo;
    // 218: return route, element listing.
    platform::EventClosure<Buffer&, Listing&> OnFileInfo;
    // 221: route, return route, file names (trimmed).
    platform::EventClosure<Buffer&, Buffer&, Texts&> OnBurnSeries;
    // 222: return route, message text.
    platform::EventClosure<Buffer&, std::string&> OnMessage;
    // 231: route, return route, file names, edit container, filters container.
    platform::EventClosure<Buffer&, Buffer&, Texts&, Edit&, Filters&> OnEditSeries;
    // 233: route, return route, file names, filters container.
    platform::EventClosure<Buffer&, Buffer&, Texts&, Filters&> OnDeleteSeries;
    // 235: route, text list.
    platform::EventClosure<Buffer&, Texts&> OnTextList;

    // The request tag of a reply (212, 214, 216, 218, 222) read from its raw
    // body without decoding it: the first four bytes of the return route,
    // its first field. False for a body too short to hold them.
    static bool PeekReplyTag(const std::vector<uint8_t>& body, uint32_t& tag);

    // Decodes a body of the type and fires that type's event. An empty text
    // when the body was decoded (or its type is not one of the thirteen, when
    // it is dropped); else the refusal. The body is freed before the event
    // fires.
    std::string Dispatch(uint8_t type, std::vector<uint8_t> body);
};

}  // namespace sources
