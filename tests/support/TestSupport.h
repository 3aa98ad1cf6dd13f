#pragma once
// Helpers shared by the test programs: running our tool and the oracles
// (DCMTK, pydicom), scratch folders, and the sample files that Debian's
// python3-pydicom installs.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

namespace fs = std::filesystem;

struct CommandResult {
    int status = -1;     // exit status, or -1 when the command could not run
    std::string output;  // standard output
};

// Runs a shell command line; standard error goes to the test's own stderr.
CommandResult run(const std::string& commandLine);

// Quotes a text for the shell.
std::string shellQuote(const std::string& text);

// The start of a command line that runs the rest on a new virtual X display
// of the given screen ("1024x768x24"), whose number Xvfb picks itself, so
// that test programs started at once never share a display.
std::string xvfbRun(const std::string& screen);

// build/tools/dicomtool of the build under test.
std::string dicomtool();
// The Debian interpreter that has pydicom and numpy.
std::string python3();
// The project's source folder.
fs::path sourceDir();
// The folder of pydicom's sample files, empty when python3-pydicom is missing.
fs::path pydicomDataDir();
// Every file below pydicomDataDir()/test_files whose name ends with ".dcm".
std::vector<fs::path> pydicomTestFiles();
// True when a program is on PATH.
bool haveProgram(const std::string& name);
// True when python3() imports every module of a comma-separated list
// ("pydicom, numpy"); remembered per list.
bool havePythonModules(const std::string& modules);
// True when the environment asks that every reference check run
// (NUV_REFERENCE_CHECKS=required, set by ./test.sh and CI): a missing
// reference tool or sample folder then fails the test instead of skipping it.
bool referenceChecksRequired();

std::vector<uint8_t> readBytes(const fs::path& path);
// A digest of a file's bytes (64-bit FNV-1a) as 16 hex digits, for tests that
// hold what an output was byte for byte without holding the file.
std::string digestOf(const fs::path& path);
void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes);
std::string readText(const fs::path& path);
void writeText(const fs::path& path, const std::string& text);

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// Makes a folder the process's current folder for the object's lifetime.
class CurrentDirScope {
public:
    explicit CurrentDirScope(const fs::path& folder);
    ~CurrentDirScope();
    CurrentDirScope(const CurrentDirScope&) = delete;
    CurrentDirScope& operator=(const CurrentDirScope&) = delete;

private:
    fs::path previous_;
};

// Sets an environment variable (or unsets it, for a null value) for the
// object's lifetime.
class EnvScope {
public:
    EnvScope(const char* name, const char* value);
    ~EnvScope();
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    std::string name_;
    bool had_ = false;
    std::string old_;
};

// Caps the size of files the process writes for the object's lifetime
// (RLIMIT_FSIZE, with SIGXFSZ ignored): a write beyond the cap fails with
// EFBIG, as on a full disc, also for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    uint64_t previous_ = 0;
    void (*handler_)(int) = nullptr;
};

// The names in a folder, sorted.
std::vector<std::string> folderEntries(const fs::path& folder);

}  // namespace testsupport

// Skips the test when a reference is missing, or fails it when reference
// checks are required. Use at the top of a test body, SetUp or a void helper.
#define NUV_REFERENCE_MISSING_(what)                                                     \
    do {                                                                                 \
        if (::testsupport::referenceChecksRequired())                                    \
            FAIL() << (what) << " is missing and reference checks are required";  \
        GTEST_SKIP() << (what) << " is missing";                                 \
    } while (0)

// A reference tool on PATH.
#define NUV_REQUIRE_TOOL(name)                                                        \
    do {                                                                              \
        const std::string nuvTool_ = (name);                                          \
        if (!::testsupport::haveProgram(nuvTool_)) NUV_REFERENCE_MISSING_(nuvTool_); \
    } while (0)

// Modules of the Debian python3 ("pydicom, numpy").
#define NUV_REQUIRE_PYTHON_MODULES(modules)                                                           \
    do {                                                                                              \
        const std::string nuvModules_ = (modules);                                                    \
        if (!::testsupport::havePythonModules(nuvModules_))                                           \
            NUV_REFERENCE_MISSING_(::testsupport::python3() + " with " + nuvModules_);              \
    } while (0)

// The sample files that Debian's python3-pydicom installs.
#define NUV_REQUIRE_PYDICOM_FILES()                                                             \
    do {                                                                                        \
        if (::testsupport::pydicomDataDir().empty()) NUV_REFERENCE_MISSING_("pydicom's sample files"); \
    } while (0)
