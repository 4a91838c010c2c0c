// What a full backup holds besides the profile data (key assignments, macros, texts): for each on-board
// profile its lighting record, its per-key colour page as the program sends it, its name and its ten colour
// sets with the selected one. In the JSON form of a backup (kvtool dump's form) it is the member
// "onBoardProfiles"; a file without that member is an older export and holds profile data alone.
// Nothing here throws.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "lighting/key_colour_map.h"
#include "lighting/lighting_record.h"
#include "profiles/profile_settings.h"

namespace kv {

inline constexpr char kBackupLightingMember[] = "onBoardProfiles";

struct ColourSetBackup {
    std::u16string name;
    SetOptions options;
    // Every key the settings file can name (0..125), as it reads; a missing entry reads as its default.
    std::array<KeyColor, kSettingsKeyCount> keys{};
    bool operator==(const ColourSetBackup&) const = default;
};

struct OnBoardProfileBackup {
    std::u16string name;  // the stored name; empty when the profile has none of its own
    std::array<uint8_t, kLightingBytes> lighting{};
    ColourPage page{};
    int selectedSet = 0;
    std::array<ColourSetBackup, kColorSetCount> sets{};
    bool operator==(const OnBoardProfileBackup&) const = default;
};

using LightingBackup = std::array<OnBoardProfileBackup, kLightingProfiles>;

// Adds "onBoardProfiles" to a backup's JSON object (the profile data's, from ProfileToJson).
void AddLightingBackup(nlohmann::ordered_json& backup, const LightingBackup& lighting);
// Reads "onBoardProfiles" from a backup's JSON: true with `out` empty when the member is not there (an
// older export), true with `out` set when it is whole, false with a message naming the element when it is
// there but not a lighting backup (`out` then empty).
[[nodiscard]] bool ReadLightingBackup(const nlohmann::json& backup, std::optional<LightingBackup>& out, std::string& error);

// "#RRGGBB" of a colour (red | green << 8 | blue << 16) and its reading back.
[[nodiscard]] std::string HexColour(uint32_t colour);
[[nodiscard]] std::optional<uint32_t> ParseHexColour(std::string_view text);

}  // namespace kv
