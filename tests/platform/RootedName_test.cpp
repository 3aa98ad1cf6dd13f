/*
 * Checks how a name with either kind of slash becomes a path below a root folder. Each component
 * is matched against the entries on disc, and a name that is refused gives an empty path and a
 * reason, and tests as false.
 */
#include "platform/RootedName.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::resolveUnderRoot;
using testsupport::TempDir;
using testsupport::writeText;

TEST(RootedName, RefusesNamesThatCouldLeaveTheRoot) {
    TempDir dir;
    // "IMG/../A" would end inside the root, but ".." is refused wherever it leads. The length 3
    // keeps the zero byte in the string, which would otherwise end after the A.
    const std::string refused[] = {
        "",       "\\DICOM\\A",   "/etc/passwd", "C:\\DICOM\\A", "c:A",   "IMG\\..\\..\\x",
        "..",     "IMG/../A",     "A:stream",    std::string("A\0B", 3), ".\\.",
    };
    for (const std::string& name : refused) {
        const platform::RootedName resolved = resolveUnderRoot(dir.path(), name);
        EXPECT_FALSE(resolved) << name;
        EXPECT_TRUE(resolved.path.empty()) << name;
        EXPECT_FALSE(resolved.refusal.empty()) << name;
    }
}

TEST(RootedName, FindsEachComponentWithoutRegardToCase) {
    TempDir dir;
    fs::create_directories(dir / "img" / "s1");
    writeText(dir / "img" / "s1" / "a1", "");
    writeText(dir / "img" / "s1" / "B2", "");
    // Needs a file system that tells upper from lower case, or this would be the same file as B2.
    writeText(dir / "img" / "s1" / "b2", "");  // both exist: the one written so wins
    writeText(dir / "statinfo.dat", "");
    writeText(dir / "\xE9T\xC9", "");  // éTÉ
    fs::create_directories(dir / "IMG2");
    struct Case { const char* name; fs::path expected; };
    // Below a missing component nothing can be matched, so the rest is taken as written, as with
    // NEW and Deeper. A slash at the end only adds an empty component, so "IMG\" gives the folder
    // img itself.
    const Case cases[] = {
        {"IMG\\S1\\A1", dir / "img" / "s1" / "a1"},
        {"img/s1/a1", dir / "img" / "s1" / "a1"},
        {"IMG\\\\S1\\.\\A1", dir / "img" / "s1" / "a1"},  // empty and "." components
        {"IMG\\S1\\b2", dir / "img" / "s1" / "b2"},
        {"IMG\\S1\\B2", dir / "img" / "s1" / "B2"},
        {"StatInfo.dat", dir / "statinfo.dat"},
        {"\xC9t\xE9", dir / "\xE9T\xC9"},
        {"IMG\\S1\\NEW", dir / "img" / "s1" / "NEW"},         // to be made: as written
        {"IMG2\\NEW\\Deeper", dir / "IMG2" / "NEW" / "Deeper"},
        {"IMG\\", dir / "img"},
    };
    for (const Case& c : cases) {
        const platform::RootedName resolved = resolveUnderRoot(dir.path(), c.name);
        EXPECT_TRUE(resolved) << c.name << ": " << resolved.refusal;
        EXPECT_EQ(resolved.path, c.expected) << c.name;
    }
}

TEST(RootedName, TheCurrentFolderStaysAsItWas) {
    TempDir dir, elsewhere;
    writeText(dir / "dicomdir", "");
    // With an unrelated folder as the current one, a lookup that ignored the root would miss
    // dicomdir, and one that changed folder without going back would fail the last check.
    testsupport::CurrentDirScope here(elsewhere.path());
    EXPECT_EQ(resolveUnderRoot(dir.path(), "DICOMDIR").path, dir / "dicomdir");
    EXPECT_EQ(fs::current_path(), elsewhere.path());
}

}  // namespace
