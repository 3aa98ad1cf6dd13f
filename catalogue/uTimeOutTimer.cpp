#include "catalogue/uTimeOutTimer.h"

#include "catalogue/uSettingsFile.h"
#include "platform/IniFile.h"

namespace NUV_dicom {

TeqTimeOutTimer::TeqTimeOutTimer() {
    const platform::IniFile ini(SettingsFileInCurrentFolder(kVivavuvudurFile));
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
    FTimer.SetEnabled(false);
    OnTimeOut();
}

}  // namespace NUV_dicom
