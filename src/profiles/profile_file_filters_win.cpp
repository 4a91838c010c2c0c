// Runs on the main window's thread.
#include "profiles/profile_file_filters_win.h"

#include <filesystem>

namespace kv {

// WithProfileExtension treats filterIndex 1 as JSON, so this order and that index must change
// together.
std::vector<FileFilter> ProfileFileFilters() {
    return {
        {Text("PROFILE_FILTER_KVP"), L"*.kvp"},
        {Text("PROFILE_FILTER_JSON"), L"*.json"},
        {Text("PROFILE_FILTER_ALL"), L"*.*"},
    };
}

std::wstring WithProfileExtension(const FileChoice& choice) {
    // An empty choice, or one with an extension, is returned as chosen. For example, "backup" with
    // filter 1 becomes "backup.json".
    if (choice.path.empty() || std::filesystem::path(choice.path).has_extension()) return choice.path;
    return choice.path + (choice.filterIndex == 1 ? L".json" : L".kvp");
}

}  // namespace kv
