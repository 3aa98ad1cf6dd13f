/*
 * Appends wrapped lines to a size-limited log that several writers can share. Write filters by
 * level and passes the text to WriteEntry, which clears surplus numbered files, makes sure of the
 * folder and the file, gets a locked descriptor from OpenForAppend and lets WriteLines append to
 * it. OpenForAppend calls Rotate when the file is full. The lock lasts as long as the descriptor,
 * so the lines of one entry stay together among writers that take the same lock. A failure that
 * stops an entry goes to ReportFailure.
 */
#include "localdb/TezLogFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

namespace sources {

TezLogFile* LogFileManager = nullptr;

namespace {

constexpr uint32_t kMaxFileNumber = 10000;
constexpr const char* kStampPattern = "dd/mm/yyyy HH:nn:ss";

std::string CurrentFolder() {
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        // ERANGE means that the path did not fit, so the buffer doubles; another failure, such as
        // a deleted folder, gives ".".
        if (errno != ERANGE) return ".";
        buffer.resize(buffer.size() * 2);
    }
    std::string folder = buffer.data();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

bool Exists(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the file empty when it is missing; never truncates one that exists.
bool EnsureFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// write may take only part of the bytes or be interrupted by a signal, so the loop goes on from
// done. A result of 0 counts as a failure, since repeating it could spin forever.
bool AppendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be negative
// and pass for blanks.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Trim(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && IsTrimmed(text[first])) ++first;
    while (last > first && IsTrimmed(text[last - 1])) --last;
    return text.substr(first, last - first);
}

}  // namespace

// ErrorFolder can copy Folder because Folder is declared before it in the class. Setting Folder
// later leaves ErrorFolder where it was.
TezLogFile::TezLogFile() : Folder(CurrentFolder()), ErrorFolder(Folder), Clock(platform::now) {}

TezLogFile::~TezLogFile() = default;

std::string TezLogFile::LogPath() const { return Folder + "/" + Name + ".log"; }

std::string TezLogFile::NumberedPath(uint32_t k) const { return Folder + "/" + Name + std::to_string(k) + ".log"; }

uint32_t TezLogFile::RotationCount() const { return FileCountLimit == 0 ? kMaxFileNumber : FileCountLimit; }

// An empty Clock falls back to the system time, as calling an empty std::function would throw.
std::string TezLogFile::StampNow() const {
    return platform::formatDateTime(kStampPattern, Clock ? Clock() : platform::now());
}

bool TezLogFile::Write(const std::string& caption, int32_t kind, const std::string& text) {
    Caption = caption;
    bool due = false;
    switch (Level) {
        case 1: due = kind == 1; break;
        case 2: due = kind == 1 || kind == 2; break;
        case 3: due = true; break;
        default: due = false; break;
    }
    if (!due) return true;
    return WriteEntry(text, true);
}

bool TezLogFile::WriteEntry(const std::string& text, bool stamp) {
    DeleteStale();
    std::string caption = Caption;
    if (!caption.empty() && caption[0] != '(') caption = "(" + caption + ")";

    if (!IsFolder(Folder) && ::mkdir(Folder.c_str(), 0755) != 0) {
        ReportFailure("Can't create directory for log files " + Folder, caption, text);
        return false;
    }
    // Fails at once when the file cannot be created; OpenForAppend would retry the same error
    // through all its pauses.
    if (!EnsureFile(LogPath())) {
        ReportFailure("Can't create log file", caption, text);
        return false;
    }
    int fd = OpenForAppend();
    if (fd < 0) {
        ReportFailure("Can't write information to logfile. Error of opening file", caption, text);
        return false;
    }
    int written = WriteLines(fd, caption, text, stamp);
    ::close(fd);
    if (written < 0) {
        ReportFailure("Can't write information to logfile.", caption, text);
        return false;
    }
    return true;
}

// The caption and the stamp do not count towards the width. With LineWidth 10, "alpha beta gamma"
// gives width 10 and cut 9: the last blank among the first 9 characters is the sixth, so "alpha "
// goes out first, then "beta gamma", whose 10 characters fit. Without a blank the cut falls after
// 9 characters. An empty text still gives one line.
int TezLogFile::WriteLines(int file, const std::string& caption, const std::string& text, bool stamp) {
    const size_t width = std::min<size_t>(LineWidth, text.size());
    // The longest chunk cut out of a longer text; at least one character, so
    // the text always shrinks.
    const size_t cut = width > 1 ? width - 1 : 1;
    std::string rest = text;
    int result = 0;
    bool first = true;
    for (;;) {
        std::string prefix = caption;
        if (first && stamp)
            prefix += " " + StampNow();
        else
            prefix += "\t\t";
        first = false;

        std::string chunk;
        if (rest.size() > width) {
            size_t blank = std::string::npos;
            for (size_t i = cut; i >= 1; --i)
                if (rest[i - 1] == ' ') {
                    blank = i;
                    break;
                }
            size_t length = blank != std::string::npos ? blank : cut;
            chunk = rest.substr(0, length);
            rest.erase(0, length);
        } else {
            chunk = rest;
            rest.clear();
        }

        const std::string line = prefix + " " + chunk;
        if (AppendAll(file, line + "\r\n")) {
            result = static_cast<int>(line.size() + 2);
        } else {
            result = -1;
            ReportFailure("Can't write information to logfile.", "", line);
        }
        // Keeps blanks from the start of the next line; a rest of nothing but blanks ends the
        // loop.
        rest = Trim(rest);
        if (rest.empty()) break;
    }
    return result;
}

// The lock is asked for without blocking, so the wait has an end: by default 1000 pauses of 100
// ms, about 100 seconds. The count starts anew after a rotation.
int TezLogFile::OpenForAppend() {
    const std::string path = LogPath();
    for (;;) {
        int fd = -1;
        for (uint32_t attempt = 0;; ++attempt) {
            fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
            if (fd >= 0) {
                if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                    // Another writer may have rotated the file while we waited:
                    // then the handle holds the renamed file; open the name again.
                    struct stat held{}, named{};
                    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
                        held.st_dev == named.st_dev)
                        break;
                    ::close(fd);
                    fd = -1;
                    // Tries the name again without a pause; the attempt still counts.
                    continue;
                }
                ::close(fd);
                fd = -1;
            }
            if (attempt >= RetryCount) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(RetryPause));
        }
        off_t size = ::lseek(fd, 0, SEEK_END);
        if (size < 0) {
            ::close(fd);
            return -1;
        }
        // With SizeLimit 100 a file of 102399 bytes is returned and one of 102400 is rotated. The
        // product is 64 bits wide, as 4194304 KiB would already overflow 32.
        if (static_cast<uint64_t>(size) < uint64_t{SizeLimit} * 1024) return fd;
        ::close(fd);
        if (!Rotate()) return -1;
        if (!EnsureFile(path)) return -1;
    }
}

// With FileCountLimit 10, last is 8: file 8 is deleted, 7 becomes 8 and so on down to 0 becoming
// 1, then the log becomes 0. Working downwards frees each target name first; upwards, each rename
// would overwrite the next file. Gaps in the numbers are no failure. For limits 1 and 2, last is 0
// and the loop does not run.
bool TezLogFile::Rotate() {
    const uint32_t count = RotationCount();
    const uint32_t last = count >= 2 ? count - 2 : 0;
    ::unlink(NumberedPath(last).c_str());
    bool ok = true;
    for (uint32_t k = last; k >= 1; --k) {
        const std::string from = NumberedPath(k - 1);
        if (Exists(from) && ::rename(from.c_str(), NumberedPath(k).c_str()) != 0) ok = false;
    }
    const std::string current = LogPath();
    if (Exists(current) && ::rename(current.c_str(), NumberedPath(0).c_str()) != 0) ok = false;
    return ok;
}

// With FileCountLimit 10 this deletes 8 and above, so the file 8 filled by a rotation goes at the
// next entry and 0 to 7 stay. Lowering the limit clears the higher numbers the same way.
void TezLogFile::DeleteStale() {
    const uint32_t count = RotationCount();
    const uint32_t first = count >= 2 ? count - 2 : 0;
    // One listing of the folder instead of a look-up per number.
    DIR* dir = ::opendir(Folder.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> stale;
    const std::string suffix = ".log";
    while (dirent* entry = ::readdir(dir)) {
        const std::string file = entry->d_name;
        // The length test passes over the log itself, which has no digits, and so ensures that
        // stoul gets at least one.
        if (file.size() <= Name.size() + suffix.size() || file.compare(0, Name.size(), Name) != 0 ||
            file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string digits = file.substr(Name.size(), file.size() - Name.size() - suffix.size());
        // Five digits are enough for kMaxFileNumber and keep stoul in range. NumberedPath writes
        // no leading zeros, so logfile08.log is left alone.
        if (digits.size() > 5 || (digits.size() > 1 && digits[0] == '0')) continue;
        bool allDigits = true;
        for (char c : digits) allDigits = allDigits && c >= '0' && c <= '9';
        if (!allDigits) continue;
        const uint32_t k = static_cast<uint32_t>(std::stoul(digits));
        if (k >= first && k <= kMaxFileNumber) stale.push_back(Folder + "/" + file);
    }
    ::closedir(dir);
    // Deletes only after the listing is closed, so the folder does not change under readdir.
    for (const auto& path : stale) ::unlink(path.c_str());
}

// Writes straight to its file and not through WriteEntry, so a failing log cannot call itself
// again.
void TezLogFile::ReportFailure(const std::string& message, const std::string& caption, const std::string& text) {
    std::string line = StampNow() + " " + message + " ";
    if (!caption.empty()) line += caption + " ";
    line += text + "\r\n";
    int fd = ::open((ErrorFolder + "/error.log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    AppendAll(fd, line);
    ::close(fd);
}

}  // namespace sources
