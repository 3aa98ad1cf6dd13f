#pragma once
// The disc watcher: every 5000 ms it asks the file manager for the mounted
// optical disc volumes and reports, per volume, when a disc that carries the
// system's index file "StatInfo.dat" at its root arrives and when it goes.
// The file's name is matched without regard to case (an iso9660 disc read
// without extensions lists "statinfo.dat"). A mount point is a root; a
// volume that is unmounted, or no longer holds the file, counts as gone.
// Runs on the user-interface thread, on platform::Timer.
#include <string>
#include <vector>

#include "platform/EventClosure.h"
#include "platform/Timer.h"

namespace NUV_dicom {

inline constexpr int kExistsCDInterval = 5000;

class TeqExistsCD {
public:
    // Stopped; no disc counts as present yet, so a disc already there is
    // reported at the first poll after Start.
    TeqExistsCD();
    ~TeqExistsCD();
    TeqExistsCD(const TeqExistsCD&) = delete;
    TeqExistsCD& operator=(const TeqExistsCD&) = delete;

    void Start();
    void Stop();

    // (present, root): true when an index disc has arrived at the root (a
    // mount point ending in '/'), false when it has gone.
    platform::EventClosure<bool, const std::string&> OnExistsCD;

private:
    void FOnTimer();
    static bool FHasIndexFile(const std::string& root);

    platform::Timer FTimer;
    std::vector<std::string> FPresent;  // roots with an index disc, in order of arrival
};

}  // namespace NUV_dicom
