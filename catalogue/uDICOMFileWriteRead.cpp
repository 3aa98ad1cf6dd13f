/*
 * Converts image records to and from a little-endian byte layout: a block of kRecordSize bytes,
 * then all frame lengths, then all frame offsets. Encoding and decoding both walk the fields
 * through VisitRecordFields, so the two directions share one set of offsets. AppendRecord encodes
 * a record completely before it adds the bytes to a file. For reading, SetBlock points at the
 * caller's memory without copying it, and ReadRecord then advances FPosition record by record
 * until it returns null.
 */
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
#include <type_traits>

#include "platform/LittleEndian.h"

namespace NUV_dicom {

namespace {

// Any failed open is retried, with a pause only between attempts, so a file that stays unavailable
// costs about 80 ms.
constexpr int kOpenAttempts = 5;
constexpr auto kOpenPause = std::chrono::milliseconds(20);

constexpr size_t kReserved = 692;
static_assert(kReserved + 4 == TeqDICOMFileWriteRead::kRecordSize);

using platform::LoadLittleEndian;
using platform::StoreLittleEndian;

// Numbers of the block: int32, float and double fields, little-endian.
template <typename T>
    requires std::is_arithmetic_v<T>
void put(uint8_t* at, T value) {
    StoreLittleEndian(at, value);
}
// A text cut to its field less the terminator; the block is already zero.
void put(uint8_t* at, const TeqRecordText<const std::string>& field) {
    // A 16-byte field takes at most 15 bytes of text; the terminator is the zero already in the
    // block.
    std::memcpy(at, field.text.data(), std::min(field.text.size(), field.fieldSize - 1));
}
template <typename T, size_t N>
void put(uint8_t* at, const std::array<T, N>& values) {
    for (size_t i = 0; i < N; ++i) put(at + sizeof(T) * i, values[i]);
}

template <typename T>
    requires std::is_arithmetic_v<T>
void get(const uint8_t* at, T& value) {
    value = LoadLittleEndian<T>(at);
}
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
    StoreLittleEndian<uint32_t>(block + kReserved, 0);
}

void decodeBlock(const uint8_t* block, TeqDICOMFileInfo& record) {
    VisitRecordFields(record, [block](const char*, size_t offset, auto&& field) { get(block + offset, field); });
}

}  // namespace

std::vector<uint8_t> TeqDICOMFileWriteRead::EncodeRecord(const TeqDICOMFileInfo& record) {
    const size_t frames = record.FrameCount > 0 ? static_cast<size_t>(record.FrameCount) : 0;
    // The arrays must agree with the count, since a reader finds the next record from FrameCount
    // alone. A count of -1 means no frames and needs both arrays empty.
    if (record.FrameLengths.size() != frames || record.FrameOffsets.size() != frames) return {};
    // Two frames give 696 + 16 = 712 bytes, with the lengths at 696 and the offsets at 704.
    std::vector<uint8_t> bytes(kRecordSize + 8 * frames, 0);
    encodeBlock(record, bytes.data());
    uint8_t* lengths = bytes.data() + kRecordSize;
    uint8_t* offsets = lengths + 4 * frames;
    for (size_t i = 0; i < frames; ++i) {
        StoreLittleEndian<int32_t>(lengths + 4 * i, record.FrameLengths[i]);
        StoreLittleEndian<int32_t>(offsets + 4 * i, record.FrameOffsets[i]);
    }
    return bytes;
}

int TeqDICOMFileWriteRead::AppendRecord(const std::string& fileName, const TeqDICOMFileInfo& record) {
    const std::vector<uint8_t> bytes = EncodeRecord(record);
    // Refusing here, before the open, keeps an inconsistent record from creating an empty file.
    if (bytes.empty()) return 0;
    int fd = -1;
    for (int attempt = 0; attempt < kOpenAttempts && fd < 0; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(kOpenPause);
        fd = ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    }
    if (fd < 0) return 0;
    struct stat before {};
    // The size has to be taken before the first write, as it is the point a cut record is rolled
    // back to.
    const bool sized = ::fstat(fd, &before) == 0;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is repeated, and a short one continues from the bytes already done.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool written = done == bytes.size();
    // A cut record left in the file would shift every record appended after
    // it; the file goes back to the records it held.
    if (!written && done > 0 && sized) (void)::ftruncate(fd, before.st_size);
    // Some file systems report a write error only at close, so a failed close also gives 0.
    const bool closed = ::close(fd) == 0;
    return written && closed ? 1 : 0;
}

std::vector<std::unique_ptr<TeqDICOMFileInfo>> TeqDICOMFileWriteRead::ReadAll(const void* start, size_t size) {
    SetBlock(start, size);
    // Reading ends at the first record refused; those before it are kept.
    std::vector<std::unique_ptr<TeqDICOMFileInfo>> records;
    while (auto record = ReadRecord()) records.push_back(std::move(record));
    SetBlock(nullptr, 0);
    return records;
}

void TeqDICOMFileWriteRead::SetBlock(const void* start, size_t size) {
    FStart = static_cast<const uint8_t*>(start);
    // A null start counts as size 0, so ReadRecord returns null without touching it.
    FSize = FStart ? size : 0;
    FPosition = 0;
}

std::unique_ptr<TeqDICOMFileInfo> TeqDICOMFileWriteRead::ReadRecord() {
    // Cannot wrap, because FPosition advances only by bytes found to be within the block.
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
        // Tested before the arrays are sized, so a garbage count allocates nothing. With 712 bytes
        // remaining, 2 frames need 16 of the 16 left and pass, while 3 need 24 and fail.
        if (8 * frames > remaining - kRecordSize) return nullptr;  // cut or garbage count
        const uint8_t* lengths = block + kRecordSize;
        const uint8_t* offsets = lengths + 4 * frames;
        record->FrameLengths.resize(frames);
        record->FrameOffsets.resize(frames);
        for (uint64_t i = 0; i < frames; ++i) {
            record->FrameLengths[i] = LoadLittleEndian<int32_t>(lengths + 4 * i);
            record->FrameOffsets[i] = LoadLittleEndian<int32_t>(offsets + 4 * i);
        }
        used += 8 * frames;
    }
    // Moved only on success, so a refused record leaves the position at its start.
    FPosition += used;
    return record;
}

}  // namespace NUV_dicom
