/*
 * Decodes message bodies in one forward pass. Dispatch bounds the size and hands the body it owns
 * to Decode, which puts a BodyReader over it and picks a case by type; the helpers above Decode
 * read the parts that repeat or that several messages share. A field that cannot be read ends the
 * pass with a ProtocolError, which Dispatch turns into its text, so an event fires only after the
 * last read of its case. PeekReplyTag stands apart and reads the raw bytes without a BodyReader.
 */
#include "protocol/uNUVProtocolDecoder.h"

#include "catalogue/uPatientTable.h"
#include "platform/DateTime.h"
#include "platform/Text.h"
#include "protocol/uNUVBody.h"

namespace sources {

namespace {

using NUV_dicom::DB_RECORD_BUFFER;
using Decoder = TurNUVProtocolDecoder;

void ReadFilters(BodyReader& in, NUV_dicom::TeqFiltersContainer& filters) {
    // The container's field index is the wire order, so reordering its fields would change what is
    // read here.
    for (int i = 0; i < filters.GetCountFields(); ++i) in.read(filterFieldName(i), *filters.GetField(i));
}

Decoder::Filters NewFilters(BodyReader& in) {
    // Made with an empty default date; every field is then the message's.
    auto filters = std::make_unique<NUV_dicom::TeqFiltersContainer>(std::string());
    ReadFilters(in, *filters);
    return filters;
}

// A count of type Count, then that many texts.
template <class Count>
Decoder::Texts ReadTexts(BodyReader& in, const char* countName, const char* textName) {
    // Count sets the width on the wire: 32 bits for the burn message, 16 for the edit, delete and
    // text-list messages.
    const uint32_t count = in.readCount<Count>(countName, 1);
    Decoder::Texts texts;
    for (uint32_t i = 0; i < count; ++i) texts.push_back(in.read<std::string>(textName));
    return texts;
}

// The 25 fields of a 212 record, in wire order.
void ReadRecord(BodyReader& in, DB_RECORD_BUFFER& r) {
    // Swapping two text fields in this sequence would cause no refusal; each value would just land
    // in the other's place.
    in.read("patient ID", r.PatientID);
    in.read("patient's name", r.PatientName);
    in.read("patient's birth date", r.PatientBirthDate);
    in.read("patient's sex", r.PatientSex);
    in.read("patient's character set", r.PatientCharacterSet);
    in.read("study ID", r.StudyID);
    in.read("study instance UID", r.StudyInstanceUID);
    in.read("study date", r.StudyDate);
    in.read("study time", r.StudyTime);
    in.read("study modality list", r.ModalitiesInStudy);
    in.read("study description", r.StudyDescription);
    in.read("accession number", r.AccessionNumber);
    in.read("referring physician", r.ReferringPhysicianName);
    in.read("study's character set", r.StudyCharacterSet);
    in.read("number of image files", r.NumberOfImages);
    in.read("series number", r.SeriesNumber);
    in.read("series instance UID", r.SeriesInstanceUID);
    in.read("series date", r.SeriesDate);
    in.read("series time", r.SeriesTime);
    in.read("series modality", r.Modality);
    in.read("series description", r.SeriesDescription);
    in.read("institution name", r.InstitutionName);
    in.read("series' character set", r.SeriesCharacterSet);
    in.read("location text", r.SeriesFolder);
    in.read("location status", r.LocationStatus);
}

// The record area: N counts its own four bytes, so N of 4 or less holds no
// record; records are read until N bytes are used, and one crossing N
// refuses the message.
Decoder::PatientList ReadPatientList(BodyReader& in) {
    auto list = std::make_unique<NUV_dicom::TeqPatientList>(0);
    const uint32_t n = in.read<uint32_t>("record area length N");
    // Returning here also keeps n - 4 from wrapping: n = 3 would ask for almost 4 GiB. With n =
    // 104 the area is the next 100 bytes.
    if (n <= 4) return list;
    BodyReader area = in.take("record area of N = " + std::to_string(n), n - 4);
    NUV_dicom::TeqPatientTable table(*list);
    // The area carries no record count, so its end is the only normal stop. The index serves the
    // error texts, which count records from 1.
    for (uint32_t index = 1; !area.atEnd(); ++index) {
        area.setItem("record " + std::to_string(index));
        // Declared inside the loop so that nothing of one record carries over into the next; the
        // move below gives it away.
        DB_RECORD_BUFFER record;
        ReadRecord(area, record);
        // The import reads an unreadable date or time as an empty one; should
        // it still refuse a date, the whole reply is refused.
        try {
            table.AddDBRecordBufferToPatientList(std::move(record));
        } catch (const platform::DateError& e) {
            // Dispatch catches ProtocolError alone, so a DateError has to be turned into one to
            // come out as a refusal text.
            throw ProtocolError(messageName(kPatientList) + ": record " + std::to_string(index) +
                                " could not be added to the patient list: " + e.what());
        }
    }
    // Ordering is done once, after the last record is in.
    table.OrderList();
    return list;
}

Decoder::Listing ReadListing(BodyReader& in) {
    auto listing = std::make_unique<NUV_dicom::TurDicomFileObjectInfo>();
    // Entries have no count: they run to the end of the body, so the listing has to be the last
    // field of its message. A body that ends right after the return route gives an empty listing.
    for (uint32_t index = 1; !in.atEnd(); ++index) {
        in.setItem("entry " + std::to_string(index));
        const uint32_t tag = in.read<uint32_t>("tag");
        // This length is passed on with the row as a number; the text after it is read on its own
        // and is not cut to it.
        const uint32_t length = in.read<uint32_t>("value length");
        const std::string value = in.read<std::string>("value");
        NUV_dicom::AddReplyRow(*listing, tag, length, value);
    }
    return listing;
}

// The decoding of one type: reads every field, frees the body, fires.
void Decode(Decoder& d, uint8_t type, std::vector<uint8_t>& body) {
    BodyReader in(type, body.data(), static_cast<uint32_t>(body.size()));
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    // The reader was built on these bytes, so every read of a case has to come before this call.
    const auto release = [&body] { std::vector<uint8_t>().swap(body); };
    switch (type) {
    case kQuery: {
        // Each field gets a statement of its own: C++ does not fix the order in which call
        // arguments are evaluated, so reads placed inside the event call could take the fields in
        // the wrong order.
        auto route = in.readBlock("route");
        auto filters = NewFilters(in);
        auto user = in.read<std::string>("user name");
        auto password = in.read<std::string>("password");
        release();
        d.OnQuery(route, filters, user, password);
        return;
    }
    case kPatientList: {
        auto returnRoute = in.readBlock("return route");
        auto dataRoute = in.readBlock("data route");
        auto list = ReadPatientList(in);
        release();
        d.OnPatientList(returnRoute, dataRoute, list);
        return;
    }
    case kReadFile:
    // Both requests have the same three fields; the type only picks the event at the end.
    case kReadFileInfo: {
        auto route = in.readBlock("route");
        auto returnRoute = in.readBlock("return route");
        auto fileName = in.read<std::string>("file name");
        release();
        (type == kReadFile ? d.OnReadFile : d.OnReadFileInfo)(route, returnRoute, fileName);
        return;
    }
    case kFile: {
        auto returnRoute = in.readBlock("return route");
        auto file = in.readBlock("file");
        release();
        d.OnFile(returnRoute, file);
        return;
    }
    case kReadFilePart: {
        auto route = in.readBlock("route");
        auto returnRoute = in.readBlock("return route");
        auto fileName = in.read<std::string>("file name");
        // Offset and length are not compared with anything here; the receiver gets them as sent.
        const auto offset = in.read<uint32_t>("offset");
        const auto length = in.read<uint32_t>("length");
        const auto option1 = in.read<uint8_t>("option 1");
        const auto option2 = in.read<uint8_t>("option 2");
        release();
        d.OnReadFilePart(route, returnRoute, fileName, offset, length, option1, option2);
        return;
    }
    case kFilePart: {
        auto returnRoute = in.readBlock("return route");
        auto part = in.readBlock("file part");
        const auto status = in.read<uint8_t>("status");
        release();
        d.OnFilePart(returnRoute, part, status);
        return;
    }
    case kFileInfo: {
        auto returnRoute = in.readBlock("return route");
        auto listing = ReadListing(in);
        release();
        d.OnFileInfo(returnRoute, listing);
        return;
    }
    case kBurnSeries: {
        auto route = in.readBlock("route");
        auto returnRoute = in.readBlock("return route");
        auto names = ReadTexts<uint32_t>(in, "file-name count", "file name");
        // Only this message has its names trimmed; those of the edit and delete messages are
        // passed on as sent.
        for (std::string& name : names) name = platform::trim(name);
        release();
        d.OnBurnSeries(route, returnRoute, names);
        return;
    }
    case kMessage: {
        auto returnRoute = in.readBlock("return route");
        auto text = in.read<std::string>("message");
        release();
        d.OnMessage(returnRoute, text);
        return;
    }
    case kEditSeries: {
        auto route = in.readBlock("route");
        auto returnRoute = in.readBlock("return route");
        auto names = ReadTexts<uint16_t>(in, "file-name count", "file name");
        auto edit = std::make_unique<NUV_dicom::TeqEditContainer>();
        // The edit values lie between the names and the filters, again in field index order. No
        // mark of which values were changed is read with them.
        for (int i = 0; i < edit->GetCountFields(); ++i) in.read(editFieldName(i), *edit->GetField(i));
        auto filters = NewFilters(in);
        release();
        d.OnEditSeries(route, returnRoute, names, edit, filters);
        return;
    }
    case kDeleteSeries: {
        auto route = in.readBlock("route");
        auto returnRoute = in.readBlock("return route");
        auto names = ReadTexts<uint16_t>(in, "file-name count", "file name");
        auto filters = NewFilters(in);
        release();
        d.OnDeleteSeries(route, returnRoute, names, filters);
        return;
    }
    case kTextList: {
        auto route = in.readBlock("route");
        auto texts = ReadTexts<uint16_t>(in, "text count", "text");
        release();
        d.OnTextList(route, texts);
        return;
    }
    default:
        return;  // not a type this decoder handles: dropped
    }
}

}  // namespace

bool TurNUVProtocolDecoder::PeekReplyTag(const std::vector<uint8_t>& body, uint32_t& tag) {
    uint32_t routeSize = 0;
    // The order of the tests matters: body.size() - 4 is computed only once the first four bytes
    // were read, since for a body of three bytes it would wrap to a huge size. A route size below
    // 4 is refused because the bytes after it would then not all belong to the route.
    if (!TurField<uint32_t>::Read(body.data(), body.size(), routeSize) || routeSize < 4 ||
        !TurField<uint32_t>::Read(body.data() + 4, body.size() - 4, tag))
        return false;
    return true;
}

std::string TurNUVProtocolDecoder::Dispatch(uint8_t type, std::vector<uint8_t> body) {
    // Tested before Decode casts the size to 32 bits, which must not cut it.
    if (body.size() > kMaxBodySize) return messageName(type) + ": the body is longer than a frame can announce";
    try {
        // Exceptions of other types, also those of an event's handler, pass through to the caller.
        Decode(*this, type, body);
    } catch (const ProtocolError& e) {
        return e.what();
    }
    return "";
}

}  // namespace sources
