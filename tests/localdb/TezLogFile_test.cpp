/*
 * Checks the log writer by what it leaves on disk, mostly comparing whole files. A test makes a
 * scratch folder, lets Prepare point a log at it with a frozen clock, calls Write and reads back
 * the log folder or error.log. The result of Write is checked too: true also for an entry its
 * level holds back, false once the entry could not be stored. Rotation tests put files in place
 * first, since sizes and numbers decide what moves.
 */
#include "localdb/TezLogFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

using sources::TezLogFile;
using testsupport::folderEntries;
using testsupport::readText;
using testsupport::TempDir;
using testsupport::writeText;

namespace {

// Must stay the text form of FixedTime, as the expected lines are built from it.
const char* const kStamp = "17/12/2026 23:30:05";

platform::DateTime FixedTime() {
    return {platform::encodeDate(2026, 12, 17).value + platform::encodeTime(23, 30, 5, 0).value};
}

// A log in dir/logs with a fixed clock and short retries.
void Prepare(TezLogFile& log, const TempDir& dir) {
    // Write makes this folder itself; a test that needs files in it beforehand creates it. The
    // error folder lies one level up, so error.log does not show among the log files.
    log.Folder = (dir / "logs").string();
    log.ErrorFolder = dir.path().string();
    log.Clock = FixedTime;
    log.RetryPause = 1;
    log.RetryCount = 2;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", from)) {
        lines.push_back(text.substr(from, at - from));
        from = at + 2;
    }
    // Text after the last CR LF leaves from short of the size: "a\r\nb" stops at 3 of 4. Empty
    // text passes with no lines.
    EXPECT_EQ(from, text.size()) << "every line ends in CR LF";
    return lines;
}

TEST(TezLogFile, ConstructorDefaults) {
    TempDir dir;
    testsupport::CurrentDirScope here(dir.path());
    TezLogFile log;
    EXPECT_EQ(log.Name, "logfile");
    EXPECT_EQ(std::filesystem::path(log.Folder), std::filesystem::current_path());
    EXPECT_EQ(log.ErrorFolder, log.Folder);
    EXPECT_EQ(log.SizeLimit, 100u);
    EXPECT_EQ(log.FileCountLimit, 10u);
    EXPECT_EQ(log.LineWidth, 80u);
    EXPECT_EQ(log.RetryPause, 100u);
    EXPECT_EQ(log.RetryCount, 1000u);
    EXPECT_EQ(log.Level, 2u);
    EXPECT_EQ(sources::LogFileManager, nullptr);
}

TEST(TezLogFile, LevelLetsKindsThrough) {
    struct Case {
        uint32_t level;
        int32_t kind;
        bool written;
    };
    // Levels 1 and 2 pass kinds up to their own number and 3 passes 7 as well; 0 and 4 hold back
    // even kind 1.
    const Case cases[] = {
        {0, 1, false}, {1, 1, true},  {1, 2, false}, {2, 1, true}, {2, 2, true},
        {2, 3, false}, {3, 3, true},  {3, 7, true},  {4, 1, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        TezLogFile log;
        Prepare(log, dir);
        log.Level = c.level;
        EXPECT_TRUE(log.Write("Cap", c.kind, "text")) << "level " << c.level << " kind " << c.kind;
        EXPECT_EQ(log.Caption, "Cap");
        const auto file = dir / "logs" / "logfile.log";
        if (c.written)
            EXPECT_EQ(readText(file), std::string("(Cap) ") + kStamp + " text\r\n") << "level " << c.level << " kind " << c.kind;
        else
            EXPECT_FALSE(std::filesystem::exists(file)) << "level " << c.level << " kind " << c.kind;
    }
}

TEST(TezLogFile, CaptionIsEnclosedOnce) {
    struct Case {
        const char* caption;
        std::string first;
    };
    // An opening bracket alone decides: such a caption is taken as it is, closed or not. An empty
    // one gets no brackets, but the blank before the stamp stays.
    const Case cases[] = {
        {"(already)", std::string("(already) ") + kStamp + " x"},
        {"(open", std::string("(open ") + kStamp + " x"},
        {"dfo->save", std::string("(dfo->save) ") + kStamp + " x"},
        {"", std::string(" ") + kStamp + " x"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        TezLogFile log;
        Prepare(log, dir);
        ASSERT_TRUE(log.Write(c.caption, 1, "x"));
        EXPECT_EQ(Lines(readText(dir / "logs" / "logfile.log")), std::vector<std::string>{c.first}) << c.caption;
    }
}

TEST(TezLogFile, LongEntryIsWrappedAfterBlanks) {
    TempDir dir;
    TezLogFile log;
    Prepare(log, dir);
    // 200 characters: 40 words of four letters, each followed by a blank.
    std::string text;
    for (int i = 0; i < 40; ++i) text += std::string(4, static_cast<char>('a' + i % 26)) + " ";
    ASSERT_EQ(text.size(), 200u);
    ASSERT_TRUE(log.Write("Loader", 2, text));
    ASSERT_TRUE(log.Write("Loader", 1, "next"));

    // Chunks end at the last blank within the first 79 characters: 15 words of five.
    auto words = [&](int from, int count) { return text.substr(from * 5, count * 5); };
    // Blanks fall on every fifth character, so the last within 79 is number 75 and the 200 split
    // as 75 + 75 + 50. Caption and stamp do not count towards the width; the follow-on lines
    // repeat the caption with tabs in place of the stamp.
    const std::vector<std::string> expected = {
        std::string("(Loader) ") + kStamp + " " + words(0, 15),
        "(Loader)\t\t " + words(15, 15),
        "(Loader)\t\t " + words(30, 10).substr(0, 49),  // the trailing blank trimmed away
        std::string("(Loader) ") + kStamp + " next",
    };
    EXPECT_EQ(Lines(readText(dir / "logs" / "logfile.log")), expected);
}

TEST(TezLogFile, WordWithoutBlankIsCutAtWidthLessOne) {
    TempDir dir;
    TezLogFile log;
    Prepare(log, dir);
    const std::string word(200, 'w');
    ASSERT_TRUE(log.Write("", 1, word));
    const std::vector<std::string> expected = {
        std::string(" ") + kStamp + " " + std::string(79, 'w'),
        "\t\t " + std::string(79, 'w'),
        "\t\t " + std::string(42, 'w'),
    };
    EXPECT_EQ(Lines(readText(dir / "logs" / "logfile.log")), expected);

    // Tiny widths still end.
    for (uint32_t width : {0u, 1u, 2u}) {
        // Width less one is 0 for a width of 1 and wraps round for an unsigned 0, and a chunk of
        // no characters would never use up the text. How the text is split is left open here.
        TempDir other;
        TezLogFile narrow;
        Prepare(narrow, other);
        narrow.LineWidth = width;
        ASSERT_TRUE(narrow.Write("c", 1, "abc de"));
        EXPECT_FALSE(Lines(readText(other / "logs" / "logfile.log")).empty()) << width;
    }
}

TEST(TezLogFile, FullFileMovesToNumberZeroAndOlderOnesMoveUp) {
    TempDir dir;
    TezLogFile log;
    Prepare(log, dir);
    log.Name = "LocalDB";
    log.FileCountLimit = 10000;
    std::filesystem::create_directory(dir / "logs");
    // One byte under the limit of 100 * 1024 = 102400. The size is compared before the entry is
    // added, so this file still takes the line and ends above the limit.
    writeText(dir / "logs" / "LocalDB.log", std::string(102399, 'x'));
    writeText(dir / "logs" / "LocalDB0.log", "zero");
    writeText(dir / "logs" / "LocalDB1.log", "one");

    ASSERT_TRUE(log.Write("c", 1, "below the limit"));
    EXPECT_EQ(std::filesystem::file_size(dir / "logs" / "LocalDB.log"),
              102399u + (std::string("(c) ") + kStamp + " below the limit\r\n").size());
    EXPECT_EQ(readText(dir / "logs" / "LocalDB0.log"), "zero");

    writeText(dir / "logs" / "LocalDB.log", std::string(102400, 'x'));
    ASSERT_TRUE(log.Write("c", 1, "after the rotation"));
    EXPECT_EQ(readText(dir / "logs" / "LocalDB.log"), std::string("(c) ") + kStamp + " after the rotation\r\n");
    // The highest number has to move first (1 to 2, 0 to 1, then the live file to 0), or a file
    // would be overwritten before it moved; the contents show that none was.
    EXPECT_EQ(readText(dir / "logs" / "LocalDB0.log"), std::string(102400, 'x'));
    EXPECT_EQ(readText(dir / "logs" / "LocalDB1.log"), "zero");
    EXPECT_EQ(readText(dir / "logs" / "LocalDB2.log"), "one");
    EXPECT_EQ(folderEntries(dir / "logs"),
              (std::vector<std::string>{"LocalDB.log", "LocalDB0.log", "LocalDB1.log", "LocalDB2.log"}));
    EXPECT_FALSE(std::filesystem::exists(dir / "error.log"));
}

TEST(TezLogFile, LimitTenKeepsNumbersZeroToSeven) {
    TempDir dir;
    TezLogFile log;
    Prepare(log, dir);
    std::filesystem::create_directory(dir / "logs");
    for (int k = 0; k <= 12; ++k) writeText(dir / "logs" / ("logfile" + std::to_string(k) + ".log"), std::to_string(k));
    // Not numbered files of this log: they stay.
    for (const char* other : {"logfile10001.log", "logfile08.log", "logfilex.log", "other9.log"})
        writeText(dir / "logs" / other, "keep");
    writeText(dir / "logs" / "logfile.log", std::string(102400, 'x'));

    ASSERT_TRUE(log.Write("c", 1, "one"));
    // Stale 8..12 went first; the rotation then moved 0..7 to 1..8.
    EXPECT_EQ(readText(dir / "logs" / "logfile8.log"), "7");
    EXPECT_EQ(readText(dir / "logs" / "logfile1.log"), "0");
    // The live file is small now, so nothing rotates, but the clean-up still removes number 8,
    // which the first rotation had refilled. That leaves the live file, 0 to 7 and the four
    // others.
    ASSERT_TRUE(log.Write("c", 1, "two"));
    EXPECT_EQ(folderEntries(dir / "logs"),
              (std::vector<std::string>{"logfile.log", "logfile0.log", "logfile08.log", "logfile1.log",
                                        "logfile10001.log", "logfile2.log", "logfile3.log", "logfile4.log",
                                        "logfile5.log", "logfile6.log", "logfile7.log", "logfilex.log",
                                        "other9.log"}));
}

TEST(TezLogFile, MissingParentFolderIsReportedInErrorLog) {
    TempDir dir;
    TezLogFile log;
    Prepare(log, dir);
    // Two levels are missing: Write creates the last folder of the path but not its parents.
    log.Folder = (dir / "missing" / "logs").string();
    EXPECT_FALSE(log.Write("Loader", 1, "lost line"));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    EXPECT_EQ(readText(dir / "error.log"), std::string(kStamp) + " Can't create directory for log files " +
                                               log.Folder + " (Loader) lost line\r\n");

    // An error folder that cannot take "error.log" drops the line quietly.
    log.ErrorFolder = (dir / "missing").string();
    EXPECT_FALSE(log.Write("", 1, "x"));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(TezLogFile, LockedFileIsRetriedThenGivenUp) {
    TempDir dir;
    TezLogFile log;
    Prepare(log, dir);
    std::filesystem::create_directory(dir / "logs");
    const std::string path = (dir / "logs" / "logfile.log").string();
    writeText(path, "");
    // flock belongs to the open file, not to the process, so this descriptor keeps the log out
    // from within the same test, and read-only access is enough to lock.
    int holder = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    EXPECT_FALSE(log.Write("c", 1, "waiting"));
    EXPECT_EQ(readText(path), "");
    EXPECT_EQ(readText(dir / "error.log"),
              std::string(kStamp) + " Can't write information to logfile. Error of opening file (c) waiting\r\n");

    ::close(holder);
    // Closing the only descriptor freed the lock; the earlier failure must not stop later writes.
    EXPECT_TRUE(log.Write("c", 1, "free again"));
    EXPECT_EQ(readText(path), std::string("(c) ") + kStamp + " free again\r\n");
}

TEST(TezLogFile, FileThatCannotBeCreatedIsReported) {
    TempDir dir;
    TezLogFile log;
    Prepare(log, dir);
    // A folder blocks the file even for root, which permission bits would not.
    std::filesystem::create_directories(dir / "logs" / "logfile.log");  // a folder in the file's place
    EXPECT_FALSE(log.Write("c", 1, "x"));
    EXPECT_EQ(readText(dir / "error.log"), std::string(kStamp) + " Can't create log file (c) x\r\n");
}

}  // namespace
