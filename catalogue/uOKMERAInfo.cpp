#include "catalogue/uOKMERAInfo.h"

#include <array>

#include "platform/Text.h"

namespace {

constexpr size_t kWordCount = 5;

// Calls `onLine` for each line of the text; stops at the first error.
template <typename OnLine>
std::string forEachLine(std::string_view text, OnLine onLine) {
    size_t number = 1;
    size_t first = 0;
    while (first < text.size()) {
        size_t end = first;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        if (std::string error = onLine(text.substr(first, end - first), number); !error.empty()) return error;
        if (end < text.size() && text[end] == '\r') ++end;
        if (end < text.size() && text[end] == '\n') ++end;
        first = end;
        ++number;
    }
    return {};
}

}  // namespace

std::string ParseOKMERAInfoLine(std::string_view line, TojOKMERAInfo& record) {
    std::array<std::string, kWordCount> words;
    size_t word = 0;
    for (char c : line) {
        if (c == ' ') {
            if (++word == kWordCount) break;
        } else {
            words[word] += c;
        }
    }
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
    std::vector<TojOKMERAInfo> read;
    std::string error = forEachLine(text, [&read](std::string_view line, size_t number) -> std::string {
        TojOKMERAInfo record;
        if (std::string lineError = ParseOKMERAInfoLine(line, record); !lineError.empty())
            return "Lung CAD results, line " + std::to_string(number) + ": " + lineError;
        read.push_back(std::move(record));
        return {};
    });
    if (error.empty()) list = std::move(read);
    return error;
}
