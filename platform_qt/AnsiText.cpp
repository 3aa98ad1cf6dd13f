/*
 * Converts between 8-bit code pages and Qt's UTF-16 one unit at a time, so a result is as long as
 * its input. Each code page has one decoding function. Encoding copies the ranges that are equal
 * on both sides and otherwise searches for a byte that decodes to the wanted unit, which keeps the
 * two directions in step. Character sets other than 177 and 204 go to the Windows-1252 pair.
 */
#include "platform_qt/AnsiText.h"

namespace platform {

namespace {

// Windows-1252 0x80..0x9F; 0 where the code page leaves the byte undefined
// (those bytes map to the C1 control of the same value, as Windows does).
const char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Byte 0x80 gives U+20AC from the table; 0x81 has a 0 there and falls through to U+0081.
char16_t Decode(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0 && kHighControls[byte - 0x80] != 0) return kHighControls[byte - 0x80];
    return byte;
}

}  // namespace

QString FromAnsi(const std::string& text) {
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    for (char c : text) result.append(QChar(Decode(static_cast<unsigned char>(c))));
    return result;
}

namespace {

// The single-byte exceptions come first because 0xDF, 0xFD and 0xFE also lie in the ranges that
// the U+FFFD test below rejects.
char16_t DecodeHebrew(unsigned char byte) {
    if (byte < 0xA0) return byte;
    if (byte == 0xAA) return 0x00D7;
    if (byte == 0xBA) return 0x00F7;
    if (byte == 0xDF) return 0x2017;
    // The letters are contiguous in both sets: 0xE0 gives U+05D0 and 0xFA gives U+05EA.
    if (byte >= 0xE0 && byte <= 0xFA) return static_cast<char16_t>(0x05D0 + (byte - 0xE0));
    if (byte == 0xFD) return 0x200E;
    if (byte == 0xFE) return 0x200F;
    if (byte == 0xA1 || (byte >= 0xBF && byte < 0xE0) || byte > 0xFA) return 0xFFFD;
    return byte;  // 0xA0, 0xA2..0xBE as Latin-1
}

char16_t DecodeCyrillic(unsigned char byte) {
    if (byte <= 0xA0 || byte == 0xAD) return byte;
    if (byte == 0xF0) return 0x2116;
    if (byte == 0xFD) return 0x00A7;
    // A fixed offset covers the rest: 0xB0 gives U+0410. The bytes tested above are the ones that
    // break this pattern.
    return static_cast<char16_t>(0x0400 + (byte - 0xA0));
}

}  // namespace

QString FromCharSet(const std::string& text, int charSet) {
    if (charSet != 177 && charSet != 204) return FromAnsi(text);
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        result.append(QChar(charSet == 177 ? DecodeHebrew(byte) : DecodeCyrillic(byte)));
    }
    return result;
}

std::string ToCharSet(const QString& text, int charSet) {
    if (charSet != 177 && charSet != 204) return ToAnsi(text);
    std::string result;
    result.reserve(static_cast<size_t>(text.size()));
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        char byte = '?';
        if (unit < 0x80) {
            byte = static_cast<char>(unit);
        } else if (unit != 0xFFFD) {
            for (int b = 0x80; b < 0x100; ++b) {
                const auto candidate = static_cast<unsigned char>(b);
                const char16_t decoded = charSet == 177 ? DecodeHebrew(candidate) : DecodeCyrillic(candidate);
                if (decoded == unit) {
                    byte = static_cast<char>(b);
                    break;
                }
            }
        }
        result.push_back(byte);
    }
    return result;
}

std::string ToAnsi(const QString& text) {
    std::string result;
    result.reserve(static_cast<size_t>(text.size()));
    for (QChar c : text) {
        char16_t unit = c.unicode();
        char byte = '?';
        if (unit < 0x80 || (unit >= 0xA0 && unit < 0x100)) {
            byte = static_cast<char>(unit);
        } else {
            // U+20AC is found at i = 0 and becomes 0x80. U+0081 returns to byte 0x81, but U+0080
            // finds no match and stays '?'.
            for (int i = 0; i < 32; ++i) {
                if (Decode(static_cast<unsigned char>(0x80 + i)) == unit) byte = static_cast<char>(0x80 + i);
            }
        }
        result.push_back(byte);
    }
    return result;
}

}  // namespace platform
