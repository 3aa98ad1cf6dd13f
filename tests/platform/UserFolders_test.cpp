/*
 * Checks which folders are chosen from HOME and the XDG base directory variables, and the mode
 * they are created with. A temporary directory serves as HOME, and each case sets its variable in
 * a scope of its own, so cases do not affect one another's environment.
 */
#include "platform/UserFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::EnvScope;
using testsupport::TempDir;

TEST(UserFolders, FollowTheBaseDirectoryVariablesAndMakeOwnerOnlyFolders) {
    TempDir dir;
    EnvScope home("HOME", dir.path().c_str());
    // Named strings, because the table keeps only pointers into them.
    const std::string conf = (dir / "conf").string(), cache = (dir / "cache").string();
    struct Case {
        const char* variable;
        const char* value;
        std::string (*folder)();
        fs::path expected;
    };
    // A relative value counts like a missing one: both fall back to the folder under HOME. The
    // third case also meets the folder the second one made.
    const Case cases[] = {
        {"XDG_CONFIG_HOME", conf.c_str(), platform::ConfigFolder, dir / "conf" / "pylaxon"},
        {"XDG_CONFIG_HOME", nullptr, platform::ConfigFolder, dir / ".config" / "pylaxon"},
        {"XDG_CONFIG_HOME", "relative", platform::ConfigFolder, dir / ".config" / "pylaxon"},
        {"XDG_CACHE_HOME", cache.c_str(), platform::TemporaryFolder, dir / "cache" / "pylaxon"},
        {"XDG_CACHE_HOME", nullptr, platform::TemporaryFolder, dir / ".cache" / "pylaxon"},
    };
    for (const Case& c : cases) {
        EnvScope variable(c.variable, c.value);
        const std::string folder = c.folder();
        // The result ends in a slash, so a file name can be appended directly.
        EXPECT_EQ(folder, c.expected.string() + "/") << c.variable;
        struct stat info {};
        ASSERT_EQ(stat(folder.c_str(), &info), 0) << folder;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
}

TEST(UserFolders, AnExistingFolderKeepsItsMode) {
    TempDir dir;
    fs::create_directories(dir / "pylaxon");
    // 0750 differs from the 0700 of a new folder, so any tightening would show.
    fs::permissions(dir / "pylaxon", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EnvScope cache("XDG_CACHE_HOME", dir.path().c_str());
    EXPECT_EQ(platform::TemporaryFolder(), (dir / "pylaxon").string() + "/");
    struct stat info {};
    ASSERT_EQ(stat((dir / "pylaxon").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0750u);
}

}  // namespace
