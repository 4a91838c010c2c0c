// The names of the keyboard's three on-board profiles and the words that say why a profile is in use.
// A profile's name is kept in its settings file (section "PROFILE", key "Name"); until the user names it, the
// language text "Profile 1" / "Profile 2" / "Profile 3" stands in.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "profiles/auto_profile_switcher.h"
#include "profiles/settings_store.h"

namespace kv {

// The language key of the profile's name until it has one of its own ("PROFILE_NAME_1".."PROFILE_NAME_3").
[[nodiscard]] const char* ProfileNameKey(int profile);

// The stored name (blanks trimmed), or the fallback when there is none.
[[nodiscard]] std::u16string ProfileName(SettingsStore& store, const std::filesystem::path& userFolder, int profile,
                                         std::u16string_view fallback);
// Stores the name; an empty one (or only blanks) goes back to the language text.
[[nodiscard]] bool WriteProfileName(SettingsStore& store, const std::filesystem::path& userFolder, int profile,
                                    std::u16string_view name);

// The language texts of the "why" line; each may hold one "%s" (the program's file name).
struct WhyTexts {
    std::u16string hand;       // "chosen by hand"
    std::u16string rule;       // "chosen for %s"
    std::u16string byDefault;  // "default profile (%s has no rule)"
    std::u16string kept;       // "kept (%s has no rule)"
    std::u16string waitKeyDialog;  // "%s waits until the key settings are closed"
    std::u16string waitEdits;      // "%s waits until the changes are applied"
};

// "<name>: <why>" and, when a switch waits, its reason on a line of its own.
[[nodiscard]] std::u16string DescribeActiveProfile(std::u16string_view name, const AutoChoice& why, AutoWait wait,
                                                   std::u16string_view waitingFor, const WhyTexts& texts);

// `text` with its first "%s" replaced by `value`.
[[nodiscard]] std::u16string FillIn(std::u16string_view text, std::u16string_view value);

}  // namespace kv
