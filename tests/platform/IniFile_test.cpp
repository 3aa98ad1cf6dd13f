/*
 * Checks reading and writing of INI files whose 8-bit text is kept byte for byte and whose names
 * match without regard to case. The reading tests share one sample text full of awkward lines,
 * while the writing tests compare the whole file afterwards. A write replaces the file, keeps the
 * unrelated lines and gives them CR LF line ends. A write that is refused or fails throws
 * IniFileError and leaves what was there, and reads follow changes made through another object.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

#include "platform/Text.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::IniFile;
using testsupport::readText;
using testsupport::TempDir;
using testsupport::writeText;

using Names = std::vector<std::string>;

// A file that exercises the reading rules: case, blanks, quotes, comments,
// repeated names, keys without '=', mixed line ends and 8-bit text.
const char* const kSample =
    "top=before any section\r\n"
    "[Vivavuvudur]\r\n"
    "  IPAddress =  10.0.0.1  \r\n"
    "Port=1024\n"
    "; Port=9\r\n"
    "Quoted=\"  spaced  \"\r"
    "Single='x'\r\n"
    "Unbalanced=\"x\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    "port=2048\r\n"
    "Name=Fran\xE7ois \x80\r\n"
    "Hex=0x1F\r\n"
    "Dollar=$ff\r\n"
    "Neg=-12\r\n"
    "Junk=12abc\r\n"
    "Big=4294967296\r\n"
    "Spaced Key = a = b\r\n"
    "\r\n"
    "  [ Display ]  \r\n"
    "Left=5\r\n"
    "[\xC9T\xC9]\r\n"
    "K=accented section\r\n"
    "[display]\r\n"
    "Left=99\r\n"
    "Top=7\r\n";

TEST(IniFile, ReadsLikeTheWindowsProfileFunctions) {
    TempDir dir;
    writeText(dir / "a.ini", kSample);
    IniFile ini(dir / "a.ini");

    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // The default passed below is "-", so an expected "-" means that the key was not found or has
    // no value, while "" means that it is there and empty.
    const Case cases[] = {
        {"Vivavuvudur", "IPAddress", "10.0.0.1"},  // name and value trimmed
        {"VIVAVUVUDUR", "ipaddress", "10.0.0.1"},  // case-insensitive names
        {"vivavuvudur", "Port", "1024"},           // first key of a name wins; LF line end
        {"Vivavuvudur", "; Port", "-"},            // comments are never keys
        {"Vivavuvudur", "Quoted", "  spaced  "},   // matching quotes removed; lone CR line end
        {"Vivavuvudur", "Single", "x"},
        {"Vivavuvudur", "Unbalanced", "\"x"},
        {"Vivavuvudur", "Empty", ""},              // present but empty: not the default
        {"Vivavuvudur", "NoEquals", "-"},          // a key without a value reads as the default
        {"Vivavuvudur", "Name", "Fran\xE7ois \x80"},  // 8-bit text unchanged
        {"Vivavuvudur", "Spaced Key", "a = b"},
        {"Vivavuvudur", "top", "-"},               // lines before the first section belong to none
        {"Display", "Left", "5"},                  // section name trimmed; first section wins
        {"Display", "Top", "-"},                   // keys of a repeated section are not read
        {"\xE9t\xE9", "K", "accented section"},    // Windows-1252 letters fold too
        {"Missing", "Left", "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "-"), c.expected) << "[" << c.section << "] " << c.key;
}

TEST(IniFile, ReadsIntegersOrTheDefault) {
    TempDir dir;
    writeText(dir / "a.ini", kSample);
    IniFile ini(dir / "a.ini");
    struct Case {
        const char* key;
        int32_t expected;
    };
    // Hexadecimal is read after 0x or $, so 0x1F gives 31 and $ff gives 255. The text has to be a
    // number as a whole and fit: 12abc, an empty value, an address and 4294967296, which is 2 to
    // the power of 32, all give the default 7.
    const Case cases[] = {{"Port", 1024}, {"Hex", 31}, {"Dollar", 255}, {"Neg", -12},
                          {"Junk", 7},    {"Big", 7},  {"Empty", 7},    {"IPAddress", 7}};
    for (const Case& c : cases) EXPECT_EQ(ini.ReadInteger("Vivavuvudur", c.key, 7), c.expected) << c.key;
}

TEST(IniFile, ListsSectionsAndKeysInFileOrder) {
    TempDir dir;
    writeText(dir / "a.ini", kSample);
    IniFile ini(dir / "a.ini");
    // The sample has both "[ Display ]" and "[display]"; the name is listed once, in its first
    // spelling and without the blanks.
    EXPECT_EQ(ini.ReadSections(), (Names{"Vivavuvudur", "Display", "\xC9T\xC9"}));
    // Unlike sections, repeated keys are all listed, so both Port and port appear. NoEquals is
    // listed too, although ReadString gives the default for it.
    EXPECT_EQ(ini.ReadSection("vivavuvudur"),
              (Names{"IPAddress", "Port", "Quoted", "Single", "Unbalanced", "Empty", "NoEquals", "port", "Name",
                     "Hex", "Dollar", "Neg", "Junk", "Big", "Spaced Key"}));
    EXPECT_EQ(ini.ReadSection("Display"), (Names{"Left"}));
    EXPECT_TRUE(ini.ReadSection("Missing").empty());
    EXPECT_TRUE(ini.SectionExists("DISPLAY"));
}

TEST(IniFile, MissingFileReadsAsEmpty) {
    TempDir dir;
    // Nothing creates this file, so neither the constructor nor the reads may fail because it is
    // missing.
    IniFile ini(dir / "none.ini");
    EXPECT_EQ(ini.ReadString("S", "K", "d"), "d");
    EXPECT_EQ(ini.ReadInteger("S", "K", 3), 3);
    EXPECT_TRUE(ini.ReadSections().empty());
}

TEST(IniFile, WritesInPlaceAndKeepsEverythingElse) {
    struct Case {
        const char* name;
        // Null means that there is no file at the start, while "" makes an empty one.
        const char* before;
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    };
    // The input has LF line ends and the result CR LF, on untouched lines too. A replaced line
    // keeps the key's spelling but loses the blanks around '=', so "A = 1 " becomes "A=9". A new
    // key goes right after the last key, ahead of the blank line before the next section. A last
    // line without a line end gets one before a new section follows. A value loses its leading
    // blanks but keeps the trailing ones, so " v " is stored as "K=v ".
    const Case cases[] = {
        {"replace keeps the old spelling and other lines", "; note\n[S]\nA = 1 \nb=2\n[T]\nA=3\n", "s", "a", "9",
         "; note\r\n[S]\r\nA=9\r\nb=2\r\n[T]\r\nA=3\r\n"},
        {"new key after the last key of its section", "[S]\nA=1\n\n[T]\nB=2\n", "S", "C", "3",
         "[S]\r\nA=1\r\nC=3\r\n\r\n[T]\r\nB=2\r\n"},
        {"new key in an empty section", "[S]\n[T]\n", "S", "C", "3", "[S]\r\nC=3\r\n[T]\r\n"},
        {"new section at the end", "[S]\nA=1", "New", "K", "v", "[S]\r\nA=1\r\n[New]\r\nK=v\r\n"},
        {"new file", nullptr, "S", "K", " v ", "[S]\r\nK=v \r\n"},
        {"8-bit value unchanged", "", "S", "K", "\xE9\x80\xFF", "[S]\r\nK=\xE9\x80\xFF\r\n"},
        {"only the first key of a name", "[S]\nK=1\nk=2\n", "S", "K", "3", "[S]\r\nK=3\r\nk=2\r\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (c.before) writeText(dir / "a.ini", c.before);
        IniFile ini(dir / "a.ini");
        ini.WriteString(c.section, c.key, c.value);
        EXPECT_EQ(readText(dir / "a.ini"), c.after) << c.name;
    }
}

TEST(IniFile, EraseSectionRemovesEverySectionOfThatName) {
    TempDir dir;
    // A section runs up to the next header, so the comment line between [b] and [C] is removed
    // with it, whatever its text says.
    writeText(dir / "a.ini", "[A]\nx=1\n[b]\ny=2\n; kept\n[C]\nz=3\n[B]\nw=4\n");
    IniFile ini(dir / "a.ini");
    ini.EraseSection("B");
    EXPECT_EQ(readText(dir / "a.ini"), "[A]\r\nx=1\r\n[C]\r\nz=3\r\n");
    // Erasing a section that is not there is no error and changes nothing.
    ini.EraseSection("Missing");
    EXPECT_EQ(readText(dir / "a.ini"), "[A]\r\nx=1\r\n[C]\r\nz=3\r\n");
}

TEST(IniFile, SeesWritesOfAnotherObjectOnTheSameFile) {
    TempDir dir;
    // Both objects are made before the file exists, so the reader first sees it missing and has to
    // notice when it appears.
    IniFile reader(dir / "a.ini");
    IniFile writer(dir / "a.ini");
    EXPECT_EQ(reader.ReadString("S", "K", "-"), "-");
    writer.WriteString("S", "K", "1");
    EXPECT_EQ(reader.ReadString("S", "K", "-"), "1");
    // This write leaves the file at the same size and follows closely on the last one, so neither
    // the size nor a coarse time stamp would be enough to show the reader the change.
    writer.WriteString("S", "K", "2");
    EXPECT_EQ(reader.ReadString("S", "K", "-"), "2");
}

TEST(IniFile, WriteReplacesTheFileAtomicallyAndKeepsItsPermissions) {
    TempDir dir;
    writeText(dir / "a.ini", "[S]\nK=1\n");
    ::chmod((dir / "a.ini").c_str(), 0640);
    IniFile ini(dir / "a.ini");
    ini.WriteString("S", "K", "2");
    struct stat info{};
    ASSERT_EQ(::stat((dir / "a.ini").c_str(), &info), 0);
    // The mask drops the file type bits from st_mode. A newly made file would get the default
    // permissions, often 0644, so 0640 shows that the old ones were carried over.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Nothing but the file itself is left in the folder.
    size_t entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST(IniFile, RefusesWritesThatWouldBreakTheFileAndLeavesItUnchanged) {
    TempDir dir;
    writeText(dir / "a.ini", "[S]\nK=1\n");
    IniFile ini(dir / "a.ini");
    // The line break would end the value and turn the rest into a section header.
    EXPECT_THROW(ini.WriteString("S", "K", "1\r\n[Evil]"), platform::IniFileError);
    // Written out, this would be the line "A=B=1", which reads back as key A with the value "B=1".
    EXPECT_THROW(ini.WriteString("S", "A=B", "1"), platform::IniFileError);
    // The bracket within the name would end the header early.
    EXPECT_THROW(ini.WriteString("S]x", "K", "1"), platform::IniFileError);
    EXPECT_THROW(ini.WriteString("S", "", "1"), platform::IniFileError);
    // The line ends are still LF; a rewrite, even one with the same settings, would have made them
    // CR LF.
    EXPECT_EQ(readText(dir / "a.ini"), "[S]\nK=1\n");

    IniFile nowhere(dir / "no-such-folder" / "a.ini");
    try {
        nowhere.WriteString("S", "K", "1");
        FAIL() << "a write into a missing folder succeeded";
    } catch (const platform::IniFileError& e) {
        // The message has to name the path, so that a user can tell which file could not be
        // written.
        EXPECT_NE(std::string(e.what()).find("no-such-folder"), std::string::npos) << e.what();
    }

    // A file that is there but cannot be read reads as empty; writing it
    // would throw away every setting it holds.
    std::filesystem::create_directory(dir / "unreadable.ini");
    // A folder of that name plays the part of such a file: it exists, but its content cannot be
    // read.
    IniFile unreadable(dir / "unreadable.ini");
    EXPECT_EQ(unreadable.ReadString("S", "K", "default"), "default");
    try {
        unreadable.WriteString("S", "K", "1");
        FAIL() << "a write over an unreadable file succeeded";
    } catch (const platform::IniFileError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot read"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "unreadable.ini"));
}

TEST(IniFile, ReadAllGivesWhatTheReadsGive) {
    TempDir dir;
    writeText(dir / "a.ini", kSample);
    IniFile ini(dir / "a.ini");
    // ReadAll has to agree with the separate calls, so the names, keys and values it gives are
    // each compared with what ReadSections, ReadSection and ReadString return.
    const std::vector<IniFile::Section> all = ini.ReadAll();
    Names names;
    for (const IniFile::Section& s : all) names.push_back(s.name);
    EXPECT_EQ(names, ini.ReadSections());
    for (const IniFile::Section& s : all) {
        // Every key with a value in file order; the first of a name holds what ReadString gives.
        Names keys, expected, seen;
        for (const auto& [key, value] : s.values) {
            keys.push_back(key);
            // Folded so that port counts as a repeat of Port. ReadString gives only the first
            // value, 1024, so the 2048 of the repeat must not be compared with it.
            const std::string folded = platform::lowerCase1252(key);
            if (std::find(seen.begin(), seen.end(), folded) == seen.end()) {
                seen.push_back(folded);
                EXPECT_EQ(value, ini.ReadString(s.name, key, "<default>")) << "[" << s.name << "] " << key;
            }
        }
        // ReadSection also lists keys without '=', which ReadAll leaves out because they have no
        // value, so the sample's one such key is dropped here.
        for (const std::string& key : ini.ReadSection(s.name))
            if (key != "NoEquals") expected.push_back(key);
        EXPECT_EQ(keys, expected) << "[" << s.name << "]";
    }
}

TEST(IniFile, WriteStringsWritesAllKeysAtOnceOrNone) {
    TempDir dir;
    writeText(dir / "a.ini", "[S]\nK=1\n[T]\nX=0\n");
    IniFile ini(dir / "a.ini");
    // The pairs are applied in order and match without regard to case: k finds the line that K has
    // just set, so the result is one line, K=3, and New follows it.
    ini.WriteStrings("S", {{"K", "2"}, {"New", "n"}, {"k", "3"}});
    // The section is new and goes to the end of the file. The second A replaces the value of the
    // first where it stands, so A=c still comes before B=b.
    ini.WriteStrings("U", {{"A", "a"}, {"B", "b"}, {"A", "c"}});
    EXPECT_EQ(readText(dir / "a.ini"), "[S]\r\nK=3\r\nNew=n\r\n[T]\r\nX=0\r\n[U]\r\nA=c\r\nB=b\r\n");
    // K is valid by itself and comes first, yet the line break in the value of L has to stop both,
    // so nothing may reach the file before all pairs have passed.
    EXPECT_THROW(ini.WriteStrings("S", {{"K", "4"}, {"L", "bad\nvalue"}}), platform::IniFileError);
    EXPECT_EQ(ini.ReadString("S", "K", ""), "3") << "a refused key leaves the earlier ones unwritten";
}

}  // namespace
