// The user folder whose profile settings files (names, colour sets) kvtool's full backups read and restore.
#pragma once

#include <filesystem>

namespace kv::tool {

// KELVANE_USER_FOLDER when set; otherwise the program's own folder: %LOCALAPPDATA%\Halvorn on Windows,
// natively $XDG_DATA_HOME/kelvane (or ~/.local/share/kelvane). Empty when none can be found.
[[nodiscard]] std::filesystem::path ToolUserFolder();

}  // namespace kv::tool
