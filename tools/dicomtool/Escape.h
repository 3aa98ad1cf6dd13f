#pragma once
// A value as the commands print it inside their tab-separated lines: a
// backslash, a tab and a line end inside it are written as "\\", "\t", "\n"
// (and "\r"), so that no value can break a line or a field apart.
#include <string>
#include <string_view>

namespace dicomtool {

inline std::string escapeValue(std::string_view value) {
    std::string text;
    text.reserve(value.size());
    for (const char c : value) {
        switch (c) {
        case '\\': text += "\\\\"; break;
        case '\t': text += "\\t"; break;
        case '\n': text += "\\n"; break;
        case '\r': text += "\\r"; break;
        default: text += c;
        }
    }
    return text;
}

}  // namespace dicomtool
