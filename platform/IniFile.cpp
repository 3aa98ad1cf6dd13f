/*
 * Parses an ini file into a list of its original lines, with indexes that find sections and keys
 * by lower-case name, and answers reads from that. Reads go through Current(), which opens the
 * file again only when its stamp on disc has changed. Writes edit a copy of the parsed content and
 * hand it to Save(), which renders the lines, replaces the file through AtomicFile and drops the
 * cache. Lines that are not edited keep their text, so comments and spacing survive a write. Const
 * reads change the cache without a lock, so threads sharing one object must take turns.
 */
#include "platform/IniFile.h"

#include "platform/AtomicFile.h"
#include "platform/Text.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

namespace platform {

namespace {

// Section and key names are looked up by their lower-case form.
std::string Folded(std::string_view name) { return lowerCase1252(name); }

std::string Describe(const std::filesystem::path& path, const std::string& what, int error) {
    return "ini file " + path.string() + ": " + what + ": " + std::strerror(error);
}

// Tells whether the file on disc is still the one that was parsed. Device and inode catch a file
// renamed over the old one, even if size and time happen to agree; size and time catch a change
// made in place.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    static FileStamp Of(const std::filesystem::path& path) {
        FileStamp stamp;
        struct stat info{};
        // A failed stat leaves the defaults, so two stamps of a missing file are equal and its
        // empty content is cached like any other.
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
std::string Unquoted(std::string_view value) {
    // The size test keeps a lone quote character as it is, since it would otherwise match itself
    // as both ends. Blanks inside the quotes survive: `" a "` gives ` a `, while `"a'` is returned
    // unchanged.
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        return std::string(value.substr(1, value.size() - 2));
    return std::string(value);
}

}  // namespace

// The lines are the data; sections and keys refer to them by position in `lines`. Positions stay
// right when the whole content is copied for a write, but inserting a line in the middle shifts
// them, and Index() must then run again.
struct IniFile::Content {
    // The file exists but could not be read: it reads as empty, and a write
    // would replace every setting in it, so writes are refused.
    bool unreadable = false;
    // Name and value are held as offsets, not as views, because a copied or moved Line has its
    // text at another address. The views are made on demand and last only as long as the text is
    // unchanged.
    struct Line {
        enum Kind { Other, Section, Key } kind = Other;  // Other: blank, comment or text before any section
        std::string text;  // the line as it stands in the file, without its line end
        // Where the section or key name and the key value (each trimmed) lie in the text.
        uint32_t nameAt = 0, nameSize = 0, valueAt = 0, valueSize = 0;
        bool hasValue = false;
        std::string_view name() const { return std::string_view(text).substr(nameAt, nameSize); }
        std::string_view value() const { return std::string_view(text).substr(valueAt, valueSize); }
        // `part` must be a view into this line's own `text`, since the offset is the distance
        // between the two pointers. So `text` has to be in place before the line is taken apart.
        void SetName(std::string_view part) {
            nameAt = static_cast<uint32_t>(part.data() - text.data());
            nameSize = static_cast<uint32_t>(part.size());
        }
        void SetValue(std::string_view part) {
            valueAt = static_cast<uint32_t>(part.data() - text.data());
            valueSize = static_cast<uint32_t>(part.size());
        }
    };
    struct Section {
        size_t header = 0;       // line of "[name]"
        // Starts at the header, so the first key of an empty section goes right below it. Later it
        // is the last key, which puts a new key before the blank lines and comments that end the
        // section.
        size_t lastKey = 0;      // the line after which a new key goes
        std::vector<size_t> keys;
        // First key of each folded name, made when a key is first looked up.
        mutable std::unordered_map<std::string, size_t> keyByName;
        // Set once keyByName matches `keys`; whoever adds a key after that must add it to both.
        mutable bool keysIndexed = false;
    };

    std::vector<Line> lines;
    std::vector<Section> sections;
    std::unordered_map<std::string, size_t> sectionByName;  // first section of each folded name
    FileStamp stamp;

    // Blanks and control characters off both ends, as platform::trim.
    static std::string_view Trimmed(std::string_view text) {
        size_t first = 0, last = text.size();
        while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
        while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
        return text.substr(first, last - first);
    }

    static Line ParseLine(std::string text) {
        Line line;
        // The text is moved in first because the views below, and the offsets taken from them,
        // must refer to the line's own copy.
        line.text = std::move(text);
        const std::string_view trimmed = Trimmed(line.text);
        if (trimmed.empty() || trimmed[0] == ';') return line;
        if (trimmed[0] == '[') {
            // The last ']' closes the name, so "[a]b] x" is the section "a]b" and the text behind
            // it is ignored. A line with '[' but no ']' falls through and is taken as a key.
            size_t close = trimmed.rfind(']');
            if (close != std::string_view::npos) {
                line.kind = Line::Section;
                line.SetName(Trimmed(trimmed.substr(1, close - 1)));
                return line;
            }
        }
        line.kind = Line::Key;
        // The first '=' splits the line, so a value may hold more of them: "a = b=c" has the name
        // "a" and the value "b=c".
        size_t equals = trimmed.find('=');
        if (equals == std::string_view::npos) {
            // Without '=' the whole line is the name and hasValue stays false. ReadSection still
            // lists it, but ReadString gives the default.
            line.SetName(trimmed);
        } else {
            line.SetName(Trimmed(trimmed.substr(0, equals)));
            line.SetValue(Trimmed(trimmed.substr(equals + 1)));
            line.hasValue = true;
        }
        return line;
    }

    void Parse(const std::string& bytes) {
        lines.reserve(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
        size_t start = 0;
        // Stops when the text is used up, so a final line end does not add an empty line. Without
        // that, each write would make the file one line longer.
        while (start < bytes.size()) {
            size_t end = bytes.find_first_of("\r\n", start);
            if (end == std::string::npos) end = bytes.size();
            lines.push_back(ParseLine(bytes.substr(start, end - start)));
            // Steps over the LF of a CR LF pair so that it counts as one line end: "a\r\nb\rc"
            // gives the three lines a, b and c.
            if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ++end;
            start = end + 1;
        }
        Index();
    }

    // Rebuilds the section list and name index from the kinds of the lines. Keys before the first
    // header belong to no section and cannot be found, yet their lines stay in `lines` and are
    // written back.
    void Index() {
        sections.clear();
        sectionByName.clear();
        Section* current = nullptr;
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            if (line.kind == Line::Section) {
                sections.push_back(Section{i, i, {}, {}, false});
                // emplace leaves an existing entry alone, which makes the first section of a name
                // win. A repeated section still gets its own entry in `sections`, so its keys do
                // not mix with those of the first.
                sectionByName.emplace(Folded(line.name()), sections.size() - 1);
                // Taken again after each push_back, which may have moved the sections.
                current = &sections.back();
            } else if (line.kind == Line::Key && current) {
                current->keys.push_back(i);
                current->lastKey = i;
            }
        }
    }

    const Section* FindSection(const std::string& name) const {
        auto found = sectionByName.find(Folded(name));
        return found == sectionByName.end() ? nullptr : &sections[found->second];
    }

    // Builds the name index of a section at its first lookup, so sections that are never searched
    // cost nothing. As in Index(), emplace keeps the first of several keys with one name.
    const std::unordered_map<std::string, size_t>& KeyIndex(const Section& s) const {
        if (!s.keysIndexed) {
            s.keyByName.clear();
            for (size_t i : s.keys) s.keyByName.emplace(Folded(lines[i].name()), i);
            s.keysIndexed = true;
        }
        return s.keyByName;
    }

    const Line* FindKey(const std::string& section, const std::string& key) const {
        const Section* s = FindSection(section);
        if (!s) return nullptr;
        const auto& index = KeyIndex(*s);
        auto found = index.find(Folded(key));
        return found == index.end() ? nullptr : &lines[found->second];
    }

    // Ends each line with CR LF whatever it had before, so the first write to a file with LF or CR
    // line ends converts it, and a last line without an end gets one.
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

// The returned reference points into the cache and holds until a later call finds a changed file
// or Save() drops it. Callers that edit therefore take a copy.
const IniFile::Content& IniFile::Current() const {
    // The stamp is taken before the file is read. If the file changes in between, the old stamp no
    // longer matches and the next call reads again; a stamp taken afterwards could mark old text
    // as current.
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
            char block[65536];
            // The last block is usually short: read() then reports failure although gcount() is
            // above zero, so the count has to be tested too or the end of the file would be lost.
            while (in.read(block, sizeof block) || in.gcount() > 0)
                bytes.append(block, static_cast<size_t>(in.gcount()));
            content->unreadable = !in.is_open() || in.bad();
        } catch (const std::exception&) {
            content->unreadable = true;
        }
        // Drops what was read before the error, so that half a file is never taken for the
        // settings.
        if (content->unreadable) bytes.clear();  // reads as empty
        content->Parse(bytes);
    }
    cache_ = std::move(content);
    return *cache_;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    const Content::Line* line = Current().FindKey(section, key);
    // Only the first key of a name is looked at. If "x" stands before "x=1", the result is the
    // default, not 1.
    if (!line || !line->hasValue) return defaultValue;
    return Unquoted(line->value());
}

int32_t IniFile::ReadInteger(const std::string& section, const std::string& key, int32_t defaultValue) const {
    // A missing key gives empty text, which ends in the default below. Quotes are already removed,
    // so `"12"` reads as 12.
    std::string text = ReadString(section, key, "");
    std::string_view digits(text);
    bool negative = false;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    int base = 10;
    // The size tests demand a digit after the prefix. A bare "0x" is parsed as decimal, stops at
    // the 'x' and gives the default.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    } else if (digits.size() > 1 && digits[0] == '$') {
        base = 16;
        digits.remove_prefix(1);
    }
    // The sign has been taken off already, but from_chars would accept another '-', so "--5" and
    // "0x-5" are turned away here.
    if (digits.empty() || digits[0] == '-' || digits[0] == '+') return defaultValue;
    // 64 bits are needed because the magnitude of the smallest result, 2147483648, does not fit in
    // 32. "-2147483648" is accepted, while "0xFFFFFFFF" is 4294967295 and gives the default rather
    // than -1.
    int64_t magnitude = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    // The whole text must be used up, so "12px" gives the default and not 12.
    if (error != std::errc() || end != digits.data() + digits.size()) return defaultValue;
    int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return defaultValue;
    return static_cast<int32_t>(value);
}

std::vector<std::string> IniFile::ReadSection(const std::string& section) const {
    const Content& content = Current();
    std::vector<std::string> names;
    if (const Content::Section* s = content.FindSection(section))
        for (size_t i : s->keys) names.emplace_back(content.lines[i].name());
    return names;
}

std::vector<std::string> IniFile::ReadSections() const {
    const Content& content = Current();
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (const Content::Section& s : content.sections) {
        const std::string_view name = content.lines[s.header].name();
        // Compares the folded name but returns the spelling of the first header: "[Main]" followed
        // by "[MAIN]" gives "Main" once.
        if (seen.insert(Folded(name)).second) names.emplace_back(name);
    }
    return names;
}

bool IniFile::SectionExists(const std::string& section) const { return Current().FindSection(section) != nullptr; }

void IniFile::VisitAll(const SectionVisitor& visit) const {
    const Content& content = Current();
    std::vector<std::pair<std::string_view, std::string>> values;
    for (size_t k = 0; k < content.sections.size(); ++k) {
        const Content::Section& s = content.sections[k];
        const std::string_view name = content.lines[s.header].name();
        if (content.sectionByName.at(Folded(name)) != k) continue;  // a later section of a name read before
        // One vector serves all sections. Clearing it here also makes it harmless that the visitor
        // moved the strings out.
        values.clear();
        for (size_t i : s.keys) {
            const Content::Line& line = content.lines[i];
            if (line.hasValue) values.emplace_back(line.name(), Unquoted(line.value()));
        }
        visit(name, values);
    }
}

std::vector<IniFile::Section> IniFile::ReadAll() const {
    std::vector<Section> all;
    VisitAll([&](std::string_view name, std::vector<std::pair<std::string_view, std::string>>& values) {
        Section section{std::string(name), {}};
        section.values.reserve(values.size());
        // Key names are views into the cached lines and must be copied; the values were made for
        // this call and can be moved.
        for (auto& [key, value] : values) section.values.emplace_back(std::string(key), std::move(value));
        all.push_back(std::move(section));
    });
    return all;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    WriteStrings(section, {{key, value}});
}

void IniFile::WriteStrings(const std::string& section, const std::vector<std::pair<std::string, std::string>>& values) {
    if (values.empty()) return;
    // All edits go into this copy. If an entry is refused, the exception leaves both the cache and
    // the file as they were, including the entries handled before it.
    Content content = Current();
    for (const auto& entry : values) {
        const std::string& key = entry.first;
        const std::string& value = entry.second;
        auto refuse = [&](const char* why) {
            throw IniFileError("ini file " + path_.string() + ": cannot write [" + section + "] " + key + ": " + why);
        };
        // Such a character would make the line read back as something else: a line end splits it
        // in two, and a ']' could end the name early.
        if (section.find_first_of("\r\n]") != std::string::npos) refuse("the section name holds a line end or ']'");
        std::string name = trim(key);
        if (name.empty() || name.find_first_of("\r\n=") != std::string::npos || name[0] == ';' || name[0] == '[')
            refuse("the key name is empty or holds a line end, '=', or a leading ';' or '['");
        if (value.find_first_of("\r\n") != std::string::npos) refuse("the value holds a line end");

        std::string text = value;
        // Leading blanks would be trimmed on reading anyway. For text of blanks only, the search
        // gives npos and erase() empties it.
        text.erase(0, text.find_first_not_of(" \t"));
        if (!content.FindSection(section)) {
            // A new section at the end; its index is kept up to date below.
            content.lines.push_back(Content::ParseLine("[" + section + "]"));
            const size_t header = content.lines.size() - 1;
            // An empty key index is correct for a section without keys, so it is marked as made.
            // `lastKey` is the header, now the last line, so the key is appended below.
            content.sections.push_back(Content::Section{header, header, {}, {}, true});
            content.sectionByName.emplace(Folded(section), content.sections.size() - 1);
        }
        // Looked up after the push_back above, which may move the sections and would leave an
        // earlier reference dangling.
        Content::Section& s = content.sections[content.sectionByName.at(Folded(section))];
        const auto& keys = content.KeyIndex(s);
        if (auto found = keys.find(Folded(name)); found != keys.end()) {
            Content::Line& line = content.lines[found->second];
            // Keeps the spelling of the name in the file but not the spacing: writing 2 to "WIDTH"
            // turns "Width = 1" into "Width=2".
            line = Content::ParseLine(std::string(line.name()) + "=" + text);
        } else if (s.lastKey + 1 == content.lines.size()) {
            content.lines.push_back(Content::ParseLine(name + "=" + text));
            const size_t at = content.lines.size() - 1;
            s.keys.push_back(at);
            s.keyByName.emplace(Folded(name), at);  // the index is made: KeyIndex above
            s.lastKey = at;
        } else {
            // Inside the file: the lines after it move, so the index is rebuilt.
            content.lines.insert(content.lines.begin() + static_cast<std::ptrdiff_t>(s.lastKey + 1),
                                 Content::ParseLine(name + "=" + text));
            // This replaces the sections, so `s` and `keys` are dangling from here on; the next
            // entry looks them up afresh.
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
        // Only a header changes the state, so comments and blank lines go with their section, and
        // text before the first header is kept.
        if (line.kind == Content::Line::Section) erasing = sameTextIgnoringCase(line.name(), section);
        if (!erasing) kept.push_back(std::move(line));
    }
    // Moving the lines out did not change the size of the old vector, so equal sizes mean that
    // nothing was erased and the file need not be written.
    if (kept.size() == content.lines.size()) return;
    // The indexes still describe the old lines. That does no harm because Save() uses only the
    // lines and the copy ends here.
    content.lines = std::move(kept);
    Save(content);
}

void IniFile::Save(const Content& content) {
    if (content.unreadable) throw IniFileError("ini file " + path_.string() + ": cannot read it, so it is not written");
    AtomicFile file(path_);
    const std::string bytes = content.Render();
    if (!file.create() || !file.write(bytes.data(), bytes.size()) || !file.commit())
        throw IniFileError(Describe(path_, file.failure(), file.error()));
    // Reached only after a successful commit; the next read then parses the new file and takes its
    // stamp.
    cache_.reset();
}

}  // namespace platform
