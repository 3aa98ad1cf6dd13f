#include "catalogue/uDICOMFileWriteRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr int kOpenAttempts = 5;
constexpr auto kOpenPause = std::chrono::milliseconds(20);

constexpr size_t kReserved = 692;
static_assert(kReserved + 4 == TeqDICOMFileWriteRead::kRecordSize);

// Little-endian words, whatever the machine's byte order.
void putU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t getU32(const uint8_t* at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
    return value;
}
void putU64(uint8_t* at, uint64_t value) {
    putU32(at, static_cast<uint32_t>(value));
    putU32(at + 4, static_cast<uint32_t>(value >> 32));
}
uint64_t getU64(const uint8_t* at) { return getU32(at) | static_cast<uint64_t>(getU32(at + 4)) << 32; }

void putI32(uint8_t* at, int32_t value) { putU32(at, static_cast<uint32_t>(value)); }
int32_t getI32(const uint8_t* at) { return static_cast<int32_t>(getU32(at)); }

void putF32(uint8_t* at, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    putU32(at, bits);
}
float getF32(const uint8_t* at) {
    const uint32_t bits = getU32(at);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}
void putF64(uint8_t* at, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    putU64(at, bits);
}
double getF64(const uint8_t* at) {
    const uint64_t bits = getU64(at);
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

void put(uint8_t* at, int32_t value) { putI32(at, value); }
void put(uint8_t* at, float value) { putF32(at, value); }
void put(uint8_t* at, double value) { putF64(at, value); }
// A text cut to its field less the terminator; the block is already zero.
void put(uint8_t* at, const TeqRecordText<const std::string>& field) {
    std::memcpy(at, field.text.data(), std::min(field.text.size(), field.fieldSize - 1));
}
template <typename T, size_t N>
void put(uint8_t* at, const std::array<T, N>& values) {
    for (size_t i = 0; i < N; ++i) put(at + sizeof(T) * i, values[i]);
}

void get(const uint8_t* at, int32_t& value) { value = getI32(at); }
void get(const uint8_t* at, float& value) { value = getF32(at); }
void get(const uint8_t* at, double& value) { value = getF64(at); }
// The text up to its terminator, or the whole field when none is there.
void get(const uint8_t* at, const TeqRecordText<std::string>& field) {
    const void* end = std::memchr(at, 0, field.fieldSize);
    const size_t length = end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - at) : field.fieldSize;
    field.text.assign(reinterpret_cast<const char*>(at), length);
}
template <typename T, size_t N>
void get(const uint8_t* at, std::array<T, N>& values) {
    for (size_t i = 0; i < N; ++i) get(at + sizeof(T) * i, values[i]);
}

void encodeBlock(const TeqDICOMFileInfo& record, uint8_t* block) {
    VisitRecordFields(record, [block](const char*, size_t offset, const auto& field) { put(block + offset, field); });
    putU32(block + kReserved, 0);
}

void decodeBlock(const uint8_t* block, TeqDICOMFileInfo& record) {
    VisitRecordFields(record, [block](const char*, size_t offset, auto&& field) { get(block + offset, field); });
}

}  // namespace

std::vector<uint8_t> TeqDICOMFileWriteRead::EncodeRecord(const TeqDICOMFileInfo& record) {
    const size_t frames = record.FrameCount > 0 ? static_cast<size_t>(record.FrameCount) : 0;
    if (record.FrameLengths.size() != frames || record.FrameOffsets.size() != frames) return {};
    std::vector<uint8_t> bytes(kRecordSize + 8 * frames, 0);
    encodeBlock(record, bytes.data());
    uint8_t* lengths = bytes.data() + kRecordSize;
    uint8_t* offsets = lengths + 4 * frames;
    for (size_t i = 0; i < frames; ++i) {
        putI32(lengths + 4 * i, record.FrameLengths[i]);
        putI32(offsets + 4 * i, record.FrameOffsets[i]);
    }
    return bytes;
}

int TeqDICOMFileWriteRead::AppendRecord(const std::string& fileName, const TeqDICOMFileInfo& record) {
    const std::vector<uint8_t> bytes = EncodeRecord(record);
    if (bytes.empty()) return 0;
    int fd = -1;
    for (int attempt = 0; attempt < kOpenAttempts && fd < 0; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(kOpenPause);
        fd = ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    }
    if (fd < 0) return 0;
    struct stat before {};
    const bool sized = ::fstat(fd, &before) == 0;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool written = done == bytes.size();
    // A cut record left in the file would shift every record appended after
    // it; the file goes back to the records it held.
    if (!written && done > 0 && sized) (void)::ftruncate(fd, before.st_size);
    const bool closed = ::close(fd) == 0;
    return written && closed ? 1 : 0;
}

std::vector<std::unique_ptr<TeqDICOMFileInfo>> TeqDICOMFileWriteRead::ReadAll(const void* start, size_t size) {
    SetBlock(start, size);
    std::vector<std::unique_ptr<TeqDICOMFileInfo>> records;
    while (auto record = ReadRecord()) records.push_back(std::move(record));
    SetBlock(nullptr, 0);
    return records;
}

void TeqDICOMFileWriteRead::SetBlock(const void* start, size_t size) {
    FStart = static_cast<const uint8_t*>(start);
    FSize = FStart ? size : 0;
    FPosition = 0;
}

std::unique_ptr<TeqDICOMFileInfo> TeqDICOMFileWriteRead::ReadRecord() {
    const size_t remaining = FSize - FPosition;
    if (remaining < kRecordSize) return nullptr;
    const uint8_t* block = FStart + FPosition;
    auto record = std::make_unique<TeqDICOMFileInfo>();
    decodeBlock(block, *record);
    // The window arrays hold five presets; a count outside 0..5 is damage
    // and would send readers of the presets past the arrays.
    if (record->WindowCount < 0 || record->WindowCount > TeqDICOMFileInfo::kMaxWindows) record->WindowCount = 0;
    size_t used = kRecordSize;
    if (record->FrameCount > 0) {
        const uint64_t frames = static_cast<uint64_t>(record->FrameCount);
        if (8 * frames > remaining - kRecordSize) return nullptr;  // cut or garbage count
        const uint8_t* lengths = block + kRecordSize;
        const uint8_t* offsets = lengths + 4 * frames;
        record->FrameLengths.resize(frames);
        record->FrameOffsets.resize(frames);
        for (uint64_t i = 0; i < frames; ++i) {
            record->FrameLengths[i] = getI32(lengths + 4 * i);
            record->FrameOffsets[i] = getI32(offsets + 4 * i);
        }
        used += 8 * frames;
    }
    FPosition += used;
    return record;
}
