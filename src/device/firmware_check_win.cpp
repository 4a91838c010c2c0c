// Runs on the main window's thread (the handler of MSG_OPEN).
#include "device/firmware_check_win.h"

#include <windows.h>
#include <shellapi.h>

#include "core/program_paths.h"
#include "device/firmware_check.h"

namespace kv {

FirmwareCheck CheckFirmwareVersion(Keyboard& keyboard, const std::wstring& offerText, const std::wstring& offerCaption,
                                   OfferBox box) {
    uint8_t info[kInfoSize] = {};  // version field zeroed: a failed read leaves version 0
    (void)keyboard.ReadInfo(info);
    if (!FirmwareUpdateOffered(FirmwareVersion(info))) return FirmwareCheck::NoOffer;
    Sleep(10);
    const int answer = box ? box(nullptr, offerText, offerCaption, MB_OKCANCEL)
                           : MessageBoxW(nullptr, offerText.c_str(), offerCaption.c_str(), MB_OKCANCEL);
    if (answer != IDOK)
        return FirmwareCheck::Declined;
    Sleep(10);
    const std::wstring help = GetProgramPaths().helpFolder;
    const std::wstring package = help + kUpgradePackageName;  // named in full: found wherever the current directory is
    ShellExecuteW(nullptr, L"Open", package.c_str(), L"In the upgrade", help.c_str(), SW_SHOWNORMAL);
    return FirmwareCheck::PackageStarted;
}

}  // namespace kv
