/*
 * Splits the text of a mount table into lines and fields and decodes the octal escapes of the
 * first three fields. Splitting comes before decoding, so a mount point such as
 * "/media/My\040Disc" stays one field although its decoded name holds a blank.
 */
#include "platform/MountTable.h"

#include <fstream>
#include <iterator>

namespace platform {

namespace {

bool isOctal(char c) { return c >= '0' && c <= '7'; }

// "\ooo" becomes the byte of that octal number; any other backslash stays.
std::string decodeField(std::string_view field) {
    std::string decoded;
    decoded.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        // The first digit is at most 3 because "\377" is 255, the largest value of a byte; "\400"
        // stays as it is. The size test keeps an escape cut off at the end of the field from being
        // read past it.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] <= '3' && isOctal(field[i + 1]) &&
            isOctal(field[i + 2]) && isOctal(field[i + 3])) {
            // For "\040" this is 0 * 64 + 4 * 8 + 0 = 32, the blank.
            decoded += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            decoded += field[i];
        }
    }
    return decoded;
}

std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Blanks at the end of the line leave an empty range, which is not a field.
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

}  // namespace

std::vector<MountEntry> parseMountTable(std::string_view text) {
    std::vector<MountEntry> entries;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::vector<std::string_view> fields = splitFields(text.substr(start, end - start));
        if (fields.size() >= 3)
            entries.push_back({decodeField(fields[0]), decodeField(fields[1]), decodeField(fields[2])});
        start = end + 1;
    }
    return entries;
}

std::optional<std::vector<MountEntry>> readMountTable(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // No value means the table could not be read, which callers can tell from a table without
    // entries.
    if (!in.is_open()) return std::nullopt;
    std::string text;
    try {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (in.bad()) return std::nullopt;
    return parseMountTable(text);
}

}  // namespace platform
