// Taking and restoring a full backup's lighting part (lighting_backup.h). The lighting records come from the
// keyboard; the per-key colour pages are what the program sends for each profile's selected colour set (the
// keyboard cannot be asked for them); names and colour sets come from the profiles' settings files.
// Restoring writes the settings files first, then the keyboard in one checked begin ... end bracket.
// Runs on one thread (the window's keyboard work, or kvtool's); nothing here shows anything.
#pragma once

#include <filesystem>

#include "device/keyboard.h"
#include "lighting/lighting_backup.h"
#include "profiles/settings_store.h"

namespace kv {

// Names, selected sets, colour sets and the pages they give, from the settings files of the user folder.
[[nodiscard]] LightingBackup ReadSettingsBackup(SettingsStore& store, const std::filesystem::path& userFolder);
// The three lighting records into `backup` (SendBegin, three ReadLighting, SendEnd): 1 or the first
// failing read's result, `backup` then untouched.
[[nodiscard]] int ReadLightingRecords(Keyboard& keyboard, LightingBackup& backup);
// Both: the settings part, then the records.
[[nodiscard]] int TakeLightingBackup(Keyboard& keyboard, SettingsStore& store, const std::filesystem::path& userFolder,
                                     LightingBackup& out);

// Writes names, selected sets and colour sets into the settings files. A value that already reads as the
// backup's is left as it is, so a file restored over itself keeps every byte. False when a write failed.
[[nodiscard]] bool RestoreSettingsBackup(SettingsStore& store, const std::filesystem::path& userFolder,
                                         const LightingBackup& backup);
// SendBegin, the three lighting records (42 bytes at profile × 42), the three colour pages (eight writes
// each), SendEnd: 1, or the first report's failure (the begin and the end included); the bracket goes on
// after a failure.
[[nodiscard]] int RestoreLightingToKeyboard(Keyboard& keyboard, const LightingBackup& backup);

}  // namespace kv
