// What automatic profiles need from the main window.
#pragma once

#include <string>

#include "profiles/auto_profile_switcher.h"

namespace kv {

class AutoProfilesHost {
public:
    virtual ~AutoProfilesHost() = default;
    // The profile the keyboard uses now (0..2), or -1 when no keyboard is known.
    [[nodiscard]] virtual int KeyboardProfileNow() = 0;
    // What an automatic switch must wait for now (the key dialog, edits waiting to be applied).
    [[nodiscard]] virtual AutoWait SwitchMustWait() = 0;
    // The window's profile switch (keyboard, key marks, caption); it never asks here, since nothing waits.
    // True when the keyboard uses the profile now.
    [[nodiscard]] virtual bool SwitchProfileAutomatically(int profile) = 0;
    // Why the profile is in use, or what waits, has changed: caption and tooltip follow.
    virtual void ProfileReasonChanged() = 0;
    // News without a question (a balloon over the icon).
    virtual void Notice(const std::u16string& text) = 0;
};

}  // namespace kv
