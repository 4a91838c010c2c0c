/*
 * Builds the JSON text of a full backup and reads a backup file back. Reading applies the profile
 * import's checks first, then reads a JSON file a second time for its lighting part.
 */
#include "lighting/full_backup.h"

#include "profiles/profile_exchange.h"
#include "profiles/profile_json.h"

namespace kv {

std::string FullBackupJsonText(const ProfileContent& content, const LightingBackup& lighting) {
    nlohmann::ordered_json json = ProfileToJson(content);
    AddLightingBackup(json, lighting);
    // Indent of two, non-ASCII text kept as written, and invalid UTF-8 replaced rather than thrown
    // on.
    return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

ValidateResult ReadFullBackup(const std::filesystem::path& path, FullBackup& out) {
    FullBackup backup;
    ValidateResult r = ReadProfileForImport(path, backup.content);
    // A failed profile check or a binary file ends here, and the binary form leaves `lighting`
    // empty.
    if (r.code != kValidateOk || ProfileFileKindOfContent(path) != ProfileFileKind::Json) {
        if (r.code == kValidateOk) out = std::move(backup);
        return r;
    }
    // The profile data passed; the file is read once more for its lighting part.
    std::vector<uint8_t> bytes;
    std::string error = "the file cannot be read";
    bool ok = ReadWholeFile(path, bytes);
    if (ok) {
        // Parsed without exceptions: text that is not JSON comes back discarded and gets its own
        // message below.
        const nlohmann::json json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
        ok = !json.is_discarded() && ReadLightingBackup(json, backup.lighting, error);
        if (json.is_discarded()) error = "the text is not valid JSON";
    }
    if (!ok) {
        ValidateResult refused;
        refused.code = kValidateInvalid;
        refused.showFormatError = true;
        refused.reason = error;
        return refused;
    }
    out = std::move(backup);
    return r;
}

}  // namespace kv
