/*
 * Turns the text of a lung CAD result list into records and hands each one to the image it belongs
 * to. ReadOKMERAInfoList cuts the block into numbered lines, parses each through
 * ParseOKMERAInfoLine and gathers good records and error texts side by side, so a bad line costs
 * only itself. AttachOKMERAInfoList then copies the matching results into an image's record, with
 * OKMERAInfoMatchesFile deciding by file name.
 */
#include "catalogue/uOKMERAInfo.h"

#include <array>

#include "catalogue/uDICOMFileInfo.h"
#include "platform/Text.h"

namespace NUV_dicom {

namespace {

constexpr size_t kWordCount = 5;

// Calls `onLine` with each line of the text and its number from 1.
template <typename OnLine>
void forEachLine(std::string_view text, OnLine onLine) {
    size_t number = 1;
    size_t first = 0;
    while (first < text.size()) {
        size_t end = first;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        onLine(text.substr(first, end - first), number);
        if (end < text.size() && text[end] == '\r') ++end;
        if (end < text.size() && text[end] == '\n') ++end;
        first = end;
        ++number;
    }
}

}  // namespace

std::string ParseOKMERAInfoLine(std::string_view line, TojOKMERAInfo& record) {
    std::array<std::string, kWordCount> words;
    size_t word = 0;
    for (char c : line) {
        if (c == ' ') {
            // Two blanks in a row leave an empty word between them; the fifth blank ends the scan
            // before the index can pass the array.
            if (++word == kWordCount) break;
        } else {
            words[word] += c;
        }
    }
    // Filled apart from `record`, which a failed number thus leaves untouched.
    TojOKMERAInfo parsed;
    parsed.Key = words[0];
    int32_t* const numbers[] = {&parsed.Y, &parsed.X, &parsed.Size};
    for (size_t i = 0; i < 3; ++i) {
        const auto value = platform::parseInt32(words[i + 1]);
        if (!value) return platform::notAnIntegerMessage(words[i + 1]);
        *numbers[i] = *value;
    }
    parsed.Label = words[4];
    record = std::move(parsed);
    return {};
}

std::string ReadOKMERAInfoList(const void* start, size_t size, std::vector<TojOKMERAInfo>& list) {
    list.clear();
    if (!start || size == 0) return {};
    const std::string_view text(static_cast<const char*>(start), size);
    std::string errors;
    forEachLine(text, [&](std::string_view line, size_t number) {
        TojOKMERAInfo record;
        if (std::string lineError = ParseOKMERAInfoLine(line, record); !lineError.empty()) {
            if (!errors.empty()) errors += '\n';
            errors += "Lung CAD results, line " + std::to_string(number) + " skipped: " + lineError;
            return;
        }
        list.push_back(std::move(record));
    });
    return errors;
}

bool OKMERAInfoMatchesFile(const TojOKMERAInfo& result, std::string_view fileName) {
    const size_t slash = fileName.find_last_of("/\\");
    const std::string_view baseName = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    // A name that ends in a slash has an empty base name, which an empty key would otherwise
    // equal.
    return !result.Key.empty() && baseName == result.Key;
}

void AttachOKMERAInfoList(const std::vector<TojOKMERAInfo>& results, TeqDICOMFileInfo& record) {
    for (const TojOKMERAInfo& result : results)
        if (OKMERAInfoMatchesFile(result, record.FileName)) record.OkmeraResults.push_back(result);
}

}  // namespace NUV_dicom
