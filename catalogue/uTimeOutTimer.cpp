/*
 * Runs a one-shot timeout: construction reads the interval and leaves the timer off, Restart arms
 * it, and expiry calls OnTimeOut.
 */
#include "catalogue/uTimeOutTimer.h"

#include <filesystem>

#include "platform/IniFile.h"
#include "platform/RootedName.h"

namespace NUV_dicom {

TeqTimeOutTimer::TeqTimeOutTimer() {
    // Found in the current folder whatever the case of its name.
    std::error_code error;
    const platform::IniFile ini(platform::resolveUnderRoot(std::filesystem::current_path(error), kVivavuvudurFile).path);
    FTimer.SetEnabled(false);
    FTimer.SetInterval(ini.ReadInteger(kVivavuvudurSection, kBuffersTimeOutResponceKey, kDefaultBuffersTimeOutResponce));
    FTimer.OnTimer.Set<&TeqTimeOutTimer::FOnTimer>(this);
}

TeqTimeOutTimer::~TeqTimeOutTimer() {
    FTimer.SetEnabled(false);
    FTimer.OnTimer.Clear();
}

void TeqTimeOutTimer::Restart() {
    FTimer.SetEnabled(false);
    FTimer.SetEnabled(true);
}

void TeqTimeOutTimer::Stop() { FTimer.SetEnabled(false); }

void TeqTimeOutTimer::FOnTimer() {
    // Switched off before the call, so that a handler which calls Restart leaves the timer
    // running; the other order would cancel that restart.
    FTimer.SetEnabled(false);
    OnTimeOut();
}

}  // namespace NUV_dicom
