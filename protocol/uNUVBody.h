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

#include "protocol/uNUVProtocol.h"

namespace sources {

class BodyMeasure {
public:
    explicit BodyMeasure(uint8_t type) : type_(type) {}

    // Adds a field; a text over 255 bytes is refused (never cut).
    template <class T>
    void operator()(const char* field, const T& value) {
        if constexpr (std::is_same_v<T, std::string>) {
            if (value.size() > kMaxTextSize)
                throw ProtocolError(messageName(type_) + ": the " + field + " holds " + std::to_string(value.size()) +
                                    " bytes; a text holds at most 255");
        }
        size_ += TurField<T>::Size(value);
    }
    // Adds a count of type Count; a count it cannot hold is refused.
    template <class Count>
    void countOf(const char* field, uint64_t count) {
        if (count > std::numeric_limits<Count>::max())
            throw ProtocolError(messageName(type_) + ": " + std::to_string(count) + " " + field +
                                "; the count holds at most " + std::to_string(std::numeric_limits<Count>::max()));
        size_ += sizeof(Count);
    }
    uint64_t size() const { return size_; }

private:
    uint8_t type_;
    uint64_t size_ = 0;
};

class BodyWriter {
public:
    explicit BodyWriter(uint8_t* at) : at_(at) {}

    template <class T>
    void operator()(const char*, const T& value) {
        at_ = TurField<T>::Write(at_, value);
    }
    template <class Count>
    void countOf(const char*, uint64_t count) {
        at_ = TurField<Count>::Write(at_, static_cast<Count>(count));
    }

private:
    uint8_t* at_;
};

// Measures the fields, refuses a body over 4 GiB - 1, then writes them into a
// body of exactly the measured size. Throws ProtocolError on a refusal.
template <class Fields>
std::vector<uint8_t> encodeBody(uint8_t type, const Fields& fields) {
    BodyMeasure measure(type);
    fields(measure);
    if (measure.size() > kMaxBodySize)
        throw ProtocolError(messageName(type) + ": the body would hold " + std::to_string(measure.size()) +
                            " bytes; a body holds at most 4294967295");
    std::vector<uint8_t> body(static_cast<size_t>(measure.size()));
    BodyWriter writer(body.data());
    fields(writer);
    return body;
}

class BodyReader {
public:
    BodyReader(uint8_t type, const uint8_t* data, uint32_t size) : type_(type), data_(data), size_(size) {}

    template <class T>
    void read(const char* field, T& value) {
        if (!TurField<T>::Read(data_ + position_, left(), value))
            refuse("the " + std::string(field) + " runs past the end");
        position_ += static_cast<uint32_t>(TurField<T>::Size(value));
    }
    template <class T>
    T read(const char* field) {
        T value{};
        read(field, value);
        return value;
    }
    std::unique_ptr<TurBufferObject> readBlock(const char* field) {
        auto block = std::make_unique<TurBufferObject>();
        read(field, *block);
        return block;
    }
    // A count of type Count announcing items of at least minItemSize bytes
    // each; refused when that many items cannot fit in the bytes left.
    template <class Count>
    uint32_t readCount(const char* field, uint32_t minItemSize) {
        const Count count = read<Count>(field);
        if (static_cast<uint64_t>(count) * minItemSize > left())
            refuse("the " + std::string(field) + " " + std::to_string(count) + " runs past the end");
        return count;
    }
    // A reader over the next n bytes, which this reader passes over; its
    // refusals speak of the end of `what`.
    BodyReader take(const std::string& what, uint32_t n) {
        if (n > left()) refuse("the " + what + " runs past the end");
        BodyReader part(type_, data_ + position_, n);
        part.base_ = base_ + position_;
        part.endName_ = what;
        position_ += n;
        return part;
    }

    uint32_t left() const { return size_ - position_; }
    bool atEnd() const { return position_ == size_; }
    uint32_t position() const { return base_ + position_; }

    // Names the item being read in refusal texts ("record 2", "entry 5").
    void setItem(std::string item) { item_ = std::move(item); }

    [[noreturn]] void refuse(const std::string& what) const {
        throw ProtocolError(messageName(type_) + ": " + (item_.empty() ? "" : item_ + ", ") + what + " of the " +
                            endName_ + " (offset " + std::to_string(position()) + ", " + std::to_string(left()) +
                            " bytes left)");
    }

private:
    uint8_t type_;
    const uint8_t* data_;
    uint32_t size_;
    uint32_t position_ = 0;
    uint32_t base_ = 0;  // offset of this reader's first byte in the whole body
    std::string endName_ = "body";
    std::string item_;
};

}  // namespace sources
