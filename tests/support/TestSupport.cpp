/*
 * Runs outside programs through the shell, reads and writes whole files, and changes process-wide
 * state for the length of a scope. A command line is one string, its uncertain parts passed
 * through shellQuote before run() hands it to popen. Tool and folder locations come from
 * environment variables with fixed fallbacks. The scope types save the old value on construction
 * and put it back on destruction; the state belongs to the whole process, so nested scopes of one
 * kind must end in reverse order.
 */
#include "tests/support/TestSupport.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>

namespace testsupport {

CommandResult run(const std::string& commandLine) {
    CommandResult result;
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 65536> chunk{};
    size_t n;
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0) result.output.append(chunk.data(), n);
    const int raw = pclose(pipe);
    // pclose returns a wait status, which WEXITSTATUS turns into the exit code. A shell ended by a
    // signal gives -1, like a failed popen, while a program that the shell cannot find gives 127.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        // Nothing can be escaped inside single quotes, so the quoted part is closed, an escaped
        // quote added and a new part opened: it's becomes 'it'\''s'.
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

static std::string envOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return value && *value ? value : fallback;
}

std::string xvfbRun(const std::string& screen) {
    // The trailing space lets callers append the command directly.
    return "bash " + shellQuote((sourceDir() / "tests/support/with-xvfb.sh").string()) + " " + shellQuote(screen) + " ";
}

std::string dicomtool() { return envOr("NUV_DICOMTOOL", "build/tools/dicomtool"); }
std::string python3() { return envOr("NUV_PYTHON", "/usr/bin/python3"); }
fs::path sourceDir() { return envOr("NUV_SOURCE_DIR", "."); }

fs::path pydicomDataDir() {
    const fs::path dir = "/usr/lib/python3/dist-packages/pydicom/data";
    return fs::exists(dir / "test_files") ? dir : fs::path();
}

std::vector<fs::path> pydicomTestFiles() {
    std::vector<fs::path> files;
    const fs::path dir = pydicomDataDir();
    if (dir.empty()) return files;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "test_files"))
        if (entry.is_regular_file() && entry.path().extension() == ".dcm") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

bool haveProgram(const std::string& name) {
    return run("command -v " + shellQuote(name) + " >/dev/null 2>&1").status == 0;
}

bool havePythonModules(const std::string& modules) {
    static std::map<std::string, bool> known;
    static std::mutex guard;
    // The lock is held while Python runs, so threads asking at once for one list start the
    // interpreter only once.
    const std::lock_guard<std::mutex> lock(guard);
    const auto found = known.find(modules);
    if (found != known.end()) return found->second;
    const bool have = run(shellQuote(python3()) + " -c " + shellQuote("import " + modules) + " >/dev/null 2>&1").status == 0;
    known.emplace(modules, have);
    return have;
}

bool referenceChecksRequired() {
    const char* value = std::getenv("NUV_REFERENCE_CHECKS");
    return value && std::string(value) == "required";
}

std::string digestOf(const fs::path& path) {
    uint64_t hash = 14695981039346656037ULL;
    // The product wraps modulo 2^64, as the hash requires; an empty file keeps the starting value.
    for (const uint8_t byte : readBytes(path)) hash = (hash ^ byte) * 1099511628211ULL;
    // Sixteen digits and the terminating null.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::vector<uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string readText(const fs::path& path) {
    const auto bytes = readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void writeText(const fs::path& path, const std::string& text) {
    writeBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

TempDir::TempDir() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ostringstream name;
        name << "nuvtest-" << std::hex << random() << random();
        path_ = fs::temp_directory_path() / name.str();
        // False means that the name is already taken, so another is tried; other failures throw.
        if (fs::create_directory(path_)) return;
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

CurrentDirScope::CurrentDirScope(const fs::path& folder) : previous_(fs::current_path()) {
    fs::current_path(folder);
}

CurrentDirScope::~CurrentDirScope() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
}

EnvScope::EnvScope(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        // Tells a variable that was unset from one that was set to an empty text, so the
        // destructor can restore either.
        had_ = true;
        old_ = old;
    }
    if (value) setenv(name, value, 1);
    else unsetenv(name);
}

EnvScope::~EnvScope() {
    if (had_) setenv(name_.c_str(), old_.c_str(), 1);
    else unsetenv(name_.c_str());
}

FileSizeLimit::FileSizeLimit(uint64_t bytes) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("cannot read the file size limit");
    previous_ = limit.rlim_cur;
    // Only the soft limit changes. The hard limit stays, so the destructor may raise the soft one
    // again without privileges.
    limit.rlim_cur = bytes;
    // By default this signal ends the process, so it is ignored before the limit takes effect.
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("cannot set the file size limit");
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = previous_;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Comes after the limit is restored, so no write meets the low cap with the default handler
    // back in place.
    std::signal(SIGXFSZ, handler_);
}

std::vector<std::string> folderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testsupport
