/*
 * Turns numbers into text and implements the byte buffers behind element values. Buffer lengths
 * change in Resize or FGrowKeeping, which call FDoChange so that enclosing sets can renew the
 * sizes they keep. Text goes in through FSetText and comes out through FBytesAsText. The
 * multi-valued text stores no component list: it scans the bytes for separators at each call.
 */
#include "dicom/objects/uParticularValues.h"

#include <charconv>
#include <cinttypes>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace NUV_dicom {

namespace {

void dropTrailingZeros(std::string& digits) {
    // Without a point the zeros are significant: 100 would shrink to 1.
    if (digits.find('.') == std::string::npos) return;
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (!digits.empty() && digits.back() == '.') digits.pop_back();
}

std::string printed(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* pattern, ...) {
    char text[64];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

}  // namespace

std::string FormatFloat(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    // Negative zero compares equal to 0 too, so it never prints as -0.
    if (value == 0) return "0";
    // to_chars ignores the locale. Rounding to 15 digits first fixes the
    // exponent (9.9999999999999999 shows as 10).
    char text[400];
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14);
    const std::string scientific(text, result.ptr);
    const size_t e = scientific.find('e');
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    if (exponent >= -5 && exponent < 15) {
        // 14 - exponent decimals keep 15 significant digits: 1234.5 has exponent 3, so it gets 11
        // decimals before the zeros are dropped.
        result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 14 - exponent);
        std::string fixed(text, result.ptr);
        dropTrailingZeros(fixed);
        return fixed;
    }
    std::string mantissa = scientific.substr(0, e);
    dropTrailingZeros(mantissa);
    // Going through an int drops the plus sign and leading zeros: e-07 becomes E-7.
    return mantissa + "E" + std::to_string(exponent);
}

void ThrowOutOfRange() { throw std::out_of_range("vector"); }

std::string FormatNumber(uint16_t value) { return printed("%hu", value); }
std::string FormatNumber(int16_t value) { return printed("%hd", value); }
std::string FormatNumber(uint32_t value) { return printed("%" PRIu32, value); }
std::string FormatNumber(int32_t value) { return printed("%" PRId32, value); }
// Widening shows the float's own rounding: 0.1f gives 0.100000001490116.
std::string FormatNumber(float value) { return FormatFloat(static_cast<double>(value)); }
std::string FormatNumber(double value) { return FormatFloat(value); }

// --- TurValueBuffer ---

TurValueBuffer::TurValueBuffer(uint16_t vr, const void* data, uint32_t length)
    : TurValueBasis(vr), FData(length, static_cast<uint8_t>(PadByteOf(vr))), FPad(PadByteOf(vr)) {
    if (data != nullptr && length > 0) std::memcpy(FData.data(), data, length);
}

namespace {
uint32_t paddedLength(uint16_t vr, uint32_t length) {
    return (length % 2 == 1 && vr != VR::Item) ? length + 1 : length;
}
}  // namespace

TurValueBuffer::TurValueBuffer(uint16_t vr, uint32_t length, const void* data)
    : TurValueBasis(vr), FData(paddedLength(vr, length), static_cast<uint8_t>(PadByteOf(vr))), FPad(PadByteOf(vr)) {
    if (data != nullptr && length > 0) std::memcpy(FData.data(), data, length);
}

void TurValueBuffer::Resize(uint32_t length) {
    if (length == 0 && !FData.empty()) {
        FData.clear();
        FData.shrink_to_fit();
        FDoChange();
        return;
    }
    const uint32_t padded = paddedLength(FVR, length);
    // An unchanged padded size is refilled in place and not announced: asking for 3 bytes where 4
    // are held writes four pad bytes, except under VR::Item. An empty buffer resized to 0 passes
    // on and does announce.
    if (padded == FData.size() && !FData.empty()) {
        std::fill(FData.begin(), FData.end(), static_cast<uint8_t>(FPad));
        return;
    }
    FData.assign(padded, static_cast<uint8_t>(FPad));
    FDoChange();
}

void TurValueBuffer::FGrowKeeping(uint32_t length) {
    // The length is not rounded here; the caller must pass an even one.
    FData.resize(length, static_cast<uint8_t>(FPad));
    FDoChange();
}

void TurValueBuffer::CopyTo(void* destination) const {
    if (!FData.empty()) std::memcpy(destination, FData.data(), FData.size());
}

std::string TurValueBuffer::FBytesAsText(uint32_t count) const {
    return std::string(reinterpret_cast<const char*>(FData.data()), std::min<size_t>(count, FData.size()));
}

void TurValueBuffer::FSetText(const std::string& text) {
    // The size is announced before the text is copied, so whoever reacts to it still finds pad
    // bytes.
    Resize(static_cast<uint32_t>(text.size()));
    if (!text.empty()) std::memcpy(FData.data(), text.data(), text.size());
}

// --- TurCharArray ---

uint32_t TurCharArray::GetCount() const {
    if (FData.empty()) return 0;
    uint32_t separators = 0;
    for (uint8_t byte : FData)
        if (byte == static_cast<uint8_t>(FSeparator)) ++separators;
    // Empty components count: a lone separator makes two.
    return separators + 1;
}

std::string TurCharArray::GetValue(uint32_t index) const {
    const std::string text = FBytesAsText(GetSize());
    size_t start = 0;
    for (uint32_t i = 0; i < index; ++i) {
        const size_t next = text.find(FSeparator, start);
        // Fewer separators than index means the component does not exist.
        if (next == std::string::npos) return "";
        start = next + 1;
    }
    if (text.empty()) return "";
    const size_t end = text.find(FSeparator, start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void TurCharArray::AddValue(const std::string& text) {
    const std::string current = GetText();
    // Joining to the trimmed text keeps a trailing pad space from ending up before the separator.
    // When nothing is left after trimming, the new text replaces the value, without a leading
    // separator.
    SetText(current.empty() ? text : current + FSeparator + text);
}

}  // namespace NUV_dicom
