#include "kvtool_user_folder.h"

#include <cstdlib>

namespace kv::tool {

namespace {

// The variable's value as a path; on Windows read as wide text, so a user name of any alphabet survives.
std::filesystem::path FromEnvironment(const char* name) {
#ifdef _WIN32
    const std::wstring wide(name, name + std::char_traits<char>::length(name));
    const wchar_t* value = _wgetenv(wide.c_str());
#else
    const char* value = std::getenv(name);
#endif
    return value != nullptr && *value != 0 ? std::filesystem::path(value) : std::filesystem::path();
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
