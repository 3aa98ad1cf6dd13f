/*
 * Takes the first waiting request of the request folder, copies each of its series into a fresh
 * folder, hands that folder to the record loading, and then deletes the request or keeps it. The
 * timer runs OnScanTimer and so Scan, which checks the request through FRequestSource, catalogues
 * its folder and calls ProcessSeries for each series found. CopySeriesFiles fills FConsumed on the
 * way; Scan reads it afterwards to find the files no series took. FSkipped lasts across scans and
 * keeps refused or incomplete requests from being picked again. Initialization has to come before
 * the first Scan, since the paths are built on FRequestFolder.
 */
#include "localdb/uLocalDBLoader.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/IniFile.h"
#include "platform/RootedName.h"
#include "localdb/uLocalDBCatalogue.h"
#include "localdb/uLocalDBFiles.h"
#include "localdb/uLocalDBFolders.h"

namespace sources {

using namespace NUV_dicom;
namespace fs = std::filesystem;

namespace {

constexpr int kIdleInterval = 20000;
constexpr int kBusyInterval = 1000;
constexpr const char* kFolderPattern = "yymmddhhnnsszzz";

// The file names of a folder in byte-wise order.
std::vector<std::string> Entries(const std::string& folder) {
    // A folder that cannot be opened gives an empty list, which Scan takes for an idle folder.
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool EndsWithDotZero(const std::string& name) { return name.size() >= 2 && name.compare(name.size() - 2, 2, ".0") == 0; }

}  // namespace

// The timer stays off here and in Initialization; within the class only Scan arms it, through
// FRearm, so the owner has to call Scan or enable the timer once to start the cycle.
TLocalDBLoader::TLocalDBLoader() {
    FScanTimer.SetEnabled(false);
    FScanTimer.SetInterval(kIdleInterval);
    FScanTimer.OnTimer.Set<&TLocalDBLoader::OnScanTimer>(this);
    FSeriesCheck.Table = &FTable;
    FSeriesCheck.Log = &FRecordLoading.GetWorkLog();
    FRecordLoading.Table = &FTable;
    // Record lines go to the work log.
    FRecordLoading.LogEnabled = 1;
    FRecordLoading.LogLevel = 2;
}

// Stops the timer first, so that it cannot fire into an object whose members are being destroyed.
TLocalDBLoader::~TLocalDBLoader() { FScanTimer.SetEnabled(false); }

bool TLocalDBLoader::Initialization(const std::string& requestFolder, const std::string& tablePath,
                                    const std::string& seriesRoot) {
    FRequestFolder = WithSlash(requestFolder);
    FRecordLoading.SeriesRoot = WithSlash(seriesRoot);
    FSeriesCheck.SeriesRoot = FRecordLoading.SeriesRoot;
    return FTable.Open(tablePath);
}

void TLocalDBLoader::FLog(const std::string& text) { FRecordLoading.GetWorkLog().Write("LocalDB loader:", 1, text); }

void TLocalDBLoader::FRearm(int ms) {
    FScanTimer.SetInterval(ms);
    FScanTimer.SetEnabled(true);
}

void TLocalDBLoader::OnScanTimer() {
    // Off while Scan runs, so a long request is not overtaken by the next tick; each return path
    // of Scan arms it again.
    FScanTimer.SetEnabled(false);
    Scan();
}

std::string TLocalDBLoader::FRequestSource(const std::string& entry) {
    const std::string name = entry.substr(0, entry.size() - 2);
    auto refuse = [&](const std::string& why) {
        FLog("Request " + entry + " refused: " + why);
        FSkipped.insert(entry);
        return std::string();
    };
    // A file called ".0" leaves an empty name, "..0" leaves "." and "...0" leaves "..". These
    // would stand for the request folder itself or its parent, and Scan deletes the source folder
    // of a finished request.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
        return refuse("no plain folder name");
    const std::string folder = FRequestFolder + name;
    struct stat st{};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return refuse("no folder " + folder);
    std::error_code error;
    // stat follows links, so a link to a folder elsewhere gets this far; its resolved parent then
    // differs from the resolved request folder. Resolving the request folder also drops its
    // trailing slash, which parent_path() would not have.
    const fs::path base = fs::canonical(FRequestFolder, error);
    const fs::path real = fs::canonical(folder, error);
    if (error || real.parent_path() != base) return refuse(folder + " leads out of the request folder");
    return folder + "/";
}

void TLocalDBLoader::Scan() {
    std::string entry;
    for (const auto& name : Entries(FRequestFolder))
        if (EndsWithDotZero(name) && !FSkipped.count(name)) {
            entry = name;
            break;
        }
    if (entry.empty()) {
        FRearm(kIdleInterval);
        return;
    }
    const std::string source = FRequestSource(entry);
    // The refused entry is in FSkipped by now, so the short interval soon brings the next waiting
    // request.
    if (source.empty()) {
        FRearm(kBusyInterval);
        return;
    }

    TeqPatientList list(kListFileInfosAndOtherFiles);
    const std::string error = CatalogueFolder(source, "", false, list);
    // Series found in spite of an error are still added below, but the request is then kept.
    bool allDone = error.empty();
    if (!error.empty()) FLog(error);
    FConsumed.clear();
    for (auto& patient : list.Patients)
        for (auto& study : patient->Studies)
            for (auto& series : study->Series) {
                if (!ProcessSeries(*series, source)) {
                    allDone = false;
                    continue;
                }
                if (OnSeriesAdded.IsSet()) OnSeriesAdded(patient->GetField(TeqPatientContainer::PatientName));
            }

    if (allDone) {
        // Files of the request that belong to no series are set aside first.
        std::vector<std::string> files;
        FFileManager.GetFileList(files, source);
        for (const auto& file : files) {
            if (FConsumed.count(source + file)) continue;
            // A link goes with the request folder; what it leads to stays where it is.
            std::error_code error;
            if (fs::is_symlink(fs::symlink_status(source + file, error))) continue;
            if (MoveAside(source + file, LocalDBErrorFilesFolder()).empty()) {
                FLog("Cannot set aside " + source + file);
                allDone = false;
            }
        }
    }
    // Tested again because setting files aside may have failed. The folder goes before its ".0"
    // file: if the run ends between the two, the leftover file is refused for want of a folder,
    // whereas a folder without its file would not be noticed by any scan.
    if (allDone) {
        FFileManager.DeleteFolder(source);
        FFileManager.DeleteFile(FRequestFolder + entry);
    } else {
        FLog("Request " + entry + " kept: not every series of it was added");
        // Without this the same entry would be first in order again at the next scan and hold up
        // the ones behind it. The set lives in memory, so a new loader tries the request again.
        FSkipped.insert(entry);
    }
    FRearm(kBusyInterval);
    if (OnRequestDone.IsSet()) OnRequestDone();
}

bool TLocalDBLoader::CopySeriesFiles(TeqSeriesContainerNode& series, const std::string& sourceFolder,
                                     const std::string& targetFolder) {
    const std::string folder = series.Folder.empty() ? sourceFolder : WithSlash(series.Folder);
    // sourceFolder ends with a slash, so "in/A/" is no prefix of "in/A2/".
    if (folder.compare(0, sourceFolder.size(), sourceFolder) != 0) {
        FLog("Series folder " + folder + " outside the request " + sourceFolder);
        return false;
    }
    // With source "in/A/", series folder "in/A/S1/" and target "in/T/", sub is "S1/" and the file
    // "I1" goes to "in/T/S1/I1".
    const std::string sub = folder.substr(sourceFolder.size());
    std::vector<std::string> names;
    for (auto& record : series.FileInfos) names.push_back(record->FileName);
    for (auto& name : series.OtherFiles) names.push_back(name);
    for (const auto& name : names) {
        const platform::RootedName resolved = platform::resolveUnderRoot(folder, name);
        if (!resolved) {
            FLog("File name " + name + " refused: " + resolved.refusal);
            return false;
        }
        const std::string from = resolved.path.string();
        // A link may lead to any file the user can read: only what lies,
        // links resolved, inside the request's own folder is taken.
        if (PathExists(from) && !IsInsideSeriesRoot(sourceFolder, from)) {
            FLog("File " + from + " left: it lies outside the request " + sourceFolder);
            // The series goes on without this file. It is not entered in FConsumed, so Scan meets
            // it again among the leftovers.
            continue;
        }
        const std::string to = targetFolder + sub + name;
        if (!FFileManager.CopyFile(from, to)) {
            FLog("Cannot copy " + from + " to " + to);
            return false;
        }
        FConsumed.insert(from);
    }
    return true;
}

bool TLocalDBLoader::ProcessSeries(TeqSeriesContainerNode& series, const std::string& sourceFolder) {
    // A name is free only when neither the folder nor its ".0" file exists: beside a foreign ".0"
    // file the new folder would pass for that file's request.
    const std::string name = FreeTimeName(FRecordLoading.Clock, kFolderPattern, [&](const std::string& candidate) {
        return PathExists(FRequestFolder + candidate) || PathExists(FRequestFolder + candidate + ".0");
    });
    const std::string target = FRequestFolder + name + "/";
    if (::mkdir(target.c_str(), 0755) != 0) {
        FLog("Cannot make " + target);
        return false;
    }
    if (!CopySeriesFiles(series, sourceFolder, target)) return false;

    TCheckLocalDBForSeries::OldCopy old;
    std::string error;
    // The older copy is only noted in old here and removed after AddSeries has succeeded, so a
    // failed add does not cost the database its copy.
    if (!FSeriesCheck.MergeExisting(series, target, old, error)) return false;

    std::string requestFile = sourceFolder;
    // Turns "in/A/" into "in/A", whose request file is "in/A.0".
    requestFile.pop_back();
    const std::string status = platform::IniFile(requestFile + ".0").ReadString("Loader", "Verify", "Notverified");

    // Done after copying and merging, so that neither file is at the top of the target when
    // AddSeries runs, whichever step put it there.
    FFileManager.DeleteFile(target + "DICOMDIR");
    FFileManager.DeleteFile(target + "StatInfo.dat");
    if (!FRecordLoading.AddSeries(target, status)) return false;
    FSeriesCheck.RemoveOld(old);
    return true;
}

}  // namespace sources
