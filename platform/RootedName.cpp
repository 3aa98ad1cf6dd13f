/*
 * Turns a file name written with either slash, and perhaps in the wrong letter case, into a path
 * below a root folder. splitUnderRoot() checks the text alone and returns a reason for refusing
 * it, or an empty string; resolveUnderRoot() then follows the components through the folders on
 * disc.
 */
#include "platform/RootedName.h"

#include <system_error>
#include <vector>

#include "platform/Text.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The entry of a folder that is the name but for letter case, or empty.
std::string findIgnoringCase(const fs::path& folder, const std::string& name) {
    std::string found;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string entry = it->path().filename().string();
        // Folders are listed in no fixed order, so of several matches the smallest name in byte
        // order is taken: "DATA" wins over "Data" on each run.
        if (sameTextIgnoringCase(entry, name) && (found.empty() || entry < found)) found = std::move(entry);
    }
    return found;
}

}  // namespace

std::string splitUnderRoot(std::string_view name, std::vector<std::string>& components) {
    components.clear();
    const auto quoted = [&] { return "\"" + std::string(name) + "\""; };
    if (name.empty()) return "the file name is empty";
    if (name.find('\0') != std::string_view::npos) return "the file name " + quoted() + " holds a NUL byte";
    if (isSeparator(name.front())) return "the file name " + quoted() + " is absolute";
    if (name.find(':') != std::string_view::npos) return "the file name " + quoted() + " holds a drive or a ':'";

    size_t start = 0;
    // Also runs once for start == size, where a name ending in a separator leaves an empty
    // component that is dropped below.
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !isSeparator(name[end])) ++end;
        const std::string_view component = name.substr(start, end - start);
        // Refused even where it would stay inside, as in "a/../b"; the components found so far are
        // cleared so that none are used.
        if (component == "..") {
            components.clear();
            return "the file name " + quoted() + " leads out of its folder";
        }
        if (!component.empty() && component != ".") components.emplace_back(component);
        start = end + 1;
    }
    if (components.empty()) return "the file name " + quoted() + " names no file";
    return std::string();
}

RootedName resolveUnderRoot(const fs::path& root, std::string_view name) {
    RootedName result;
    std::vector<std::string> components;
    std::string refusal = splitUnderRoot(name, components);
    if (!refusal.empty()) return {{}, std::move(refusal)};

    fs::path path = root;
    bool searching = true;  // false once a folder is missing: nothing below it exists
    for (const std::string& component : components) {
        std::error_code error;
        // An exact match wins over one that differs in case. symlink_status looks at the link
        // itself, so a link without a target still counts as present.
        if (searching && !fs::exists(fs::symlink_status(path / component, error))) {
            const std::string found = findIgnoringCase(path, component);
            if (!found.empty()) {
                path /= found;
                continue;
            }
            // From here on the components are added as given, so the name of a file still to be
            // created keeps its spelling.
            searching = false;
        }
        path /= component;
    }
    result.path = std::move(path);
    return result;
}

}  // namespace platform
