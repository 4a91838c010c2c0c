#include "kvtool_user_folder.h"

#include <cstdlib>

namespace kv::tool {

namespace {

std::filesystem::path FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::filesystem::path(value) : std::filesystem::path();
}

}  // namespace

std::filesystem::path ToolUserFolder() {
    if (auto folder = FromEnvironment("KELVANE_USER_FOLDER"); !folder.empty()) return folder;
#ifdef _WIN32
    if (auto local = FromEnvironment("LOCALAPPDATA"); !local.empty()) return local / "Halvorn";
    return {};
#else
    if (auto data = FromEnvironment("XDG_DATA_HOME"); !data.empty()) return data / "kelvane";
    if (auto home = FromEnvironment("HOME"); !home.empty()) return home / ".local" / "share" / "kelvane";
    return {};
#endif
}

}  // namespace kv::tool
