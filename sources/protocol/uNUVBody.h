#pragma once
// Building and reading bodies field by field, for the coder and the decoder.
//
// An encoder describes its fields once, as a function of a sink, and runs it
// twice: with a BodyMeasure to learn the exact size (and to refuse what does
// not fit the wire form), then with a BodyWriter over a body of that size.
// The decoder reads through a BodyReader, which checks every field against
// the bytes left before it reads or allocates anything.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "sources/protocol/uNUVProtocol.h"

namespace sources {

class BodyMeasure {
public:
    explicit BodyMeasure(uint8_t type) : FType(type) {}

    // Adds a field; a text over 255 bytes is refused (never cut).
    template <class T>
    void operator()(const char* field, const T& value) {
        if constexpr (std::is_same_v<T, std::string>) {
            if (value.size() > kMaxTextSize)
                throw ProtocolError(MessageName(FType) + ": the " + field + " holds " + std::to_string(value.size()) +
                                    " bytes; a text holds at most 255");
        }
        FSize += TurField<T>::Size(value);
    }
    // Adds a count of type Count; a count it cannot hold is refused.
    template <class Count>
    void CountOf(const char* field, uint64_t count) {
        if (count > std::numeric_limits<Count>::max())
            throw ProtocolError(MessageName(FType) + ": " + std::to_string(count) + " " + field + "; the count holds at most " +
                                std::to_string(std::numeric_limits<Count>::max()));
        FSize += sizeof(Count);
    }
    uint64_t Size() const { return FSize; }

private:
    uint8_t FType;
    uint64_t FSize = 0;
};

class BodyWriter {
public:
    explicit BodyWriter(uint8_t* at) : FAt(at) {}

    template <class T>
    void operator()(const char*, const T& value) {
        FAt = TurField<T>::Write(FAt, value);
    }
    template <class Count>
    void CountOf(const char*, uint64_t count) {
        FAt = TurField<Count>::Write(FAt, static_cast<Count>(count));
    }

private:
    uint8_t* FAt;
};

// Measures the fields, refuses a body over 4 GiB - 1, then writes them into a
// body of exactly the measured size. Throws ProtocolError on a refusal.
template <class Fields>
std::vector<uint8_t> EncodeBody(uint8_t type, const Fields& fields) {
    BodyMeasure measure(type);
    fields(measure);
    if (measure.Size() > kMaxBodySize)
        throw ProtocolError(MessageName(type) + ": the body would hold " + std::to_string(measure.Size()) +
                            " bytes; a body holds at most 4294967295");
    std::vector<uint8_t> body(static_cast<size_t>(measure.Size()));
    BodyWriter writer(body.data());
    fields(writer);
    return body;
}

class BodyReader {
public:
    BodyReader(uint8_t type, const uint8_t* data, uint32_t size) : FType(type), FData(data), FSize(size) {}

    template <class T>
    void Read(const char* field, T& value) {
        if (!TurField<T>::Read(FData + FPosition, Left(), value)) Refuse("the " + std::string(field) + " runs past the end");
        FPosition += static_cast<uint32_t>(TurField<T>::Size(value));
    }
    template <class T>
    T Read(const char* field) {
        T value{};
        Read(field, value);
        return value;
    }
    std::unique_ptr<TurBufferObject> ReadBlock(const char* field) {
        auto block = std::make_unique<TurBufferObject>();
        Read(field, *block);
        return block;
    }
    // A count of type Count announcing items of at least minItemSize bytes
    // each; refused when that many items cannot fit in the bytes left.
    template <class Count>
    uint32_t ReadCount(const char* field, uint32_t minItemSize) {
        const Count count = Read<Count>(field);
        if (static_cast<uint64_t>(count) * minItemSize > Left())
            Refuse("the " + std::string(field) + " " + std::to_string(count) + " runs past the end");
        return count;
    }
    // A reader over the next n bytes, which this reader passes over; its
    // refusals speak of the end of `what`.
    BodyReader Take(const std::string& what, uint32_t n) {
        if (n > Left()) Refuse("the " + what + " runs past the end");
        BodyReader part(FType, FData + FPosition, n);
        part.FBase = FBase + FPosition;
        part.FEndName = what;
        FPosition += n;
        return part;
    }

    uint32_t Left() const { return FSize - FPosition; }
    bool AtEnd() const { return FPosition == FSize; }
    uint32_t Position() const { return FBase + FPosition; }

    // Names the item being read in refusal texts ("record 2", "entry 5").
    void SetItem(std::string item) { FItem = std::move(item); }

    [[noreturn]] void Refuse(const std::string& what) const {
        throw ProtocolError(MessageName(FType) + ": " + (FItem.empty() ? "" : FItem + ", ") + what + " of the " +
                            FEndName + " (offset " + std::to_string(Position()) + ", " + std::to_string(Left()) +
                            " bytes left)");
    }

private:
    uint8_t FType;
    const uint8_t* FData;
    uint32_t FSize;
    uint32_t FPosition = 0;
    uint32_t FBase = 0;  // offset of this reader's first byte in the whole body
    std::string FEndName = "body";
    std::string FItem;
};

}  // namespace sources
