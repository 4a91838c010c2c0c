// Fuzz target: a full backup's lighting part in JSON text. Whatever the text, nothing throws and nothing
// reads out of bounds; a part that is accepted is written again and read back as the same part, and a
// refusal always says where.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "lighting/lighting_backup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const nlohmann::json json = nlohmann::json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return 0;
    std::optional<kv::LightingBackup> read;
    std::string error;
    if (!kv::ReadLightingBackup(json, read, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (!read) return 0;
    nlohmann::ordered_json again = nlohmann::ordered_json::object();
    kv::AddLightingBackup(again, *read);
    std::optional<kv::LightingBackup> back;
    if (!kv::ReadLightingBackup(nlohmann::json::parse(again.dump()), back, error) || !back || !(*back == *read)) std::abort();
    return 0;
}
