// "AutoProfiles.ini" in the user folder: the automatic-profile settings, read and written through the same
// private-profile store as the profile settings files. Section "Settings": "Enabled" (0/1), "Default" (0 =
// stay, 1-3 = that profile); section "Rules": the program as the key, its profile 1-3 as the value.
// A file that is there but cannot be read as such is damaged: automatic profiles are off, and the file is
// never written over until the user changes a rule (then it is written anew, whole).
#pragma once

#include <filesystem>

#include "profiles/auto_profile_rules.h"
#include "profiles/settings_store.h"

namespace kv {

inline constexpr char16_t kAutoProfilesFileName[] = u"AutoProfiles.ini";

enum class AutoStoreState {
    Missing,  // no file yet: everything off, no rules
    Loaded,
    Damaged,  // off; the window tells the user once
};

class AutoProfileStore {
public:
    AutoProfileStore(SettingsStore& store, std::filesystem::path file) : store_(store), file_(std::move(file)) {}

    // Reads the file again.
    AutoStoreState Load();
    [[nodiscard]] AutoStoreState State() const { return state_; }
    [[nodiscard]] const AutoProfileSettings& Settings() const { return settings_; }
    [[nodiscard]] const std::filesystem::path& File() const { return file_; }

    // The switch and the default: written at once, except while the file is damaged (kept in memory then).
    [[nodiscard]] bool SetEnabled(bool enabled);
    [[nodiscard]] bool SetDefault(int profile);
    // A rule change writes the whole file (a damaged one is replaced); the program text of an existing rule
    // (any case) is changed in place. False when the file could not be written.
    [[nodiscard]] bool SetRule(std::u16string_view program, int profile);
    [[nodiscard]] bool RemoveRule(std::u16string_view program);

private:
    [[nodiscard]] bool WriteAll();
    [[nodiscard]] bool EnsureUnicodeFile();

    SettingsStore& store_;
    std::filesystem::path file_;
    AutoStoreState state_ = AutoStoreState::Missing;
    AutoProfileSettings settings_;
};

// Parses what the store read; nullopt when a value is out of range or a line is no "key=value".
[[nodiscard]] std::optional<AutoProfileSettings> ParseAutoProfiles(std::u16string_view enabled,
                                                                   std::u16string_view defaultProfile,
                                                                   const std::vector<std::u16string>& ruleLines);

}  // namespace kv
