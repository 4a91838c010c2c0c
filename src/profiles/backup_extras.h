// What a JSON backup holds besides the profile data: the lighting records, per-key colours, colour sets and
// profile names, which the layer above keeps (lighting/lighting_backup_extras.h). Export, import and the
// firmware dialog's backup take it through this interface; a binary profile data file never carries it.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace kv {

class BackupExtras {
public:
    virtual ~BackupExtras() = default;
    // Adds the part to an export's JSON object; false when it could not be read (the export then fails).
    [[nodiscard]] virtual bool AddTo(nlohmann::ordered_json& backup) = 0;

    enum class Found { Absent, Present, Damaged };
    // Looks for the part in an import's JSON before anything is imported: Absent for an older export,
    // Damaged with the reason, or Present (kept for Restore).
    [[nodiscard]] virtual Found Check(const nlohmann::json& backup, std::string& why) = 0;
    // Writes the part found by the last Check to the settings files and the keyboard; true when all of it
    // arrived. May run on the keyboard work's thread.
    [[nodiscard]] virtual bool Restore() = 0;
};

}  // namespace kv
