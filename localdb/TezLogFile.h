#pragma once
// A work log: text lines appended to <Folder>/<Name>.log, filtered by level,
// wrapped at a line width and stamped with the date and time. Every entry
// opens the file exclusively (flock, retried while another writer holds it),
// appends and closes it, so several objects or processes can share one log.
// A file that has grown to SizeLimit KiB is moved to <Name>0.log before the
// next entry, the older numbered files moving up by one. Failures of the log
// itself go to <ErrorFolder>/error.log.
//
//   TezLogFile log;
//   log.Name = "LocalDB";
//   log.Folder = LocalDBWorkLogFolder();
//   log.FileCountLimit = 10000;
//   log.Write("Loader", 1, "Series 1.2.3 loaded");
//
// An entry looks like
//   (Loader) 17/12/2026 23:30:00 first part of the text, cut after a blank
//   (Loader)<tab><tab> the rest of the text
// with CR LF line ends.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/DateTime.h"

namespace sources {

class TezLogFile {
public:
    TezLogFile();
    ~TezLogFile();
    TezLogFile(const TezLogFile&) = delete;
    TezLogFile& operator=(const TezLogFile&) = delete;

    // The owner sets these after construction.
    std::string Name = "logfile";
    std::string Folder;            // the current folder at construction, no trailing slash
    uint32_t SizeLimit = 100;      // KiB; a file this big is rotated before the next line
    uint32_t FileCountLimit = 10;  // numbered files kept: 0 .. limit - 3; 0 counts as 10000
    uint32_t LineWidth = 80;
    std::string Caption;           // set by every Write
    uint32_t RetryPause = 100;     // ms between attempts to open the file exclusively
    uint32_t RetryCount = 1000;
    uint32_t Level = 2;            // 0 nothing, 1 kind 1, 2 kinds 1 and 2, 3 every kind
    std::string ErrorFolder;       // where "error.log" goes: the folder at construction

    // The date and time written into the lines; the local clock unless a test
    // fixes it.
    std::function<platform::DateTime()> Clock;

    // Stores the caption and writes the text when the level lets the kind
    // through. False only when a write was due and failed.
    bool Write(const std::string& caption, int32_t kind, const std::string& text);
    // One entry: stale files, folder, file, rotation, lines.
    bool WriteEntry(const std::string& text, bool stamp);
    // Wraps and appends the text to the open file; the last write's result,
    // -1 for a failure.
    int WriteLines(int file, const std::string& caption, const std::string& text, bool stamp);
    // The log opened exclusively for appending, rotated first when it is too
    // big; -1 when it stays locked or cannot be opened or rotated.
    int OpenForAppend();
    // <Name>.log becomes <Name>0.log, each <Name>k.log becomes <Name>k+1.log;
    // the last number is deleted first. False when a rename failed.
    bool Rotate();
    // Deletes the numbered files at and above the limit less two.
    void DeleteStale();
    // Appends "<date time> <message> <caption> <text>" to error.log (the
    // caption and its blank left out when empty); dropped when that fails.
    void ReportFailure(const std::string& message, const std::string& caption, const std::string& text);

    std::string LogPath() const;

private:
    std::string StampNow() const;
    std::string NumberedPath(uint32_t k) const;
    uint32_t RotationCount() const;
};

// The process-wide work log; null until its creator sets it.
extern TezLogFile* LogFileManager;

}  // namespace sources
