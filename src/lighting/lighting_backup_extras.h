// The program's part of a full backup beside the profile data: the lighting records read from the keyboard,
// and the names, colour sets and pages of the profiles' settings files (lighting_backup_io.h).
#pragma once

#include <filesystem>
#include <optional>

#include "device/keyboard.h"
#include "lighting/lighting_backup.h"
#include "profiles/backup_extras.h"
#include "profiles/settings_store.h"

namespace kv {

class LightingBackupExtras final : public BackupExtras {
public:
    LightingBackupExtras(Keyboard& keyboard, SettingsStore& store, std::filesystem::path userFolder)
        : keyboard_(keyboard), store_(store), folder_(std::move(userFolder)) {}

    [[nodiscard]] bool AddTo(nlohmann::ordered_json& backup) override;
    [[nodiscard]] Found Check(const nlohmann::json& backup, std::string& why) override;
    // The settings files first, then the keyboard in one checked bracket.
    [[nodiscard]] bool Restore() override;

private:
    Keyboard& keyboard_;
    SettingsStore& store_;
    std::filesystem::path folder_;
    std::optional<LightingBackup> checked_;
};

}  // namespace kv
