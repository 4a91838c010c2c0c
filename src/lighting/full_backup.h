// A full backup: the profile data (key assignments, macros, texts) and, in the JSON form, the lighting part
// (lighting_backup.h). Writing one and reading one back as export and import, the firmware dialog's
// backup and kvtool read them; the binary profile data file holds the profile data alone, as ever.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "data/profile_data.h"
#include "lighting/lighting_backup.h"
#include "profiles/profile_file.h"

namespace kv {

struct FullBackup {
    ProfileContent content;
    std::optional<LightingBackup> lighting;  // empty for a binary file and for an older JSON export
};

// The JSON text of a backup: the profile data's form (ProfileJsonText) with "onBoardProfiles" added.
[[nodiscard]] std::string FullBackupJsonText(const ProfileContent& content, const LightingBackup& lighting);

// Reads a file of either form as an import does (ReadProfileForImport: the same checks and results); a
// JSON file's lighting part is checked too, and a damaged one refuses the whole file as a format error.
// `out` is set only when the result is kValidateOk.
[[nodiscard]] ValidateResult ReadFullBackup(const std::filesystem::path& path, FullBackup& out);

}  // namespace kv
