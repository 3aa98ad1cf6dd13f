/*
 * Checks a file replacement done in stages: create() makes a temporary file beside the target,
 * write() or map() fills it, and commit() puts it in the target's place. Until commit() the target
 * keeps its old content, and an object destroyed without one takes its temporary file with it.
 * Both fill helpers return success as a bool, so the tests can chain steps with && and stop at the
 * first failure. The outcome is judged from the folder itself, by reading the target back and
 * listing the entries.
 */
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "tests/support/TestSupport.h"

namespace {

using platform::AtomicFile;
using testsupport::folderEntries;
using testsupport::readText;
using testsupport::TempDir;
using testsupport::writeText;

const std::string kNew = "the new content";

bool Written(AtomicFile& file) { return file.write(kNew.data(), kNew.size()); }

bool Mapped(AtomicFile& file) {
    // The view is asked for at exactly the final size; null means the mapping failed, so nothing
    // may be copied then.
    uint8_t* view = file.map(kNew.size());
    if (view != nullptr) std::memcpy(view, kNew.data(), kNew.size());
    return view != nullptr;
}

TEST(AtomicFile, TheTargetChangesOnlyWhenTheCompleteFileIsCommitted) {
    for (const auto& fill : {Written, Mapped}) {
        TempDir dir;
        // Longer than the 15 bytes of the new text, so old bytes left behind at the end would show
        // after the commit.
        writeText(dir / "a.dat", "the old content, longer than the new one");
        AtomicFile file(dir / "a.dat");
        ASSERT_TRUE(file.create());
        ASSERT_TRUE(fill(file));
        EXPECT_EQ(readText(dir / "a.dat"), "the old content, longer than the new one");
        EXPECT_EQ(folderEntries(dir.path()).size(), 2u);  // the target and the temporary file beside it
        ASSERT_TRUE(file.commit());
        EXPECT_EQ(readText(dir / "a.dat"), kNew);
        EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"a.dat"});
    }
}

TEST(AtomicFile, ALinkIsReplacedAndWhatItNamedStaysAsItWas) {
    TempDir dir;
    std::filesystem::create_directory(dir / "outside");
    writeText(dir / "outside" / "a.dat", "old");
    std::filesystem::permissions(dir / "outside" / "a.dat", std::filesystem::perms::owner_read);
    std::filesystem::create_symlink(dir / "outside" / "a.dat", dir / "link.dat");
    // Names a file that does not exist; the listing of "outside" at the end shows that the commit
    // did not create it through the link.
    std::filesystem::create_symlink(dir / "outside" / "missing.dat", dir / "dangling.dat");
    for (const char* link : {"link.dat", "dangling.dat"}) {
        AtomicFile file(dir / link);
        ASSERT_TRUE(file.create() && Written(file) && file.commit()) << link;
        EXPECT_FALSE(std::filesystem::is_symlink(dir / link)) << link;
        EXPECT_EQ(readText(dir / link), kNew) << link;
        // A new file's permissions, not those of the file the link named.
        EXPECT_NE(std::filesystem::status(dir / link).permissions() & std::filesystem::perms::owner_write,
                  std::filesystem::perms::none)
            << link;
    }
    EXPECT_EQ(readText(dir / "outside" / "a.dat"), "old");
    EXPECT_EQ(folderEntries(dir / "outside"), std::vector<std::string>{"a.dat"});
}

TEST(AtomicFile, AFailedStepLeavesTheTargetAsItWasAndNoTemporaryFile) {
    struct Case {
        const char* what;
        std::string target;  // in the test's folder
        std::function<bool(AtomicFile&)> steps;
        std::string failure;  // "" when every step succeeds
        int error;
    };
    const Case cases[] = {
        {"missing folder", "missing/a.dat", [](AtomicFile& f) { return f.create(); }, "cannot create a temporary file in",
         ENOENT},
        {"a folder in the way", "folder", [](AtomicFile& f) { return f.create() && Written(f) && f.commit(); },
         "cannot replace the file", EISDIR},
        {"disc full while writing", "a.dat",
         [](AtomicFile& f) {
             // Four bytes are fewer than the 15 to be written, so the write fails with EFBIG. The
             // limit object lives until the lambda returns and so covers both steps.
             const testsupport::FileSizeLimit limit(4);
             return f.create() && Written(f);
         },
         "cannot write the temporary file", EFBIG},
        {"disc full while sizing the mapping", "a.dat",
         [](AtomicFile& f) {
             // Here the failure comes earlier: the mapping needs the file at its full size first,
             // so Mapped gets a null view and copies nothing.
             const testsupport::FileSizeLimit limit(4);
             return f.create() && Mapped(f);
         },
         "cannot give the temporary file its size", EFBIG},
        {"given up before the commit", "a.dat", [](AtomicFile& f) { return f.create() && Written(f); }, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeText(dir / "a.dat", "old");
        std::filesystem::create_directory(dir / "folder");
        const std::vector<std::string> before = folderEntries(dir.path());
        {
            AtomicFile file(dir / c.target);
            EXPECT_EQ(c.steps(file), c.failure.empty());
            // rfind at position 0 can match only at the start, so this compares the beginning of
            // the message and leaves its variable end, such as a path, open.
            EXPECT_EQ(file.failure().rfind(c.failure, 0), 0u) << file.failure();
            EXPECT_EQ(file.error(), c.error);
            // A failed step must have removed the temporary file while the object still lives. In
            // the case given up before the commit the file may stay until the destructor runs, so
            // only the listing after the scope counts.
            if (!c.failure.empty()) {
                EXPECT_EQ(folderEntries(dir.path()), before);
            }
        }
        EXPECT_EQ(folderEntries(dir.path()), before);
        EXPECT_EQ(readText(dir / "a.dat"), "old");
    }
}

}  // namespace
