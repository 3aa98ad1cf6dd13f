/*
 * Gathers the results of all the bound events in one common set of fields. Each handler notes its
 * message type and moves or copies the arguments into those fields, so after decoding a test reads
 * `fired`, `type` and whatever that event fills. Nothing is cleared between events: a field the
 * latest one does not use keeps its earlier content.
 */
#pragma once
// A receiver bound to every event of a decoder: it counts what fired, takes
// over what it got and keeps it for the test to look at.
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/uNUVProtocolDecoder.h"

namespace protocoltest {

struct DecodedMessages {
    using D = sources::TurNUVProtocolDecoder;

    // The decoder is given the address of this object and the destructor does not unbind it. The
    // object must therefore stay in place, and the decoder must not fire after it is gone.
    explicit DecodedMessages(D& decoder) {
        decoder.OnQuery.Set<&DecodedMessages::Query>(this);
        decoder.OnPatientList.Set<&DecodedMessages::PatientList>(this);
        decoder.OnReadFile.Set<&DecodedMessages::ReadFile>(this);
        decoder.OnFile.Set<&DecodedMessages::File>(this);
        decoder.OnReadFilePart.Set<&DecodedMessages::ReadFilePart>(this);
        decoder.OnFilePart.Set<&DecodedMessages::FilePart>(this);
        decoder.OnReadFileInfo.Set<&DecodedMessages::ReadFileInfo>(this);
        decoder.OnFileInfo.Set<&DecodedMessages::FileInfo>(this);
        decoder.OnBurnSeries.Set<&DecodedMessages::BurnSeries>(this);
        decoder.OnMessage.Set<&DecodedMessages::Message>(this);
        decoder.OnEditSeries.Set<&DecodedMessages::EditSeries>(this);
        decoder.OnDeleteSeries.Set<&DecodedMessages::DeleteSeries>(this);
        decoder.OnTextList.Set<&DecodedMessages::TextList>(this);
    }

    void Query(D::Buffer& r, D::Filters& f, std::string& u, std::string& p) {
        Hit(211);
        // Moving takes the contents out of the decoder's own objects; the two strings are copied.
        route = std::move(r), filters = std::move(f), text = u, text2 = p;
    }
    void PatientList(D::Buffer& r, D::Buffer& data, D::PatientList& l) {
        Hit(212);
        // Where an event brings a single route, it is kept in `returnRoute`, except for Query and
        // TextList, which fill `route`.
        returnRoute = std::move(r), buffer = std::move(data), list = std::move(l);
    }
    void ReadFile(D::Buffer& r, D::Buffer& back, std::string& name) { Routes(213, r, back), text = name; }
    void File(D::Buffer& r, D::Buffer& bytes) {
        Hit(214);
        returnRoute = std::move(r), buffer = std::move(bytes);
    }
    void ReadFilePart(D::Buffer& r, D::Buffer& back, std::string& name, uint32_t o, uint32_t l, uint8_t a, uint8_t b) {
        Routes(215, r, back);
        text = name, offset = o, length = l, option1 = a, option2 = b;
    }
    void FilePart(D::Buffer& r, D::Buffer& bytes, uint8_t s) {
        File(r, bytes);
        // File has already counted the event and set 214, so only the type is corrected; calling
        // Hit again would count it twice.
        type = 216, option1 = s;
    }
    void ReadFileInfo(D::Buffer& r, D::Buffer& back, std::string& name) { Routes(217, r, back), text = name; }
    void FileInfo(D::Buffer& r, D::Listing& l) {
        Hit(218);
        returnRoute = std::move(r), listing = std::move(l);
    }
    void BurnSeries(D::Buffer& r, D::Buffer& back, D::Texts& n) { Routes(221, r, back), names = std::move(n); }
    void Message(D::Buffer& r, std::string& t) {
        Hit(222);
        returnRoute = std::move(r), text = t;
    }
    void EditSeries(D::Buffer& r, D::Buffer& back, D::Texts& n, D::Edit& e, D::Filters& f) {
        Routes(231, r, back);
        names = std::move(n), edit = std::move(e), filters = std::move(f);
    }
    void DeleteSeries(D::Buffer& r, D::Buffer& back, D::Texts& n, D::Filters& f) {
        Routes(233, r, back);
        names = std::move(n), filters = std::move(f);
    }
    void TextList(D::Buffer& r, D::Texts& t) {
        Hit(235);
        route = std::move(r), names = std::move(t);
    }

    // `type` holds the latest event only, so a test needs `fired` to notice that more than one
    // came.
    void Hit(uint8_t t) { ++fired, type = t; }
    // For events that bring two routes: the first goes to `route`, the second to `returnRoute`.
    void Routes(uint8_t t, D::Buffer& r, D::Buffer& back) {
        Hit(t);
        route = std::move(r), returnRoute = std::move(back);
    }

    int fired = 0;
    // 0 is not used as a type by any handler here, so it means that nothing has fired yet.
    uint8_t type = 0;
    D::Buffer route, returnRoute, buffer;
    D::Filters filters;
    D::Edit edit;
    D::PatientList list;
    D::Listing listing;
    D::Texts names;
    std::string text, text2;
    uint32_t offset = 0, length = 0;
    // ReadFilePart fills both options, FilePart only the first.
    uint8_t option1 = 0, option2 = 0;
};

}  // namespace protocoltest
