#pragma once
// An ini file read and written the way the Windows profile functions do it,
// so that settings files written by the Windows installations read the same:
//
//   - section and key names are compared without regard to case (ASCII and
//     the letters of Windows-1252); the first section and the first key of a
//     name win;
//   - names and values are trimmed of blanks and control characters; a value enclosed in a
//     pair of matching quotes (' or ") loses them when read;
//   - lines starting with ';' are comments: kept, never read as keys;
//   - lines end in CR LF when written; CR LF, LF and a lone CR are read;
//   - the text is 8-bit bytes and passes through unchanged;
//   - sections and keys keep their order; a new key goes after the last key
//     of its section, a new section at the end of the file.
//
// Every read looks at the file as it is on disc now (a missing or unreadable
// file reads as empty), so two objects on one file never disagree. Every write
// replaces the whole file at once: the new text goes into a temporary file in
// the same folder, which is then renamed over the old one.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// A write that could not be completed; the file on disc is unchanged.
class IniFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IniFile {
public:
    explicit IniFile(std::filesystem::path path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const std::filesystem::path& FileName() const { return path_; }

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    // A decimal value, or hexadecimal after "0x" or "$", with an optional sign;
    // anything else (also a number out of the 32-bit range) reads as the default.
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t defaultValue) const;
    // The key names of a section in file order; empty when the section is missing.
    std::vector<std::string> ReadSection(const std::string& section) const;
    // The section names in file order, each name once.
    std::vector<std::string> ReadSections() const;
    bool SectionExists(const std::string& section) const;

    // One section as the reads see it: its name and its keys with their
    // values as ReadString returns them, in file order. A key named twice
    // (letter case aside) is there twice; ReadString gives the first. A line
    // without '=' is left out.
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> values;
    };
    // Every section in file order, each name once (the first section of a
    // name, the one every read takes), from one reading of the file.
    std::vector<Section> ReadAll() const;
    // The same without copying names: `visit` gets each section's name and
    // its keys with their values, valid during the call (it may move the values).
    using SectionVisitor = std::function<void(std::string_view name,
                                              std::vector<std::pair<std::string_view, std::string>>& values)>;
    void VisitAll(const SectionVisitor& visit) const;

    // Throw IniFileError when the file cannot be replaced.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int32_t value);
    // Writes several keys of one section, in order, in one replacement of the
    // file: all of them or, on IniFileError, none.
    void WriteStrings(const std::string& section, const std::vector<std::pair<std::string, std::string>>& values);
    // Removes every section of that name with all its keys.
    void EraseSection(const std::string& section);

private:
    struct Content;
    const Content& Current() const;
    void Save(const Content& content);

    std::filesystem::path path_;
    // The parsed file and what identified it on disc when it was read.
    mutable std::unique_ptr<Content> cache_;
};

}  // namespace platform
