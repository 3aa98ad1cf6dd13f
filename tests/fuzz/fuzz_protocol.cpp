// Message bodies arrive from any peer that reaches the listening port. The
// first byte picks the message type (the thirteen decoded types and one the
// decoder drops), the rest is the body. Whatever is decoded is walked whole;
// a request decoded from a body must encode back to the bytes it was read
// from (221: to names that decode the same).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "protocol/uNUVProtocolCoder.h"
#include "protocol/uNUVProtocolDecoder.h"
#include "tests/protocol/DecodedMessages.h"

namespace {

constexpr uint8_t kTypes[] = {211, 212, 213, 214, 215, 216, 217, 218, 221, 222, 231, 233, 235, 219};

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

size_t Walk(const protocoltest::DecodedMessages& m) {
    size_t bytes = m.text.size() + m.text2.size();
    for (const auto* buffer : {m.route.get(), m.returnRoute.get(), m.buffer.get()})
        if (buffer && buffer->Size()) bytes += buffer->Buffer()[buffer->Size() - 1];
    for (const auto& name : m.names) bytes += name.size();
    if (m.list) {
        for (const auto& patient : m.list->Patients) {
            for (int i = 0; i < patient->GetCountFields(); ++i) bytes += patient->GetField(i).size();
            for (const auto& study : patient->Studies) {
                Check(study->Parent == patient.get());
                for (int i = 0; i < study->GetCountFields(); ++i) bytes += study->GetField(i).size();
                for (const auto& series : study->Series) {
                    Check(series->Parent == study.get());
                    for (int i = 0; i < series->GetCountFields(); ++i) bytes += series->GetField(i).size();
                    bytes += static_cast<size_t>(series->GetCountFiles()) + series->Folder.size();
                }
            }
        }
    }
    if (m.listing) {
        for (int32_t row = 0; row < m.listing->GetCount(); ++row) {
            m.listing->SetIndex(row);
            bytes += m.listing->GetTag().size() + m.listing->GetVR().size() + m.listing->GetName().size() +
                     m.listing->GetLength().size() + m.listing->GetValue().size();
        }
    }
    return bytes;
}

// The re-encoded body is the start of the body it was decoded from.
void CheckSameBytes(const std::string& error, const std::vector<uint8_t>& encoded, const uint8_t* body, size_t size) {
    Check(error.empty());
    Check(encoded.size() <= size);
    Check(std::equal(encoded.begin(), encoded.end(), body));
}

void CheckRequest(uint8_t type, protocoltest::DecodedMessages& m, const uint8_t* body, size_t size) {
    const sources::TurNUVProtocolCoder coder;
    std::vector<uint8_t> encoded;
    switch (type) {
    case 211:
        CheckSameBytes(coder.Encode211(*m.route, *m.filters, m.text, m.text2, encoded), encoded, body, size);
        break;
    case 213:
        CheckSameBytes(coder.Encode213(*m.route, *m.returnRoute, m.text, encoded), encoded, body, size);
        break;
    case 215:
        CheckSameBytes(coder.Encode215(*m.route, *m.returnRoute, m.text, m.offset, m.length, m.option1, m.option2,
                                       encoded),
                       encoded, body, size);
        break;
    case 217:
        CheckSameBytes(coder.Encode217(*m.route, *m.returnRoute, m.text, encoded), encoded, body, size);
        break;
    case 221: {
        // Names came trimmed; they encode to a body that decodes to the same names.
        Check(coder.Encode221(*m.route, *m.returnRoute, m.names, encoded).empty());
        Check(encoded.size() <= size);
        sources::TurNUVProtocolDecoder again;
        protocoltest::DecodedMessages second(again);
        Check(again.Dispatch(221, encoded).empty());
        Check(second.fired == 1 && second.names == m.names);
        break;
    }
    case 231:
        CheckSameBytes(coder.Encode231(*m.route, *m.returnRoute, m.names, *m.edit, *m.filters, encoded), encoded, body,
                       size);
        break;
    case 233:
        CheckSameBytes(coder.Encode233(*m.route, *m.returnRoute, m.names, *m.filters, encoded), encoded, body, size);
        break;
    default:
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t type = kTypes[data[0] % std::size(kTypes)];
    const uint8_t* body = data + 1;
    const size_t bodySize = size - 1;
    sources::TurNUVProtocolDecoder decoder;
    protocoltest::DecodedMessages got(decoder);
    const std::string error = decoder.Dispatch(type, std::vector<uint8_t>(body, body + bodySize));
    // A refusal fires nothing; an accepted body of a known type fires once.
    if (!error.empty()) {
        Check(got.fired == 0);
        return 0;
    }
    Check(got.fired == (type == 219 ? 0 : 1));
    volatile size_t sink = Walk(got);
    (void)sink;
    CheckRequest(type, got, body, bodySize);
    return 0;
}
