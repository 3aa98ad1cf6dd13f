#pragma once
// File and folder rules that keep the local database's data safe: trees are
// changed only below the series root, names made from the clock never meet a
// name in use, and nothing set aside overwrites what is already there.
#include <functional>
#include <string>

#include "platform/DateTime.h"

namespace sources {

using LocalDBClock = std::function<platform::DateTime()>;

// True when both exist and the canonical path of `path` lies strictly inside
// the canonical `root` (links resolved). An empty root holds nothing.
bool IsInsideSeriesRoot(const std::string& root, const std::string& path);

// The series folder that holds `folder`: the entry of the root (canonical,
// ending in '/') on the way to it; empty when `folder` does not lie strictly
// inside the root.
std::string SeriesTreeOf(const std::string& root, const std::string& folder);

// The clock's time formatted by `pattern` ("yymmddhhnnsszzz"); while `taken`
// says the name is in use, the next millisecond is tried.
std::string FreeTimeName(const LocalDBClock& clock, const char* pattern,
                         const std::function<bool(const std::string&)>& taken);

// True when something (file, folder or link) has this name.
bool PathExists(const std::string& path);

// A name in `folder` (ending in '/') for `fileName` that nothing uses: the
// name itself, else "name_1", "name_2", ...
std::string FreeNameIn(const std::string& folder, const std::string& fileName);

// Copies (or moves) a file into `folder` under its own name or a free one,
// the folder made first; the target, or empty when it failed.
std::string CopyAside(const std::string& file, const std::string& folder);
std::string MoveAside(const std::string& file, const std::string& folder);

// True when both files can be read and hold the same bytes.
bool SameContent(const std::string& a, const std::string& b);

// The folder (without its trailing slash) of a path; empty without one.
std::string ParentFolderOf(const std::string& path);

// The series folder of a table record: the folder of its "FILE_NAME", or,
// when that file lies in a sub-folder of the series, the folder above it that
// is named like the record's ID (the loader names each series folder so).
// '/' and '\\' both separate; without its trailing separator; empty when the
// name holds no folder.
std::string RecordSeriesFolder(const std::string& id, const std::string& fileName);

// The folder with exactly one trailing slash.
std::string WithSlash(std::string folder);

}  // namespace sources
