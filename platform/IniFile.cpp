#include "platform/IniFile.h"

#include "platform/AtomicFile.h"
#include "platform/Text.h"

#include <sys/stat.h>

#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

namespace platform {

namespace {

// Section and key names are looked up by their lower-case form.
std::string Folded(const std::string& name) { return lowerCase1252(name); }

std::string Describe(const std::filesystem::path& path, const std::string& what, int error) {
    return "ini file " + path.string() + ": " + what + ": " + std::strerror(error);
}

struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    static FileStamp Of(const std::filesystem::path& path) {
        FileStamp stamp;
        struct stat info{};
        if (::stat(path.c_str(), &info) != 0) return stamp;
        stamp.exists = true;
        stamp.device = info.st_dev;
        stamp.inode = info.st_ino;
        stamp.size = info.st_size;
        stamp.modified = info.st_mtim;
        return stamp;
    }

    bool operator==(const FileStamp& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

// The value as ReadString returns it: a pair of matching quotes removed.
std::string Unquoted(const std::string& value) {
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

struct IniFile::Content {
    // The file exists but could not be read: it reads as empty, and a write
    // would replace every setting in it, so writes are refused.
    bool unreadable = false;
    struct Line {
        enum Kind { Other, Section, Key } kind = Other;  // Other: blank, comment or text before any section
        std::string text;   // the line as it stands in the file, without its line end
        std::string name;   // section or key name, trimmed
        std::string value;  // key value, trimmed
        bool hasValue = false;
    };
    struct Section {
        size_t header = 0;       // line of "[name]"
        size_t lastKey = 0;      // the line after which a new key goes
        std::vector<size_t> keys;
        std::unordered_map<std::string, size_t> keyByName;  // first key of each folded name
    };

    std::vector<Line> lines;
    std::vector<Section> sections;
    std::unordered_map<std::string, size_t> sectionByName;  // first section of each folded name
    FileStamp stamp;

    static Line ParseLine(std::string text) {
        Line line;
        std::string trimmed = trim(text);
        line.text = std::move(text);
        if (trimmed.empty() || trimmed[0] == ';') return line;
        if (trimmed[0] == '[') {
            size_t close = trimmed.rfind(']');
            if (close != std::string::npos) {
                line.kind = Line::Section;
                line.name = trim(std::string_view(trimmed).substr(1, close - 1));
                return line;
            }
        }
        line.kind = Line::Key;
        size_t equals = trimmed.find('=');
        if (equals == std::string::npos) {
            line.name = trimmed;
        } else {
            line.name = trim(std::string_view(trimmed).substr(0, equals));
            line.value = trim(std::string_view(trimmed).substr(equals + 1));
            line.hasValue = true;
        }
        return line;
    }

    void Parse(const std::string& bytes) {
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find_first_of("\r\n", start);
            if (end == std::string::npos) end = bytes.size();
            lines.push_back(ParseLine(bytes.substr(start, end - start)));
            if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ++end;
            start = end + 1;
        }
        Index();
    }

    void Index() {
        sections.clear();
        sectionByName.clear();
        Section* current = nullptr;
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            if (line.kind == Line::Section) {
                sections.push_back(Section{i, i, {}, {}});
                sectionByName.emplace(Folded(line.name), sections.size() - 1);
                current = &sections.back();
            } else if (line.kind == Line::Key && current) {
                current->keys.push_back(i);
                current->keyByName.emplace(Folded(line.name), i);
                current->lastKey = i;
            }
        }
    }

    const Section* FindSection(const std::string& name) const {
        auto found = sectionByName.find(Folded(name));
        return found == sectionByName.end() ? nullptr : &sections[found->second];
    }

    const Line* FindKey(const std::string& section, const std::string& key) const {
        const Section* s = FindSection(section);
        if (!s) return nullptr;
        auto found = s->keyByName.find(Folded(key));
        return found == s->keyByName.end() ? nullptr : &lines[found->second];
    }

    std::string Render() const {
        std::string text;
        for (const Line& line : lines) {
            text += line.text;
            text += "\r\n";
        }
        return text;
    }
};

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {}

IniFile::~IniFile() = default;

const IniFile::Content& IniFile::Current() const {
    FileStamp stamp = FileStamp::Of(path_);
    if (cache_ && cache_->stamp == stamp) return *cache_;
    auto content = std::make_unique<Content>();
    content->stamp = stamp;
    if (stamp.exists) {
        std::string bytes;
        // A read error (a folder in the file's place, a failing disc) makes
        // the stream buffer throw rather than set a flag.
        try {
            std::ifstream in(path_, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            content->unreadable = !in.is_open() || in.bad();
        } catch (const std::exception&) {
            content->unreadable = true;
        }
        if (content->unreadable) bytes.clear();  // reads as empty
        content->Parse(bytes);
    }
    cache_ = std::move(content);
    return *cache_;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    const Content::Line* line = Current().FindKey(section, key);
    if (!line || !line->hasValue) return defaultValue;
    return Unquoted(line->value);
}

int32_t IniFile::ReadInteger(const std::string& section, const std::string& key, int32_t defaultValue) const {
    std::string text = ReadString(section, key, "");
    std::string_view digits(text);
    bool negative = false;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    } else if (digits.size() > 1 && digits[0] == '$') {
        base = 16;
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits[0] == '-' || digits[0] == '+') return defaultValue;
    int64_t magnitude = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (error != std::errc() || end != digits.data() + digits.size()) return defaultValue;
    int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return defaultValue;
    return static_cast<int32_t>(value);
}

std::vector<std::string> IniFile::ReadSection(const std::string& section) const {
    const Content& content = Current();
    std::vector<std::string> names;
    if (const Content::Section* s = content.FindSection(section))
        for (size_t i : s->keys) names.push_back(content.lines[i].name);
    return names;
}

std::vector<std::string> IniFile::ReadSections() const {
    const Content& content = Current();
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (const Content::Section& s : content.sections) {
        const std::string& name = content.lines[s.header].name;
        if (seen.insert(Folded(name)).second) names.push_back(name);
    }
    return names;
}

bool IniFile::SectionExists(const std::string& section) const { return Current().FindSection(section) != nullptr; }

std::vector<IniFile::Section> IniFile::ReadAll() const {
    const Content& content = Current();
    std::vector<Section> all;
    std::unordered_set<std::string> seen;
    for (const Content::Section& s : content.sections) {
        const std::string& name = content.lines[s.header].name;
        if (!seen.insert(Folded(name)).second) continue;
        Section section{name, {}};
        section.values.reserve(s.keys.size());
        for (size_t i : s.keys) {
            const Content::Line& line = content.lines[i];
            if (!line.hasValue) continue;
            auto first = s.keyByName.find(Folded(line.name));
            if (first != s.keyByName.end() && first->second == i) section.values.emplace_back(line.name, Unquoted(line.value));
        }
        all.push_back(std::move(section));
    }
    return all;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    WriteStrings(section, {{key, value}});
}

void IniFile::WriteStrings(const std::string& section, const std::vector<std::pair<std::string, std::string>>& values) {
    if (values.empty()) return;
    Content content = Current();
    for (const auto& entry : values) {
        const std::string& key = entry.first;
        const std::string& value = entry.second;
        auto refuse = [&](const char* why) {
            throw IniFileError("ini file " + path_.string() + ": cannot write [" + section + "] " + key + ": " + why);
        };
        if (section.find_first_of("\r\n]") != std::string::npos) refuse("the section name holds a line end or ']'");
        std::string name = trim(key);
        if (name.empty() || name.find_first_of("\r\n=") != std::string::npos || name[0] == ';' || name[0] == '[')
            refuse("the key name is empty or holds a line end, '=', or a leading ';' or '['");
        if (value.find_first_of("\r\n") != std::string::npos) refuse("the value holds a line end");

        std::string text = value;
        text.erase(0, text.find_first_not_of(" \t"));
        if (!content.FindSection(section)) {
            // A new section at the end; its index is kept up to date below.
            content.lines.push_back(Content::ParseLine("[" + section + "]"));
            const size_t header = content.lines.size() - 1;
            content.sections.push_back(Content::Section{header, header, {}, {}});
            content.sectionByName.emplace(Folded(section), content.sections.size() - 1);
        }
        Content::Section& s = content.sections[content.sectionByName.at(Folded(section))];
        if (auto found = s.keyByName.find(Folded(name)); found != s.keyByName.end()) {
            Content::Line& line = content.lines[found->second];
            line = Content::ParseLine(line.name + "=" + text);
        } else if (s.lastKey + 1 == content.lines.size()) {
            content.lines.push_back(Content::ParseLine(name + "=" + text));
            const size_t at = content.lines.size() - 1;
            s.keys.push_back(at);
            s.keyByName.emplace(Folded(name), at);
            s.lastKey = at;
        } else {
            // Inside the file: the lines after it move, so the index is rebuilt.
            content.lines.insert(content.lines.begin() + static_cast<std::ptrdiff_t>(s.lastKey + 1),
                                 Content::ParseLine(name + "=" + text));
            content.Index();
        }
    }
    Save(content);
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::EraseSection(const std::string& section) {
    Content content = Current();
    std::vector<Content::Line> kept;
    bool erasing = false;
    for (Content::Line& line : content.lines) {
        if (line.kind == Content::Line::Section) erasing = sameTextIgnoringCase(line.name, section);
        if (!erasing) kept.push_back(std::move(line));
    }
    if (kept.size() == content.lines.size()) return;
    content.lines = std::move(kept);
    Save(content);
}

void IniFile::Save(const Content& content) {
    if (content.unreadable) throw IniFileError("ini file " + path_.string() + ": cannot read it, so it is not written");
    AtomicFile file(path_);
    const std::string bytes = content.Render();
    if (!file.create() || !file.write(bytes.data(), bytes.size()) || !file.commit())
        throw IniFileError(Describe(path_, file.failure(), file.error()));
    cache_.reset();
}

}  // namespace platform
