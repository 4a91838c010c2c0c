// Runs on the main window's thread; the working data is taken under its lock by the core functions.
#include "profiles/profile_window_win.h"

#include <algorithm>
#include <string>

#include "core/program_paths.h"
#include "device/commands.h"
#include "keys/assignment_action_code.h"
#include "device/keyboard_data_link.h"
#include "data/profile_data.h"
#include "profiles/auto_profiles_win.h"
#include "profiles/keyboard_write_gate.h"
#include "profiles/profile_file.h"
#include "profiles/profile_names.h"
#include "profiles/settings_store.h"
#include "profiles/profile_paths.h"
#include "profiles/profile_switch.h"
#include "profiles/profile_transfer.h"
#include "skin/user_dialogs_win.h"

namespace kv {

std::filesystem::path WorkingFile() {
    const ProgramPaths& program = GetProgramPaths();
    // The working path is built from the user folder and the settings path of template profile
    // number 3.
    return WorkingProfilePath(std::filesystem::path(GetUserPaths().folder),
                              std::filesystem::path(ProfileSettingsPath(program.templatePrefix, 3)));
}

void ReloadWorkingDataFromKeyboard(Keyboard& keyboard) {
    const std::filesystem::path working = WorkingFile();
    ProfileData& data = TheProfileData();
    // A negative device profile means the keyboard's profile is not known, so no read is tried and
    // the default block is used unread.
    if (keyboard.GetDeviceProfile() < 0) {
        UseDefaultBlockUnread(data);
        return;
    }
    // The localized new-macro prefix is widened unit by unit into UTF-16 and passed as the name
    // prefix for macros read from the keyboard.
    const std::wstring prefix = Text("MACRO_NEW_PREFIX");
    (void)RefreshFromKeyboard(keyboard, KeyboardDefaultKeys(keyboard), std::u16string(prefix.begin(), prefix.end()),
                              working, data);
}

KeyTableBlock KeyboardDefaultKeys(Keyboard& keyboard) {
    KeyTableBlock defaults = CurrentDefaultKeyTable();
    // An all-zero cached table counts as not read yet. Only then is the keyboard asked, and if
    // that read fails the built-in table is used.
    if (std::any_of(defaults.begin(), defaults.end(), [](uint8_t b) { return b != 0; })) return defaults;
    if (keyboard.ReadDefaultKeyTable(defaults.data()) == kResultSuccess) return defaults;
    return BuiltInDefaultKeyTable();
}

void ReloadWorkingDataFromFile() { DiscardEdits(WorkingFile(), TheProfileData()); }

std::size_t ReadKeyboardMacroCapacity(Keyboard& keyboard) {
    uint8_t info[kInfoSize] = {};
    if (keyboard.ReadInfo(info) != kResultSuccess) return kMacroAreaLimit;
    // The capacity byte counts 128-byte units: a byte of 4 gives 512 bytes, and the largest byte,
    // 255, gives 32640.
    return std::size_t{info[kInfoCapacityOffset]} * 128;
}

void ShowProfileCaption(HWND window, Keyboard& keyboard) {
    std::wstring caption = ActiveProfileStatus(keyboard);
    // An empty status means no keyboard profile is known, so the default profile name stands in.
    if (caption.empty()) caption = Text("DEFAULT_PROFILE_NAME");
    // The status may run to a second line; newlines become spaces so the caption stays on one
    // line.
    std::replace(caption.begin(), caption.end(), L'\n', L' ');
    caption += Text("PROFILE_TIP");
    SetWindowTextW(window, caption.c_str());
}

std::wstring OnBoardProfileName(int profile) {
    // The localized "Profile N" text is the fallback when the settings hold no name for this
    // profile.
    const std::wstring fallback = Text(ProfileNameKey(profile));
    const std::u16string name = ProfileName(PlatformSettingsStore(), std::filesystem::path(GetUserPaths().folder), profile,
                                            std::u16string(fallback.begin(), fallback.end()));
    return std::wstring(name.begin(), name.end());
}

std::wstring ActiveProfileStatus(Keyboard& keyboard) {
    const int profile = keyboard.CachedDeviceProfile();  // a caption never asks the keyboard
    // Profiles outside 0..2, the negative unknown one included, give an empty status, which
    // ShowProfileCaption replaces with the default name.
    if (profile < 0 || profile > 2) return {};
    auto u16 = [](const char* key) {
        const std::wstring t = Text(key);
        return std::u16string(t.begin(), t.end());
    };
    // The texts are built on each call, so a change of language shows at the next caption.
    const WhyTexts texts{u16("AUTO_WHY_HAND"),    u16("AUTO_WHY_RULE"),       u16("AUTO_WHY_DEFAULT"),
                         u16("AUTO_WHY_KEPT"),    u16("AUTO_WAIT_KEY_DIALOG"), u16("AUTO_WAIT_EDITS")};
    const std::wstring name = OnBoardProfileName(profile);
    const AutoProfiles* automatic = ProgramAutoProfiles();
    // Without the automatic profiles object the status reads as chosen by hand, with nothing
    // waited for.
    const AutoChoice hand{kAutoStay, AutoReason::Hand, {}};
    const std::u16string text =
        DescribeActiveProfile(std::u16string(name.begin(), name.end()), automatic ? automatic->Switcher().Why() : hand,
                              automatic ? automatic->Switcher().Waiting() : AutoWait::None,
                              automatic ? automatic->Switcher().WaitingFor() : std::u16string_view(), texts);
    return std::wstring(text.begin(), text.end());
}

}  // namespace kv
