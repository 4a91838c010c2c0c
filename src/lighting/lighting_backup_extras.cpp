/*
 * Fits the lighting part into the backup flow: AddTo adds a freshly taken backup to the JSON,
 * Check keeps what it reads, and Restore writes what Check last kept.
 */
#include "lighting/lighting_backup_extras.h"

#include "device/commands.h"
#include "lighting/lighting_backup_io.h"

namespace kv {

bool LightingBackupExtras::AddTo(nlohmann::ordered_json& backup) {
    LightingBackup lighting{};
    if (TakeLightingBackup(keyboard_, store_, folder_, lighting) != kResultSuccess) return false;
    AddLightingBackup(backup, lighting);
    return true;
}

BackupExtras::Found LightingBackupExtras::Check(const nlohmann::json& backup, std::string& why) {
    // Cleared on every check, so a damaged or absent result leaves Restore with nothing to write.
    checked_.reset();
    std::optional<LightingBackup> found;
    if (!ReadLightingBackup(backup, found, why)) return Found::Damaged;
    checked_ = found;
    return checked_ ? Found::Present : Found::Absent;
}

bool LightingBackupExtras::Restore() {
    if (!checked_) return false;
    const bool settings = RestoreSettingsBackup(store_, folder_, *checked_);
    // Both steps run before their results are combined, so a failed settings write does not stop
    // the keyboard restore.
    const bool keyboard = RestoreLightingToKeyboard(keyboard_, *checked_) == kResultSuccess;
    return settings && keyboard;
}

}  // namespace kv
