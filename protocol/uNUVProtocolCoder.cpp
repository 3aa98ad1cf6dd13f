/*
 * Builds request bodies by describing the fields once, in wire order, in a lambda that Encode
 * passes to encodeBody. That function runs the lambda twice, first to measure and check the
 * fields, then to write them into a body of the measured size. The order of the out calls is
 * therefore the wire format itself, and a lambda must yield the same fields on both runs, since
 * the writer checks no bounds.
 */
#include "protocol/uNUVProtocolCoder.h"

#include "platform/Text.h"
#include "protocol/uNUVBody.h"

namespace sources {

namespace {

template <class Sink>
void FilterFields(Sink& out, const NUV_dicom::TeqFiltersContainer& filters) {
    // Fields go out without an index or tag, so their position alone tells the receiver which
    // filter a text belongs to; an unset one must still be sent as an empty text.
    for (int i = 0; i < filters.GetCountFields(); ++i) out(filterFieldName(i), *filters.GetField(i));
}

template <class Sink>
void EditFields(Sink& out, const NUV_dicom::TeqEditContainer& edit) {
    for (int i = 0; i < edit.GetCountFields(); ++i) out(editFieldName(i), *edit.GetField(i));
}

// Count sets both the width of the number on the wire and the largest list accepted: with
// uint16_t, 65536 names are refused. The names "a" and "bc" then take 2 + 2 + 3 = 7 bytes.
template <class Count, class Sink>
void NameList(Sink& out, const std::vector<std::string>& names) {
    out.template countOf<Count>("file names", names.size());
    for (const std::string& name : names) out("file name", name);
}

// Runs an encoder; a refusal becomes the error text and an empty body.
template <class Fields>
std::string Encode(uint8_t type, std::vector<uint8_t>& body, const Fields& fields) {
    // Cleared first because encodeBody assigns nothing when it throws, and a refusal must not
    // leave the previous message in body. Only ProtocolError becomes a text; other exceptions,
    // such as a failed allocation, reach the caller.
    body.clear();
    try {
        body = encodeBody(type, fields);
        return "";
    } catch (const ProtocolError& e) {
        return e.what();
    }
}

// 213 and 217 share their fields: route, return route, file name.
std::string EncodeFileRequest(uint8_t type, const TurBufferObject& route, const TurBufferObject& returnRoute,
                              const std::string& fileName, std::vector<uint8_t>& body) {
    // The parameter is generic because out is a BodyMeasure on the first run and a BodyWriter on
    // the second. With two empty routes and the name "a.dcm" the body is 4 + 4 + 6 = 14 bytes.
    return Encode(type, body, [&](auto& out) {
        out("route", route);
        out("return route", returnRoute);
        out("file name", fileName);
    });
}

}  // namespace

std::string TurNUVProtocolCoder::Encode211(const TurBufferObject& route, const Filters& filters,
                                           const std::string& user, const std::string& password, Body& body) const {
    // Unlike the other requests here, this one carries no return route.
    return Encode(kQuery, body, [&](auto& out) {
        out("route", route);
        FilterFields(out, filters);
        out("user name", user);
        out("password", password);
    });
}

std::string TurNUVProtocolCoder::Encode213(const TurBufferObject& route, const TurBufferObject& returnRoute,
                                           const std::string& fileName, Body& body) const {
    return EncodeFileRequest(kReadFile, route, returnRoute, fileName, body);
}

std::string TurNUVProtocolCoder::Encode215(const TurBufferObject& route, const TurBufferObject& returnRoute,
                                           const std::string& fileName, uint32_t offset, uint32_t length,
                                           uint8_t option1, uint8_t option2, Body& body) const {
    return Encode(kReadFilePart, body, [&](auto& out) {
        out("route", route);
        out("return route", returnRoute);
        out("file name", fileName);
        // Both numbers are uint32_t and the options uint8_t, so the part after the file name is a
        // fixed 4 + 4 + 1 + 1 = 10 bytes.
        out("offset", offset);
        out("length", length);
        out("option 1", option1);
        out("option 2", option2);
    });
}

std::string TurNUVProtocolCoder::Encode217(const TurBufferObject& route, const TurBufferObject& returnRoute,
                                           const std::string& fileName, Body& body) const {
    return EncodeFileRequest(kReadFileInfo, route, returnRoute, fileName, body);
}

std::string TurNUVProtocolCoder::Encode221(const TurBufferObject& route, const TurBufferObject& returnRoute,
                                           const Names& fileNames, Body& body) const {
    // Trimmed into a copy before encoding, so that both runs see the same lengths and the 255-byte
    // limit applies to the trimmed name.
    Names trimmed;
    trimmed.reserve(fileNames.size());
    for (const std::string& name : fileNames) trimmed.push_back(platform::trim(name));
    return Encode(kBurnSeries, body, [&](auto& out) {
        out("route", route);
        out("return route", returnRoute);
        NameList<uint32_t>(out, trimmed);
    });
}

std::string TurNUVProtocolCoder::Encode231(const TurBufferObject& route, const TurBufferObject& returnRoute,
                                           const Names& fileNames, const Edit& edit, const Filters& filters,
                                           Body& body) const {
    return Encode(kEditSeries, body, [&](auto& out) {
        out("route", route);
        out("return route", returnRoute);
        // The count type must be given explicitly, as it is two bytes here and four in message
        // 221.
        NameList<uint16_t>(out, fileNames);
        EditFields(out, edit);
        FilterFields(out, filters);
    });
}

std::string TurNUVProtocolCoder::Encode233(const TurBufferObject& route, const TurBufferObject& returnRoute,
                                           const Names& fileNames, const Filters& filters, Body& body) const {
    return Encode(kDeleteSeries, body, [&](auto& out) {
        out("route", route);
        out("return route", returnRoute);
        NameList<uint16_t>(out, fileNames);
        FilterFields(out, filters);
    });
}

}  // namespace sources
