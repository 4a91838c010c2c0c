// CheckFirmwareVersion: reads the keyboard's firmware version and, when it is too old, offers the upgrade
// package in a message box. Runs on the main window's thread, after the window was shown.
#pragma once

#include <windows.h>

#include <string>

#include "device/keyboard.h"

namespace kv {

enum class FirmwareCheck {
    NoOffer,         // version unreadable (0) or at least V0103
    PackageStarted,  // the user chose OK; the package was opened (its result is not checked)
    Declined,        // Cancel or closing the box: the program ends
};

// The offer's text and caption come from the caller, in the user's language (kFirmwareTooLowKey,
// kFirmwareTooLowCaptionKey of firmware_check.h). The box is the caller's (the program's skinned one);
// the system's without.
using OfferBox = int (*)(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);
[[nodiscard]] FirmwareCheck CheckFirmwareVersion(Keyboard& keyboard, const std::wstring& offerText,
                                                 const std::wstring& offerCaption, OfferBox box = nullptr);

}  // namespace kv
