// Automatic profiles in the running program: the rules file, the watcher of the program in front and the
// decisions, driven by thread timers of the main window's thread (the 300 ms in front, and while a switch
// waits, a look four times a second for its reason to be gone). Main window's thread only.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "profiles/auto_profile_store.h"
#include "profiles/auto_profiles_dialog_win.h"
#include "profiles/auto_profile_switcher.h"
#include "profiles/auto_profiles_host.h"
#include "profiles/foreground_watcher_win.h"

namespace kv {

class AutoProfiles final : public AutoProfilesDialogHost {
public:
    AutoProfiles(AutoProfilesHost& host, SettingsStore& store, std::filesystem::path file);
    ~AutoProfiles();
    AutoProfiles(const AutoProfiles&) = delete;
    AutoProfiles& operator=(const AutoProfiles&) = delete;

    // Reads the rules file and starts (or stops) watching; a damaged file is said once, as a notice.
    void Load();
    // The rules or the switch changed: watching and the program in front follow.
    void SettingsChanged();

    // AutoProfilesDialogHost
    [[nodiscard]] AutoProfileStore& Rules() override { return store_; }
    void RulesChanged() override { SettingsChanged(); }
    [[nodiscard]] std::wstring ProfileDisplayName(int profile) override;

    // A profile was renamed: the caption and the tooltip follow.
    void NamesChanged() { host_.ProfileReasonChanged(); }
    // The user switched by hand (window buttons, tray menu).
    void SwitchedByHand();
    // Something an automatic switch waited for may have gone (edits applied or dropped, a dialog closed).
    void LookAgain();

    [[nodiscard]] const AutoProfileSwitcher& Switcher() const { return switcher_; }
    [[nodiscard]] const ForegroundWatcher& Watcher() const { return watcher_; }

    // For tests: the watcher's sink.
    void FrontChanged(FrontKind kind, const std::u16string& imagePath);

private:
    void Arm();
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
    void Due();

    AutoProfilesHost& host_;
    AutoProfileStore store_;
    AutoProfileSwitcher switcher_;
    ForegroundWatcher watcher_;
    UINT_PTR timer_ = 0;
};

// The main window's automatic profiles (null before the window made them and after it ended).
[[nodiscard]] AutoProfiles* ProgramAutoProfiles();

}  // namespace kv
