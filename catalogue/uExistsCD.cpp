/*
 * Turns a repeated poll of the mounted optical volumes into arrival and departure events. Each
 * tick compares the roots that now hold the index file with those in FPresent, left by the tick
 * before, and reports the differences, departures first. Stop leaves FPresent as it is, so after a
 * new Start only what changed meanwhile is reported.
 */
#include "catalogue/uExistsCD.h"

#include <algorithm>
#include <filesystem>

#include "catalogue/uFileManager.h"
#include "platform/RootedName.h"

namespace NUV_dicom {

namespace {

constexpr const char* kIndexFileName = "StatInfo.dat";

bool contains(const std::vector<std::string>& roots, const std::string& root) {
    return std::find(roots.begin(), roots.end(), root) != roots.end();
}

}  // namespace

TeqExistsCD::TeqExistsCD() {
    FTimer.SetEnabled(false);
    FTimer.SetInterval(kExistsCDInterval);
    FTimer.OnTimer.Set<&TeqExistsCD::FOnTimer>(this);
}

TeqExistsCD::~TeqExistsCD() {
    FTimer.SetEnabled(false);
    FTimer.OnTimer.Clear();
    OnExistsCD.Clear();
}

void TeqExistsCD::Start() { FTimer.SetEnabled(true); }

void TeqExistsCD::Stop() { FTimer.SetEnabled(false); }

bool TeqExistsCD::FHasIndexFile(const std::string& root) {
    const platform::RootedName file = platform::resolveUnderRoot(root, kIndexFileName);
    std::error_code error;
    // With the error argument a disc that cannot be read counts as one without the file instead of
    // throwing out of the timer event.
    return file && std::filesystem::is_regular_file(file.path, error);
}

void TeqExistsCD::FOnTimer() {
    std::vector<std::string> mounted;
    TukFileManager().GetCDDrives(mounted);
    std::vector<std::string> present;
    for (const std::string& root : mounted)
        if (!contains(present, root) && FHasIndexFile(root)) present.push_back(root);

    // The state changes before the events, so that a handler sees it settled.
    std::vector<std::string> gone;
    // With FPresent {A, B} and present {B, C}, gone becomes {A}, arrived {C} and FPresent {B, C}.
    for (const std::string& root : FPresent)
        if (!contains(present, root)) gone.push_back(root);
    std::vector<std::string> arrived;
    for (const std::string& root : present)
        if (!contains(FPresent, root)) arrived.push_back(root);
    std::erase_if(FPresent, [&](const std::string& root) { return contains(gone, root); });
    FPresent.insert(FPresent.end(), arrived.begin(), arrived.end());

    for (const std::string& root : gone) OnExistsCD(false, root);
    for (const std::string& root : arrived) OnExistsCD(true, root);
}

}  // namespace NUV_dicom
