// Runs on the main window's thread; the working data is taken under its lock by the core functions.
#include "profiles/profile_window_win.h"

#include <algorithm>
#include <string>

#include "core/program_paths.h"
#include "device/commands.h"
#include "keys/assignment_action_code.h"
#include "device/keyboard_data_link.h"
#include "data/profile_data.h"
#include "profiles/keyboard_write_gate.h"
#include "profiles/profile_file.h"
#include "profiles/profile_paths.h"
#include "profiles/profile_switch.h"
#include "profiles/profile_transfer.h"
#include "skin/user_dialogs_win.h"

namespace kv {

std::filesystem::path WorkingFile() {
    const ProgramPaths& program = GetProgramPaths();
    return WorkingProfilePath(std::filesystem::path(GetUserPaths().folder),
                              std::filesystem::path(ProfileSettingsPath(program.templatePrefix, 3)));
}

void ReloadWorkingDataFromKeyboard(Keyboard& keyboard) {
    const std::filesystem::path working = WorkingFile();
    ProfileData& data = TheProfileData();
    if (keyboard.GetDeviceProfile() < 0) {
        UseDefaultBlockUnread(data);
        return;
    }
    const std::wstring prefix = Text("MACRO_NEW_PREFIX");
    (void)RefreshFromKeyboard(keyboard, KeyboardDefaultKeys(keyboard), std::u16string(prefix.begin(), prefix.end()),
                              working, data);
}

KeyTableBlock KeyboardDefaultKeys(Keyboard& keyboard) {
    KeyTableBlock defaults = CurrentDefaultKeyTable();
    if (std::any_of(defaults.begin(), defaults.end(), [](uint8_t b) { return b != 0; })) return defaults;
    if (keyboard.ReadDefaultKeyTable(defaults.data()) == kResultSuccess) return defaults;
    return BuiltInDefaultKeyTable();
}

void ReloadWorkingDataFromFile() { DiscardEdits(WorkingFile(), TheProfileData()); }

std::size_t ReadKeyboardMacroCapacity(Keyboard& keyboard) {
    uint8_t info[kInfoSize] = {};
    if (keyboard.ReadInfo(info) != kResultSuccess) return kMacroAreaLimit;
    return std::size_t{info[kInfoCapacityOffset]} * 128;
}

void ShowProfileCaption(HWND window, Keyboard& keyboard) {
    const std::wstring fallback = Text("DEFAULT_PROFILE_NAME"), tip = Text("PROFILE_TIP");
    const std::u16string caption = ProfileCaption(keyboard.GetDeviceProfile(), WorkingFile(), std::u16string(fallback.begin(), fallback.end()),
                                                  std::u16string(tip.begin(), tip.end()));
    SetWindowTextW(window, std::wstring(caption.begin(), caption.end()).c_str());
}

}  // namespace kv
