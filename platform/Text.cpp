/*
 * Trims, parses and changes case one byte at a time, as unsigned values so that accented letters
 * fall into the right ranges. The two case mappings mirror each other and the comparison uses the
 * lower one, so a change to one needs its counterpart in the other.
 */
#include "platform/Text.h"

namespace platform {

std::string trim(std::string_view text) {
    size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
    return std::string(text.substr(first, last - first));
}

std::optional<int32_t> parseInt32(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // The limit is one above INT32_MAX so that -2147483648 gets through; the range check after
        // the loop then refuses +2147483648. Leaving at the first excess also keeps a long row of
        // digits from overflowing the 64-bit value.
        if (value > 2'147'483'648LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<int32_t>(value);
}

int32_t parseInt32Or(std::string_view text, int32_t fallback) { return parseInt32(text).value_or(fallback); }

std::string notAnIntegerMessage(std::string_view text) {
    return "'" + std::string(text) + "' is not a valid integer value";
}

namespace {

unsigned char upper1252(unsigned char c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    // 0xE4 becomes 0xC4. 0xFF stays out of the range because minus 32 would make it 0xDF, which is
    // ß and not its capital.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;  // à..þ except ÷
    switch (c) {
        case 0x9A: return 0x8A;  // š
        case 0x9C: return 0x8C;  // œ
        case 0x9E: return 0x8E;  // ž
        case 0xFF: return 0x9F;  // ÿ
        default: return c;
    }
}

unsigned char lower1252(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;  // À..Þ except ×
    switch (c) {
        case 0x8A: return 0x9A;  // Š
        case 0x8C: return 0x9C;  // Œ
        case 0x8E: return 0x9E;  // Ž
        case 0x9F: return 0xFF;  // Ÿ
        default: return c;
    }
}

template <unsigned char (*Change)(unsigned char)>
std::string changeCase(std::string_view text) {
    std::string changed(text);
    for (char& c : changed) c = static_cast<char>(Change(static_cast<unsigned char>(c)));
    return changed;
}

}  // namespace

std::string upperCase1252(std::string_view text) { return changeCase<upper1252>(text); }

std::string lowerCase1252(std::string_view text) { return changeCase<lower1252>(text); }

bool sameTextIgnoringCase(std::string_view a, std::string_view b) {
    // A case change maps one byte to one byte, so texts of different length can never match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower1252(static_cast<unsigned char>(a[i])) != lower1252(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace platform
