// Wires the parts that plug into the main window: one line per part, each made by its own subsystem, and
// the pieces of the program's environment a part takes as a service (settings, help).
#include "ui/main_window_parts_win.h"

#include <string>

#include "core/environment_win.h"
#include "skin/language.h"

namespace kv {

namespace {

constexpr char kRecordDelaysNameKey[] = "MACRO_ACTION_RECORD_DELAY";
constexpr wchar_t kSettingsSection[] = L"PROFILES";

std::wstring Wide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }
std::u16string Narrow16(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }

// The profile manager's list in the framework's per-user settings, section "PROFILES".
class FrameworkListStore final : public ProfileListStore {
public:
    std::u16string Read(std::u16string_view key) override {
        return Narrow16(GetProfileString(Wide(kProfileListSection).c_str(), Wide(key).c_str(), L""));
    }
    void Write(std::u16string_view key, std::u16string_view value) override {
        (void)WriteProfileString(Wide(kProfileListSection).c_str(), Wide(key).c_str(), Wide(value));
    }
};

ProfileListStore& FrameworkStore() {
    static FrameworkListStore store;
    return store;
}

std::wstring DefaultText(const char* key) { return LookupText(key, GetLanguageIndex()); }

KeyDialogServices KeyDialogServicesOfProgram() {
    KeyDialogServices s = DefaultKeyDialogServices();
    // The setting is kept under a name the language file gives, the same in every language.
    s.readRecordDelays = [] {
        const std::wstring name = DefaultText(kRecordDelaysNameKey);
        const bool on = GetProfileString(kSettingsSection, name.c_str(), L"0") == L"1";
        (void)WriteProfileString(kSettingsSection, name.c_str(), on ? L"1" : L"0");
        return on;
    };
    s.writeRecordDelays = [](bool on) {
        (void)WriteProfileString(kSettingsSection, DefaultText(kRecordDelaysNameKey).c_str(), on ? L"1" : L"0");
    };
    s.openHelp = [](HWND owner) { OpenHelpPage(owner); };
    return s;
}

}  // namespace

MainWindowParts MakeMainWindowParts(MainWindowHosts& host) {
    MainWindowParts parts;
    parts.keyDialog = MakeKeyAssignmentDialog(host, KeyDialogServicesOfProgram());
    parts.profileManager = MakeProfileManagerDialog(host, FrameworkStore());
    parts.updateDialog = MakeUpdateDialog(host);
    // After the key dialog and the profile manager it asks.
    parts.profileFlows = MakeProfileFlows(host, parts.keyDialog.get(), parts.profileManager.get());
    parts.lighting = MakeLightingPanel(host);
    return parts;
}

}  // namespace kv
